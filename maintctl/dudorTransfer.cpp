// dudor: file upload, file download and the device commands.
#include "dudor.h"

#include "ITransport.h"
#include "MtcLog.h"
#include "mdlPublic.h"

#include <QFileInfo>

using namespace mdlPublic;

namespace {
// Error numbers that setLastError stores for lastErrorNumber(); putFile passes the number on, as
// text, as the code of its putFileErr event, so a name that does not fit arrives as code "5".
constexpr int kInvalidArgument = 5;
constexpr int kSubscriptOutOfRange = 9;
// Code and text of the Err event that a getFile or putFile raises while another transfer runs;
// that path returns before any property changes.
const QString kBusyCode = QStringLiteral("-1");
const QString kBusyText = QStringLiteral("另一个文件传输正在进行，请等它结束!");
} // namespace

// ---------------------------------------------------------------- shared senders

bool dudor::sendUpdateDataToKT14(qint16 pktNo, const QString& packType, const QString& fileName) {
    // A qint16 packet number stops at 32767. The int overload takes block indexes of any size.
    return sendRecord14(pktNo, packType, fileName);
}

bool dudor::sendRecord14(int pktNo, const QString& packType, const QString& fileName) {
    QByteArray data;
    // Only the block and "2000" codes carry block data. Every other code sends an empty payload,
    // so its pktNo is never read, and sendNamedRequest passes -1.
    if (packType == QLatin1String("4100") || packType == QLatin1String("2000")) {
        // With three blocks, indexes 0 to 2 pass; 3 or -1 sets error 9 and sends nothing.
        if (pktNo < 0 || pktNo >= m_blocks.size()) {
            setLastError(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
            return false;
        }
        data = m_blocks.at(pktNo);
    }
    // The builder returns nothing when the name does not fit its field. Then the failure goes to
    // lastError() instead of being sent.
    const auto frame = buildDataRecord14(packType, fileName, data);
    if (!frame) {
        setLastError(kInvalidArgument, QStringLiteral("远程文件名超过41个字节: ") + fileName);
        return false;
    }
    return sendFrame(*frame);
}

// Picks the frame flavour from the current login mode and applies remoteName itself, so callers
// pass the raw property. With mode 0 (login not finished) it sends nothing and sets error 0.
bool dudor::sendNamedRequest(const QString& code, const QString& name) {
    const QString remote = remoteName(name);
    if (m_loginMode == 14) return sendRecord14(-1, code, remote);
    if (m_loginMode == 4) {
        const auto frame = buildNamedRequest04(code, remote);
        if (!frame) {
            setLastError(kInvalidArgument, QStringLiteral("远程文件名超过16个字节: ") + remote);
            return false;
        }
        return sendFrame(*frame);
    }
    setLastError(0, QStringLiteral("未登录"));
    return false;
}

// Callers pass an index below m_blocks.size(). The mode 14 path checks the range again in
// sendRecord14; the 04 path takes the block directly.
bool dudor::sendBlock(int index) {
    if (m_loginMode == 14) return sendRecord14(index, QStringLiteral("4100"), remoteName(m_putRemoteFile));
    return sendFrame(buildBlock04(m_blocks.at(index)));
}

// The state is cleared before the event is raised. A handler can then start the next transfer from
// the Err event without being refused as busy, and a download's local file is already closed. With
// no transfer running, nothing is raised.
void dudor::abortTransfer(const QString& code, const QString& desc) {
    if (m_transfer == Transfer::Upload) {
        endUpload();
        emit putFileErr(m_putlocalFile, code, desc);
    } else if (m_transfer == Transfer::Download) {
        endDownload();
        emit getFileErr(m_getRemoteFile, code, desc);
    }
}

// ---------------------------------------------------------------- upload

void dudor::putFile(const QString& localFileName, const QString& remoteFileName) {
    // Refused before the properties change, so the running transfer keeps its names.
    if (m_transfer != Transfer::None) {
        // The busy event names the argument, or the current property when the argument is empty,
        // because the properties are left as they are.
        const QString local = localFileName.isEmpty() ? m_putlocalFile : localFileName;
        MtcLog::log(-1, QStringLiteral("开始上传文件错误") + local + QStringLiteral(": ") + kBusyText);
        emit putFileErr(local, kBusyCode, kBusyText);
        return;
    }
    // An empty argument keeps the stored property, so putFile() with no arguments repeats the last
    // upload's names.
    if (!localFileName.isEmpty()) setPutlocalFile(localFileName);
    if (!remoteFileName.isEmpty()) setPutRemoteFile(remoteFileName);
    const QString local = localPath(m_putlocalFile);
    const QFileInfo info(local);
    // A missing, hidden or non-regular local file ends the call with putFileErr code "0" and an
    // empty description, before any warning.
    if (!info.exists() || !info.isFile() || info.isHidden()) {
        MtcLog::log(0, QStringLiteral("开始上传文件错误") + m_putlocalFile);
        emit putFileErr(m_putlocalFile, QStringLiteral("0"), QString());
        return;
    }
    const QString title = QStringLiteral("文件上传");
    if (filePart(m_putlocalFile).isEmpty()) {
        warn({WarningCode::UploadFileEmpty, {}}, QStringLiteral("上传文件不允许为空"), title);
        return;
    }
    // An empty folder part counts as a missing folder, so the warning text names an empty folder.
    if (dirPart(m_putlocalFile).isEmpty()) {
        warn({WarningCode::UploadFolderMissing, {dirPart(m_putlocalFile)}},
             QStringLiteral("目录") + dirPart(m_putlocalFile) + QStringLiteral("不存在!"), title);
        return;
    }
    const QString remoteFile = filePart(remoteName(m_putRemoteFile));
    if (remoteFile.isEmpty()) {
        warn({WarningCode::RemoteFileEmpty, {}}, QStringLiteral("远程文件不允许为空"), title);
        return;
    }
    // The count is in characters of the remote name's file part; a name of 13 characters is
    // refused.
    if (remoteFile.size() > 12) {
        warn({WarningCode::UploadNameTooLong, {}}, QStringLiteral("上传文件名太长"), title);
        return;
    }
    // This path and the warnings above raise no Err event. Nothing was sent, so no transfer
    // starts.
    if (!m_transport->isConnected()) {
        m_transport->close();
        warn({WarningCode::UploadNotLoggedIn, {}}, QStringLiteral("未登录远程交换机，不能上送文件!"), title);
        return;
    }
    MtcLog::log(0, QStringLiteral("开始上传文件") + m_putlocalFile);
    // Connected, but login has not reached a mode: the call returns with no warning, no event and
    // no frame.
    if (m_loginMode == 0) return;
    // A failed send raises putFileErr with lastError's number and text. The transfer is marked as
    // running only after the open request went out.
    if (!sendNamedRequest(QStringLiteral("4000"), m_putRemoteFile)) {
        emit putFileErr(m_putlocalFile, QString::number(m_lastErrorNumber), m_lastError);
        return;
    }
    m_transfer = Transfer::Upload;
}

// Clears only an upload, so upload paths never end a running download.
void dudor::endUpload() {
    if (m_transfer == Transfer::Upload) m_transfer = Transfer::None;
}

void dudor::uploadReply(const QString& code, const QString& subcode, bool mode14) {
    // "4300" is the code this control sends after a 4011 refusal, when the upload has already
    // ended. Replies with it are dropped before the stray-reply check, so they are not logged.
    if (code == QLatin1String("4300")) return;
    // Late replies, such as those after an abort or a refused open, are logged and ignored.
    if (m_transfer != Transfer::Upload) {
        MtcLog::log(-1, QStringLiteral("<updateProcess> 没有进行中的上传，忽略应答") + code +
                            QLatin1Char('/') + subcode);
        return;
    }
    if (code == QLatin1String("4000"))
        uploadOpenReply(subcode, mode14);
    else if (code == QLatin1String("4100"))
        uploadBlockReply(subcode, mode14);
    else if (code == QLatin1String("4200"))
        uploadCloseReply(subcode, mode14);
}

void dudor::uploadOpenReply(const QString& subcode, bool mode14) {
    const QString p = mode14 ? QStringLiteral("14") : QStringLiteral("04");
    const QString& local = m_putlocalFile;
    if (subcode == QLatin1String("4010")) {
        m_blockNo = 0;
        const SplitResult split = splitFile(local);
        // A split error only warns. The blocks it returned still decide, and an empty result ends
        // the upload below.
        if (!split.ok) {
            warn({WarningCode::SplitFailed, {QString::number(split.errorNumber), split.errorText, local}},
                 QStringLiteral("错误：[") + QString::number(split.errorNumber) + QStringLiteral("]") +
                     split.errorText + QStringLiteral("\r\n文件：") + local,
                 QStringLiteral("文件分割错误"));
        }
        m_blocks = split.blocks;
        // The Err event carries the acceptance code "4010" with the control's text. The warning
        // has an empty title, so the host's application title is used.
        if (m_blocks.isEmpty()) {
            const QString text = QStringLiteral("源文件不存在或文件长度为0 (") + local + QStringLiteral(")");
            warn({WarningCode::UploadSourceMissing, {local}}, text, QString());
            endUpload();
            emit putFileErr(local, QStringLiteral("4010"), text);
            return;
        }
        // The log shows the first index and the last, for example "[0/4]" for five blocks.
        if (mode14)
            MtcLog::log(4010, QStringLiteral("14开始传输数据[") + QString::number(m_blockNo) +
                                  QLatin1Char('/') + QString::number(m_blocks.size() - 1) + QLatin1Char(']'));
        sendBlock(0);
    } else if (subcode == QLatin1String("4011")) {
        // After a failed create, the control tells the switch to drop the upload in the flavour of
        // the current login before ending it.
        if (mode14)
            sendFrame(buildCommand14(ClassData, QStringLiteral("4300")));
        else
            sendFrame(buildRequest04(QStringLiteral("4300")));
        MtcLog::log(4011, p + QStringLiteral("远程主机创建文件失败") + local);
        endUpload();
        emit putFileErr(local, QStringLiteral("4011"), QStringLiteral("主机创建文件错误"));
    } else {
        // Mode 14 warns and logs. Mode 04 only logs, with the subcode as the log number. Both end
        // the upload with the subcode as the Err event's code.
        const QString text = QStringLiteral("4000错误，未知状态码:") + subcode;
        if (mode14) {
            MtcLog::log(-1, QStringLiteral("14上传文件收到未知状态码") + local);
            warn({WarningCode::UploadUnknownStatus, {subcode}}, text, QString());
        } else {
            MtcLog::log(subcode.toInt(), QStringLiteral("04上传文件收到未知状态码") + local);
        }
        endUpload();
        emit putFileErr(local, subcode, text);
    }
}

// m_blockNo counts acknowledged blocks. With three blocks the acknowledgements raise
// blockTransferred (1,3), (2,3) and (3,3). After the third, 3 equals the size, so the close
// request "4200" goes out instead of a block.
void dudor::uploadBlockReply(const QString& subcode, bool mode14) {
    const QString p = mode14 ? QStringLiteral("14") : QStringLiteral("04");
    const QString& local = m_putlocalFile;
    if (subcode == QLatin1String("4110")) {
        ++m_blockNo;
        emit blockTransferred(m_blockNo, int(m_blocks.size()));
        if (m_blockNo < m_blocks.size())
            sendBlock(m_blockNo);
        else
            sendNamedRequest(QStringLiteral("4200"), m_putRemoteFile);
    } else if (subcode == QLatin1String("4111")) {
        // "4111" comes back as the code. Any other subcode ends with an empty code and a "4100:"
        // description.
        MtcLog::log(mode14 ? 4111 : 0, p + QStringLiteral("升级时远程主机写数据出错") + m_putRemoteFile);
        endUpload();
        emit putFileErr(local, QStringLiteral("4111"), QStringLiteral("主机写数据错误"));
    } else {
        MtcLog::log(mode14 ? -1 : 0,
                    (mode14 ? QString() : p) + QStringLiteral("主机写数据出现未知错误") + m_putRemoteFile);
        endUpload();
        emit putFileErr(local, QString(), QStringLiteral("4100:主机写数据出现未知错误"));
    }
}

// Any close reply ends the upload before its event. Only "4210" counts as success, and every other
// subcode gives putFileErr with an empty code.
void dudor::uploadCloseReply(const QString& subcode, bool mode14) {
    const QString p = mode14 ? QStringLiteral("14") : QStringLiteral("04");
    const QString& local = m_putlocalFile;
    if (mode14)
        MtcLog::log(subcode.toInt(), QStringLiteral("文件传输完成") + m_putRemoteFile);
    else
        MtcLog::log(0, QStringLiteral("04文件传输完成") + m_putRemoteFile);
    endUpload();
    if (subcode == QLatin1String("4210")) {
        emit putFileOK(local);
    } else {
        MtcLog::log(mode14 ? -1 : 0, p + QStringLiteral("文件传输完成") + m_putRemoteFile);
        emit putFileErr(local, QString(), QStringLiteral("4200:主机写数据出现未知错误"));
    }
}

// ---------------------------------------------------------------- download

bool dudor::getFile(const QString& remoteFileName, const QString& localFileName) {
    // The same busy refusal as putFile; it returns false as well because nothing was sent.
    if (m_transfer != Transfer::None) {
        const QString remote = remoteFileName.isEmpty() ? m_getRemoteFile : remoteFileName;
        MtcLog::log(-1, QStringLiteral("开始文件下载") + remote + QStringLiteral(": ") + kBusyText);
        emit getFileErr(remote, kBusyCode, kBusyText);
        return false;
    }
    if (!remoteFileName.isEmpty()) setGetRemoteFile(remoteFileName);
    if (!localFileName.isEmpty()) setGetLocalFile(localFileName);
    const QString title = QStringLiteral("文件下载");
    // Checks run in order: target name, source name, local folder, connection. Each failure warns,
    // sends nothing and returns false.
    if (filePart(m_getLocalFile).isEmpty()) {
        warn({WarningCode::DownloadTargetEmpty, {}}, QStringLiteral("下载目标文件不能为空"), title);
        return false;
    }
    if (filePart(remoteName(m_getRemoteFile)).isEmpty()) {
        warn({WarningCode::DownloadSourceEmpty, {}}, QStringLiteral("下载源文件不能为空"), title);
        return false;
    }
    const QString dir = dirPart(m_getLocalFile);
    // A bare local name has no folder part and passes. Only a named folder that is not a directory
    // is refused.
    if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        warn({WarningCode::DownloadFolderMissing, {dir}},
             QStringLiteral("路径") + dir + QStringLiteral("不存在："), title);
        return false;
    }
    if (!m_transport->isConnected()) {
        m_transport->close();
        warn({WarningCode::DownloadNotLoggedIn, {}}, QStringLiteral("未登录远程交换机，不能下载文件!"),
             title);
        return false;
    }
    MtcLog::log(0, QStringLiteral("开始文件下载") + m_getRemoteFile);
    // Mode 0 returns false without a warning and without touching lastError().
    if (m_loginMode == 0) return false;
    // The transfer counts as running only once the open request is sent. The block counter
    // restarts, so progress starts at 1.
    if (!sendNamedRequest(QStringLiteral("6000"), m_getRemoteFile)) return false;
    m_transfer = Transfer::Download;
    m_blocksReceived = 0;
    return true;
}

