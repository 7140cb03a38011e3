#include "TGridDelegate.h"

#include "IUserInterface.h"
#include "TGridModel.h"

#include <QAbstractItemView>
#include <QComboBox>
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
        IGridRules* rules = c.rules;
        const int col = c.col, row = c.row;
        TStringGrid* grid = c.grid;
        connect(e, &QComboBox::activated, this, [this, e, grid, rules, col, row](int i) {
            if (rules) rules->comboPicked(col, row, i, e->itemText(i));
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
    if (const auto* e = qobject_cast<const QComboBox*>(editor)) return e->currentText();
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
    }
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The editor keeps what the user typed while it stays open after a refusal.
    if (editor->property("zvFilled").toBool()) return;
    editor->setProperty("zvFilled", true);
    setEditorText(editor, index.data(Qt::EditRole).toString());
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
