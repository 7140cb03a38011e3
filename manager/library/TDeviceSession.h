#pragma once
// The device session: how the configuration manager drives its remote-maintenance control to log
// in, move whole libraries between the slot folders and the switch's library slots A to D, check an
// upload to slot A by reading it back and activate the database, upload music files and reboot the
// switch. The control moves one file per call and answers each call with exactly one OK or Err
// event; the session chains the files of a sequence by making the next call from inside that
// event's handler, keeping its place in a transfer list, so at most one transfer is outstanding.
//
// The sequence that an event belongs to is the session's taskID:
//   1..4  download of slot A..D          5..8  upload to slot A..D
//   12    music upload                   21    read-back check after an upload to slot A
// Any other value makes the transfer events set the status line only.
//
// Every user effect goes through the workspace's user interface (message boxes, progress box,
// status line); the login dialog and the music dialog follow the signals below. Nothing here
// needs a window: zvctl runs the same sequences in a local event loop.
//
// Guards of the session:
// - A command that would start a second sequence while one runs is refused with a warning.
// - An upload whose save into the slot folder is refused or fails sends nothing.
// - A call the control refuses on the spot (its warning box, or a send that failed) ends the
//   sequence instead of leaving it waiting for an event that never comes.
// - An activation that cannot be sent is reported as an error, not as success.
// - A switch that stops answering: while a call (or a login without the waiting panel) waits for
//   its reply, a watchdog restarted by every frame received ends it after replyTimeout(): the
//   connection is dropped, the progress box closes and one message names the file.
// - A connection lost during a sequence ends it with one message naming the file and the cause;
//   an optional file is skipped only when the switch itself answered that it cannot serve it.
// - A download writes each file under a temporary name ("<name>.part") in the slot folder and
//   puts the new files in place only when the whole sequence succeeded; a failed download leaves
//   the slot folder as it was.
#include "TMusicList.h"
#include "TProgramPaths.h"
#include "TTransferList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class IUserInterface;
class TLanguage_Pack;
class TLibraryCatalogue;
class TManage_DataLib;
class TRoleRights;
class dudor;
struct TloginParam;

// What the device session works with; like the library manager, it knows no workspace.
struct TDeviceSessionParts {
    IUserInterface* ui = nullptr;
    const TLanguage_Pack* lang = nullptr;
    // Slot folders, saving the tables into a slot and opening a downloaded one, the check's question.
    TManage_DataLib* library = nullptr;
    const TLibraryCatalogue* catalogue = nullptr; // the files a transfer moves
    TProgramPaths paths;
    TloginParam* login = nullptr; // the fields of an accepted login are kept here
    std::function<bool()> saveLogin; // writes the login parameters; false when it could not
    TRoleRights* roles = nullptr;    // told the login's reply
    // True when the WAN and LAN addresses share one segment: such a library is never uploaded.
    std::function<bool()> wanLanInOneSegment;
};

class TDeviceSession : public QObject {
    Q_OBJECT
public:
    enum Task { DownloadA = 1, UploadA = 5, Music = 12, ReadBack = 21 };
    static constexpr int LoginWaitStepMs = 300;
    // The folder of Data that receives the read-back of an upload to slot A.
    static QString readBackFolder() { return QStringLiteral("lib_downloadTemp"); }

    // `mtc1` is the program's control; the session installs its warning handler.
    TDeviceSession(TDeviceSessionParts parts, dudor& mtc1, QObject* parent = nullptr);
    ~TDeviceSession() override;