// Closes any open local file whatever the state, so every ending path leaves it closed; the state
// is cleared only for a download.
void dudor::endDownload() {
    if (m_localFile.isOpen()) m_localFile.close();
    if (m_transfer == Transfer::Download) m_transfer = Transfer::None;
}

// The download ends before its Err event, so the handler may start another transfer.
void dudor::failDownload(const QString& code, const QString& desc) {
    endDownload();
    emit getFileErr(m_getRemoteFile, code, desc);
}

void dudor::openLocalFile(bool mode14) {
    if (m_localFile.isOpen()) m_localFile.close();
    // The next free local file number, as the container's file numbering gives them out.
    m_fileHand = qint16(m_fileHand % 255 + 1);
    emit propertyChanged(QStringLiteral("fileHand"));
    m_localFile.setFileName(localPath(m_getLocalFile));
    // Truncate discards an existing file's contents. If the open fails, the download ends with
    // code "6000" and no read request is sent.
    if (!m_localFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString desc = m_localFile.errorString();
        if (mode14)
            MtcLog::log(75, QStringLiteral("<updateProcess> 14 errcode:75 errdesc:") + desc +
                                QStringLiteral(" line:6008"));
        else
            MtcLog::log(0, QStringLiteral("<msgKtToCli04> 04errcode:75 errdesc:") + desc +
                               QStringLiteral(" line:6008"));
        failDownload(QStringLiteral("6000"),
                     mode14 ? QStringLiteral("14建立本地文件时出错") : QStringLiteral("建立本地文件时出错"));
        return;
    }
    // The first read request; each accepted block sends the next one, until the switch answers
    // "6018".
    sendNamedRequest(QStringLiteral("6010"), m_getRemoteFile);
}

