/*
 * Serves one client connection of the simulated switch. Bytes from the socket collect in a
 * SwitchFrameReader, and each complete frame is dispatched by its class to login, data, reboot or
 * activate handling. Every answer is checksummed and written back in the flavour (04 or 14) of the
 * request. A successful login sets m_mode, the "1000" data request then opens the task, and file
 * requests succeed only after that. Uploads go to a ".part~" file that "4200" renames over the
 * target, while downloads are read whole into memory and handed out in blocks; every step first
 * consults the --fail rules, which can replace or suppress the normal reply or close the
 * connection.
 */
#include "SwitchSession.h"

#include <QSet>

#include "FileNames.h"
#include "SwitchAccounts.h"
#include "mdlPublic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

using namespace mdlPublic;

namespace {
// Milliseconds without new input after a partial block before process runs again with flushPartial
// set.
constexpr int kQuietMs = 15;

// Splits on both separators, so "Lib\\a/x.cfg" gives ["Lib", "a", "x.cfg"]; a leading or doubled
// separator yields an empty part, which isSafeName rejects.
QStringList nameParts(const QString& remote) {
    QString n = remote;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.split(QLatin1Char('/'));
}

// Compares canonical paths, so links and ".." are resolved first; canonicalFilePath is empty for a
// path that does not exist, which makes this false whenever the root or the path is missing. The
// "/" suffix keeps "/srv/root2" from counting as inside "/srv/root".
bool insideRoot(const QString& root, const QString& path) {
    const QString r = QFileInfo(root).canonicalFilePath();
    const QString p = QFileInfo(path).canonicalFilePath();
    return !r.isEmpty() && !p.isEmpty() && (p == r || p.startsWith(r + QLatin1Char('/')));
}
} // namespace

SwitchSession::SwitchSession(QTcpSocket* socket, const SwitchOptions& options, const SwitchAccounts& accounts,
                             QObject* parent)
    : QObject(parent), m_socket(socket), m_options(options), m_accounts(accounts), m_quiet(new QTimer(this)) {
    // The session owns the socket from here on, so deleting the session also deletes the socket.
    m_socket->setParent(this);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietMs);
    // When the timer fires, process runs with flushPartial set, so a partial block that stopped
    // growing is handed over as a frame.
    connect(m_quiet, &QTimer::timeout, this, [this] { process(true); });
    connect(m_socket, &QTcpSocket::readyRead, this, &SwitchSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &SwitchSession::finished);
}

SwitchSession::~SwitchSession() {
    // Removes an unfinished ".part~" file when the session goes away mid-upload; a committed
    // upload is no longer held in m_upload.
    cancelUpload();
}

void SwitchSession::cancelUpload() {
    if (!m_upload) return;
    m_upload->close();
    m_upload->remove();
    m_upload.reset();
}

// The flush and error check run before close so a failed write is noticed; an existing target is
// removed first because QFile::rename does not overwrite. On any failure the temporary file is
// deleted.
bool SwitchSession::commitUpload() {
    if (!m_upload) return false;
    const bool written = m_upload->flush() && m_upload->error() == QFileDevice::NoError;
    m_upload->close();
    if (!written || (QFile::exists(m_uploadTarget) && !QFile::remove(m_uploadTarget)) ||
        !m_upload->rename(m_uploadTarget)) {
        cancelUpload();
        return false;
    }
    // After the rename the file object names the target, so it is only released, never removed.
    m_upload.reset();
    return true;
}

// Example: "lib_a/sys.cfg" passes, while "a//b", "./x", "c:x" and "\\x" fail, as does any part
// holding a control character below 0x20.
bool SwitchSession::isSafeName(const QString& remote) {
    if (remote.isEmpty() || remote.startsWith(QLatin1Char('/')) || remote.startsWith(QLatin1Char('\\')) ||
        remote.contains(QLatin1Char(':')))
        return false;
    for (const QString& part : nameParts(remote)) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
        for (const QChar c : part)
            if (c.unicode() < 0x20) return false;
    }
    return true;
}

// Walks every part but the last as a folder, matching names without regard to case through
// FileNames; with create, a missing folder is made under its remote spelling. Example:
// "LIB_A/New.cfg" with an existing "lib_a" folder returns the existing file's path if one matches
// "new.cfg" in any case, otherwise, with create, root/lib_a/New.cfg.
QString SwitchSession::resolve(const QString& root, const QString& remote, bool create) {
    if (!isSafeName(remote)) return {};
    const QStringList parts = nameParts(remote);
    QString dir = root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        QString next = FileNames::findDirNoCase(dir, parts[i]);
        if (next.isEmpty()) {
            if (!create || !QDir(dir).mkdir(parts[i])) return {};
            next = FileNames::join(dir, parts[i]);
        }
        dir = next;
    }
    // Checked after the walk, when dir surely exists and can be canonicalised, so a folder link
    // leading out of the root is refused.
    if (!insideRoot(root, dir)) return {};
    const QString found = FileNames::findNoCase(dir, parts.last());
    // A found file is checked again in case it is itself a link leading outside; the path of a new
    // file is not checked because it cannot be canonicalised yet.
    if (!found.isEmpty()) return insideRoot(root, found) ? found : QString();
    return create ? FileNames::join(dir, parts.last()) : QString();
}

