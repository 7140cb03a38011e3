#include "TCompareCommands.h"

#include "ITable.h"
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
#include "TextFill.h"
#include "TextKeys.h"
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
        m_ui.warning(m_ws.lang()->format(Txt::NoCopyOfSlot, {letter}));
        return;
    }
    if (m_ui.askYesNo(m_ws.lang()->format(Txt::PutSlotOfSwitch, {letter})))
        m_session.restoreSlot(slot, m_download->slotCopy());
}

TCompareCommands::~TCompareCommands() = default;

QMenu* TCompareCommands::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CompareMenu"));
    // Texts follow the language at the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        menu->clear();
        connect(menu->addAction(m_ws.str(Txt::WithLibraryFolder)), &QAction::triggered, this, [this] {
            const QString dir = chooseFolder();
            if (!dir.isEmpty()) compareWith(dir);
        });
        connect(menu->addAction(m_ws.str(Txt::WithArchive)), &QAction::triggered, this, [this] {
            const QString file = chooseArchive();
            if (!file.isEmpty()) compareWith(file);
        });
        menu->addSeparator();
        for (int i = 0; i < 4; ++i)
            connect(menu->addAction(TextFill::fill(m_ws.str(Txt::WithSlotOfSwitch), QChar('A' + i))),
                    &QAction::triggered, this, [this, i] { compareWithSlot(i); });
        menu->addSeparator();
        QAction* preview = menu->addAction(m_ws.str(Txt::PreviewBeforeUpload));
        preview->setCheckable(true);
        preview->setChecked(previewEnabled());
        connect(preview, &QAction::toggled, this, [this](bool on) { setPreviewEnabled(on); });
    });
    return menu;
}

QString TCompareCommands::chooseFolder() {
    return QFileDialog::getExistingDirectory(m_window, m_ws.str(Txt::LibraryFolder), m_ws.dataDir());
}

QString TCompareCommands::chooseArchive() {
    return m_ui.openFileDialog(m_ws.str(Txt::LibraryArchive), QStringLiteral("*.ipzip"), m_ws.dataDir());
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
        m_ws, preview ? TCompare_Form::Mode::UploadPreview : TCompare_Form::Mode::Compare, m_window);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->setResult(r, otherName, preview ? otherName : m_ws.str(Txt::WorkingLibrary));
    if (preview) connect(m_form, &QDialog::accepted, this, [this, slot] { m_pages.uploadCommand(slot); });
    // A changed row or field leads to its cell in the working library (the "after" side).
    connect(m_form, &TCompare_Form::jumpRequested, this, [this](const QString& id, int row, int col) {
        if (TStringGrid* grid = TLibraryDiff::gridOf(m_ws, id)) showCell(grid, row, col, id);
    });
    m_form->open();
    emit compareShown(m_form);
}

bool TCompareCommands::compareWith(const QString& folderOrArchive) {
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.info(m_ws.str(Txt::OpenLibraryFirst));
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
        m_ui.error(
            m_ws.lang()->format(Txt::DidNotLoadCleanlySo, {QDir::toNativeSeparators(folderOrArchive)}) +
            QLatin1Char('\n') + report.problems.join(QLatin1Char('\n')));
        return false;
    }
    showResult(*other, QDir::toNativeSeparators(folderOrArchive), false, -1);
    return true;
}

void TCompareCommands::fetchSlot(int slot, bool preview) {
    if (m_download && m_download->isRunning()) return;
    m_download = std::make_unique<TSlotDownload>(m_ws, m_ui, m_control);
    const QString name = TextFill::fill(m_ws.str(Txt::Slot), QChar('A' + slot));
    connect(m_download.get(), &TSlotDownload::finished, this,
            [this, slot, preview, name](bool ok, const QString& why) {
                if (ok) {
                    m_previewSlot = preview ? slot : -1;
                    showResult(*m_download->workspace(), name, preview, slot);
                    return;
                }
                m_previewSlot = -1;
                if (!preview) {
                    m_ui.error(TextFill::fill(m_ws.str(Txt::CannotDownload), name, why));
                    return;
                }
                if (m_ui.askYesNo(TextFill::fill(m_ws.str(Txt::NoPreviewOfUpload), name, why)))
                    m_pages.uploadCommand(slot);
            });
    m_ui.statusText(TextFill::fill(m_ws.str(Txt::DownloadingToCompare), name));
    m_download->start(slot);
}

