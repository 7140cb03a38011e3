#pragma once
// Library folders come from a platform whose file names ignore letter case: "TP.csv" and "tp.csv"
// name one file. Every reader looks files up without regard to case, and every writer replaces an
// existing file whose name differs only in case instead of creating a second one beside it.
#include <QString>
#include <QStringList>

namespace FileNames {

// The existing file in `dir` whose name equals `name` ignoring case (the exact spelling first);
// empty when there is none.
QString findNoCase(const QString& dir, const QString& name);
// findNoCase, or dir/name when no such file exists (so a reader reports the expected name).
QString pathNoCase(const QString& dir, const QString& name);
bool existsNoCase(const QString& dir, const QString& name);
// The same for a folder below `dir`.
QString findDirNoCase(const QString& dir, const QString& name);

// The path a writer should use for `path`: the existing file that matches ignoring case,
// else `path` itself.
QString writePath(const QString& path);

// Removes every file in `dir` whose name equals one of `names` ignoring case.
void removeNoCase(const QString& dir, const QStringList& names);

// `dir` joined with `name`, with exactly one separator between them.
QString join(const QString& dir, const QString& name);
// `dir` with a trailing "/".
QString withSlash(const QString& dir);

} // namespace FileNames