void dudor::downloadReply(const QString& code, const QString& subcode, bool mode14) {
    if (m_transfer != Transfer::Download) {
        MtcLog::log(-1, QStringLiteral("<updateProcess> 没有进行中的下载，忽略应答") + code +
                            QLatin1Char('/') + subcode);
        return;
    }
    const QString p = mode14 ? QStringLiteral("14") : QStringLiteral("04");
    const QString& remote = m_getRemoteFile;
    // Mode 04 logs every reply with number 0.
    const auto logCode = [mode14](int code) { return mode14 ? code : 0; };
    // Open replies other than 6001, 6002 and 6008 are ignored, and the download stays running.
    if (code == QLatin1String("6000")) {
        if (subcode == QLatin1String("6001")) {
            MtcLog::log(logCode(6001), p + QStringLiteral("远程文件不存在") + remote);
            failDownload(QStringLiteral("6001"), QStringLiteral("文件不存在"));
        } else if (subcode == QLatin1String("6002")) {
            MtcLog::log(logCode(6002), p + QStringLiteral("远程文件打开错误") + remote);
            failDownload(QStringLiteral("6002"), QStringLiteral("远程主机打开文件错误"));
        } else if (subcode == QLatin1String("6008")) {
            openLocalFile(mode14);
        }
        return;
    }
    // "6010"
    if (subcode == QLatin1String("6011")) {
        MtcLog::log(logCode(6011), p + QStringLiteral("远程主机文件分配错误") + remote);
        failDownload(QStringLiteral("6011"), QStringLiteral("远程主机分配文件缓冲区时产生错误"));
    } else if (subcode == QLatin1String("6012")) {
        MtcLog::log(logCode(6012), p + QStringLiteral("远程主机文件分配错误") + remote);
        failDownload(QStringLiteral("6012"), QStringLiteral("远程主机读文件时产生错误"));
    } else if (subcode == QLatin1String("6018")) {
        endDownload();
        MtcLog::log(logCode(6018), p + QStringLiteral("文件下载完成") + remote);
        emit getFileOK(remote);
    }
}

