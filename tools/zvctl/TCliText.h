#pragma once
// Between the command line and the workspace: arguments as typed, errors on stderr.
#include <QString>

#include <string>

namespace CliText {

// An argument as typed, in the locale's encoding.
QString arg(const std::string& typed);
// "zvctl: TEXT" on stderr, at once.
void printError(const QString& text);

} // namespace CliText
