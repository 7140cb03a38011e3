#include "TCompareCommands.h"

#include "IUserInterface.h"
#include "TCompare_Form.h"
#include "TDeviceSession.h"
#include "TGridView.h"
#include "TLanguage_Pack.h"
#include "TLibraryAudit.h"
#include "TLibraryDiff.h"
#include "TLibraryLoader.h"
#include "TMainPages.h"
#include "TManage_DataLib.h"
#include "TSlotDownload.h"
#include "TStringGrid.h"
#include "TWorkspace.h"
#include "dudor.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

TCompareCommands::TCompareCommands(TWorkspace& ws, IUserInterface& ui, TMainPages& pages,
                                   TDeviceSession& session, dudor& control, QWidget* window)
    : QObject(window), m_ws(ws), m_ui(ui), m_pages(pages), m_session(session), m_control(control),
      m_window(window) {
    connect(&m_session, &TDeviceSession::uploadBrokeOff, this, &TCompareCommands::offerRestore);
}

void TCompareCommands::offerRestore(int slot) {
    const QString letter = QString(QChar('A' + slot));
    const bool haveCopy = m_previewSlot == slot && m_download && !m_download->isRunning() &&
                          !m_download->slotCopy().isEmpty() && QDir(m_download->slotCopy()).exists();
    if (!haveCopy) {
        m_ui.warning(m_ws.lang()->format(1024, {letter}));
        return;
    }
    if (m_ui.askYesNo(m_ws.lang()->format(1023, {letter})))
        m_session.restoreSlot(slot, m_download->slotCopy());
}

TCompareCommands::~TCompareCommands() = default;

QString TCompareCommands::text(const char* zh, const char* en, const char* big5) const {
    return compareText(m_ws.langId(), zh, en, big5);
}

QMenu* TCompareCommands::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CompareMenu"));
    // Texts follow the language at the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        menu->clear();
        connect(menu->addAction(text("与库文件夹比较…", "With a library folder…", "與庫資料夾比較…")),
                &QAction::triggered, this, [this] {
                    const QString dir = chooseFolder();
                    if (!dir.isEmpty()) compareWith(dir);
                });
        connect(menu->addAction(text("与归档文件比较…", "With an archive…", "與歸檔檔案比較…")),
                &QAction::triggered, this, [this] {
                    const QString file = chooseArchive();
                    if (!file.isEmpty()) compareWith(file);
                });
        menu->addSeparator();
        for (int i = 0; i < 4; ++i)
            connect(
                menu->addAction(text("与交换机库 %1 比较", "With slot %1 of the switch", "與交換機庫 %1 比較")
                                    .arg(QChar('A' + i))),
                &QAction::triggered, this, [this, i] { compareWithSlot(i); });
        menu->addSeparator();
        QAction* preview = menu->addAction(text("上传前预览", "Preview before upload", "上傳前預覽"));
        preview->setCheckable(true);
        preview->setChecked(previewEnabled());
        connect(preview, &QAction::toggled, this, [this](bool on) { setPreviewEnabled(on); });
    });
    return menu;
}

QString TCompareCommands::chooseFolder() {
    return QFileDialog::getExistingDirectory(m_window, text("选择库文件夹", "Library folder", "選擇庫資料夾"),
                                             m_ws.dataDir());
}

QString TCompareCommands::chooseArchive() {
    return m_ui.openFileDialog(text("选择归档文件", "Library archive", "選擇歸檔檔案"),
                               QStringLiteral("*.ipzip"), m_ws.dataDir());
}

bool TCompareCommands::previewEnabled() const {
    return m_ws.settings().readString(QStringLiteral("Compare"), QStringLiteral("UploadPreview")) !=
           QLatin1String("0");
}

void TCompareCommands::setPreviewEnabled(bool on) {
    m_ws.settings().writeString(QStringLiteral("Compare"), QStringLiteral("UploadPreview"),
                                on ? QStringLiteral("1") : QStringLiteral("0"));
    m_ws.settings().save();
}

void TCompareCommands::showResult(TWorkspace& other, const QString& otherName, bool preview, int slot) {
    const TLibraryDiff::Result r = TLibraryDiff::compare(other, m_ws);
    if (m_form) m_form->deleteLater();
    m_form = new TCompare_Form(
        m_ws.langId(), preview ? TCompare_Form::Mode::UploadPreview : TCompare_Form::Mode::Compare, m_window);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->setResult(r, otherName, preview ? otherName : text("工作库", "working library", "工作庫"));
    if (preview) connect(m_form, &QDialog::accepted, this, [this, slot] { m_pages.uploadCommand(slot); });
    m_form->open();
    emit compareShown(m_form);
}

