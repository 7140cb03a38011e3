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

#include <unistd.h>

namespace TSlotFetch {

Result download(TWorkspace& like, TStderrUi& ui, const TDeviceOptions& device, int slot,
                const QString& scratch, TTransferProgress* progress) {
    Result r;
    DeviceCommandOptions o;
    if (!device.resolve(like, o)) {
        r.status = 2;
        return r;
    }
    QString error;
    if (!TLibraryLoader::makeProgramCopy(like.programDir(), scratch, &error)) {
        CliText::printError(error);
        r.status = 1;
        r.failure = error;
        return r;
    }
    auto ws = TLibraryLoader::workspaceLike(like, ui, scratch + QLatin1Char('/'));
    TSessionRunner runner(*ws, o);
    if (progress)
        runner.setProgress(progress);
    else
        runner.setProgressLines(isatty(STDERR_FILENO) != 0);
    const int mark = ws->ui().messageCount();
    r.status = runner.run([slot](TDeviceSession& s) { return s.downloadSlot(slot); });
    if (r.status != 0) {
        r.failure = CliText::text(1175).arg(
            QChar('A' + slot), runner.failure().isEmpty() ? CliText::text(1177) : runner.failure());
        CliText::printError(r.failure);
        return r;
    }
    r.report = TLibraryLoader::reportSince(*ws, mark);
    r.slotDir = ws->dataLib().slotDir(TTransferList::slotFolder(slot));
    r.ws = std::move(ws);
    return r;
}

} // namespace TSlotFetch