// ---------------------------------------------------------------- wire

void SwitchSession::send(const QByteArray& frame) {
    // The checksum goes into a copy, leaving the caller's frame unchanged; flush pushes the reply
    // out at once.
    QByteArray f = frame;
    setChecksum(f);
    m_socket->write(f);
    m_socket->flush();
}

// The code field is padded with zeros or cut to seven bytes; the size word at offset 10 is written
// last, after all fields are appended, so it covers the whole frame.
void SwitchSession::sendLoginReply(const QString& code, int mode) {
    QByteArray f = mode == 4 ? buildHeader04(ClassLogin) : buildHeader14(ClassLogin, 0);
    QByteArray field = toWire(code);
    field.resize(7, '\0');
    f += field;
    writeU16(f, 10, quint16(f.size()));
    send(f);
}

void SwitchSession::sendStatus(const QString& code, const QString& subcode, int mode) {
    QByteArray f = mode == 4 ? buildHeader04(ClassData, code) : buildCommand14(ClassData, code).left(19);
    QByteArray field = toWire(subcode);
    field.resize(7, '\0');
    f += field;
    writeU16(f, 10, quint16(f.size()));
    send(f);
}

void SwitchSession::sendBlock(const QByteArray& data, int mode) {
    // The length text starts at byte 35 (mode 04) or 60 (mode 14): the header is zero-padded up to
    // there, then the decimal byte count is padded to ten bytes and the data follows. Example: 500
    // bytes in mode 04 give a 35 + 10 + 500 = 545-byte frame.
    const int lengthAt = mode == 4 ? 35 : 60;
    QByteArray f = mode == 4 ? buildHeader04(ClassData, QStringLiteral("6019"))
                             : buildCommand14(ClassData, QStringLiteral("6019")).left(19);
    f.resize(lengthAt, '\0');
    QByteArray len = QByteArray::number(data.size());
    len.resize(10, '\0');
    f += len;
    f += data;
    writeU16(f, 10, quint16(f.size()));
    send(f);
}

void SwitchSession::closeConnection() {
    m_socket->disconnectFromHost();
}

// ---------------------------------------------------------------- receive

void SwitchSession::onReadyRead() {
    m_reader.append(m_socket->readAll());
    process(false);
}

// Handles every complete frame in the buffer and stops early once a handler has closed the socket,
// so nothing is answered after "close" or reboot. Each call stops the quiet timer, and only a
// partial block restarts it, so the flush happens after kQuietMs without input.
void SwitchSession::process(bool flushPartial) {
    m_quiet->stop();
    QByteArray frame;
    for (;;) {
        const auto status = m_reader.next(&frame, flushPartial);
        if (status == SwitchFrameReader::Status::Frame) {
            handle(frame);
            if (m_socket->state() != QAbstractSocket::ConnectedState) return;
            continue;
        }
        if (status == SwitchFrameReader::Status::PartialBlock) m_quiet->start();
        return;
    }
}

void SwitchSession::handle(const QByteArray& frame) {
    // The word at offset 8 picks the flavour: 1 means 04, any other value 14.
    const int mode = readU16(frame, 8) == 1 ? 4 : 14;
    switch (readU16(frame, 6)) {
    case ClassLogin:
        handleLogin(frame);
        break;
    case ClassData:
        handleData(frame, mode);
        break;
    case ClassReboot:
        emit line(QStringLiteral("reboot"));
        emit rebooted();
        // Reboot sends no answer and drops the connection; activate only reports.
        closeConnection();
        break;
    case ClassActivate:
        emit line(QStringLiteral("activate"));
        emit activated();
        break;
    default:
        break;
    }
}

// The count is kept per step string and rises on every call, before any rule is checked and
// whether or not one matches; requests for different names share it. Example: with "4011@4000#2",
// the second "4000" of the connection fails whatever its name. Rules are tried in list order and
// the first match wins.
const FailRule* SwitchSession::failFor(const QString& step, const QString& name) {
    const int count = ++m_stepCounts[step];
    for (const FailRule& r : m_options.fails) {
        if (r.step != step) continue;
        if (!r.name.isEmpty() && r.name.compare(remoteName(name), Qt::CaseInsensitive) != 0) continue;
        if (r.occurrence > 0 && r.occurrence != count) continue;
        if (r.once) {
            // Counted over every connection of the run: a later session (a retry) goes through.
            static QSet<const FailRule*> fired;
            // The set is keyed by the rule's address in m_options.fails; a rule that already fired
            // is skipped, so a later rule in the list may still match.
            if (fired.contains(&r)) continue;
            fired.insert(&r);
        }
        return &r;
    }
    return nullptr;
}

