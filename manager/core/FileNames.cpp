/*
 * Finds files and folders by name, ignoring letter case and trying the exact spelling before
 * listing the folder. findEntry serves both files and folders, and the public helpers build on it
 * and on join, which puts exactly one separator between a folder and a name.
 */
#include "FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileNames {

namespace {
QString findEntry(const QString& dir, const QString& name, QDir::Filters filters) {
    const QString exact = join(dir, name);
    const QFileInfo fi(exact);
    // The exact spelling wins only if it is the right kind of entry, a file or a folder; otherwise
    // the folder listing decides.
    if (fi.exists() && ((filters & QDir::Files) ? fi.isFile() : fi.isDir())) return exact;
    // An empty folder means the current one, while the result still keeps dir as given through
    // join.
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList entries = d.entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return join(dir, e);
    return QString();
}
} // namespace

QString join(const QString& dir, const QString& name) {
    if (dir.isEmpty()) return name;
    // A separator already at the end of dir is kept, e.g. "a\\" and "b" give "a\\b".
    if (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))) return dir + name;
    return dir + QLatin1Char('/') + name;
}

QString withSlash(const QString& dir) {
    if (dir.endsWith(QLatin1Char('/'))) return dir;
    return dir + QLatin1Char('/');
}

QString findNoCase(const QString& dir, const QString& name) {
    return findEntry(dir, name, QDir::Files);
}

QString pathNoCase(const QString& dir, const QString& name) {
    const QString found = findNoCase(dir, name);
    return found.isEmpty() ? join(dir, name) : found;
}

bool existsNoCase(const QString& dir, const QString& name) {
    return !findNoCase(dir, name).isEmpty();
}

QString findDirNoCase(const QString& dir, const QString& name) {
    return findEntry(dir, name, QDir::Dirs);
}

QString writePath(const QString& path) {
    const QFileInfo fi(path);
    const QString found = findNoCase(fi.path(), fi.fileName());
    return found.isEmpty() ? path : found;
}

void removeNoCase(const QString& dir, const QStringList& names) {
    const QDir d(dir);
    // Hidden files count and folders are never removed; the break removes each entry at most once
    // even when several names match it.
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        for (const QString& n : names)
            if (e.compare(n, Qt::CaseInsensitive) == 0) {
                QFile::remove(d.filePath(e));
                break;
            }
}

} // namespace FileNames
