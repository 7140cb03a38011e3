/*
 * Runs the window's compare commands. It loads another library from a folder or archive, or
 * downloads a switch slot through TSlotDownload, diffs it against the working library with
 * TLibraryDiff, and shows the result in a TCompare_Form. An upload preview takes the same download
 * path with preview set, and accepting its dialog calls the pages' upload command. The kept
 * download and m_previewSlot are what offerRestore uses when the session reports a broken-off
 * upload. The check's TAudit_Form and the compare dialog both lead to a cell through jumpTo or
 * showCell, which raise the view's tab pages and then move the dialogs off that cell.
 */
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
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

TCompareCommands::TCompareCommands(TWorkspace& ws, IUserInterface& ui, TMainPages& pages,
                                   TDeviceSession& session, dudor& control, QWidget* window)
    : QObject(window), m_ws(ws), m_ui(ui), m_pages(pages), m_session(session), m_control(control),
      m_window(window) {
    // The session reports an upload that broke off, together with its slot index, and offerRestore
    // answers from the preview copy if there is one.
    connect(&m_session, &TDeviceSession::uploadBrokeOff, this, &TCompareCommands::offerRestore);
}

void TCompareCommands::offerRestore(int slot) {
    // Slot indexes 0..3 become the letters A..D; for example, slot 2 gives 'C'.
    const QString letter = QString(QChar('A' + slot));
    // A copy counts only if it was downloaded for a preview of this same slot, the download has
    // finished, and its folder still exists. A plain comparison leaves m_previewSlot at -1, so its
    // copy never counts here.
    const bool haveCopy = m_previewSlot == slot && m_download && !m_download->isRunning() &&
                          !m_download->slotCopy().isEmpty() && QDir(m_download->slotCopy()).exists();
    if (!haveCopy) {
        m_ui.warning(m_ws.lang()->format(Txt::NoCopyOfSlot, {letter}));
        return;
    }
    // The slot is rewritten only after the user says yes, and the folder of the kept download is
    // the source.
    if (m_ui.askYesNo(m_ws.lang()->format(Txt::PutSlotOfSwitch, {letter})))
        m_session.restoreSlot(slot, m_download->slotCopy());
}

TCompareCommands::~TCompareCommands() = default;

QMenu* TCompareCommands::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CompareMenu"));
    // Texts follow the language at the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // The menu is emptied on each opening and rebuilt, so repeated openings do not stack
        // duplicate items and every text uses the current language.
        menu->clear();
        connect(menu->addAction(m_ws.str(Txt::WithLibraryFolder)), &QAction::triggered, this, [this] {
            const QString dir = chooseFolder();
            // An empty answer means nothing was chosen, and nothing is compared.
            if (!dir.isEmpty()) compareWith(dir);
        });
        connect(menu->addAction(m_ws.str(Txt::WithArchive)), &QAction::triggered, this, [this] {
            const QString file = chooseArchive();
            if (!file.isEmpty()) compareWith(file);
        });
        menu->addSeparator();
        // Four slot items, A to D. The index is captured by value so that each item compares its
        // own slot.
        for (int i = 0; i < 4; ++i)
            connect(menu->addAction(TextFill::fill(m_ws.str(Txt::WithSlotOfSwitch), QChar('A' + i))),
                    &QAction::triggered, this, [this, i] { compareWithSlot(i); });
        menu->addSeparator();
        QAction* preview = menu->addAction(m_ws.str(Txt::PreviewBeforeUpload));
        preview->setCheckable(true);
        // The check mark is read from the settings on every opening, so it always shows the stored
        // value.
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
    // Any stored value other than "0" turns the preview on.
    return m_ws.settings().readString(QStringLiteral("Compare"), QStringLiteral("UploadPreview")) !=
           QLatin1String("0");
}

void TCompareCommands::setPreviewEnabled(bool on) {
    m_ws.settings().writeString(QStringLiteral("Compare"), QStringLiteral("UploadPreview"),
                                on ? QStringLiteral("1") : QStringLiteral("0"));
    // The choice is saved at once, not when the program closes.
    m_ws.settings().save();
}

