/*
 * Turns a failed file operation into the system's error text followed by its errno name. ofFile
 * recovers the code by matching Qt's message against the system's text for each value. makePath
 * guesses a code from errno and from what lies along the path when creating the folder fails.
 */
#include "SystemError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace SystemError {

namespace {
constexpr int kLastErrno = 134;
}

// On glibc 2.32 or later the C library names the code itself; elsewhere only the eight codes
// listed get a name and every other code gives an empty one.
QString name(int code) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char* n = strerrorname_np(code)) return QString::fromLatin1(n);
    return QString();
#else
    switch (code) {
    case ENOENT:
        return QStringLiteral("ENOENT");
    case EACCES:
        return QStringLiteral("EACCES");
    case EPERM:
        return QStringLiteral("EPERM");
    case ENOTDIR:
        return QStringLiteral("ENOTDIR");
    case EISDIR:
        return QStringLiteral("EISDIR");
    case EEXIST:
        return QStringLiteral("EEXIST");
    case EROFS:
        return QStringLiteral("EROFS");
    case ENOSPC:
        return QStringLiteral("ENOSPC");
    default:
        return QString();
    }
#endif
}

QString describe(int code) {
    const QString text = QString::fromLocal8Bit(std::strerror(code));
    const QString n = name(code);
    return n.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, n);
}

// Tries codes 1 to 133 in ascending order, so the first whose text equals Qt's wins. With no
// match, a path that is a folder is reported as EISDIR; otherwise Qt's text comes back unchanged.
QString ofFile(const QString& path, const QString& qtText) {
    for (int code = 1; code < kLastErrno; ++code)
        if (qtText == QString::fromLocal8Bit(std::strerror(code))) return describe(code);
    if (QFileInfo(path).isDir()) return describe(EISDIR);
    return qtText;
}

bool makePath(const QString& dir, QString* why) {
    // Cleared first so that a failure which sets no errno is seen as 0.
    errno = 0;
    if (QDir().mkpath(dir)) return true;
    int code = errno;
    if (code == 0 || code == EEXIST) {
        // The folder or one above it is a file.
        code = ENOTDIR;
        // Walks from dir towards the root and stops at the first part that exists. If that part is
        // a folder, the code is EACCES; if it is a file, or nothing exists, ENOTDIR stays.
        // Example: for "/a/b/c" where /a is a file, c and b do not exist, /a does, so ENOTDIR.
        for (QFileInfo up(dir); !up.isRoot() && !up.filePath().isEmpty(); up = QFileInfo(up.path())) {
            if (!up.exists()) continue;
            if (up.isDir()) code = EACCES;
            break;
        }
    }
    if (why) *why = describe(code);
    return false;
}

} // namespace SystemError
