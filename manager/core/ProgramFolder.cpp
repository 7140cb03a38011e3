#include "ProgramFolder.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProgramFolder {

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}
} // namespace

QString path() {
    if (!overrideDir().isEmpty()) return FileNames::withSlash(overrideDir());
    const QByteArray env = qgetenv("ZVMANAGE_HOME");
    if (!env.isEmpty()) return FileNames::withSlash(QDir(QString::fromLocal8Bit(env)).absolutePath());
    if (QCoreApplication::instance()) return FileNames::withSlash(QCoreApplication::applicationDirPath());
    return FileNames::withSlash(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));
}

void setOverride(const QString& dir) {
    overrideDir() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString file(const QString& relative) {
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path() + r;
}

} // namespace ProgramFolder
