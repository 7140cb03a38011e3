#include "TGridDelegate.h"

#include "IUserInterface.h"
#include "TGridModel.h"
#include "TWindowTexts.h"
#include "TextFill.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

namespace {

struct CellRef {
    TStringGrid* grid = nullptr;
    IGridRules* rules = nullptr;
    int col = -1;
    int row = -1;
};

CellRef cellOf(const QModelIndex& index) {
    CellRef ref;
    const auto* model = qobject_cast<const TGridModel*>(index.model());
    if (!model || !model->grid()) return ref;
    ref.grid = model->grid();
    ref.rules = ref.grid->rules();
    ref.col = index.column();
    ref.row = model->gridRow(index.row());
    return ref;
}

// Set on an editor the view has let go of (it is deleted later).
const char* const kReleased = "zvReleased";
// On a list editor: the text typed into it so far, and the cell's text when it opened.
const char* const kTyped = "zvTyped";
const char* const kOriginal = "zvOriginal";
// On the open list of a list editor: the editor it belongs to.
const char* const kListOf = "zvListOf";

bool isList(const QWidget* editor) {
    const auto* combo = qobject_cast<const QComboBox*>(editor);
    return combo && !combo->isEditable();
}

} // namespace

TGridDelegate::TGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    const CellRef c = cellOf(index);
    if (!c.grid || c.row <= 0) return nullptr;
    EditorSpec wanted;
    bool password = false;
    if (c.rules) {
        if (!c.rules->canEdit(c.col, c.row)) return nullptr;
        wanted = c.rules->editor(c.col, c.row);
        password = c.rules->isPasswordCell(c.col, c.row);
    } else if (c.grid->isReadOnly(c.col, c.row)) {
        return nullptr;
    }
    QWidget* editor = nullptr;
    switch (wanted.kind) {
    case EditorKind::None:
        return nullptr;
    case EditorKind::Text:
    case EditorKind::Password: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (wanted.maxLength > 0) e->setMaxLength(wanted.maxLength);
        if (password || wanted.kind == EditorKind::Password) e->setEchoMode(QLineEdit::Password);
        editor = e;
        break;
    }
    case EditorKind::Combo:
    case EditorKind::ComboEdit: {
        auto* e = new QComboBox(parent);
        e->setEditable(wanted.kind == EditorKind::ComboEdit);
        e->addItems(wanted.items);
        e->setMaxVisibleItems(20);
        const int col = c.col, row = c.row;
        TStringGrid* grid = c.grid;
        if (!e->isEditable()) {
            e->view()->setProperty(kListOf, QVariant::fromValue<QObject*>(e));
            e->view()->installEventFilter(const_cast<TGridDelegate*>(this));
        }
        // Only a pick with the mouse or Enter in the open list: the keys of a closed list are
        // taken by eventFilter before the list could pick an item with them.
        connect(e, &QComboBox::activated, this, [this, e, grid, col, row] {
            e->setProperty(kTyped, QString());
            if (e->property(kReleased).toBool()) {
                // What the pick changed took the row out of the view (a filter), and the view let
                // the editor go: the text still takes the path of a typed edit.
                commitText(e, grid, col, row);
                return;
            }
            // Picking an item ends the edit, as typing Enter would.
            auto* self = const_cast<TGridDelegate*>(this);
            emit self->commitData(e);
            emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
        });
        editor = e;
        break;
    }
    case EditorKind::Spin: {
        auto* e = new QSpinBox(parent);
        e->setFrame(false);
        e->setRange(wanted.spinMin, qMax(wanted.spinMin, wanted.spinMax));
        editor = e;
        break;
    }
    }
    return editor;
}

QString TGridDelegate::editorText(const QWidget* editor) {
    if (const auto* e = qobject_cast<const QLineEdit*>(editor)) return e->text();
    if (const auto* e = qobject_cast<const QComboBox*>(editor)) {
        if (e->isEditable() || e->currentIndex() >= 0) return e->currentText();
        const QString typed = e->property(kTyped).toString();
        return typed.isEmpty() ? e->property(kOriginal).toString() : typed;
    }
    if (const auto* e = qobject_cast<const QSpinBox*>(editor)) return QString::number(e->value());
    return {};
}

void TGridDelegate::setEditorText(QWidget* editor, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        e->setText(text);
        e->selectAll();
    } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
        const int i = e->findText(text);
        if (i >= 0)
            e->setCurrentIndex(i);
        else if (e->isEditable())
            e->setEditText(text);
        else
            e->setCurrentIndex(-1);
    } else if (auto* e = qobject_cast<QSpinBox*>(editor)) {
        e->setValue(text.toInt());
        // A number typed into the cell replaces the one it held.
        e->selectAll();
    }
}

int TGridDelegate::typedItem(const QComboBox* combo, const QString& typed) {
    if (!combo || typed.isEmpty()) return -1;
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).compare(typed, cs) == 0) return i;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(typed, Qt::CaseInsensitive)) return i;
    return -1;
}

