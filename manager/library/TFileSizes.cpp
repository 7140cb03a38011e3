/*
 * Reads file sizes by opening each file for reading. isSameSize is true only when both files open
 * and their byte counts match.
 */
#include "TFileSizes.h"

#include <QFile>

namespace FileSizes {

qint64 getFileSize(const QString& vFilename) {
    QFile f(vFilename);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.size();
}

bool isSameSize(const QString& vFilename1, const QString& vFilename2) {
    const qint64 a = getFileSize(vFilename1);
    return a >= 0 && a == getFileSize(vFilename2);
}

} // namespace FileSizes