    // --- State ---
    bool isLoggedIn() const { return m_loggedIn; }
    // A transfer sequence runs (from its first call to its end or stop).
    bool isBusy() const { return m_running; }
    int taskID() const { return m_taskID; }
    // Slot folder of the download under way; empty otherwise.
    QString downloadName() const { return m_downloadName; }
    // Subfolder of Data the read-back check under way downloads into.
    QString checkFolder() const { return m_checkFolder; }
    const TTransferList& transferList() const { return m_list; }
    const TMusicList& musicList() const { return m_music; }
    const QStringList& musicLog() const { return m_musicLog; }
    bool isLoginWaitShown() const { return m_waitTimer.isActive(); }
    int loginWaitPosition() const { return m_waitPosition; }
    // How long a call may wait for the switch's next frame (default 10 s).
    int replyTimeout() const { return m_replyTimeoutMs; }
    void setReplyTimeout(int ms);
    // The reply watchdog runs: a call or a login waits for the switch.
    bool isWaitingForReply() const { return m_replyTimer.isActive(); }
    // The control reports the switch's answer codes; the session words the codes it knows with the
    // pack and keeps the control's own text for the others (socket errors, a local file's error).
    QString describe(const QString& code, const QString& controlDesc) const;
    static QString describeCode(const TLanguage_Pack& lang, const QString& code, const QString& controlDesc);
    // The switch's address as typed: a host name, an IPv4 address ("10.0.0.5", all four parts) or an
    // IPv6 address, optionally followed by ":port" ("[::1]:5003" for IPv6). A bare number is no
    // address (the resolver would take "5033" for 0.0.19.169). `port` is 0 when none was given.
    static bool splitHost(const QString& text, QString* host, quint16* port);
    // Whether a code of the control is a socket error of its own rather than the switch's answer.
    static bool isSocketCode(const QString& code);
    // A warning of the control's local checks (`dudor::Warning`, its code and values) in the
    // pack's words, with the box title in `title`; the control's own text for a check the pack
    // does not name.
    static QString wordWarning(const TLanguage_Pack& lang, int code, const QStringList& args,
                               const QString& controlText, QString* title);
    // The temporary name a download writes a file under until the sequence completes.
    static QString partName(const QString& fileName) { return fileName + QStringLiteral(".part"); }

    // --- Login dialog ---
    // The login button: logout, the control's properties from the three fields, login. With
    // `showWait` the waiting panel runs (300 ms steps; after nine steps it hides and the login
    // timeout message is shown; the login itself goes on).
    void login(const QString& host, const QString& user, const QString& password, bool showWait = true);
    // The main window closes: the connection ends (a running sequence is abandoned).
    void logout();

    // --- Commands of the main window (slot 0..3 is A..D). False when refused; the reason was
    // shown. ---
    bool downloadSlot(int slot);
    bool uploadSlot(int slot);
    // The music dialog's upload button: the checked files of `list` go to the voice library
    // `voiceIndex` (TMusicList::Voice).
    bool uploadMusic(const TMusicList& list, int voiceIndex);
    bool rebootSwitch();

    // --- Transfer operations of the library manager ---
    void downloadLib(const QString& vLibName);
    // False when the local port file is missing (nothing is sent).
    bool uploadLib(const QString& vLibName);
    void downloadLibPro(const QString& vLibName, const QString& vLocalPath);
    void Start_uploadMusic(const TMusicList& vTeListBox, int voiceIndex);

    // Puts slot 0..3 of the switch back from `copyDir` (a copy of the slot as it was, e.g. the one
    // downloaded for an upload preview): its files replace the slot folder's and are uploaded as
    // an upload of that slot does (with the read-back check and activation for slot A). Logs in
    // again with the last credentials when the connection was lost. False when refused (shown).
    bool restoreSlot(int slot, const QString& copyDir);
    // The progress box's Cancel: the connection is dropped and the running sequence ends as a
    // failure would (a download leaves the slot folder as it was; an upload says what it replaced).
    void cancel();
    // Another user of the control (the compare's download) dropped the connection: there is no
    // login any more.
    void dropConnection();

signals:
    // The login succeeded (the login dialog closes).
    void loggedIn();
    // The waiting panel of the login dialog: shown or hidden, and its bar (0..100).
    void loginWaitChanged(bool shown, int position);
    void loginFailed(const QString& errCode, const QString& errDesc);
    // One file of a sequence is being sent or fetched (position from 0 of `count`).
    void transferStarted(const QString& remoteName, const QString& localPath, int position, int count,
                         bool upload);
    // A sequence completed (ok) or stopped (failure shown, or abandoned by a logout).
    void sequenceEnded(int taskID, bool ok);
    // The music dialog: a log line, the upload button disabled, the upload finished (the upload and
    // close buttons hide and the OK button shows).
    void musicLogAdded(const QString& line);
    void musicUploadStarted();
    void musicUploadCompleted();
    // The switch did not answer within replyTimeout(); the connection was dropped.
    void replyTimedOut();
    // An upload to slot 0..3 ended without success after it had begun to replace the slot's files
    // on the switch (the failure message listed them).
    void uploadBrokeOff(int slot);
    // The library the tables show is now in slot 0..3 of the switch (an upload completed; not a
    // restore, which puts back another copy).
    void tablesUploaded(int slot);

private:
    enum class Call { None, Get, Put };

