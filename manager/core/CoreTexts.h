#pragma once
// The wording of the messages the core builds itself (a file's line and column, a cell's refusal).
// The core sits below the language packs, so the active pack hands its entries down when it loads:
// like the library's code page, the wording is one setting of the whole program. Their patterns
// take "%1", "%2"... in any order.
#include "TextKeys.h"

#include <QString>
#include <QStringList>

namespace CoreTexts {

// The texts' names (Txt::FileLine, Txt::ReadWith...): every pack text has one.
using Key = Txt::Key;

// Entry N of `strs` is the text of key "str_N" (the active pack's entries).
void use(const QStringList& strs);
// The pattern of `key` in the pack last handed down; its English pattern before any pack was, or
// when the pack lacks it.
QString text(Key key);
// The text of `key` in the English pack as installed, which the program carries compiled in (a
// program folder without packs still words its texts); "(Null)" for a key it does not have.
QString english(Key key);
// A pack's value as read: a value longer than two characters that begins with "|" loses that
// character, which lets a value begin with blanks; shorter values are kept as they are.
QString packValue(const QString& raw);

} // namespace CoreTexts
