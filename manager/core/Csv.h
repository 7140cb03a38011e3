#pragma once
// Comma-separated text. Readers accept standard quoting (quoted fields, doubled quotes, commas and
// line breaks inside quotes). The manager writes two styles: a plain join without any quoting (most
// library files), and the grid writer's style that quotes a cell holding "," or a double quote
// (the function file).
#include <QList>
#include <QString>
#include <QStringList>

namespace Csv {

// Splits a whole text into rows; CR LF or LF end a row; a final line end adds no empty row.
QList<QStringList> parse(QStringView text);
// Splits one line (no line breaks expected outside quotes).
QStringList parseLine(QStringView line);

QString joinPlain(const QStringList& cells);
QString joinQuoted(const QStringList& cells);

} // namespace Csv
