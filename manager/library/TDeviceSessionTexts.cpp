// TDeviceSession: the words of its messages: the switch's answer codes and the control's warnings
// in the pack's words, and the lead, the cause and what an upload replaced in a failure message.
#include "TDeviceSession.h"
#include "TSlotTexts.h"
#include "TDeviceSessionDetail.h"
#include "TWorkspace.h"
#include "TextKeys.h"
#include "dudor.h"

#include <QHash>

using namespace DeviceSessionDetail;

QString TDeviceSession::describe(const QString& code, const QString& controlDesc) const {
    return describeCode(*m_parts.lang, code, controlDesc);
}

QString TDeviceSession::describeCode(const TLanguage_Pack& lang, const QString& code, const QString& controlDesc) {
    // The switch's answer codes (and the control's own for a closed connection) with their texts.
    static const QHash<QString, int> keys{
        {QStringLiteral("1000"), Txt::UnknownError}, {QStringLiteral("1001"), Txt::UserNameDoesNotExist}, {QStringLiteral("1002"), Txt::PasswordIsWrong},
        {QStringLiteral("1003"), Txt::UserIsAlreadyLoggedIn}, {QStringLiteral("1004"), Txt::SwitchDoesNotSupport}, {QStringLiteral("1111"), Txt::SwitchCouldNotCreateTask},
        {QStringLiteral("1112"), Txt::UpgradeAndRemoteMaintenance}, {QStringLiteral("4011"), Txt::SwitchCouldNotCreateFile}, {QStringLiteral("4111"), Txt::SwitchCouldNotWriteData},
        {QStringLiteral("6001"), Txt::FileDoesNotExist}, {QStringLiteral("6002"), Txt::SwitchCouldNotOpenFile}, {QStringLiteral("6011"), Txt::SwitchCouldNotAllocateFileBuffer},
        {QStringLiteral("6012"), Txt::SwitchCouldNotReadFile}, {QStringLiteral("10053"), Txt::SwitchClosedConnection}};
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
        return str(SlotTexts::kDownloadFailed[task - DownloadA]);
    }
    if (isUpload(task)) return str(SlotTexts::kUploadFailed[task - UploadA]);
    if (task == ReadBack) return str(Txt::ReadBackCheckAfter);
    if (task == Music) return str(Txt::UploadOfMusicFilesFailed);
    return QString();
}

QString TDeviceSession::replacedText() const {
    const int task = taskID();
    if (task == ReadBack) return str(Txt::EveryFileWasReplaced);
    if (!isUpload(task) || m_list.size() == 0) return QString();
    QStringList done;
    for (int pos = 0; pos < m_list.cursor(); ++pos)
        done << m_list.at(pos).remoteName;
    const QString current = m_list.current().remoteName;
    if (done.isEmpty()) return fmt(str(Txt::NothingOnSwitchWas), {current});
    return fmt(str(Txt::AlreadyReplacedOnSwitch), {done.join(QStringLiteral(", ")), current});
}