void TCompareCommands::showResult(TWorkspace& other, const QString& otherName, bool preview, int slot) {
    // The other library is the "before" side and the working library is the "after" side, so a
    // jump from a change always lands in the working library.
    const TLibraryDiff::Result r = TLibraryDiff::compare(other, m_ws);
    // A dialog from an earlier comparison that is still open is scheduled for deletion. m_form is
    // a QPointer, so it is already null if that dialog closed and deleted itself.
    if (m_form) m_form->deleteLater();
    m_form = new TCompare_Form(
        m_ws, preview ? TCompare_Form::Mode::UploadPreview : TCompare_Form::Mode::Compare, m_window);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    // In a preview, the caption uses only the "after" name, so the slot's name is passed for both
    // sides.
    m_form->setResult(r, otherName, preview ? otherName : m_ws.str(Txt::WorkingLibrary));
    // Only accepting a preview starts the upload of that slot. Cancel sends nothing.
    if (preview) connect(m_form, &QDialog::accepted, this, [this, slot] { m_pages.uploadCommand(slot); });
    // A changed row or field leads to its cell in the working library (the "after" side).
    connect(m_form, &TCompare_Form::jumpRequested, this, [this](const QString& id, int row, int col) {
        if (TStringGrid* grid = TLibraryDiff::gridOf(m_ws, id)) showCell(grid, row, col, id);
    });
    // open() shows the dialog modally and returns at once, so compareShown is emitted while the
    // dialog is up.
    m_form->open();
    emit compareShown(m_form);
}

bool TCompareCommands::compareWith(const QString& folderOrArchive) {
    // Without an open working library there is nothing to compare against.
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.info(m_ws.str(Txt::OpenLibraryFirst));
        return false;
    }
    auto other = TLibraryLoader::workspaceLike(m_ws, m_ui);
    // The archive is unpacked under this temporary folder. The folder is removed when this method
    // returns, after showResult has computed the diff.
    QTemporaryDir scratch;
    QString error;
    TLibraryLoader::LoadReport report;
    // The path's kind decides between unpacking an archive and reading a folder. Both fill the
    // error text and the load report.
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
    // Slot -1 and preview false mark a plain file comparison, so accepting the dialog does not
    // upload anything.
    showResult(*other, QDir::toNativeSeparators(folderOrArchive), false, -1);
    return true;
}

void TCompareCommands::fetchSlot(int slot, bool preview) {
    // Only one download runs at a time. A request made while one is running is ignored.
    if (m_download && m_download->isRunning()) return;
    // Replacing m_download destroys the previous download object and, with it, any copy it kept.
    m_download = std::make_unique<TSlotDownload>(m_ws, m_ui, m_control);
    const QChar letter('A' + slot);
    const QString name = TextFill::fill(m_ws.str(Txt::Slot), letter);
    connect(m_download.get(), &TSlotDownload::transferStarted, this, &TCompareCommands::downloadStarted);
    connect(m_download.get(), &TSlotDownload::finished, this,
            [this, slot, preview, name, letter](bool ok, const QString& why) {
                emit downloadEnded();
                // The download gave up the connection (Cancel, a silent switch): no login is left.
                if (!m_control.isConnected()) m_session.dropConnection();
                if (ok) {
                    // The copy is remembered for a restore only if it came from a preview. A plain
                    // comparison records -1.
                    m_previewSlot = preview ? slot : -1;
                    m_ui.statusWorded([&ws = m_ws, letter] { return TextFill::fill(ws.str(Txt::DownloadedForComparison), TextFill::fill(ws.str(Txt::Slot), letter)); });
                    // The downloaded workspace is the "before" side, shown under the slot's name.
                    showResult(*m_download->workspace(), name, preview, slot);
                    return;
                }
                // On failure, no copy is left to restore from.
                m_previewSlot = -1;
                if (m_download->wasCancelled()) {
                    // Nothing was applied: the copy goes with its temporary folder, nothing is sent.
                    const auto word = [&ws = m_ws, letter, preview] {
                        return preview ? TextFill::fill(ws.str(Txt::UploadToSlotWas), letter) : TextFill::fill(ws.str(Txt::DownloadOfForComparison), TextFill::fill(ws.str(Txt::Slot), letter));
                    };
                    m_ui.statusWorded(word);
                    m_ui.info(word());
                    return;
                }
                m_ui.statusWorded([&ws = m_ws, letter, why] { return TextFill::fill(ws.str(Txt::CannotDownload), TextFill::fill(ws.str(Txt::Slot), letter), why); });
                // A failed comparison ends with an error. A failed preview instead asks whether to
                // upload without it, and the upload runs only on yes.
                if (!preview) {
                    m_ui.error(TextFill::fill(m_ws.str(Txt::CannotDownload), name, why));
                    return;
                }
                if (m_ui.askYesNo(TextFill::fill(m_ws.str(Txt::NoPreviewOfUpload), name, why)))
                    m_pages.uploadCommand(slot);
            });
    m_ui.statusWorded([&ws = m_ws, letter] { return TextFill::fill(ws.str(Txt::DownloadingToCompare), TextFill::fill(ws.str(Txt::Slot), letter)); });
    // The download starts only after all its signals are connected, so none of its reports are
    // missed.
    m_download->start(slot);
}

