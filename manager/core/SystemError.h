#pragma once
// Why a local file or folder operation failed, in the system's own words with the errno name
// ("Permission denied (EACCES)"), as the socket errors are told.
#include <QString>

namespace SystemError {

// The system's text of errno value `code` and its name: "No such file or directory (ENOENT)".
QString describe(int code);
// "ENOENT"; empty for a value the system does not name.
QString name(int code);
// Why a file operation on `path` failed, given the text Qt gave for it (Qt words a system error as
// the system does; a directory where a file is expected it words itself).
QString ofFile(const QString& path, const QString& qtText);
// Creates `dir` and the folders above it; false with *why set when that fails.
bool makePath(const QString& dir, QString* why = nullptr);

} // namespace SystemError
