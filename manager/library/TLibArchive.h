#pragma once
// Library archives (.ipzip and the language-change snapshot): standard zip files whose entries
// are deflated at level 6 under their bare file names, without folders or encryption.
#include <QString>
#include <QStringList>

#include <functional>

namespace TLibArchive {

// Called while an archive is written: the entry being packed and its progress 0..100.
using Progress = std::function<void(const QString& name, int percent)>;

// Adds the named files of `dir` to `archive`, creating it when missing. An existing archive is
// updated: an entry of the same name (letter case ignored) is replaced unless it is newer than the
// file, and entries that are not listed stay. Missing listed files are an error.
bool addFiles(const QString& archive, const QString& dir, const QStringList& names,
              const Progress& progress = {}, QString* error = nullptr);

// Writes every entry into `targetDir`, overwriting files of the same name (letter case ignored).
// The archive comes from outside: when any entry would land outside `targetDir` (a "..", an
// absolute name, a drive letter, a link) or is encrypted, nothing is written and *error names it.
bool extractAll(const QString& archive, const QString& targetDir, QString* error = nullptr,
                QStringList* written = nullptr);

// Checks every entry as extractAll does, without writing anything.
bool checkEntries(const QString& archive, QString* error = nullptr);

// The entry names in archive order.
bool entryNames(const QString& archive, QStringList& names, QString* error = nullptr);

// Whether an entry name stays inside the folder it is extracted to.
bool isSafeEntryName(const QString& name);

} // namespace TLibArchive
