#pragma once
// File sizes for the read-back check after an upload.
#include <QString>

namespace FileSizes {

// Size in bytes of the file; -1 when it cannot be opened for reading.
qint64 getFileSize(const QString& vFilename);
// True when both files can be opened and have the same size.
bool isSameSize(const QString& vFilename1, const QString& vFilename2);

} // namespace FileSizes
