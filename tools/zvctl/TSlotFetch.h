#pragma once
// A slot of the switch downloaded into a program folder of its own (a copy of the program's ini/
// and Template/ with empty slot folders), so the program's slot folders, its staging folders and
// its working library stay as they are: for diff and for download --dest.
#include "TFailure.h"
#include "TLibraryLoader.h"

#include <QString>

#include <memory>

class TDeviceOptions;
class TStderrUi;
class TTransferProgress;
class TWorkspace;

namespace TSlotFetch {

struct Result {
    std::unique_ptr<TWorkspace> ws;    // the slot's library open; nullptr when the download failed
    TFailure failure;                  // what ended it (printed already); kind None after a download
    TLibraryLoader::LoadReport report; // whether the slot's files loaded cleanly
    QString slotDir;                   // the folder holding the downloaded files
};

// Downloads slot 0..3 with the device options into `scratch` (created); the transfer is shown on
// `progress`, or as lines on a terminal without it. A failure of kind Usage means the options were
// not usable (no address); the message was printed.
Result download(TWorkspace& like, TStderrUi& ui, const TDeviceOptions& device, int slot,
                const QString& scratch, TTransferProgress* progress = nullptr);

} // namespace TSlotFetch
