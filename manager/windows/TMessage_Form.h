#pragma once
// The progress box that covers long operations: a title line, a text line and a bar 0..100.
// While it is shown the window it covers is disabled; closing it (also by its own close button)
// enables that window again.
#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class TMessage_Form : public QDialog {
    Q_OBJECT
public:
    explicit TMessage_Form(QWidget* parent = nullptr);

    // The window disabled while the box is shown.
    void setCovered(QWidget* w) { m_covered = w; }

    void showBox(const QString& title, const QString& text); // bar at 5
    void setPosition(int position);                          // 100 and above close the box
    void closeBox();

    // A Cancel button under the bar while a transfer that can be stopped runs; it emits
    // cancelRequested (the button's text is set with the language).
    void setCancelVisible(bool visible);
    void setCancelText(const QString& text);
    QPushButton* cancelButton() const { return m_cancel; }

    int position() const;
    QString titleText() const;
    QString lineText() const;

signals:
    void cancelRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void release();

    QLabel* m_title;
    QLabel* m_text;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QPointer<QWidget> m_covered;
};
