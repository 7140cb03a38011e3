/*
 * Builds the two dialogs of the compare commands. TCompare_Form turns a TLibraryDiff::Result into
 * a tree of table, row and field lines. Each row and field line stores its table id, its row in
 * the working library and its column under user roles, so a double click or Enter emits
 * jumpRequested. The dialog's mode sets the caption, the summary wording, and whether Upload and
 * Cancel or only Close are offered. TAudit_Form lists findings flat and keeps the items it was
 * given, so an activated line's index recovers its table, row, column and grid. setResult and
 * setItems clear their list first, so a second call replaces the content.
 */
#include "TCompare_Form.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

namespace {

// Where a row or field of the tree is in the working library.
constexpr int kTableRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kColRole = Qt::UserRole + 2;

// The three counts fill one text, used both for each table's line and for the summary.
QString counts(const TWorkspace& ws, int added, int removed, int changed) {
    return TextFill::fill(ws.str(Txt::AddedRemovedChanged1200), added, removed, changed);
}

} // namespace

TCompare_Form::TCompare_Form(const TWorkspace& ws, Mode mode, QWidget* parent)
    : QDialog(parent), m_ws(ws), m_mode(mode) {
    // The object name tells the two modes apart.
    setObjectName(mode == Mode::Compare ? QStringLiteral("CompareForm")
                                        : QStringLiteral("UploadPreviewForm"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("CompareSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("CompareTree"));
    m_tree->setHeaderLabels({m_ws.str(Txt::TableRowField), m_ws.str(Txt::Before), m_ws.str(Txt::After)});
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_tree->setColumnWidth(0, 300);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QDialogButtonBox(this);
    // A preview offers Upload and Cancel. A plain comparison offers only Close, which accepts.
    if (mode == Mode::UploadPreview) {
        m_accept = buttons->addButton(m_ws.str(Txt::Upload1204), QDialogButtonBox::AcceptRole);
        m_cancel = buttons->addButton(m_ws.str(Txt::Cancel1205), QDialogButtonBox::RejectRole);
        // Enter does not send to the switch: the safe answer is the default.
        m_accept->setAutoDefault(false);
        // Cancel is the default button and Upload is not auto-default, so Enter closes without
        // uploading.
        m_cancel->setDefault(true);
    } else {
        m_accept = buttons->addButton(m_ws.str(Txt::Close1206), QDialogButtonBox::AcceptRole);
    }
    m_accept->setObjectName(QStringLiteral("CompareAccept"));
    if (m_cancel) m_cancel->setObjectName(QStringLiteral("CompareCancel"));
    // Accepting is what the owner of a preview dialog reacts to by starting the upload.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // As in the check's findings: a double click (or Enter) on a row or a field shows its cell.
    const auto jump = [this](QTreeWidgetItem* item) {
        // Table lines carry no data, and toInt of an unset value gives 0. So they, like any line
        // whose row is 0 or less, emit nothing.
        const int row = item->data(0, kRowRole).toInt();
        if (row > 0) emit jumpRequested(item->data(0, kTableRole).toString(), row, item->data(0, kColRole).toInt());
    };
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [jump](QTreeWidgetItem* item, int) { jump(item); });
    connect(m_tree, &QTreeWidget::itemActivated, this, [jump](QTreeWidgetItem* item, int) { jump(item); });
}

void TCompare_Form::setResult(const TLibraryDiff::Result& result, const QString& before,
                              const QString& after) {
    using TLibraryDiff::RowChange;
    setWindowTitle(m_mode == Mode::UploadPreview ? TextFill::fill(m_ws.str(Txt::UploadPreview), after)
                                                 : TextFill::fill(m_ws.str(Txt::Compare), before, after));
    m_tree->clear();
    int added = 0, removed = 0, changed = 0;
    // The word for a changed row also stands in for the values of secret fields.
    const QString changedWord = TLibraryDiff::kindName(RowChange::Changed, m_ws);
    for (const TLibraryDiff::TableDiff& t : result.tables) {
        // The counts of each table are added into the totals shown in the summary.
        const int a = t.count(RowChange::Added), r = t.count(RowChange::Removed),
                  c = t.count(RowChange::Changed);
        added += a;
        removed += r;
        changed += c;
        // The table's line reads across the whole dialog, so the value columns do not cut its counts.
        auto* table = new QTreeWidgetItem(
            m_tree, {QStringLiteral("%1 (%2): %3").arg(t.title, t.id, counts(m_ws, a, r, c))});
        // The table line spans all three columns.
        table->setFirstColumnSpanned(true);
        for (const RowChange& row : t.rows) {
            auto* rowItem = new QTreeWidgetItem(
                table, {QStringLiteral("%1 %2 %3")
                            .arg(TLibraryDiff::kindName(row.kind, m_ws), t.keyTitle, row.key)});
            // Where the row is in the working library (none for a row it no longer has).
            const auto place = [&t, &row](QTreeWidgetItem* item, int col) {
                item->setData(0, kTableRole, t.id);
                item->setData(0, kRowRole, row.rowAfter);
                item->setData(0, kColRole, col);
            };
            // A row line leads to the column of its first changed field, or to column 0 if it has
            // no fields.
            place(rowItem, row.fields.isEmpty() ? 0 : row.fields.first().col);
            for (const TLibraryDiff::FieldChange& f : row.fields) {
                QString b = f.before, n = f.after;
                // A secret field of a changed row shows the "changed" word on both sides instead
                // of its values. Added and removed rows show the values as given.
                if (f.secret && row.kind == RowChange::Changed) b = n = changedWord;
                place(new QTreeWidgetItem(rowItem, {f.title, b, n}), f.col);
            }
        }
    }
    // Table lines open to show their rows. Rows stay closed over their fields.
    m_tree->expandToDepth(0);
    const QString text =
        result.isEmpty() ? m_ws.str(Txt::TwoLibrariesAreSame) : counts(m_ws, added, removed, changed);
    // In a preview, the counts are set into a sentence about the switch's library.
    m_summary->setText(m_mode == Mode::UploadPreview
                           ? TextFill::fill(m_ws.str(Txt::UploadChangesSwitchsLibrary), text)
                           : text);
}

TAudit_Form::TAudit_Form(const TWorkspace& ws, QWidget* parent) : QDialog(parent), m_ws(ws) {
    setObjectName(QStringLiteral("AuditForm"));
    setWindowTitle(m_ws.str(Txt::LibraryCheck));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    layout->addWidget(m_summary);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("AuditList"));
    // Findings have no children, so no expand marks are drawn.
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {m_ws.str(Txt::Severity), m_ws.str(Txt::Table), m_ws.str(Txt::Row1214), m_ws.str(Txt::Finding)});
    // A finding is read whole: wrapped in its column, and in full as its tooltip.
    m_list->setWordWrap(true);
    // With no eliding and with word wrap, a long finding wraps in its column and is never cut off.
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const auto jump = [this](QTreeWidgetItem* item) {
        // setItems adds one top-level line per item, in order, so the line's index is the item's
        // index in m_items.
        const int i = m_list->indexOfTopLevelItem(item);
        if (i >= 0 && i < m_items.size())
            emit jumpRequested(m_items[i].table, m_items[i].row, m_items[i].col, m_items[i].grid);
    };
    connect(m_list, &QTreeWidget::itemActivated, this, [jump](QTreeWidgetItem* item, int) { jump(item); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [jump](QTreeWidgetItem* item, int) { jump(item); });
}

void TAudit_Form::setItems(const QList<Item>& items) {
    // Stored so that a jump can look up a finding by its line's index.
    m_items = items;
    m_list->clear();
    for (const Item& i : items) {
        auto* item = new QTreeWidgetItem(m_list, {i.severity, i.table, QString::number(i.row), i.message});
        // Each of the four columns shows the full message as its tooltip.
        for (int c = 0; c < 4; ++c)
            item->setToolTip(c, i.message);
    }
    // The summary fills in the number of findings, or says that there are none.
    m_summary->setText(items.isEmpty() ? m_ws.str(Txt::NoProblemsFound)
                                       : TextFill::fill(m_ws.str(Txt::FindingSDoubleClick), items.size()));
}
