#pragma once
// dudor: the remote-maintenance control. It keeps one TCP connection to the switch's maintenance
// service, logs in (mode 14 first, mode 04 when the switch answers "1004"), opens the maintenance
// task, moves one file per call in either direction and sends the reboot and activate-database
// commands. Methods return at once; every outcome arrives later as one of the seven events (Qt
// signals, declared in their dispatch order). Everything runs in the host's event loop; the
// control has no threads and no timers. Frame layouts are in mdlPublic.h and the protocol notes in
// docs/maintenance-protocol.md.
//
// Host services:
// - Warning boxes of local checks go to the handler installed with setWarningHandler (a window
//   program shows a modal box, a command line prints them). An empty title means the host's own
//   application title.
// - Failures a method cannot report by event (a send on a closed connection, a name that does not
//   fit its field) make the method return false and leave the text in lastError(); no exception
//   ever leaves the control.
//
// Behaviour a host can rely on beyond the frame exchange:
// - One transfer at a time: getFile or putFile while another transfer runs sends nothing and
//   raises the refused call's own error event with code "-1".
// - Every getFile/putFile that sends its request ends in exactly one OK or Err event, except when
//   the host itself calls logout, a login that reconnects, or deletes the control while it runs. A
//   transfer cut by a socket error raises its Err event with the error number, then loginErr; one
//   cut by the switch closing the connection raises its Err event with "10053"; one cut by a
//   refusal that closes the connection raises its Err event with the refusal's code, then loginErr.
// - A download truncates an existing local file, and the local file is closed on every path that
//   ends the download (completion, refusals, logout, socket error, close by the switch).
// - One login call sends at most four login frames (14, 04, 14, 04); a fourth "1004" closes the
//   connection and raises loginErr("1004", ...).
#include "FrameAssembler.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class IPropertyBag;
class ITransport;

class dudor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString remoteHostIP READ remoteHostIP WRITE setRemoteHostIP)
    Q_PROPERTY(qint32 remotePort READ remotePort WRITE setRemotePort)
    Q_PROPERTY(QString getRemoteFile READ getRemoteFile WRITE setGetRemoteFile)
    Q_PROPERTY(QString getLocalFile READ getLocalFile WRITE setGetLocalFile)
    Q_PROPERTY(QString putlocalFile READ putlocalFile WRITE setPutlocalFile)
    Q_PROPERTY(QString putRemoteFile READ putRemoteFile WRITE setPutRemoteFile)
    Q_PROPERTY(qint16 fileHand READ fileHand WRITE setFileHand)

public:
    using WarningHandler = std::function<void(const QString& text, const QString& title)>;
    // The local check a warning reports, so that a host can word it in its user's language (the
    // text handed to the warning handler is the control's own); `args` are the values it names.
    enum class WarningCode {
        None,
        UploadFileEmpty,
        UploadFolderMissing, // the folder
        RemoteFileEmpty,
        UploadNameTooLong,
        UploadNotLoggedIn,
        SplitFailed,         // error number, error text, the file
        UploadSourceMissing, // the file
        UploadUnknownStatus, // the switch's status code
        DownloadTargetEmpty,
        DownloadSourceEmpty,
        DownloadFolderMissing, // the folder
        DownloadNotLoggedIn,
        RebootNotLoggedIn,
        UnknownSubtype, // the switch's sub-type code
    };
    struct Warning {
        WarningCode code = WarningCode::None;
        QStringList args;
    };

    // Takes ownership of `transport`; without one the control uses a TcpTransport.
    explicit dudor(QObject* parent = nullptr, ITransport* transport = nullptr);
    ~dudor() override;

    // --- Properties (every setter stores and raises propertyChanged) ---
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 v);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 v);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool v);
    QString Font() const { return m_font; } // a font description of the container
    void setFont(const QString& v);
    qint16 BackStyle() const { return m_backStyle; }
    void setBackStyle(qint16 v);
    qint16 BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(qint16 v);
    QString userName() const { return m_userName; }
    void setUserName(const QString& v);
    QString password() const { return m_password; }
    void setPassword(const QString& v);
    qint16 fileHand() const { return m_fileHand; }
    bool setFileHand(qint16 v); // false (error 387) in design mode
    QString remoteHostIP() const { return m_remoteHostIP; }
    void setRemoteHostIP(const QString& v);
    qint32 remotePort() const { return m_remotePort; }
    void setRemotePort(qint32 v);
    QString getRemoteFile() const { return m_getRemoteFile; }
    void setGetRemoteFile(const QString& v);
    QString getLocalFile() const { return m_getLocalFile; }
    void setGetLocalFile(const QString& v);
    QString putlocalFile() const { return m_putlocalFile; }
    void setPutlocalFile(const QString& v);
    QString putRemoteFile() const { return m_putRemoteFile; }
    void setPutRemoteFile(const QString& v);

    // Container life cycle: defaults on first creation, load and save through a property bag
    // (all fifteen properties under their own names; a value equal to its default is not stored).
    void initProperties(const QString& ambientFont = {});
    void readProperties(const IPropertyBag& bag);
    void writeProperties(IPropertyBag& bag) const;
    void setDesignMode(bool on) { m_designMode = on; }

    // --- Methods ---
    void login(const QString& sUserName = {}, const QString& sPassword = {});
    void logout();
    // false: nothing was sent (a warning was shown, or lastError() tells the failure).
    bool getFile(const QString& remoteFileName, const QString& localFileName);
    void putFile(const QString& localFileName = {}, const QString& remoteFileName = {});
    bool reboot();
    bool activeDataBase();
    bool sendUpdateDataToKT14(qint16 pktNo, const QString& packType, const QString& fileName);

    // --- Host services and state for hosts and tests ---
    void setWarningHandler(WarningHandler handler) { m_warning = std::move(handler); }
    // The warning handed to the handler last (also while the handler runs).
    const Warning& lastWarning() const { return m_lastWarning; }
    QString lastError() const { return m_lastError; }
    int lastErrorNumber() const { return m_lastErrorNumber; }
    int loginMode() const { return m_loginMode; }
    QString retCode() const { return m_retCode; }
    // The flavour of the first login frame of each login call: 14 (default) or 4.
    void setFirstLoginMode(int mode) { m_firstLoginMode = mode == 4 ? 4 : 14; }
    bool isConnected() const;
    bool isTransferRunning() const { return m_transfer != Transfer::None; }
    qsizetype fileBlockCount() const { return m_blocks.size(); }
    ITransport* transport() const { return m_transport; }

    static constexpr int kMaxLoginFrames = 4;