void TCompareCommands::cancelDownload() {
    if (m_download && m_download->isRunning()) m_download->cancel();
}

void TCompareCommands::compareWithSlot(int slot) {
    if (!m_ws.dataLib().isLibOpen()) {
        m_ui.info(m_ws.str(Txt::OpenLibraryFirst));
        return;
    }
    // Downloading a slot needs a login to the switch.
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
    // With the preview off, no open library, or a busy session, the plain upload command runs at
    // once.
    if (!previewEnabled() || !m_ws.dataLib().isLibOpen() || m_session.isBusy()) {
        m_pages.uploadCommand(slot);
        return;
    }
    if (!m_session.isLoggedIn()) {
        // The upload command tells the user to log in; the preview needs a login too.
        m_ui.statusWorded([&ws = m_ws] { return ws.str(Txt::NotLoggedInNoUploadPreview); });
        m_pages.uploadCommand(slot);
        return;
    }
    // The upload itself runs later, from the preview dialog's accept or from the yes to the
    // no-preview question.
    fetchSlot(slot, true);
}

void TCompareCommands::showCheck() {
    QList<TAudit_Form::Item> items;
    // Problems marked Error become Error findings. Every other severity is shown as a Warning.
    for (const TLibraryProblem& p : m_ws.checkLibrary())
        items.append(
            {TLibraryAudit::severityName(
                 p.severity == TLibraryProblem::Error ? TAuditFinding::Error : TAuditFinding::Warning, m_ws),
             p.table, p.row, p.col, p.message, p.grid});
    // A check that is still open is replaced by the new one.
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
    // Right and bottom edges are aligned to the window frame. For example, a frame right of 1199
    // and a dialog width of 400 put the dialog's left edge at 799.
    m_audit->move(frame.right() - m_audit->frameGeometry().width(), frame.bottom() - m_audit->frameGeometry().height());
    m_audit->show();
}

// Looks up the grid by table name across all tables and passes it to showCell.
bool TCompareCommands::jumpTo(const QString& table, int row, int col, const QString& gridName) {
    // The table's described grid of that name; a finding without a grid name leads to the table's
    // first grid.
    TStringGrid* grid = nullptr;
    for (ITable* t : m_ws.tables()) {
        if (t->tableName() != table) continue;
        for (const TGridDescriptor& g : t->describe().grids)
            if (!grid && g.grid && (gridName.isEmpty() || g.name == gridName)) grid = g.grid;
    }
    // When no table or grid matches, grid stays null and showCell returns false.
    return showCell(grid, row, col, table);
}

void TCompareCommands::keepBeside(TGridView* view) {
    // A page just brought up has not laid out its grid yet: the cell is where it will be painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view->scrollTo(view->currentIndex());
    // Only the part of the cell inside the viewport counts. This is then mapped to screen
    // coordinates.
    const QRect visual = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
    const QRect cell(view->viewport()->mapToGlobal(visual.topLeft()), visual.size());
    const QRect grid(view->mapToGlobal(QPoint(0, 0)), view->size());
    // Both dialogs are moved if they are open. A QPointer that is null because its dialog was
    // deleted is skipped.
    for (QDialog* dialog : {static_cast<QDialog*>(m_audit.data()), static_cast<QDialog*>(m_form.data())})
        if (dialog && dialog->isVisible()) placeBeside(dialog, cell, grid);
}

