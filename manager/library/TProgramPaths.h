#pragma once
// Folders and files below one program folder. "Data" and "data", "ini" and "INI" are one folder:
// a library copied from another system keeps whatever letter case it came with.
#include <QString>

class TProgramPaths {
public:
    explicit TProgramPaths(const QString& programDir = QString()) : m_programDir(programDir) {}

    const QString& programDir() const { return m_programDir; } // with a trailing "/"
    QString dataDir() const;                                   // with a trailing "/"
    QString dataPath(const QString& relative) const;           // dataDir() + relative
    QString iniPath(const QString& name) const;

private:
    QString m_programDir;
};
