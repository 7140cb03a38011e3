/*
 * Resolves the device options, copies the program into the scratch folder, opens a workspace there
 * and runs a session that downloads one slot. On success the result carries that workspace, a load
 * report of the messages raised after the session began, and the slot folder. Each failing step
 * returns at once with the failure set and no workspace.
 */
#include "TSlotFetch.h"

#include "DeviceCommandRunner.h"
#include "TCliText.h"
#include "TDeviceCommands.h"
#include "TDeviceSession.h"
#include "TManage_DataLib.h"
#include "TSessionRunner.h"
#include "TStderrUi.h"
#include "TTransferList.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <unistd.h>

namespace TSlotFetch {

Result download(TWorkspace& like, TStderrUi& ui, const TDeviceOptions& device, int slot,
                const QString& scratch, TTransferProgress* progress) {
    Result r;
    DeviceCommandOptions o;
    if (!device.resolve(like, o)) {
        r.failure = TFailure::of(TFailure::Usage, QString());
        return r;
    }
    QString error;
    if (!TLibraryLoader::makeProgramCopy(like.programDir(), scratch, &error)) {
        CliText::printError(error);
        r.failure = TFailure::of(TFailure::File, error);
        return r;
    }
    auto ws = TLibraryLoader::workspaceLike(like, ui, scratch + QLatin1Char('/'));
    TSessionRunner runner(*ws, o);
    if (progress)
        runner.setProgress(progress);
    else
        runner.setProgressLines(isatty(STDERR_FILENO) != 0);
    // The message count taken before the run marks where this download's messages begin, so
    // reportSince looks only at those.
    const int mark = ws->ui().messageCount();
    if (runner.run([slot](TDeviceSession& s) { return s.downloadSlot(slot); }) != 0) {
        r.failure = runner.failure();
        r.failure.message =
            TextFill::fill(CliText::text(Txt::DownloadOfSlotFailed), QChar('A' + slot), r.failure.message);
        return r;
    }
    r.report = TLibraryLoader::reportSince(*ws, mark);
    r.slotDir = ws->dataLib().slotDir(TTransferList::slotFolder(slot));
    r.ws = std::move(ws);
    return r;
}

} // namespace TSlotFetch