void TCompareCommands::compareWithSlot(int slot) {
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.info(m_ws.str(Txt::OpenLibraryFirst));
        return;
    }
    if (!m_session.isLoggedIn()) {
        m_ui.info(m_ws.str(Txt::LogInToSwitchFirst));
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
        m_ui.statusText(m_ws.str(Txt::NotLoggedInNoUploadPreview));
        m_pages.uploadCommand(slot);
        return;
    }
    fetchSlot(slot, true);
}

void TCompareCommands::showCheck() {
    QList<TAudit_Form::Item> items;
    for (const TLibraryProblem& p : m_ws.checkLibrary())
        items.append(
            {TLibraryAudit::severityName(
                 p.severity == TLibraryProblem::Error ? TAuditFinding::Error : TAuditFinding::Warning, m_ws),
             p.table, p.row, p.col, p.message, p.grid});
    if (m_audit) m_audit->deleteLater();
    m_audit = new TAudit_Form(m_ws, m_window);
    m_audit->setAttribute(Qt::WA_DeleteOnClose);
    m_audit->setItems(items);
    connect(m_audit, &TAudit_Form::jumpRequested, this,
            [this](const QString& table, int row, int col, const QString& grid) {
                jumpTo(table, row, col, grid);
            });
    // In the window's lower right corner, where it covers the least of a grid's first rows and
    // its key columns.
    const QRect frame = m_window->frameGeometry();
    m_audit->adjustSize();
    m_audit->move(frame.right() - m_audit->frameGeometry().width(), frame.bottom() - m_audit->frameGeometry().height());
    m_audit->show();
}

bool TCompareCommands::jumpTo(const QString& table, int row, int col, const QString& gridName) {
    // The table's described grid of that name; a finding without a grid name leads to the table's
    // first grid.
    TStringGrid* grid = nullptr;
    for (ITable* t : m_ws.tables()) {
        if (t->tableName() != table) continue;
        for (const TGridDescriptor& g : t->describe().grids)
            if (!grid && g.grid && (gridName.isEmpty() || g.name == gridName)) grid = g.grid;
    }
    return showCell(grid, row, col, table);
}

void TCompareCommands::keepBeside(const TGridView* view) {
    // The dialogs that jump stay beside the cell they jumped to, never over it.
    for (QDialog* dialog : {static_cast<QDialog*>(m_audit.data()), static_cast<QDialog*>(m_form.data())}) {
        if (!dialog || !dialog->isVisible()) continue;
        const QRect cell(view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).topLeft()),
                         view->visualRect(view->currentIndex()).size());
        QRect box = dialog->frameGeometry();
        if (!box.intersects(cell)) continue;
        const QRect window = m_window->frameGeometry();
        // Below the cell when that leaves it in sight, else above it.
        if (cell.bottom() + box.height() + 8 <= window.bottom())
            box.moveTop(cell.bottom() + 8);
        else
            box.moveBottom(cell.top() - 8);
        dialog->move(box.topLeft());
    }
}

bool TCompareCommands::showCell(TStringGrid* grid, int row, int col, const QString& table) {
    if (!grid || row <= 0 || row >= grid->rowCount()) return false;
    // The first view of the grid, the one of its main page.
    TGridView* view = nullptr;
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
    keepBeside(view);
    // A table the window keeps on no page (the radio routes, the VPN heads): say so rather than
    // let the jump look as if nothing happened.
    const QWidget* hidden = m_window->findChild<QWidget*>(QStringLiteral("HiddenPages"));
    if (hidden && hidden->isAncestorOf(view))
        m_ui.statusText(TextFill::fill(m_ws.str(Txt::HasNoPageIn), table, QString::number(row)));
    return true;
}
