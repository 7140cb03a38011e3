#pragma once
// Runs one device-session sequence for zvctl: logs in through a control of its own, starts the
// sequence, waits in a local event loop until it ends, logs out and answers the exit status.
//
//   0  the sequence completed
//   1  the switch refused, the command was refused or a check failed (the message was shown)
//   3  no connection: connect refused or failed, the switch closed the connection, or no reply
//      within the timeout (which restarts with every frame received)
#include "DeviceCommandRunner.h"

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

    // What ended the run, for the result line ("" when it completed).
    const QString& failure() const { return m_failure; }

private:
    TWorkspace& m_ws;
    DeviceCommandOptions m_options;
    bool m_progressLines = false;
    TTransferProgress* m_progress = nullptr;
    QString m_failure;
};
