#pragma once
// Editors for the cells of any grid, chosen by the table's rules: text, password text, combo list,
// editable combo, spin box. Ending an edit asks the rules to validate the text; a refusal shows the
// table's message and keeps the editor open (the view asks refusedEditor() before closing it).
// A list is typed into as a whole text: the keys select the item that text names and nothing is
// stored before the edit ends (Enter, Tab, a click elsewhere, a pick with the mouse).
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class IUserInterface;
class IGridRules;
class QComboBox;
class QKeyEvent;
class TLanguage_Pack;
class TStringGrid;

class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(QObject* parent = nullptr);

    void setUi(IUserInterface* ui) { m_ui = ui; }
    // The language of the delegate's own messages (a text that is no item of the cell's list).
    std::function<const TLanguage_Pack*()> language;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The current cell gets a frame of its own, so it stands out in a selected row or range.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The text an editor holds, as it would be written into the cell: for a list, the item shown,
    // else what was typed into it, else the cell's text as the editor found it.
    static QString editorText(const QWidget* editor);
    static void setEditorText(QWidget* editor, const QString& text);
    // The item of a list that a typed text names: the item that is that text, else the first item
    // that begins with it (case aside); -1 when no item begins with the whole text.
    static int typedItem(const QComboBox* combo, const QString& typed);

    // True (once) when the last commit of this editor was refused; the view then keeps it open.
    bool takeRefused(const QWidget* editor) const;
    // True while a validation message is on screen: commits and closes of the editor wait.
    bool isValidating() const { return m_validating; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Keys typed into a list editor (closed, or its open list); true when the key was taken.
    bool listKey(QComboBox* combo, QKeyEvent* key, bool popupOpen) const;
    // The end of an edit: the rules check (and may stamp) the text, then it goes into the grid.
    bool commitText(QWidget* editor, TStringGrid* grid, int col, int row) const;

    IUserInterface* m_ui = nullptr;
    mutable QPointer<QWidget> m_refused;
    mutable bool m_validating = false;
};
