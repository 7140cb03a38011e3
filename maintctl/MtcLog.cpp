/*
 * Appends dated log records. The target folder is either an override set with setFolder or the
 * folder of the binary holding this code, found once and cached. The clock is either one installed
 * with setClock or the current local time. writeLog and pathFor both join folder, file name and
 * the date from that clock, so setFolder and setClock affect every later record and path.
 */
#include "MtcLog.h"

#include "mdlPublic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Created on first use; an empty text means no override is set.
QString& folderOverride() {
    static QString folder;
    return folder;
}

std::function<QDateTime()>& clockRef() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now() {
    return clockRef() ? clockRef()() : QDateTime::currentDateTime();
}

} // namespace

QString MtcLog::libraryFolder() {
    // The lambda runs on the first call only; every later call returns the cached text.
    static const QString folder = [] {
        QString file;
#ifdef _WIN32
        HMODULE module = nullptr;
        // Looks up the module that contains this function's own address, so a shared library finds
        // its own file rather than the executable's; the module's reference count is left
        // unchanged.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(&MtcLog::libraryFolder), &module)) {
            wchar_t buf[MAX_PATH];
            const DWORD n = GetModuleFileNameW(module, buf, MAX_PATH);
            file = QString::fromWCharArray(buf, int(n));
        }
#else
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&MtcLog::libraryFolder), &info) && info.dli_fname)
            file = QFile::decodeName(info.dli_fname);
#endif
        // When the lookup fails, the process's current directory is used instead.
        const QString dir = file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath();
        return QDir::fromNativeSeparators(dir) + QLatin1Char('/');
    }();
    return folder;
}

QString MtcLog::folder() {
    const QString& f = folderOverride();
    if (f.isEmpty()) return libraryFolder();
    // Example: setFolder("C:\\logs") stores "C:/logs", and folder() then gives "C:/logs/".
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

void MtcLog::setFolder(const QString& folder) {
    folderOverride() = QDir::fromNativeSeparators(folder);
}

void MtcLog::setClock(std::function<QDateTime()> clock) {
    clockRef() = std::move(clock);
}

QString MtcLog::pathFor(const QString& fileName) {
    return folder() + fileName + now().toString(QStringLiteral("yyyyMMdd"));
}

void MtcLog::writeLog(const QString& fileName, qint32 code, const QString& text) {
    // One time value serves both the file name and the record stamp, so a record written across
    // midnight lands in the file of its own date.
    const QDateTime at = now();
    QFile file(folder() + fileName + at.toString(QStringLiteral("yyyyMMdd")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString record = QLatin1Char('[') + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                           QStringLiteral("](") + QString::number(code) + QStringLiteral("):") + text;
    // The quotes and CR LF are added as plain bytes around the text after it has been converted by
    // mdlPublic::toWire.
    QByteArray line = "\"" + mdlPublic::toWire(record) + "\"\r\n";
    file.write(line);
    file.close();
}
