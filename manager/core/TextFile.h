#pragma once
// Text files in a named code page. Library files use the workstation's code page (GBK unless
// ini/sys.ini says otherwise); the files we install are UTF-8. Lines are written ended by CR LF
// and without a byte-order mark; reading accepts CR LF or LF and skips a UTF-8 byte-order mark.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace TextFile {

// The code page of library files; "GBK" until set from the settings.
// (A reference to the setting: a copy is needed to keep it across setLibraryCodePage.)
const QString& libraryCodePage();
void setLibraryCodePage(const QString& name);

bool isKnownCodePage(const QString& name);
QString unknownCodePageMessage(const QString& name);

// Decoding never fails on bad bytes (they become replacement characters);
// only an unknown code page does, with *error naming it.
bool decode(const QByteArray& bytes, const QString& codePage, QString& out, QString* error = nullptr);
bool encode(const QString& text, const QString& codePage, QByteArray& out, QString* error = nullptr);

QStringList splitLines(const QString& text);
QString joinLines(const QStringList& lines); // every line ended by CR LF

bool exists(const QString& path);
bool readBytes(const QString& path, QByteArray& out, QString* error = nullptr);
bool readText(const QString& path, const QString& codePage, QString& out, QString* error = nullptr);
bool readLines(const QString& path, const QString& codePage, QStringList& out, QString* error = nullptr);

// Lines the code page could not decode, by the text they were read as (with replacement
// characters), each with its bytes in file order. A line written back unchanged gets its own
// bytes again instead of the code page's stand-ins for the replacement characters.
using UndecodedLines = QHash<QString, QList<QByteArray>>;
// As readLines, each line decoded on its own; *undecoded gets the lines that did not decode.
bool readLines(const QString& path, const QString& codePage, QStringList& out, UndecodedLines& undecoded,
               QString* error = nullptr);

// Atomic writes: a temporary file beside the target, then a rename; a failure leaves the old file.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);
bool writeText(const QString& path, const QString& text, const QString& codePage, QString* error = nullptr);
bool writeLines(const QString& path, const QStringList& lines, const QString& codePage,
                QString* error = nullptr);
// As writeLines; a line whose text is one of `undecoded` is written as the bytes it was read from
// (the first such line as the first bytes of that text, and so on).
bool writeLines(const QString& path, const QStringList& lines, const QString& codePage,
                const UndecodedLines& undecoded, QString* error = nullptr);

} // namespace TextFile
