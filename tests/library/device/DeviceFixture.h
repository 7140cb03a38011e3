#pragma once
// A program folder of its own, a simulated switch on a system-chosen loopback port (in-process),
// the program's control and the device session on the workspace.
#include "LibraryFixture.h"
#include "SwitchSimulator.h"
#include "TDeviceSession.h"
#include "TLanguage_Pack.h"
#include "dudor.h"

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace DeviceTest {
// Runs the event loop until `done` holds or `ms` pass; answers `done()`.
bool waitFor(const std::function<bool()>& done, int ms = 10000);
} // namespace DeviceTest

class DeviceFixture : public LibraryFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the switch (root: switchRoot()) with the account admin / pw and the given --fail rules.
    void startSwitch(const QStringList& fails = {}, SwitchOptions::Modes modes = SwitchOptions::Modes::Both);
    // Starts the workspace (English), the control and the session.
    void startSession();
    // Logs in as admin and waits for loginOK.
    void loginOK();
    // Runs the event loop until the running sequence ends; answers its outcome.
    bool waitForEnd(int ms = 20000);

    QString switchRoot() const { return tmp(QStringLiteral("switch")); }
    QString switchFile(const QString& remote) const { return switchRoot() + QStringLiteral("/") + remote; }
    // Puts the sample library's file `name` on the switch as `remote`.
    void putOnSwitch(const QString& name, const QString& remote);
    // A full library of the sample in switch slot `slot` ("lib_b"), the shared files at the root.
    void sampleOnSwitch(const QString& slot);
    // The list of a transfer of slot folder `slot`, as the session builds it from the catalogue.
    TTransferList transferList(const QString& slot, TTransferList::Use use);
    // Its names on the switch as the simulator's lines spell them ("lib_b/TP.csv", "sys.cfg").
    QStringList switchNames(const QString& slot, TTransferList::Use use);
    // `text` with "{last}" put for the last file of a transfer of slot A: in a --fail rule as the
    // simulator names it ("lib_a/x.csv"), else as the session does ("lib_a\\x.csv").
    QString withLastFile(const QString& text, bool rule);
    // The simulator's lines that start with `prefix` ("get ", "put ", "get missing ").
    QStringList switchLines(const QString& prefix) const;
    QString english(int n) const { return ws->str(n); }

    std::unique_ptr<SwitchSimulator> sim;
    QStringList simLines;
    std::unique_ptr<dudor> mtc;
    std::unique_ptr<TDeviceSession> session;
    std::unique_ptr<QSignalSpy> ended; // sequenceEnded(taskID, ok)
};