signals:
    void getFileOK(const QString& sFileName);
    void putFileOK(const QString& sFileName);
    void loginOK();
    void loginErr(const QString& errCode, const QString& errDesc);
    void getFileErr(const QString& sFileName, const QString& errCode, const QString& errDesc);
    void putFileErr(const QString& sFileName, const QString& errCode, const QString& errDesc);
    void loginOK2(const QString& retCode);
    // Not events of the control's interface: notifications for containers and watchdogs.
    void propertyChanged(const QString& name);
    void connectionFailed(int errorNumber, const QString& description); // just before loginErr
    void connectionClosedByPeer();
    void frameReceived(); // every valid frame, before it is handled
    // A block of the running transfer went through: `block` counts from 1; `count` is the
    // file's number of blocks on upload, -1 on download (the switch does not tell it).
    void blockTransferred(int block, int count);

private:
    enum class Transfer { None, Upload, Download };

    // Stores a property and raises propertyChanged with its name.
    template <class T> void storeProperty(T& member, const T& value, const char* name);
    void warn(Warning warning, const QString& text, const QString& title);
    void setLastError(int number, const QString& text);
    bool sendFrame(QByteArray frame);
    // The data record of sendUpdateDataToKT14 with a block index of any size (files over 26 MB).
    bool sendRecord14(int pktNo, const QString& packType, const QString& fileName);

    // Socket notifications and the receive path.
    void onConnected();
    void onClosedByPeer();
    void onSocketError(int number, const QString& description);
    void onFrame(const QByteArray& frame);
    void msgKtToCli14(const QByteArray& frame);
    void msgKtToCli04(const QByteArray& frame);
    void updateProcess(const QByteArray& frame);
    void updateProcess04(const QByteArray& frame);
    // A task, upload or download reply of either login mode, by its code.
    void routeReply(const QString& code, const QString& subcode, bool mode14);
    void unknownCode(const QString& code);

    // Login.
    void loginToPBX14();
    void loginToPBX04();
    void requestTask();
    void switchLoginType();
    void onLoginReply(const QString& code, bool mode14);
    void onTaskReply(const QString& subcode, bool mode14);
    void refuseLogin(bool closeSocket, const QString& code, const QString& desc);
    // Closes the connection from this side; a running transfer ends with its Err event.
    void dropConnection(const QString& code, const QString& desc);

    // Upload.
    void uploadReply(const QString& code, const QString& subcode, bool mode14);
    // The replies to an upload's open (4000), block (4100) and close (4200) requests.
    void uploadOpenReply(const QString& subcode, bool mode14);
    void uploadBlockReply(const QString& subcode, bool mode14);
    void uploadCloseReply(const QString& subcode, bool mode14);
    bool sendBlock(int index);
    bool sendNamedRequest(const QString& code, const QString& name);
    void endUpload();

    // Download.
    void downloadReply(const QString& code, const QString& subcode, bool mode14);
    void downloadBlock(const QByteArray& frame, bool mode14);
    void openLocalFile(bool mode14);
    void endDownload();
    void failDownload(const QString& code, const QString& desc);

    // Ends a running transfer because the connection went away, with its Err event.
    void abortTransfer(const QString& code, const QString& desc);

    ITransport* m_transport;
    FrameAssembler m_assembler;
    WarningHandler m_warning;
    Warning m_lastWarning;

    quint32 m_backColor = 0;
    quint32 m_foreColor = 0;
    bool m_enabled = false;
    QString m_font;
    qint16 m_backStyle = 0;
    qint16 m_borderStyle = 0;
    QString m_userName;
    QString m_password;
    qint16 m_fileHand = 0;
    QString m_remoteHostIP;
    qint32 m_remotePort = 5003;
    QString m_getRemoteFile;
    QString m_getLocalFile;
    QString m_putlocalFile;
    QString m_putRemoteFile;
    bool m_designMode = false;

    int m_loginMode = 0;
    int m_firstLoginMode = 14;
    int m_loginFramesSent = 0;
    QString m_retCode;
    QString m_lastError;
    int m_lastErrorNumber = 0;

    Transfer m_transfer = Transfer::None;
    QList<QByteArray> m_blocks; // blocks of the current (or last) upload
    int m_blockNo = 0;
    int m_blocksReceived = 0; // of the current download
    QFile m_localFile;
};