    // Control events.
    void onLoginOK();
    void onLoginOK2(const QString& retCode);
    void onLoginErr(const QString& errCode, const QString& errDesc);
    void onGetFileOK(const QString& sFileName);
    void onGetFileErr(const QString& sFileName, const QString& errCode, const QString& errDesc);
    void onPutFileOK(const QString& sFileName);
    void onPutFileErr(const QString& sFileName, const QString& errCode, const QString& errDesc);
    void onWaitTick();
    void stopLoginWait();
    void onClosedByPeer();
    void onReplyTimeout();
    void watchReply();

    // Sequences.
    // `fileName` came, or the optional entry at `missingPos` (>= 0) is not on the switch.
    void downloadNext(const QString& fileName, int missingPos);
    void completeDownload();
    void uploadNext();
    void checkNext();
    void compareSizes();
    void musicNext();
    void sendMusic(bool first);
    void addMusicLog(const QString& line);
    // Ends the running sequence after a failure of the call in progress: closes the progress box
    // and shows one message: `lead`, then the file and what happened.
    void failCall(const QString& lead, const QString& file, const QString& what, bool warning = false);
    QString failureLead() const;
    // What an upload that broke off has replaced on the switch, for its failure message.
    QString replacedText() const;
    void startRestore();
    QString currentFileName() const;
    static QString errorText(const QString& errCode, const QString& errDesc);
    // Download staging: the part files of the entries fetched so far are put in place or dropped.
    bool commitDownload();
    void discardDownload();

    // One call to the control; false (and the sequence ended) when the control refused it at once.
    bool fetch(const QString& remoteName, const QString& localPath, int position);
    bool send(const QString& localPath, const QString& remoteName, int position, int count);
    void refusedCall();
    // True when the event answers the call the session made (and clears it).
    bool takeCall(Call kind);

    // The progress box for one file of the running sequence: its name and place in the list.
    void showTransfer(const QString& remoteName, int position, int count);
    // A sequence that completed: the status line and one message say what was done.
    void tellSuccess(const std::function<QString()>& word);
    void begin();
    void end(bool ok);
    void abandon();
    bool refuseWhileBusy();

    QString str(int n) const;
    QString slotDir(const QString& slot) const;
    // The local file a fetch writes: an existing file of that name (any letter case) is overwritten,
    // or with `removeFirst` every such file is deleted before the fetch.
    static QString fetchTarget(const QString& dir, const QString& name, bool removeFirst);
    QString readBackDir() const;
    IUserInterface& ui();
    void setTaskID(int task);

    TDeviceSessionParts m_parts;
    dudor& m_mtc;
    bool m_loggedIn = false;
    bool m_running = false;
    Call m_call = Call::None;
    bool m_warned = false;

    TTransferList m_list;
    QStringList m_checkNames;
    TMusicList m_music;
    QString m_musicFolder;
    QStringList m_musicLog;

    QString m_fieldHost;
    QString m_fieldUser;
    QString m_fieldPassword; // kept in the secret store once the login is accepted
    QTimer m_waitTimer;
    int m_waitPosition = 0;
    bool m_loginPending = false;
    bool m_lossReported = false; // a sequence named a lost connection; its loginErr adds no box
    QTimer m_replyTimer;
    int m_replyTimeoutMs = 10000;
    // Download staging: per list position, fetched into its part file (true) or absent on the
    // switch (false); empty when no download is staged.
    QVector<int> m_staged;
    int m_restoreSlot = -1; // a restore waits for its login
    bool m_restoring = false; // the running upload puts a slot back from a copy
    int m_taskID = 0;       // the transfer under way
    QString m_downloadName;
    QString m_checkFolder;
};