bool SwitchSession::applyFail(const FailRule* rule, const QString& code, int mode) {
    if (!rule || rule->code == QLatin1String("grow")) return false;
    // An empty request code marks the login step, so the rule's code goes out as the login reply;
    // otherwise it becomes the subcode of a status for that request.
    emit line(QStringLiteral("fail ") + rule->code + QLatin1Char('@') + rule->step);
    if (rule->code == QLatin1String("close"))
        closeConnection();
    else if (rule->code == QLatin1String("silent"))
        ;
    else if (code.isEmpty())
        sendLoginReply(rule->code, mode);
    else
        sendStatus(code, rule->code, mode);
    return true;
}

void SwitchSession::handleLogin(const QByteArray& frame) {
    // A word of 0 at offset 8 means a mode-14 login; any other value is treated as 04.
    const bool frame14 = readU16(frame, 8) == 0;
    const int mode = frame14 ? 14 : 4;
    const QString user = textField(frame, 12, kCredentialField);
    const QString password = textField(frame, 33, kCredentialField);
    // Every login attempt, accepted or not, closes the task, so a new "1000" request is needed
    // afterwards.
    m_taskOpen = false;
    const bool supported = m_options.modes == SwitchOptions::Modes::Both ||
                           (frame14 ? m_options.modes == SwitchOptions::Modes::Only14
                                    : m_options.modes == SwitchOptions::Modes::Only04);
    // The flavour is checked before the fail rules, so a refused flavour is neither counted nor
    // replaced.
    if (!supported) {
        emit line(QStringLiteral("login mode %1 not supported")
                      .arg(frame14 ? QStringLiteral("14") : QStringLiteral("04")));
        sendLoginReply(QStringLiteral("1004"), mode);
        return;
    }
    if (applyFail(failFor(QStringLiteral("login"), {}), {}, mode)) return;
    QString role;
    switch (m_accounts.check(user, password, &role)) {
    case SwitchAccounts::Result::UnknownUser:
        emit line(QStringLiteral("login ") + user + QStringLiteral(" unknown"));
        sendLoginReply(QStringLiteral("1001"), mode);
        return;
    case SwitchAccounts::Result::WrongPassword:
        emit line(QStringLiteral("login ") + user + QStringLiteral(" wrong password"));
        sendLoginReply(QStringLiteral("1002"), mode);
        return;
    case SwitchAccounts::Result::Accepted:
        break;
    }
    // m_mode is set only here, so a task request is answered "1111" until a login has been
    // accepted.
    m_mode = mode;
    m_user = user;
    emit line(QStringLiteral("login %1 role %2 mode %3")
                  .arg(user, role, frame14 ? QStringLiteral("14") : QStringLiteral("04")));
    // A mode-04 login is accepted only with "1000".
    sendLoginReply(frame14 ? role : QStringLiteral("1000"), mode);
}

void SwitchSession::handleData(const QByteArray& frame, int mode) {
    const QString code = textField(frame, 12, 7);
    if (code == QLatin1String("1000")) {
        // m_mode is still 0 while no login has been accepted on this connection.
        if (m_mode == 0) {
            sendStatus(code, QStringLiteral("1111"), mode);
            return;
        }
        if (applyFail(failFor(QStringLiteral("task"), {}), code, mode)) return;
        m_taskOpen = true;
        sendStatus(code, QStringLiteral("1110"), mode);
    } else if (code.startsWith(QLatin1Char('4'))) {
        upload(code, frame, mode);
    } else if (code.startsWith(QLatin1Char('6'))) {
        download(code, frame, mode);
    } else {
        emit line(QStringLiteral("unknown request ") + code);
    }
}

