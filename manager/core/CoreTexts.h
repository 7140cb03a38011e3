#pragma once
// The wording of the messages the core builds itself (a file's line and column, a cell's refusal).
// The core sits below the language packs, so the active pack hands its entries down when it loads:
// like the library's code page, the wording is one setting of the whole program. The entries are
// pack keys "str_N"; their patterns take "%1", "%2"... in any order.
#include <QString>
#include <QStringList>

namespace CoreTexts {

enum Key {
    FileLine = 1100, // "<file> line <n>"
    FileLineColumn = 1101,
    UnclosedQuote = 1102,
    LineBreak = 1103,
    Separator = 1104,
    Quote = 1105,
    TrimmedEnd = 1106,
    NotInCodePage = 1107,
    NotText = 1108,
    // A file or an archive that cannot be read or written.
    FileNotFound = 1435,
    ArchiveOpen = 1436,
    ReadWith = 1437, // "Cannot read <file>: <reason>"
    ArchiveAdd = 1438,
    ArchiveWrite = 1439,
    ArchiveRead = 1440,
    EntryOutside = 1441,
    EntryEncrypted = 1442,
    EntryOversized = 1443,
    EntryRead = 1444,
    EntryDamaged = 1445,
    CreateFolder = 1446,
    ReadQuoted = 1447,  // "Cannot read "<file>": <reason>"
    WriteQuoted = 1448, // "Cannot write "<file>": <reason>"
    CreateFile = 1449,
    WriteFile = 1450,       // "Cannot write <file>."
    CreateFolderWhy = 1850, // "Cannot create folder <folder>: <reason>"
};

// Entry N of `strs` is the text of key "str_N" (the active pack's entries).
void use(const QStringList& strs);
// The pattern of `key` in the pack last handed down; its English pattern before any pack was, or
// when the pack lacks it.
QString text(Key key);

} // namespace CoreTexts
