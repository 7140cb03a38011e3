#pragma once
// The program folder: every installed and working file of the manager is addressed relative to it
// (ini/, Data/, Template/). It is the folder of the running executable unless overridden by the
// environment variable ZVMANAGE_HOME or a command-line option (setOverride).
#include <QString>

namespace ProgramFolder {

QString path(); // with a trailing "/"
void setOverride(const QString& dir);
QString file(const QString& relative); // path() + relative, "\" turned into "/"

} // namespace ProgramFolder