void SwitchSession::upload(const QString& code, const QByteArray& frame, int mode) {
    const QString name = mode == 4 ? textField(frame, 19, kNameField04) : textField(frame, 19, kNameField14);
    if (code == QLatin1String("4300")) {
        // Cancelling deletes the partial file but keeps m_uploadName, so the line names the upload
        // just dropped.
        cancelUpload();
        emit line(QStringLiteral("put cancelled ") + m_uploadName);
        sendStatus(code, QStringLiteral("4310"), mode);
        return;
    }
    if (code == QLatin1String("4000")) {
        // A new "4000" discards any unfinished upload first, even when a fail rule then answers
        // instead.
        cancelUpload();
        if (applyFail(failFor(code, name), code, mode)) return;
        // Without an open task the path stays empty and the request is refused like an unsafe
        // name; with the task, missing folders are created here.
        const QString path = m_taskOpen ? resolve(m_options.root, name, true) : QString();
        auto file = std::make_unique<QFile>(path + QStringLiteral(".part~"));
        // path.isEmpty is tested first, so no ".part~" file is opened for a refused name.
        if (path.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            emit line(QStringLiteral("put refused ") + name);
            sendStatus(code, QStringLiteral("4011"), mode);
            return;
        }
        m_upload = std::move(file);
        m_uploadTarget = path;
        m_uploadName = name;
        m_uploadBytes = 0;
        sendStatus(code, QStringLiteral("4010"), mode);
    } else if (code == QLatin1String("4100")) {
        // Rules for "4100" are matched against the name given at "4000", not against the name
        // field of this frame.
        if (applyFail(failFor(code, m_uploadName), code, mode)) return;
        // Mode 04 takes everything after byte 35 as data; mode 14 reads a 16-bit length at offset
        // 60 and takes that many bytes from 62.
        const QByteArray data = mode == 4 ? frame.mid(35) : frame.mid(62, readU16(frame, 60));
        // A block with no open upload, or a short write, is answered "4111" and leaves the byte
        // count unchanged.
        if (!m_upload || m_upload->write(data) != data.size()) {
            sendStatus(code, QStringLiteral("4111"), mode);
            return;
        }
        m_uploadBytes += data.size();
        sendStatus(code, QStringLiteral("4110"), mode);
    } else if (code == QLatin1String("4200")) {
        if (applyFail(failFor(code, name), code, mode)) return;
        // commitUpload returns false when no upload is open, so a "4200" without a "4000" before
        // it gets "4211".
        if (!commitUpload()) {
            sendStatus(code, QStringLiteral("4211"), mode);
            return;
        }
        emit line(QStringLiteral("put %1 %2").arg(m_uploadName).arg(m_uploadBytes));
        sendStatus(code, QStringLiteral("4210"), mode);
    } else {
        emit line(QStringLiteral("unknown request ") + code);
    }
}

void SwitchSession::download(const QString& code, const QByteArray& frame, int mode) {
    const QString name = mode == 4 ? textField(frame, 19, kNameField04) : textField(frame, 19, kNameField14);
    if (code == QLatin1String("6000")) {
        // Cleared first so that a failed, refused or missing "6000" leaves no earlier download for
        // "6010" to continue.
        m_downloadOpen = false;
        // The rule is kept because applyFail lets "grow" through and it is applied below.
        const FailRule* rule = failFor(code, name);
        if (applyFail(rule, code, mode)) return;
        // isSafeName is tested here as well as in resolve so that an unsafe name answers "6002"
        // rather than "6001".
        if (!m_taskOpen || !isSafeName(name)) {
            emit line(QStringLiteral("get refused ") + name);
            sendStatus(code, QStringLiteral("6002"), mode);
            return;
        }
        const QString path = resolve(m_options.root, name, false);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            emit line(QStringLiteral("get missing ") + name);
            sendStatus(code, QStringLiteral("6001"), mode);
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            sendStatus(code, QStringLiteral("6002"), mode);
            return;
        }
        m_download = file.readAll();
        // "grow" appends one newline byte, so the client receives one byte more than the file
        // holds.
        if (rule && rule->code == QLatin1String("grow")) m_download += '\n';
        m_downloadName = name;
        m_downloadPos = 0;
        m_downloadOpen = true;
        sendStatus(code, QStringLiteral("6008"), mode);
    } else if (code == QLatin1String("6010")) {
        if (applyFail(failFor(code, name), code, mode)) return;
        if (!m_downloadOpen) {
            sendStatus(code, QStringLiteral("6012"), mode);
            return;
        }
        // Example with block size 1000 and a 2500-byte file: three "6010" requests get 1000, 1000
        // and 500 bytes, and the fourth gets "6018", ending the download; an empty file gets
        // "6018" on the first request.
        if (m_downloadPos < m_download.size()) {
            const QByteArray chunk = m_download.mid(m_downloadPos, m_options.blockSize);
            m_downloadPos += chunk.size();
            sendBlock(chunk, mode);
            return;
        }
        // After "6018", further "6010" requests get "6012" until a new "6000" succeeds.
        m_downloadOpen = false;
        emit line(QStringLiteral("get %1 %2").arg(m_downloadName).arg(m_download.size()));
        m_download.clear();
        sendStatus(code, QStringLiteral("6018"), mode);
    } else {
        emit line(QStringLiteral("unknown request ") + code);
    }
}
