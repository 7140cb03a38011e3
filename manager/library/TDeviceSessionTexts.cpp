// TDeviceSession: the words of its messages: the switch's answer codes and the control's warnings
// in the pack's words, and the lead, the cause and what an upload replaced in a failure message.
#include "TDeviceSession.h"
#include "TDeviceSessionDetail.h"
#include "TWorkspace.h"
#include "dudor.h"

#include <QHash>

using namespace DeviceSessionDetail;

QString TDeviceSession::describe(const QString& code, const QString& controlDesc) const {
    return describeCode(*m_parts.lang, code, controlDesc);
}

QString TDeviceSession::describeCode(const TLanguage_Pack& lang, const QString& code, const QString& controlDesc) {
    // The switch's answer codes (and the control's own for a closed connection) with their texts.
    static const QHash<QString, int> keys{
        {QStringLiteral("1000"), 1365}, {QStringLiteral("1001"), 1360}, {QStringLiteral("1002"), 1361},
        {QStringLiteral("1003"), 1362}, {QStringLiteral("1004"), 1372}, {QStringLiteral("1111"), 1363},
        {QStringLiteral("1112"), 1364}, {QStringLiteral("4011"), 1366}, {QStringLiteral("4111"), 1367},
        {QStringLiteral("6001"), 1368}, {QStringLiteral("6002"), 1369}, {QStringLiteral("6011"), 1370},
        {QStringLiteral("6012"), 1371}, {QStringLiteral("10053"), 1251}};
    const int key = keys.value(code, 0);
    return key ? lang.str(key) : controlDesc;
}

QString TDeviceSession::wordWarning(const TLanguage_Pack& lang, int code, const QStringList& args,
                                    const QString& controlText, QString* title) {
    using W = dudor::WarningCode;
    struct Wording {
        W code;
        int text, title;
    };
    // Titles: file upload, file download, file split, restart, file transfer.
    static const Wording kWordings[] = {
        {W::UploadFileEmpty, 1045, 1060},       {W::UploadFolderMissing, 1046, 1060},
        {W::RemoteFileEmpty, 1047, 1060},       {W::UploadNameTooLong, 1048, 1060},
        {W::UploadNotLoggedIn, 1049, 1060},     {W::SplitFailed, 1050, 1062},
        {W::UploadSourceMissing, 1051, 1060},   {W::UploadUnknownStatus, 1052, 1060},
        {W::DownloadTargetEmpty, 1053, 1061},   {W::DownloadSourceEmpty, 1054, 1061},
        {W::DownloadFolderMissing, 1055, 1061}, {W::DownloadNotLoggedIn, 1056, 1061},
        {W::RebootNotLoggedIn, 1057, 1063},     {W::UnknownSubtype, 1058, 1064},
    };
    for (const Wording& w : kWordings) {
        if (int(w.code) != code) continue;
        QString text = lang.str(w.text);
        for (const QString& a : args)
            text = text.arg(a);
        if (title) *title = lang.str(w.title);
        return text;
    }
    return controlText;
}

bool TDeviceSession::isSocketCode(const QString& code) {
    // The control numbers socket errors from 10000 on; its text already names the errno.
    return code.toInt() >= 10000;
}

QString TDeviceSession::errorText(const QString& errCode, const QString& errDesc) {
    if (errCode.isEmpty() || (isSocketCode(errCode) && !errDesc.isEmpty())) return errDesc;
    if (errDesc.isEmpty()) return errCode;
    return errDesc + QStringLiteral(" (") + errCode + QStringLiteral(")");
}

QString TDeviceSession::failureLead() const {
    const int task = taskID();
    if (isDownload(task)) {
        const int slot = task - DownloadA;
        return str(slot == 0 ? 596 : 597 + slot);
    }
    if (isUpload(task)) return str(618 + task - UploadA);
    if (task == ReadBack) return str(1253);
    if (task == Music) return str(1254);
    return QString();
}

QString TDeviceSession::replacedText() const {
    const int task = taskID();
    if (task == ReadBack) return str(1022);
    if (!isUpload(task) || m_list.size() == 0) return QString();
    QStringList done;
    for (int pos = 0; pos < m_list.cursor(); ++pos)
        done << m_list.at(pos).remoteName;
    const QString current = m_list.current().remoteName;
    if (done.isEmpty()) return fmt(str(1020), {current});
    return fmt(str(1021), {done.join(QStringLiteral(", ")), current});
}
