/*
 * Resolves folders and files below the program folder without regard to letter case, through the
 * FileNames lookups. When nothing on disk matches, it falls back to the plain spelling joined to
 * the folder.
 */
#include "TProgramPaths.h"

#include "FileNames.h"

QString TProgramPaths::dataDir() const {
    const QString found = FileNames::findDirNoCase(m_programDir, QStringLiteral("Data"));
    return FileNames::withSlash(found.isEmpty() ? m_programDir + QStringLiteral("Data") : found);
}

QString TProgramPaths::dataPath(const QString& relative) const {
    const QString dir = dataDir();
    // A file match is tried before a folder match; with neither, the path is built as given and
    // may name something not yet on disk.
    const QString found = FileNames::findNoCase(dir, relative);
    if (!found.isEmpty()) return found;
    const QString foundDir = FileNames::findDirNoCase(dir, relative);
    return foundDir.isEmpty() ? dir + relative : foundDir;
}

QString TProgramPaths::iniPath(const QString& name) const {
    const QString found = FileNames::findDirNoCase(m_programDir, QStringLiteral("ini"));
    const QString dir = FileNames::withSlash(found.isEmpty() ? m_programDir + QStringLiteral("ini") : found);
    return FileNames::pathNoCase(dir, name);
}
