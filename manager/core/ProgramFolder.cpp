/*
 * Decides which folder the program reads its files from, and prepares a per-user copy when that
 * folder is needed. path() takes, in order, the folder set by setOverride, the ZVMANAGE_HOME
 * environment variable, then the folder cached in chosen(). That cached folder is the executable's
 * folder when it is writable and carries no installed marker, else the per-user folder. The
 * per-user folder is filled from the executable's folder on first use and refreshed when the
 * version stamp differs. setExecutableFolder clears the cache so the next path() decides again,
 * and file() appends a relative path to path().
 */
#include "ProgramFolder.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef ZV_VERSION
// The version written into the stamp when the build defines none.
#define ZV_VERSION "0"
#endif

namespace ProgramFolder {

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}
QString& executableOverride() {
    static QString dir;
    return dir;
}
// The folder chosen by the executable rule, once per run: the per-user folder is prepared then.
QString& chosen() {
    static QString dir;
    return dir;
}

QString executableFolder() {
    if (!executableOverride().isEmpty()) return executableOverride();
    // Without an application object the folder comes from the /proc/self/exe link, with its last
    // path part dropped.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

bool writableFolder(const QString& dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// Installed files the user does not edit: refreshed when the version changes.
bool refreshed(const QString& relative) {
    // Everything under Template/ is refreshed; under ini/ only files directly inside it with
    // suffix lan, csv or dat, e.g. ini/a.csv but not ini/sub/a.csv.
    if (relative.startsWith(QLatin1String("Template/"))) return true;
    if (!relative.startsWith(QLatin1String("ini/")) || relative.count(QLatin1Char('/')) != 1) return false;
    const QString suffix = QFileInfo(relative).suffix().toLower();
    return suffix == QLatin1String("lan") || suffix == QLatin1String("csv") || suffix == QLatin1String("dat");
}

bool copyFile(const QString& from, const QString& to, QString* error) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile in(from);
    QSaveFile out(to);
    // A short write also counts as failure; QSaveFile replaces the target only on commit, so a
    // failed copy leaves an existing user file as it was.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        out.write(in.readAll()) != in.size() || !out.commit()) {
        if (error) *error = QStringLiteral("Cannot copy %1 to %2.").arg(from, to);
        return false;
    }
    // The installed files are read-only; the user's copies are the user's to change.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}
} // namespace

QString installedMarker() {
    return QStringLiteral("zirar-installed");
}

QString versionStamp() {
    return QStringLiteral("installed-version");
}

QString userFolder() {
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/zirar"));
}

bool prepareUserFolder(const QString& installed, const QString& user, const QString& version,
                       QString* error) {
    const QString stampPath = user + QStringLiteral("/") + versionStamp();
    QFile stampFile(stampPath);
    const bool first = !stampFile.exists();
    QString stamp;
    if (!first && stampFile.open(QIODevice::ReadOnly))
        stamp = QString::fromUtf8(stampFile.readAll()).trimmed();
    stampFile.close();
    // Same version means nothing to copy; a stamp that cannot be read gives an empty text and so
    // counts as a different version.
    if (!first && stamp == version) return true;
    if (!QDir().mkpath(user)) {
        if (error) *error = QStringLiteral("Cannot create folder %1.").arg(user);
        return false;
    }
    const QDir from(installed);
    // Only these three top folders are copied; any other folder of the installed folder is not.
    for (const char* top : {"ini", "Template", "Data"}) {
        const QString root = installed + QStringLiteral("/") + QLatin1String(top);
        if (!QFileInfo(root).isDir()) continue;
        // Empty slot folders come along too.
        QDirIterator dirs(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                          QDirIterator::Subdirectories);
        QDir().mkpath(user + QStringLiteral("/") + QLatin1String(top));
        while (dirs.hasNext()) {
            const QString rel = from.relativeFilePath(dirs.next());
            // The trailing slash lets refreshed() judge a folder; on later versions this creates
            // only folders under Template/, since an ini subfolder has two slashes.
            if (first || refreshed(rel + QStringLiteral("/")))
                QDir().mkpath(user + QStringLiteral("/") + rel);
        }
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            const QString rel = from.relativeFilePath(source);
            const QString target = user + QStringLiteral("/") + rel;
            // First use copies everything; later versions only what the user does not edit.
            if (!first && !refreshed(rel)) continue;
            if (!copyFile(source, target, error)) return false;
        }
    }
    // The stamp is written last, so a run that fails partway keeps the old stamp and copies again
    // on the next run.
    QSaveFile out(stampPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(version.toUtf8() + '\n') < 0 || !out.commit()) {
        if (error) *error = QStringLiteral("Cannot write %1.").arg(stampPath);
        return false;
    }
    return true;
}

QString path() {
    if (!overrideDir().isEmpty()) return FileNames::withSlash(overrideDir());
    const QByteArray env = qgetenv("ZVMANAGE_HOME");
    if (!env.isEmpty()) return FileNames::withSlash(QDir(QString::fromLocal8Bit(env)).absolutePath());
    if (chosen().isEmpty()) {
        const QString exe = executableFolder();
        // E.g. an unpacked folder the user can write to is used in place, while a folder with the
        // marker or a read-only one sends the data to the per-user folder.
        if (writableFolder(exe) && !QFileInfo::exists(exe + QStringLiteral("/") + installedMarker())) {
            chosen() = exe;
        } else {
            chosen() = userFolder();
            QString error;
            // A failed preparation is only logged; path() still returns the per-user folder.
            if (!prepareUserFolder(exe, chosen(), QStringLiteral(ZV_VERSION), &error))
                qWarning("%s", qPrintable(error));
        }
    }
    return FileNames::withSlash(chosen());
}

void setOverride(const QString& dir) {
    // Stored as an absolute path, so a later change of the working folder does not move it; an
    // empty dir clears the override.
    overrideDir() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

void setExecutableFolder(const QString& dir) {
    executableOverride() = dir;
    // Clearing the cache makes the next path() apply the rule to the new folder.
    chosen().clear();
}

QString file(const QString& relative) {
    QString r = relative;
    // Backslashes become slashes, e.g. "ini\\a.lan" gives "<folder>/ini/a.lan".
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path() + r;
}

} // namespace ProgramFolder
