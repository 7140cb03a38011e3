#pragma once
// The program folder: every installed and working file of the manager is addressed relative to it
// (ini/, Data/, Template/). In order of precedence it is
//   1. the folder given on the command line (setOverride),
//   2. the environment variable ZVMANAGE_HOME,
//   3. the folder of the running executable, when the user may write there and it is not an
//      installed (packaged) program folder,
//   4. otherwise the per-user folder $XDG_DATA_HOME/zirar (default ~/.local/share/zirar), made
//      from the installed files on first use and refreshed by a later version (prepareUserFolder).
#include <QString>

namespace ProgramFolder {

QString path(); // with a trailing "/"
void setOverride(const QString& dir);
QString file(const QString& relative); // path() + relative, "\" turned into "/"

// The file that marks an installed program folder: its programs keep their data per user.
QString installedMarker(); // "zirar-installed"
// The file in the per-user folder that names the version its installed files came from.
QString versionStamp(); // "installed-version"

// $XDG_DATA_HOME/zirar, or ~/.local/share/zirar when XDG_DATA_HOME is unset or relative.
QString userFolder();

// Makes `user` a program folder from the installed folder `installed`:
// - on first use (no version stamp) everything is copied: ini/ (with sys.ini), Template/, Data/
//   (the sample library and the empty slot folders);
// - when the stamp names another version, the files the user does not edit are refreshed:
//   ini/*.lan, ini/*.csv, ini/*.dat and Template/, new ones added. ini/sys.ini and Data/ (local
//   libraries and slots) are never touched once there.
// Copies are writable by the user. False with `error` set when the folder cannot be made.
bool prepareUserFolder(const QString& installed, const QString& user, const QString& version,
                       QString* error = nullptr);

// Tests: the folder taken as the executable's ("" restores the real one). Forgets the folder
// chosen so far.
void setExecutableFolder(const QString& dir);

} // namespace ProgramFolder
