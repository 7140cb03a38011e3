#pragma once
// Small file helpers of tests and benchmarks: copying a program folder, reading a whole file.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

namespace TestFiles {

inline void copyDir(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString target = to + QStringLiteral("/") + it.fileName();
        if (it.fileInfo().isDir())
            TestFiles::copyDir(it.filePath(), target);
        else
            QFile::copy(it.filePath(), target);
    }
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace TestFiles
