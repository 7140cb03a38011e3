#pragma once
// Between the command line and the workspace: arguments as typed, errors on stderr, and every line
// zvctl prints worded in the workspace's language pack.
#include "TextKeys.h"

#include <QString>
#include <QStringList>

#include <string>

class TLanguage_Pack;

namespace CliText {

// An argument as typed, in the locale's encoding.
QString arg(const std::string& typed);
// "zvctl: TEXT" on stderr, at once.
void printError(const QString& text);

// The pack zvctl words its lines in (the workspace's, once it has started).
void useLanguage(const TLanguage_Pack* pack);
// Text "str_N" of that pack; its "%1", "%2"... are filled with QString::arg.
QString text(int key);
// The same for the command line's own texts (its help, its usage errors), in the locale's encoding,
// filled with `args`. Before any pack is found (a program folder without its packs) it is the
// English pack's text, which zvctl carries compiled in, so the user still reads what it says.
std::string usage(Txt::Key key, const QStringList& args = {});

} // namespace CliText
