#pragma once
// Runs one device-session sequence for zvctl: logs in through a control of its own, starts the
// sequence, waits in a local event loop until it ends, logs out and answers the exit status of
// TFailure (0 when the sequence completed; the timeout restarts with every frame received).
#include "DeviceCommandRunner.h"
#include "TFailure.h"

#include <functional>

class TWorkspace;
class TDeviceSession;
class TTransferProgress;

class TSessionRunner {
public:
    TSessionRunner(TWorkspace& ws, DeviceCommandOptions options) : m_ws(ws), m_options(std::move(options)) {}

    // Prints a line per file on stderr (zvctl does so when stderr is a terminal).
    void setProgressLines(bool on) { m_progressLines = on; }
    // Reports each file and its blocks to `progress` instead.
    void setProgress(TTransferProgress* progress) { m_progress = progress; }

    // `start` starts the sequence once logged in; false when it was refused.
    int run(const std::function<bool(TDeviceSession&)>& start);

    // What ended the run (kind None when it completed); its message was printed.
    const TFailure& failure() const { return m_failure; }

private:
    TWorkspace& m_ws;
    DeviceCommandOptions m_options;
    bool m_progressLines = false;
    TTransferProgress* m_progress = nullptr;
    TFailure m_failure;
};
