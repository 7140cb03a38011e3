#pragma once
// Libraries opened beside the working one, for comparing: a second workspace like the program's
// (same program folder, language and model) that opens a library folder or an .ipzip archive
// without touching the working library, the slot folders or the archive staging folder.
#include <QString>
#include <QStringList>

#include <memory>

class IUserInterface;
class TWorkspace;

namespace TLibraryLoader {

enum class Kind { Folder, Archive, Slot, Invalid };

// What a command-line or dialog argument names: "slot:A".."slot:D" (any case; *slot gets 0..3),
// a file ending in ".ipzip", or else a folder.
Kind kindOf(const QString& arg, int* slot = nullptr);

// A started workspace like `like`; `programDir` overrides its program folder (a download copy).
std::unique_ptr<TWorkspace> workspaceLike(TWorkspace& like, IUserInterface& ui,
                                          const QString& programDir = QString());

// Whether a library loaded cleanly: a table that refused its file or left part of it out (a line
// it could not read, rows it dropped) has said so in an error or warning box, naming the file and
// the line. A library that did not load cleanly is not the library on disk: comparing or sending
// it would show or send something else.
struct LoadReport {
    QStringList problems; // the texts of those boxes, in the order shown
    bool clean() const { return problems.isEmpty(); }
};
// What the workspace's tables reported since its interface had shown `mark` messages
// (ws.ui().messageCount() before the open).
LoadReport reportSince(TWorkspace& ws, int mark);

// Opens a library folder (its failures are shown through the workspace's interface); `report`
// gets whether it loaded cleanly.
bool openFolder(TWorkspace& ws, const QString& dir, QString* error = nullptr, LoadReport* report = nullptr);
// Extracts an archive into `scratchDir` (created; it should be empty) and opens it from there.
bool openArchive(TWorkspace& ws, const QString& archive, const QString& scratchDir, QString* error = nullptr,
                 LoadReport* report = nullptr);

// A program folder to download a slot into: ini/ and Template/ of `programDir`, empty slot folders.
bool makeProgramCopy(const QString& programDir, const QString& target, QString* error = nullptr);

} // namespace TLibraryLoader