void dudor::downloadBlock(const QByteArray& frame, bool mode14) {
    // Blocks count only after "6008" has opened the local file. Earlier or stray blocks are logged
    // and dropped.
    if (m_transfer != Transfer::Download || !m_localFile.isOpen()) {
        MtcLog::log(-1, QStringLiteral("<updateProcess> 没有打开的下载文件，忽略数据块"));
        return;
    }
    const QString& remote = m_getRemoteFile;
    // The byte count is a 10-character text field; the data begins at the mode's own offset.
    const int lengthAt = mode14 ? 60 : 35;
    const int dataAt = mode14 ? kRx14DataOffset : kRx04DataOffset;
    // In mode 14 bytes past the block frame size are not counted. If a 1000-byte frame has its
    // data at 70, usable is 930, and a claimed 931 is refused.
    const int usable = int(mode14 ? qMin<qsizetype>(frame.size(), kRx14BlockFrame) : frame.size()) - dataAt;
    bool ok = false;
    const int n = textField(frame, lengthAt, 10).trimmed().toInt(&ok);
    // A count that is not a number, is negative or exceeds usable ends the download with "6019". A
    // count of 0 passes, writes nothing and still asks for the next block.
    if (!ok || n < 0 || n > usable) {
        // A block that claims more bytes than it carries would put bytes that were never sent into the file.
        MtcLog::log(6019,
                    (mode14 ? QStringLiteral("<updateProcess>14") : QStringLiteral("<msgKtToCli04>04")) +
                        QStringLiteral("下载数据块长度错误:") + textField(frame, lengthAt, 10) +
                        QStringLiteral(",文件") + remote);
        failDownload(QStringLiteral("6019"), QStringLiteral("下载数据块长度错误"));
        return;
    }
    if (mode14)
        MtcLog::log(6019, QStringLiteral("<updateProcess>14下载长度:") + QString::number(n) +
                              QStringLiteral(",文件") + remote + QStringLiteral("下载进行中..."));
    // A short write fails the download with "6019" and the file's error text.
    if (m_localFile.write(frame.constData() + dataAt, n) != n) {
        const QString desc = m_localFile.errorString();
        MtcLog::log(57, (mode14 ? QStringLiteral("<updateProcess> 14 errcode:57 errdesc:")
                                : QStringLiteral("<msgKtToCli04> 04errcode:57 errdesc:")) +
                            desc + QStringLiteral(" line:6019"));
        failDownload(QStringLiteral("6019"), QStringLiteral("写本地文件时出错: ") + desc);
        return;
    }
    // Download progress passes -1 as the count, then the next read request follows.
    emit blockTransferred(++m_blocksReceived, -1);
    sendNamedRequest(QStringLiteral("6010"), remote);
    if (mode14) MtcLog::log(6019, QStringLiteral("<updateProcess>14继续申请下载文件") + remote);
}

// ---------------------------------------------------------------- device commands

bool dudor::reboot() {
    // Only mode 04 checks the connection and warns. Mode 14 relies on sendFrame returning false on
    // a closed connection.
    if (m_loginMode == 4) {
        if (!m_transport->isConnected()) {
            warn({WarningCode::RebootNotLoggedIn, {}}, QStringLiteral("未登录远程交换机，不能重新启动"),
                 QStringLiteral("远程重启"));
            return false;
        }
        return sendFrame(buildReboot04());
    }
    if (m_loginMode == 14) return sendFrame(buildReboot14());
    // Without a login mode it sends nothing and leaves error 0 with empty text.
    setLastError(0, QString());
    return false;
}

// No login-mode check: the same frame is sent in any mode. It returns false only when sendFrame
// fails.
bool dudor::activeDataBase() {
    return sendFrame(buildActivate());
}
