// dudor: properties, persistence, login and the receive path. Transfers and device commands are in
// dudorTransfer.cpp.
#include "dudor.h"

#include "IPropertyBag.h"
#include "MtcLog.h"
#include "TcpTransport.h"
#include "mdlPublic.h"

#include <QDebug>

using namespace mdlPublic;

namespace {
const QString kDefaultUser = QStringLiteral("admin");
const QString kDefaultPassword = QStringLiteral("unwpc");
const QString kDefaultHost = QStringLiteral("192.168.0.235");
constexpr qint32 kDefaultPort = 5003;
// Recorded through setLastError whenever a frame cannot be sent.
constexpr int kNotConnected = 40006;
const QString kNotConnectedText =
    QStringLiteral("Wrong protocol or connection state for the requested transaction or request");
} // namespace

// Without a transport argument a TcpTransport is created. Either way the control parents the
// transport to itself, so it is deleted along with the control.
dudor::dudor(QObject* parent, ITransport* transport)
    : QObject(parent), m_transport(transport ? transport : new TcpTransport) {
    m_transport->setParent(this);
    initProperties();
    // Frames completed by the assembler are copied into a QByteArray and passed to onFrame;
    // received bytes reach the assembler through the dataArrived connection below.
    m_assembler.setFrameSink([this](const std::uint8_t* data, std::size_t size) {
        onFrame(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    });
    // An oversized frame is only logged here; the assembler has already dropped it.
    m_assembler.setOverflowSink([](std::size_t declared) {
        MtcLog::log(9, QStringLiteral("<dataArrival>") + QStringLiteral("4") + QStringLiteral(" line,") +
                           QStringLiteral("Subscript out of range (frame length %1)").arg(declared));
    });
    connect(m_transport, &ITransport::connected, this, &dudor::onConnected);
    connect(m_transport, &ITransport::closedByPeer, this, &dudor::onClosedByPeer);
    connect(m_transport, &ITransport::errorOccurred, this, &dudor::onSocketError);
    connect(m_transport, &ITransport::dataArrived, this, [this](const QByteArray& bytes) {
        m_assembler.feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    });
}

dudor::~dudor() {
    // The transport is disconnected first, so signals it raises while this control is being
    // destroyed no longer reach it.
    m_transport->disconnect(this);
    // Deleting the control ends a running transfer quietly; the host is going away.
    m_transfer = Transfer::None;
    if (m_localFile.isOpen()) m_localFile.close();
}

// ---------------------------------------------------------------- properties

template <class T> void dudor::storeProperty(T& member, const T& value, const char* name) {
    // Every setter emits propertyChanged with the property's persisted name, even when the value
    // did not change.
    member = value;
    emit propertyChanged(QLatin1String(name));
}

void dudor::setBackColor(quint32 v) {
    storeProperty(m_backColor, v, "BackColor");
}
void dudor::setForeColor(quint32 v) {
    storeProperty(m_foreColor, v, "ForeColor");
}
void dudor::setEnabled(bool v) {
    storeProperty(m_enabled, v, "Enabled");
}
void dudor::setFont(const QString& v) {
    storeProperty(m_font, v, "Font");
}
void dudor::setBackStyle(qint16 v) {
    storeProperty(m_backStyle, v, "BackStyle");
}
void dudor::setBorderStyle(qint16 v) {
    storeProperty(m_borderStyle, v, "BorderStyle");
}
void dudor::setUserName(const QString& v) {
    storeProperty(m_userName, v, "userName");
}
void dudor::setPassword(const QString& v) {
    storeProperty(m_password, v, "password");
}
bool dudor::setFileHand(qint16 v) {
    // In design mode fileHand cannot be set: error 387 is recorded and the property keeps its
    // value.
    if (m_designMode) {
        setLastError(387, QStringLiteral("Set not permitted"));
        return false;
    }
    storeProperty(m_fileHand, v, "fileHand");
    return true;
}
void dudor::setRemoteHostIP(const QString& v) {
    storeProperty(m_remoteHostIP, v, "remoteHostIP");
}
void dudor::setRemotePort(qint32 v) {
    storeProperty(m_remotePort, v, "remotePort");
}
void dudor::setGetRemoteFile(const QString& v) {
    storeProperty(m_getRemoteFile, v, "getRemoteFile");
}
void dudor::setGetLocalFile(const QString& v) {
    storeProperty(m_getLocalFile, v, "getLocalFile");
}
void dudor::setPutlocalFile(const QString& v) {
    storeProperty(m_putlocalFile, v, "putlocalFile");
}
void dudor::setPutRemoteFile(const QString& v) {
    storeProperty(m_putRemoteFile, v, "putRemoteFile");
}

// Resets every property to its default; the font takes the ambient font passed in.
void dudor::initProperties(const QString& ambientFont) {
    m_backColor = 0;
    m_foreColor = 0;
    m_enabled = false;
    m_font = ambientFont;
    m_backStyle = 0;
    m_borderStyle = 0;
    m_userName = kDefaultUser;
    m_password = kDefaultPassword;
    m_fileHand = 0;
    m_remoteHostIP = kDefaultHost;
    m_remotePort = kDefaultPort;
    m_getRemoteFile.clear();
    m_getLocalFile.clear();
    m_putlocalFile.clear();
    m_putRemoteFile.clear();
}

void dudor::readProperties(const IPropertyBag& bag) {
    // Each read falls back to the same default that writeProperties compares against, so a
    // property that was not stored because it equalled its default reads back unchanged.
    m_backColor = bag.readProperty(QStringLiteral("BackColor"), 0u).toUInt();
    m_foreColor = bag.readProperty(QStringLiteral("ForeColor"), 0u).toUInt();
    m_enabled = bag.readProperty(QStringLiteral("Enabled"), false).toBool();
    // The current font serves as the default on read, while writeProperties compares against an
    // empty text, so an empty font is never stored.
    m_font = bag.readProperty(QStringLiteral("Font"), m_font).toString();
    m_backStyle = qint16(bag.readProperty(QStringLiteral("BackStyle"), 0).toInt());
    m_borderStyle = qint16(bag.readProperty(QStringLiteral("BorderStyle"), 0).toInt());
    m_userName = bag.readProperty(QStringLiteral("userName"), kDefaultUser).toString();
    m_password = bag.readProperty(QStringLiteral("password"), kDefaultPassword).toString();
    m_fileHand = qint16(bag.readProperty(QStringLiteral("fileHand"), 0).toInt());
    m_remoteHostIP = bag.readProperty(QStringLiteral("remoteHostIP"), kDefaultHost).toString();
    m_remotePort = bag.readProperty(QStringLiteral("remotePort"), kDefaultPort).toInt();
    m_getRemoteFile = bag.readProperty(QStringLiteral("getRemoteFile"), QString()).toString();
    m_getLocalFile = bag.readProperty(QStringLiteral("getLocalFile"), QString()).toString();
    m_putlocalFile = bag.readProperty(QStringLiteral("putlocalFile"), QString()).toString();
    m_putRemoteFile = bag.readProperty(QStringLiteral("putRemoteFile"), QString()).toString();
}

void dudor::writeProperties(IPropertyBag& bag) const {
    bag.writeProperty(QStringLiteral("BackColor"), m_backColor, 0u);
    bag.writeProperty(QStringLiteral("ForeColor"), m_foreColor, 0u);
    bag.writeProperty(QStringLiteral("Enabled"), m_enabled, false);
    bag.writeProperty(QStringLiteral("Font"), m_font, QString());
    // The 16-bit values are written as int, so they compare equal to the int default and read back
    // through toInt.
    bag.writeProperty(QStringLiteral("BackStyle"), int(m_backStyle), 0);
    bag.writeProperty(QStringLiteral("BorderStyle"), int(m_borderStyle), 0);
    bag.writeProperty(QStringLiteral("userName"), m_userName, kDefaultUser);
    bag.writeProperty(QStringLiteral("password"), m_password, kDefaultPassword);
    bag.writeProperty(QStringLiteral("fileHand"), int(m_fileHand), 0);
    bag.writeProperty(QStringLiteral("remoteHostIP"), m_remoteHostIP, kDefaultHost);
    bag.writeProperty(QStringLiteral("remotePort"), m_remotePort, kDefaultPort);
    bag.writeProperty(QStringLiteral("getRemoteFile"), m_getRemoteFile, QString());
    bag.writeProperty(QStringLiteral("getLocalFile"), m_getLocalFile, QString());
    bag.writeProperty(QStringLiteral("putlocalFile"), m_putlocalFile, QString());
    bag.writeProperty(QStringLiteral("putRemoteFile"), m_putRemoteFile, QString());
}

// ---------------------------------------------------------------- helpers

void dudor::warn(Warning warning, const QString& text, const QString& title) {
    // The warning is recorded before the handler runs, so the handler can read it through
    // lastWarning. With no handler installed, the text goes to qWarning, prefixed with the title
    // when there is one.
    m_lastWarning = std::move(warning);
    if (m_warning)
        m_warning(text, title);
    else
        qWarning().noquote() << (title.isEmpty() ? QString() : title + QStringLiteral(": ")) + text;
}

void dudor::setLastError(int number, const QString& text) {
    m_lastErrorNumber = number;
    m_lastError = text;
}

bool dudor::isConnected() const {
    return m_transport->isConnected();
}

// The checksum is set on this copy before sending. A refused send records error 40006 and returns
// false.
bool dudor::sendFrame(QByteArray frame) {
    setChecksum(frame);
    if (!m_transport->send(frame)) {
        setLastError(kNotConnected, kNotConnectedText);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- login

void dudor::login(const QString& sUserName, const QString& sPassword) {
    // Empty arguments keep the stored user name and password.
    if (!sUserName.isEmpty()) setUserName(sUserName);
    if (!sPassword.isEmpty()) setPassword(sPassword);
    // The login frame count restarts here, so switchLoginType allows the full number of flavour
    // swaps again.
    m_loginFramesSent = 0;
    // On an open connection the login frame goes out at once; otherwise onConnected sends it once
    // connectToHost succeeds.
    if (m_transport->isConnected()) {
        onConnected();
        return;
    }
    // A new connection cannot carry on a transfer of the old one: it ends as on a logout.
    logout();
    m_transport->connectToHost(m_remoteHostIP, quint16(m_remotePort));
}

void dudor::logout() {
    // The assembler is cleared after the close, so a partial frame from this connection cannot be
    // joined with bytes of the next one.
    m_transport->close();
    m_assembler.reset();
    // The host ended the session itself: a running transfer ends without an event.
    if (m_transfer == Transfer::Download) endDownload();
    m_transfer = Transfer::None;
}

void dudor::onConnected() {
    // m_firstLoginMode picks the first flavour; switchLoginType tries the other one when the
    // switch answers 1004.
    if (m_firstLoginMode == 4)
        loginToPBX04();
    else
        loginToPBX14();
}

void dudor::loginToPBX14() {
    MtcLog::log(0, QStringLiteral("<loginToPBX>采用模式14登录..."));
    ++m_loginFramesSent;
    // m_loginMode changes only after a successful send; a failed send leaves the previous mode in
    // place.
    if (!sendFrame(buildLogin14(m_userName, m_password))) return;
    m_loginMode = 14;
}

void dudor::loginToPBX04() {
    MtcLog::log(0, QStringLiteral("<loginToPBX>采用模式04登录..."));
    ++m_loginFramesSent;
    if (!sendFrame(buildLogin04(m_userName, m_password))) return;
    m_loginMode = 4;
}

void dudor::requestTask() {
    // The task request uses the flavour the login reply arrived in; with no login mode set,
    // nothing is sent.
    if (m_loginMode == 14)
        sendFrame(buildCommand14(ClassData, QStringLiteral("1000")));
    else if (m_loginMode == 4)
        sendFrame(buildRequest04(QStringLiteral("1000")));
}

void dudor::switchLoginType() {
    // Once kMaxLoginFrames login frames have been sent since login(), the connection is dropped
    // and loginErr 1004 is raised instead of another swap.
    if (m_loginFramesSent >= kMaxLoginFrames) {
        MtcLog::log(0, QStringLiteral("交换机不支持14和04登录类型"));
        refuseLogin(true, QStringLiteral("1004"), QStringLiteral("交换机不支持此登录类型!"));
        return;
    }
    // Otherwise the flavours alternate: a 1004 in mode 14 retries with mode 04 and the other way
    // round. Any other mode is only logged.
    if (m_loginMode == 14) {
        MtcLog::log(0, QStringLiteral("交换机不支持") + QStringLiteral("14") +
                           QStringLiteral("登录类型，已切换到另一登录类型04"));
        loginToPBX04();
    } else if (m_loginMode == 4) {
        MtcLog::log(0, QStringLiteral("交换机不支持") + QStringLiteral("4") +
                           QStringLiteral("登录类型，已切换到另一登录类型14"));
        loginToPBX14();
    } else {
        MtcLog::log(0, QStringLiteral("交换机不支持此登录类型") + QString::number(m_loginMode));
    }
}

void dudor::refuseLogin(bool closeSocket, const QString& code, const QString& desc) {
    // Dropping the connection first also aborts a running transfer with the same code and text,
    // before loginErr goes out.
    if (closeSocket) dropConnection(code, desc);
    emit loginErr(code, desc);
}

void dudor::dropConnection(const QString& code, const QString& desc) {
    m_transport->close();
    m_assembler.reset();
    // Nothing more can arrive for a transfer on this connection.
    abortTransfer(code, desc);
}

void dudor::onLoginReply(const QString& code, bool mode14) {
    // Mode 14 accepts four role codes, mode 04 accepts only 1000. Example: 3000 in mode 14 is kept
    // in m_retCode and the task is requested. The same 3000 in mode 04 falls to the last branch,
    // which drops the connection with an empty code.
    const bool accepted = code == QLatin1String("1000") ||
                          (mode14 && (code == QLatin1String("2000") || code == QLatin1String("3000") ||
                                      code == QLatin1String("4000")));
    if (accepted) {
        if (mode14) m_retCode = code;
        requestTask();
    } else if (code == QLatin1String("1001")) {
        MtcLog::log(0, QStringLiteral("用户名不存在！"));
        refuseLogin(false, code, QStringLiteral("用户名不存在!"));
    } else if (code == QLatin1String("1002")) {
        MtcLog::log(0, QStringLiteral("登录密码不正确！"));
        refuseLogin(false, code, QStringLiteral("登录密码不正确!"));
    } else if (code == QLatin1String("1003")) {
        m_transport->close();
        MtcLog::log(0, QStringLiteral("用户已登录！"));
        refuseLogin(true, code, QStringLiteral("用户已登录!"));
    } else if (code == QLatin1String("1004")) {
        // 1004 does not end the login; the other flavour is tried on the same connection.
        switchLoginType();
    } else {
        // An unrecognised reply code drops the connection and reports an empty code.
        refuseLogin(true, QString(), QStringLiteral("登录时出现未知错误!"));
    }
}

void dudor::onTaskReply(const QString& subcode, bool mode14) {
    const QString p = mode14 ? QStringLiteral("14") : QStringLiteral("04");
    // 1110 completes the login. Only mode 14 also raises loginOK2, carrying the role code kept
    // from the login reply.
    if (subcode == QLatin1String("1110")) {
        if (mode14) {
            MtcLog::log(1110, QStringLiteral("14登录成功！返回码:[") + m_retCode + QStringLiteral("]"));
            emit loginOK();
            emit loginOK2(m_retCode);
        } else {
            MtcLog::log(0, QStringLiteral("04登录成功！"));
            emit loginOK();
        }
    } else if (subcode == QLatin1String("1111")) {
        m_transport->close();
        MtcLog::log(mode14 ? 1111 : 0, p + QStringLiteral("主机创建任务失败！"));
        refuseLogin(true, subcode, QStringLiteral("远程主机创建任务失败!"));
    } else if (subcode == QLatin1String("1112")) {
        MtcLog::log(mode14 ? 1112 : 0, p + QStringLiteral("不能同时运行升级程序和远程维护！"));
        // 1112 raises loginErr without closing the connection or aborting a transfer.
        emit loginErr(subcode, QStringLiteral("不能同时运行升级程序和远程维护!"));
    } else {
        m_transport->close();
        MtcLog::log(mode14 ? -1 : 0, p + QStringLiteral("未知错误1000!"));
        refuseLogin(true, QStringLiteral("1000"), QStringLiteral("未知错误1000!"));
    }
}

// ---------------------------------------------------------------- socket notifications

void dudor::onClosedByPeer() {
    // A close by the peer is handled like a local close: the assembler is cleared,
    // connectionClosedByPeer is raised, and then a running transfer ends with code 10053.
    m_transport->close();
    m_assembler.reset();
    emit connectionClosedByPeer();
    abortTransfer(QStringLiteral("10053"), QStringLiteral("远程主机关闭了连接"));
}

void dudor::onSocketError(int number, const QString& description) {
    // The transfer is aborted first, then connectionFailed is raised, then loginErr with the error
    // number as text; for example, 10061 becomes "10061".
    m_transport->close();
    m_assembler.reset();
    MtcLog::log(number, description);
    abortTransfer(QString::number(number), description);
    emit connectionFailed(number, description);
    emit loginErr(QString::number(number), description);
}

// ---------------------------------------------------------------- receive path

void dudor::onFrame(const QByteArray& frame) {
    // frameReceived is raised for every valid frame before dispatch. A frame that arrives while no
    // login mode is set goes no further.
    emit frameReceived();
    if (m_loginMode == 14) {
        MtcLog::log(0, QStringLiteral("<dataArrival> 采用模式14对收到数据进行处理..."));
        msgKtToCli14(frame);
    } else if (m_loginMode == 4) {
        MtcLog::log(0, QStringLiteral("<dataArrival> 采用模式4对收到数据进行处理..."));
        msgKtToCli04(frame);
    }
}

void dudor::msgKtToCli14(const QByteArray& frame) {
    // The class is read with readU16 at offset 6. Mode 14 dispatches data frames and login replies
    // and ignores every other class.
    switch (readU16(frame, 6)) {
    case ClassData:
        updateProcess(frame);
        break;
    case ClassLogin:
        onLoginReply(textField(frame, 12, 7), true);
        break;
    default:
        break;
    }
}

void dudor::msgKtToCli04(const QByteArray& frame) {
    const quint16 cls = readU16(frame, 6);
    if (cls == ClassLogin) {
        // A mode-04 code must read as a decimal number; a field that does not is logged and the
        // frame is ignored.
        const auto code = decimalField(frame, 12, 7);
        if (!code) {
            MtcLog::log(0, QStringLiteral("<msgKtToCli04> 04errcode:13 errdesc:Type mismatch line:1"));
            return;
        }
        onLoginReply(*code, false);
        return;
    }
    // Classes other than login and data are ignored in mode 04 as well.
    if (cls != ClassData) return;
    const auto code = decimalField(frame, 12, 7);
    if (!code) {
        MtcLog::log(0, QStringLiteral("<msgKtToCli04> 04errcode:13 errdesc:Type mismatch line:2"));
        return;
    }
    // A 6019 data frame is a download block and 2000 is ignored; every other code goes through
    // updateProcess04.
    if (*code == QLatin1String("6019")) {
        downloadBlock(frame, false);
        return;
    }
    if (*code == QLatin1String("2000")) return;
    updateProcess04(frame);
}

void dudor::unknownCode(const QString& code) {
    // The warning carries the code so that lastWarning can report it; the text and title go to the
    // handler.
    warn({WarningCode::UnknownSubtype, {code}},
         QStringLiteral("远程主机返回未知子类型码（") + code + QStringLiteral(")"),
         QStringLiteral("文件传输"));
}

void dudor::updateProcess(const QByteArray& frame) {
    // In mode 14 the code and subcode are both text fields, read at offsets 12 and 19.
    const QString code = textField(frame, 12, 7);
    if (code == QLatin1String("6019"))
        downloadBlock(frame, true);
    else
        routeReply(code, textField(frame, 19, 7), true);
}

void dudor::updateProcess04(const QByteArray& frame) {
    const auto code = decimalField(frame, 12, 7);
    const auto subcode = decimalField(frame, 19, 7);
    if (!code) return;
    // A subcode field that holds no number reads as an unknown subcode.
    routeReply(*code, subcode.value_or(QStringLiteral("?")), false);
}

void dudor::routeReply(const QString& code, const QString& subcode, bool mode14) {
    // Code 1000 is the task reply that ends the login. 4000, 4100, 4200 and 4300 go to the upload
    // path, and 6000 and 6010 go to the download path. Any other code raises an UnknownSubtype
    // warning.
    if (code == QLatin1String("1000"))
        onTaskReply(subcode, mode14);
    else if (code == QLatin1String("4000") || code == QLatin1String("4100") ||
             code == QLatin1String("4200") || code == QLatin1String("4300"))
        uploadReply(code, subcode, mode14);
    else if (code == QLatin1String("6000") || code == QLatin1String("6010"))
        downloadReply(code, subcode, mode14);
    else
        unknownCode(code);
}