void TCompareCommands::placeBeside(QWidget* dialog, const QRect& cell, const QRect& grid) {
    // Falls back to the main window's screen. Without any screen, the window's frame serves as the
    // bounds.
    const QScreen* screen = dialog->screen() ? dialog->screen() : m_window->screen();
    const QRect bounds = screen ? screen->availableGeometry() : m_window->frameGeometry();
    QRect box = dialog->frameGeometry();
    // A dialog that is already clear of the cell and fully on screen stays where it is.
    if (!box.intersects(cell) && bounds.contains(box)) return;
    constexpr int gap = 8;
    // Where the dialog may go, the most welcome first: beside the grid (over none of it), then
    // below, above, right and left of the cell.
    QRect areas[] = {
        QRect(QPoint(grid.right() + gap, bounds.top()), bounds.bottomRight()),
        QRect(bounds.topLeft(), QPoint(grid.left() - gap, bounds.bottom())),
        QRect(QPoint(bounds.left(), cell.bottom() + gap), bounds.bottomRight()),
        QRect(bounds.topLeft(), QPoint(bounds.right(), cell.top() - gap)),
        QRect(QPoint(cell.right() + gap, bounds.top()), bounds.bottomRight()),
        QRect(bounds.topLeft(), QPoint(cell.left() - gap, bounds.bottom())),
    };
    // As near as the area allows to where the dialog is now.
    const auto moveInto = [&box](const QRect& area) {
        // qBound keeps the box inside the area while moving it as little as possible. For an area
        // with left 0 and right 999 and a 300-wide box, the left edge is held within 0..700.
        box.moveLeft(qBound(area.left(), box.left(), area.right() + 1 - box.width()));
        box.moveTop(qBound(area.top(), box.top(), area.bottom() + 1 - box.height()));
    };
    // Each candidate area is cut to the screen bounds before it is tried.
    for (QRect& area : areas)
        area = area.intersected(bounds);
    for (const QRect& area : areas) {
        // The first area, in order of preference, that holds the whole box wins.
        if (area.width() < box.width() || area.height() < box.height()) continue;
        moveInto(area);
        dialog->move(box.topLeft());
        return;
    }
    // No area takes it whole: it shrinks into the largest of those beside the cell.
    const QRect* best = nullptr;
    const auto room = [&box](const QRect& a) {
        return qint64(qMax(0, qMin(a.width(), box.width()))) * qMax(0, qMin(a.height(), box.height()));
    };
    // Only the four areas beside the cell (indexes 2 to 5) are considered. Room is the part of the
    // box that fits, as a qint64 product; for a 500x200 area and a 400x300 box it is 400*200 =
    // 80000.
    for (int i = 2; i < 6; ++i)
        if (!best || room(areas[i]) > room(*best)) best = &areas[i];
    // frame is the difference between the outer size and the client size, because resize takes a
    // client size. A 420x340 box around a 400x300 dialog gives 20x40, so a fit of 420x200 resizes
    // the dialog to 400x160.
    const QSize frame = box.size() - dialog->size();
    const QSize fits(qMin(best->width(), box.width()), qMin(best->height(), box.height()));
    // The dialog never shrinks below its minimum size, even if it then overhangs the area.
    dialog->resize((fits - frame).expandedTo(dialog->minimumSize()));
    // The outer size is read again after the resize, because the minimum size may have kept the
    // dialog larger than asked.
    box.setSize(dialog->frameGeometry().size());
    moveInto(*best);
    dialog->move(box.topLeft());
}

bool TCompareCommands::showCell(TStringGrid* grid, int row, int col, const QString& table) {
    // Row 0 is never a target. The row must lie in 1..rowCount-1, or nothing moves and false is
    // returned.
    if (!grid || row <= 0 || row >= grid->rowCount()) return false;
    // The first view of the grid, the one of its main page.
    TGridView* view = nullptr;
    // The first view that shows this grid, in findChildren order, is used.
    for (TGridView* v : m_window->findChildren<TGridView*>())
        if (!view && v->grid() == grid) view = v;
    if (!view) return false;
    // Show the page of the view, through every tab widget it sits in.
    for (QWidget* w = view; w && w != m_window; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
    // A target row that the filter hides turns the grid's filter off entirely.
    if (!grid->isRowVisible(row)) grid->setFilterActive(false);
    // Column comes first, then row.
    view->setCurrentGridCell(col, row);
    view->setFocus();
    // The dialogs are moved only after the page is shown and the cursor is set, so the cell's
    // position is final.
    keepBeside(view);
    // A table the window keeps on no page (the radio routes, the VPN heads): say so rather than
    // let the jump look as if nothing happened.
    const QWidget* hidden = m_window->findChild<QWidget*>(QStringLiteral("HiddenPages"));
    // A view kept under the "HiddenPages" widget cannot be seen, so a status text names the table
    // and row instead.
    if (hidden && hidden->isAncestorOf(view))
        m_ui.statusWorded([&ws = m_ws, table, row] { return TextFill::fill(ws.str(Txt::HasNoPageIn), table, QString::number(row)); });
    return true;
}
