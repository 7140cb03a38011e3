#pragma once
// Downloads a library slot of the switch into a temporary program folder and opens it in a
// workspace of its own, so the working library and the program's slot folders stay as they are.
// It uses the program's control and its login (the switch keeps one maintenance connection); the
// program's device session ignores the transfer events of calls it did not make. For comparing:
// the window's Compare command and the preview before an upload. It shows the progress box of a
// transfer (the file and its place in the list); cancel() drops the connection, as the control
// cannot stop one file, and leaves nothing behind but the temporary folder, which goes with it.
#include "TTransferList.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class IUserInterface;
class TWorkspace;
class dudor;

class TSlotDownload : public QObject {
    Q_OBJECT
public:
    // `like` gives the program folder, language and model of the workspace that receives the slot;
    // `control` must be logged in and idle when start is called.
    TSlotDownload(TWorkspace& like, IUserInterface& ui, dudor& control, QObject* parent = nullptr);
    ~TSlotDownload() override;

    // Downloads slot 0..3; finished follows (also when it cannot start).
    void start(int slot);
    bool isRunning() const { return m_running; }
    // The progress box's Cancel: the connection is dropped and finished(false) follows.
    void cancel();
    bool wasCancelled() const { return m_cancelled; }
    // No reply within this time (restarted by every frame) ends the download.
    void setTimeout(int ms) { m_watchdog.setInterval(ms); }

    // The folder that holds the downloaded files of the slot, after finished(true); a download that
    // fails or is cancelled leaves none.
    QString slotCopy() const { return m_slotDir; }
    // The workspace with the slot's library, after finished(true); it lives as long as this object.
    TWorkspace* workspace() const { return m_ws.get(); }

signals:
    // `error` is worded in the language of `like`.
    void finished(bool ok, const QString& error);
    // A file is being fetched (its progress box is shown).
    void transferStarted();

private:
    void fetchCurrent();
    void advanceOrOpen();
    void onGot(const QString& name);
    void onFailed(const QString& name, const QString& code, const QString& desc);
    void finish(bool ok, const QString& error);

    TWorkspace& m_like;
    IUserInterface& m_ui;
    dudor& m_control;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TWorkspace> m_ws;
    TTransferList m_list;
    QString m_slotDir;
    QString m_slotName; // as the user reads it ("slot A")
    QTimer m_watchdog;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_waiting = false; // a getFile of ours is outstanding
    QList<QMetaObject::Connection> m_connections;
};