bool TCompareCommands::compareWith(const QString& folderOrArchive) {
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.info(text("请先打开一个库。", "Open a library first.", "請先打開一個庫。"));
        return false;
    }
    auto other = TLibraryLoader::workspaceLike(m_ws, m_ui);
    QTemporaryDir scratch;
    QString error;
    TLibraryLoader::LoadReport report;
    const bool ok =
        TLibraryLoader::kindOf(folderOrArchive) == TLibraryLoader::Kind::Archive
            ? TLibraryLoader::openArchive(*other, folderOrArchive, scratch.path() + "/lib", &error, &report)
            : TLibraryLoader::openFolder(*other, folderOrArchive, &error, &report);
    if (!ok) {
        m_ui.error(error);
        return false;
    }
    // A library read only in part is not the one on disk: its missing rows would show as removed.
    if (!report.clean()) {
        m_ui.error(m_ws.lang()->format(1038, {QDir::toNativeSeparators(folderOrArchive)}) +
                   QLatin1Char('\n') + report.problems.join(QLatin1Char('\n')));
        return false;
    }
    showResult(*other, QDir::toNativeSeparators(folderOrArchive), false, -1);
    return true;
}

void TCompareCommands::fetchSlot(int slot, bool preview) {
    if (m_download && m_download->isRunning()) return;
    m_download = std::make_unique<TSlotDownload>(m_ws, m_ui, m_control);
    const QString name = text("交换机库 %1", "slot %1", "交換機庫 %1").arg(QChar('A' + slot));
    connect(
        m_download.get(), &TSlotDownload::finished, this,
        [this, slot, preview, name](bool ok, const QString& why) {
            if (ok) {
                m_previewSlot = preview ? slot : -1;
                showResult(*m_download->workspace(), name, preview, slot);
                return;
            }
            m_previewSlot = -1;
            if (!preview) {
                m_ui.error(text("无法下载%1：%2", "Cannot download %1: %2", "無法下載%1：%2").arg(name, why));
                return;
            }
            if (m_ui.askYesNo(text("无法预览上传（下载%1失败：%2）。仍然上传吗？",
                                   "No preview of the upload (the download of %1 failed: %2). Upload anyway?",
                                   "無法預覽上傳（下載%1失敗：%2）。仍然上傳嗎？")
                                  .arg(name, why)))
                m_pages.uploadCommand(slot);
        });
    m_ui.statusText(text("正在下载%1用于比较", "Downloading %1 to compare", "正在下載%1用於比較").arg(name));
    m_download->start(slot);
}

void TCompareCommands::compareWithSlot(int slot) {
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.info(text("请先打开一个库。", "Open a library first.", "請先打開一個庫。"));
        return;
    }
    if (!m_session.isLoggedIn()) {
        m_ui.info(text("请先登录交换机。", "Log in to the switch first.", "請先登錄交換機。"));
        return;
    }
    // The download shares the program's connection.
    if (m_session.isBusy()) return;
    fetchSlot(slot, false);
}

void TCompareCommands::uploadWithPreview(int slot) {
    // Only a copy downloaded for this upload may put the slot back.
    m_previewSlot = -1;
    if (!previewEnabled() || !m_ws.dataLib().isLibOpen() || m_session.isBusy()) {
        m_pages.uploadCommand(slot);
        return;
    }
    if (!m_session.isLoggedIn()) {
        // The upload command tells the user to log in; the preview needs a login too.
        m_ui.statusText(
            text("未登录：跳过上传预览", "Not logged in: no upload preview", "未登錄：跳過上傳預覽"));
        m_pages.uploadCommand(slot);
        return;
    }
    fetchSlot(slot, true);
}

void TCompareCommands::showCheck() {
    QList<TAudit_Form::Item> items;
    for (const TLibraryProblem& p : m_ws.validateLibrary())
        items.append(
            {TLibraryAudit::severityName(p.severity == TLibraryProblem::Error ? TAuditFinding::Error
                                                                              : TAuditFinding::Warning,
                                         m_ws.langId()),
             p.table, p.row, p.col, p.message, p.grid});
    for (const TAuditFinding& f : TLibraryAudit::run(m_ws))
        items.append(
            {TLibraryAudit::severityName(f.severity, m_ws.langId()), f.table, f.row, f.col, f.message});
    if (m_audit) m_audit->deleteLater();
    m_audit = new TAudit_Form(m_ws.langId(), m_window);
    m_audit->setAttribute(Qt::WA_DeleteOnClose);
    m_audit->setItems(items);
    connect(m_audit, &TAudit_Form::jumpRequested, this,
            [this](const QString& table, int row, int col, const QString& grid) {
                jumpTo(table, row, col, grid);
            });
    m_audit->show();
}

bool TCompareCommands::jumpTo(const QString& table, int row, int col, const QString& gridName) {
    TGridView* view = nullptr;
    // A finding that names its grid leads to the view of that name (a table with two grids);
    // else the first view of the table's grid, the one of its main page.
    if (!gridName.isEmpty()) view = m_window->findChild<TGridView*>(gridName);
    TStringGrid* grid = view ? view->grid() : TLibraryDiff::gridOf(m_ws, table);
    if (!grid || row <= 0 || row >= grid->rowCount()) return false;
    for (TGridView* v : m_window->findChildren<TGridView*>())
        if (!view && v->grid() == grid) view = v;
    if (!view) return false;
    // Show the page of the view, through every tab widget it sits in.
    for (QWidget* w = view; w && w != m_window; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
    if (!grid->isRowVisible(row)) grid->setFilterActive(false);
    view->setCurrentGridCell(col, row);
    view->setFocus();
    return true;
}
