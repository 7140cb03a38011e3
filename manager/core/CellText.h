#pragma once
// What a table cell may hold: a value is accepted only when its file can carry it back unchanged.
// Library files come in two styles (see Csv.h): plain lines written without quoting, where a
// separator, a double quote or a line break would change the fields on the next read, and quoted
// lines (the function file), where only a line break cannot be carried. In both, every character
// must exist in the library's code page; one that does not would come back as "?".
// Blanks at either end are kept exactly in the CSV files (their readers do not trim text cells) and
// refused in "key=value" lines, whose reader trims them. Length stays each table's own rule: a text
// over a column's limit is refused with that table's message, never cut short behind the user's back.
#include "IGridRules.h"

#include <QByteArray>
#include <QString>

namespace CellText {

// Plain: a CSV line written without quoting. Quoted: a CSV line whose writer quotes a cell holding
// a separator or a quote. Line: the value of a "key=value" line.
enum class Format { Plain, Quoted, Line };

// A character as a message names it: the character itself and its code, e.g. '中' (U+4E2D);
// control characters by their code alone.
QString describe(char32_t c);

// Empty when `value` is written into a file of `format` in `codePage` and read back unchanged;
// otherwise the refusal, naming the first character that is not carried.
QString refusal(const QString& value, Format format, const QString& codePage);
// The same in the library's code page.
QString refusal(const QString& value, Format format = Format::Plain);
inline bool carries(const QString& value, Format format = Format::Plain) {
    return refusal(value, format).isEmpty();
}

// A table's verdict on an edit, turned into a refusal when the table accepted a final text that
// its file cannot carry (a table's own refusal and its messages come first).
ValidateResult afterTable(ValidateResult verdict, const QString& text, Format format);

// Whether every character of `text` comes back unchanged through `codePage`; *bad receives the
// first one that does not.
bool inCodePage(const QString& text, const QString& codePage, char32_t* bad = nullptr);

// How a piece of a file is quoted in a message: its text as decoded in `codePage` between single
// quotes, or its bytes in hex when they are not text in that code page.
QString shown(const QByteArray& raw, const QString& codePage);

} // namespace CellText
