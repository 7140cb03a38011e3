#pragma once
// The find bar of the grid pages (Ctrl+F): finds a text or number in the cells of one grid view,
// next and previous, going round the ends, and says which match of how many is current. Esc closes
// it. Rows a filter hides are searched as well where the page allows it (the port page's type
// filter); going to such a row lifts the filter and says so.
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TGridView;
class TLanguage_Pack;

class TFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TFindBar(QWidget* parent = nullptr);

    void applyLanguage(const TLanguage_Pack* pack);
    // Shows the bar for `view` with the field focused (its text selected).
    void openOn(TGridView* view);
    // Hides the bar; the view gets the focus back.
    void closeBar();
    TGridView* target() const;
    QLineEdit* field() const { return m_field; }
    QString statusText() const;

    // Moves the view's cursor to the next / previous matching cell; false when nothing matches.
    bool findNext() { return step(true); }
    bool findPrevious() { return step(false); }

    // Whether the rows the view's grid filter hides are searched too, and how the filter is lifted.
    std::function<bool(const TGridView*)> searchesHiddenRows;
    std::function<void(TGridView*)> liftFilter;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Match {
        int col;
        int row; // grid row
    };
    QList<Match> matches() const;
    bool step(bool forward);
    void showCount();

    QPointer<TGridView> m_view;
    QLabel* m_label;
    QLineEdit* m_field;
    QPushButton* m_prev;
    QPushButton* m_next;
    QLabel* m_status;
    QToolButton* m_close;
    const TLanguage_Pack* m_pack = nullptr;
};