bool TGridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (auto* list = qobject_cast<QAbstractItemView*>(object)) {
        // The open list of a list editor.
        auto* combo = qobject_cast<QComboBox*>(list->property(kListOf).value<QObject*>());
        if (combo && event->type() == QEvent::KeyPress && listKey(combo, static_cast<QKeyEvent*>(event), true))
            return true;
        return false;
    }
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && isList(combo)) {
        // A closed list picks nothing by itself: not with the wheel, not with a key.
        if (event->type() == QEvent::Wheel) return true;
        if (event->type() == QEvent::KeyPress && listKey(combo, static_cast<QKeyEvent*>(event), false))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool TGridDelegate::listKey(QComboBox* combo, QKeyEvent* key, bool popupOpen) const {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    QString typed = combo->property(kTyped).toString();
    const auto show = [combo, popupOpen](const QString& text) {
        combo->setProperty(kTyped, text);
        int item = typedItem(combo, text);
        if (text.isEmpty()) item = combo->findText(combo->property(kOriginal).toString());
        if (popupOpen) {
            // The list shows the item Enter would pick; none when the text names none.
            QAbstractItemView* list = combo->view();
            list->setCurrentIndex(item >= 0 ? list->model()->index(item, combo->modelColumn()) : QModelIndex());
            return;
        }
        combo->setCurrentIndex(item);
        // What was typed stays in sight while it names no item.
        combo->setPlaceholderText(item < 0 ? text : QString());
    };
    if (mods == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_Backspace:
            if (!typed.isEmpty()) {
                typed.chop(1);
                show(typed);
            }
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: {
            combo->setProperty(kTyped, QString());
            if (popupOpen) return false; // the list moves its own highlight
            // The shown item moves; it is stored when the edit ends, as a typed one.
            const int last = combo->count() - 1, at = combo->currentIndex();
            int to = at;
            switch (key->key()) {
            case Qt::Key_Up: to = at < 0 ? last : at - 1; break;
            case Qt::Key_Down: to = at + 1; break;
            case Qt::Key_PageUp: to = at - combo->maxVisibleItems(); break;
            case Qt::Key_PageDown: to = at + combo->maxVisibleItems(); break;
            case Qt::Key_Home: to = 0; break;
            default: to = last; break;
            }
            combo->setCurrentIndex(qBound(0, to, last));
            combo->setPlaceholderText(QString());
            return true;
        }
        default:
            break;
        }
    }
    const QString text = key->text();
    if (mods != Qt::NoModifier || text.isEmpty() || !text.at(0).isPrint()) return false;
    // A space opens the list, as in any list, unless it continues a typed text.
    if (text == QLatin1String(" ") && typed.isEmpty() && !popupOpen) return false;
    show(typed + text);
    if (typedItem(combo, typed + text) < 0) QApplication::beep();
    return true;
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The editor keeps what the user typed while it stays open after a refusal.
    if (editor->property("zvFilled").toBool()) return;
    editor->setProperty("zvFilled", true);
    const QString text = index.data(Qt::EditRole).toString();
    editor->setProperty(kOriginal, text);
    setEditorText(editor, text);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    if (m_validating) return;
    const CellRef c = cellOf(index);
    if (!c.grid || c.row <= 0) return;
    commitText(editor, c.grid, c.col, c.row);
}

bool TGridDelegate::commitText(QWidget* editor, TStringGrid* grid, int col, int row) const {
    if (m_validating || !grid || row <= 0 || row >= grid->rowCount() || col < 0 || col >= grid->colCount())
        return false;
    IGridRules* rules = grid->rules();
    QString text = editorText(editor);
    // An edit that leaves the text as it was changes nothing: no check, no stamp, no unsaved mark.
    if (text == grid->cell(col, row)) return true;
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && isList(combo)) {
        const int item = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item < 0) {
            // Typed, and no item of the list: refused, with the editor kept open on the text.
            const TLanguage_Pack* pack = language ? language() : nullptr;
            const QString why = TextFill::fill(WindowTexts::text(WindowTexts::PasteNotInList, pack), text);
            if (m_ui) {
                m_validating = true;
                m_ui->messageBox(IUserInterface::MsgKind::Warning, WindowTexts::cellRefusal(*grid, col, row, why, pack),
                                 QString());
                m_validating = false;
            }
            m_refused = editor;
            editor->setFocus();
            return false;
        }
        if (rules) rules->comboPicked(col, row, item, text);
    }
    if (rules) {
        m_validating = true;
        const ValidateResult res = rules->validate(col, row, text);
        if (!res.message.isEmpty() && m_ui)
            m_ui->messageBox(res.accept ? IUserInterface::MsgKind::Information
                                        : IUserInterface::MsgKind::Warning,
                             res.message, res.title);
        m_validating = false;
        if (!res.accept) {
            m_refused = editor;
            editor->setFocus();
            return false;
        }
    }
    // The model shows the grid; its observer tells every view of the change.
    grid->setCell(col, row, text);
    if (rules) rules->cellEdited(col, row);
    return true;
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view || view->currentIndex() != index) return;
    painter->save();
    QPen pen(option.palette.color(QPalette::Active, QPalette::Text), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

void TGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    editor->setProperty(kReleased, true);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool TGridDelegate::takeRefused(const QWidget* editor) const {
    if (!editor || m_refused.data() != editor) return false;
    m_refused.clear();
    return true;
}
