#include "TCompare_Form.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QString compareText(int langId, const char* zh, const char* en, const char* big5) {
    return QString::fromUtf8(langId == 1 ? en : langId == 2 ? big5 : zh);
}

namespace {

QString counts(int langId, int added, int removed, int changed) {
    return compareText(langId, "新增 %1，删除 %2，修改 %3", "%1 added, %2 removed, %3 changed",
                       "新增 %1，刪除 %2，修改 %3")
        .arg(added)
        .arg(removed)
        .arg(changed);
}

} // namespace

TCompare_Form::TCompare_Form(int langId, Mode mode, QWidget* parent)
    : QDialog(parent), m_langId(langId), m_mode(mode) {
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
    m_tree->setHeaderLabels({compareText(langId, "表 / 行 / 字段", "Table / row / field", "表 / 行 / 欄位"),
                             compareText(langId, "原值", "Before", "原值"),
                             compareText(langId, "新值", "After", "新值")});
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_tree->setColumnWidth(0, 300);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QDialogButtonBox(this);
    if (mode == Mode::UploadPreview) {
        m_accept =
            buttons->addButton(compareText(langId, "上传", "Upload", "上傳"), QDialogButtonBox::AcceptRole);
        m_cancel =
            buttons->addButton(compareText(langId, "取消", "Cancel", "取消"), QDialogButtonBox::RejectRole);
    } else {
        m_accept =
            buttons->addButton(compareText(langId, "关闭", "Close", "關閉"), QDialogButtonBox::AcceptRole);
    }
    m_accept->setObjectName(QStringLiteral("CompareAccept"));
    if (m_cancel) m_cancel->setObjectName(QStringLiteral("CompareCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TCompare_Form::setResult(const TLibraryDiff::Result& result, const QString& before,
                              const QString& after) {
    using TLibraryDiff::RowChange;
    setWindowTitle(
        m_mode == Mode::UploadPreview
            ? compareText(m_langId, "上传预览：%1", "Upload preview: %1", "上傳預覽：%1").arg(after)
            : compareText(m_langId, "比较：%1 → %2", "Compare: %1 → %2", "比較：%1 → %2").arg(before, after));
    m_tree->clear();
    int added = 0, removed = 0, changed = 0;
    const QString changedWord = TLibraryDiff::kindName(RowChange::Changed, m_langId);
    for (const TLibraryDiff::TableDiff& t : result.tables) {
        const int a = t.count(RowChange::Added), r = t.count(RowChange::Removed),
                  c = t.count(RowChange::Changed);
        added += a;
        removed += r;
        changed += c;
        // The table's line reads across the whole dialog, so the value columns do not cut its counts.
        auto* table = new QTreeWidgetItem(
            m_tree, {QStringLiteral("%1 (%2): %3").arg(t.title, t.id, counts(m_langId, a, r, c))});
        table->setFirstColumnSpanned(true);
        for (const RowChange& row : t.rows) {
            auto* rowItem = new QTreeWidgetItem(
                table, {QStringLiteral("%1 %2 %3")
                            .arg(TLibraryDiff::kindName(row.kind, m_langId), t.keyTitle, row.key)});
            for (const TLibraryDiff::FieldChange& f : row.fields) {
                QString b = f.before, n = f.after;
                if (f.secret && row.kind == RowChange::Changed) b = n = changedWord;
                new QTreeWidgetItem(rowItem, {f.title, b, n});
            }
        }
    }
    m_tree->expandToDepth(0);
    const QString text = result.isEmpty() ? compareText(m_langId, "两个库没有差别。",
                                                        "The two libraries are the same.", "兩個庫沒有差別。")
                                          : counts(m_langId, added, removed, changed);
    m_summary->setText(m_mode == Mode::UploadPreview
                           ? compareText(m_langId, "上传将改变交换机上的库：%1",
                                         "The upload changes the switch's library: %1",
                                         "上傳將改變交換機上的庫：%1")
                                 .arg(text)
                           : text);
}

TAudit_Form::TAudit_Form(int langId, QWidget* parent) : QDialog(parent), m_langId(langId) {
    setObjectName(QStringLiteral("AuditForm"));
    setWindowTitle(compareText(langId, "库检查", "Library check", "庫檢查"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    layout->addWidget(m_summary);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("AuditList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({compareText(langId, "级别", "Severity", "級別"),
                             compareText(langId, "表", "Table", "表"), compareText(langId, "行", "Row", "行"),
                             compareText(langId, "说明", "Finding", "說明")});
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const auto jump = [this](QTreeWidgetItem* item) {
        const int i = m_list->indexOfTopLevelItem(item);
        if (i >= 0 && i < m_items.size())
            emit jumpRequested(m_items[i].table, m_items[i].row, m_items[i].col, m_items[i].grid);
    };
    connect(m_list, &QTreeWidget::itemActivated, this, [jump](QTreeWidgetItem* item, int) { jump(item); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [jump](QTreeWidgetItem* item, int) { jump(item); });
}

void TAudit_Form::setItems(const QList<Item>& items) {
    m_items = items;
    m_list->clear();
    for (const Item& i : items)
        new QTreeWidgetItem(m_list, {i.severity, i.table, QString::number(i.row), i.message});
    m_summary->setText(items.isEmpty()
                           ? compareText(m_langId, "没有发现问题。", "No problems found.", "沒有發現問題。")
                           : compareText(m_langId, "%1 个问题，双击可转到该单元格。",
                                         "%1 finding(s); double-click one to go to its cell.",
                                         "%1 個問題，雙擊可轉到該儲存格。")
                                 .arg(items.size()));
}
