// TDeviceSession: the words of its messages: the switch's answer codes and the control's warnings
// in the pack's words, and the lead, the cause and what an upload replaced in a failure message.
#include "TDeviceSession.h"
#include "TLanguage_Pack.h"
#include "TSlotTexts.h"
#include "TDeviceSessionDetail.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"
#include "dudor.h"

#include <QHash>
#include <QRegularExpression>

using namespace DeviceSessionDetail;

QString TDeviceSession::describe(const QString& code, const QString& controlDesc) const {
    return describeCode(*m_parts.lang, code, controlDesc);
}

QString TDeviceSession::describeCode(const TLanguage_Pack& lang, const QString& code, const QString& controlDesc) {
    // The switch's answer codes (and the control's own for a closed connection) with their texts.
    static const QHash<QString, int> keys{{QStringLiteral("1000"), Txt::UnknownError},
                                          {QStringLiteral("1001"), Txt::UserNameDoesNotExist},
                                          {QStringLiteral("1002"), Txt::PasswordIsWrong},
                                          {QStringLiteral("1003"), Txt::UserIsAlreadyLoggedIn},
                                          {QStringLiteral("1004"), Txt::SwitchDoesNotSupport},
                                          {QStringLiteral("1111"), Txt::SwitchCouldNotCreateTask},
                                          {QStringLiteral("1112"), Txt::UpgradeAndRemoteMaintenance},
                                          {QStringLiteral("4011"), Txt::SwitchCouldNotCreateFile},
                                          {QStringLiteral("4111"), Txt::SwitchCouldNotWriteData},
                                          {QStringLiteral("6001"), Txt::FileDoesNotExist},
                                          {QStringLiteral("6002"), Txt::SwitchCouldNotOpenFile},
                                          {QStringLiteral("6011"), Txt::SwitchCouldNotAllocateFileBuffer},
                                          {QStringLiteral("6012"), Txt::SwitchCouldNotReadFile},
                                          {QStringLiteral("10053"), Txt::SwitchClosedConnection}};
    const int key = keys.value(code, 0);
    if (key) return lang.str(key);
    if (code == QLatin1String("-1")) return lang.str(Txt::AnotherTransferRunning);
    // Any other text of the control is its own Chinese wording of a code the packs do not word: the
    // code says what happened, shown beside the text (errorText) or, when the control gave it only in
    // front of its text ("4100:..."), in it. The platform's socket texts stay as they are.
    if (controlDesc.isEmpty() || isSocketCode(code)) return controlDesc;
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    if (!controlDesc.contains(han)) return controlDesc;
    if (!code.isEmpty()) return lang.str(Txt::TransferError);
    static const QRegularExpression leadingCode(QStringLiteral("^(\\d+):"));
    const QRegularExpressionMatch m = leadingCode.match(controlDesc);
    return m.hasMatch() ? TextFill::fill(lang.str(Txt::TransferErrorCode), m.captured(1))
                        : lang.str(Txt::TransferError);
}

QString TDeviceSession::wordWarning(const TLanguage_Pack& lang, int code, const QStringList& args,
                                    const QString& controlText, QString* title) {
    using W = dudor::WarningCode;
    struct Wording {
        W code;
        Txt::Key text, title;
    };
    // Titles: file upload, file download, file split, restart, file transfer.
    static const Wording kWordings[] = {
        {W::UploadFileEmpty, Txt::NoFileToUploadWasGiven, Txt::FileUpload},
        {W::UploadFolderMissing, Txt::FolderDoesNotExist, Txt::FileUpload},
        {W::RemoteFileEmpty, Txt::NoFileNameOn, Txt::FileUpload},
        {W::UploadNameTooLong, Txt::FileNameIsToo, Txt::FileUpload},
        {W::UploadNotLoggedIn, Txt::NotLoggedInToSwitchFile, Txt::FileUpload},
        {W::SplitFailed, Txt::FileCouldNotBe, Txt::FileSplitError},
        {W::UploadSourceMissing, Txt::FileToSendDoes, Txt::FileUpload},
        {W::UploadUnknownStatus, Txt::SwitchAnsweredUploadWith, Txt::FileUpload},
        {W::DownloadTargetEmpty, Txt::NoFileToDownload, Txt::FileDownload},
        {W::DownloadSourceEmpty, Txt::NoFileOnSwitch, Txt::FileDownload},
        {W::DownloadFolderMissing, Txt::FolderDoesNotExist1055, Txt::FileDownload},
        {W::DownloadNotLoggedIn, Txt::NotLoggedInToSwitchFileCannot, Txt::FileDownload},
        {W::RebootNotLoggedIn, Txt::NotLoggedInToSwitchIt, Txt::RestartSwitch},
        {W::UnknownSubtype, Txt::SwitchAnsweredWithUnknown, Txt::FileTransfer},
    };
    for (const Wording& w : kWordings) {
        if (int(w.code) != code) continue;
        if (title) *title = lang.str(w.title);
        return TextFill::fill(lang.str(w.text), args);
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
