/*
 * Splits comma-separated text into rows of fields and joins cells back into one line. parse walks
 * the text once with one index, reading each field either as a quoted run or up to the next comma
 * or line end, and pushes the row at each line end. parseLine reuses parse and flattens its rows
 * into one. joinPlain and joinQuoted are the two write styles, and only joinQuoted adds quotes.
 */
#include "Csv.h"

namespace Csv {

QList<QStringList> parse(QStringView text) {
    QList<QStringList> rows;
    const qsizetype n = text.size();
    const QChar* d = text.data();
    qsizetype i = 0;
    QStringList row;
    while (i < n) {
        // one field starts at i
        if (d[i] == QLatin1Char('"')) {
            QString field;
            ++i;
            // Inside quotes, commas and line breaks stay in the field; without a closing quote the
            // field runs to the end of the text.
            while (i < n) {
                if (d[i] == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote, e.g. "a""b" reads as
                    // a"b.
                    if (i + 1 < n && d[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += d[i++];
            }
            // text after the closing quote belongs to the same field
            const qsizetype start = i;
            while (i < n && d[i] != QLatin1Char(',') && d[i] != QLatin1Char('\n') &&
                   d[i] != QLatin1Char('\r'))
                ++i;
            // E.g. "ab"cd followed by a comma gives the field abcd.
            field += text.sliced(start, i - start);
            row << field;
        } else {
            const qsizetype start = i;
            while (i < n && d[i] != QLatin1Char(',') && d[i] != QLatin1Char('\n') &&
                   d[i] != QLatin1Char('\r'))
                ++i;
            row << text.sliced(start, i - start).toString();
        }
        // Text ending without a line end leaves its row in `row`, which is pushed after the loop.
        if (i >= n) break;
        if (d[i] == QLatin1Char(',')) {
            ++i;
            if (i >= n) // a trailing comma ends with an empty field
                row << QString();
            continue;
        }
        // line end
        if (d[i] == QLatin1Char('\r') && i + 1 < n && d[i + 1] == QLatin1Char('\n')) ++i;
        // Consumes a CR LF pair, a lone CR or a lone LF as one line end.
        ++i;
        rows << std::move(row);
        row = QStringList();
        // Reserves as many fields as the row just finished had; this is only a capacity hint.
        row.reserve(rows.last().size());
        // Each further line end right after this one adds a row of one empty field, e.g. "a\n\nb"
        // gives [a], [""], [b].
        if (i < n && (d[i] == QLatin1Char('\n') || d[i] == QLatin1Char('\r'))) {
            // a blank line is a row of one empty field
            while (i < n && (d[i] == QLatin1Char('\n') || d[i] == QLatin1Char('\r'))) {
                if (d[i] == QLatin1Char('\r') && i + 1 < n && d[i + 1] == QLatin1Char('\n')) ++i;
                ++i;
                rows << QStringList{QString()};
            }
        }
    }
    // A final line end has already pushed its row and left `row` empty, so no empty row is added;
    // an empty text gives no rows.
    if (!row.isEmpty()) rows << std::move(row);
    return rows;
}

QStringList parseLine(QStringView line) {
    const QList<QStringList> rows = parse(line);
    // An empty line still yields one empty field.
    if (rows.isEmpty()) return QStringList{QString()};
    if (rows.size() == 1) return rows.first();
    // a line break inside a line: keep everything, joined back as one row
    QStringList all;
    // Fields of all rows in order, e.g. "a,b\nc" gives a, b, c.
    for (const QStringList& r : rows)
        all << r;
    return all;
}

QString joinPlain(const QStringList& cells) {
    return cells.join(QLatin1Char(','));
}

QString joinQuoted(const QStringList& cells) {
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i) out += QLatin1Char(',');
        const QString& c = cells[i];
        // Only a comma or a quote forces quoting; a line break in a cell is written bare.
        if (c.contains(QLatin1Char(',')) || c.contains(QLatin1Char('"'))) {
            QString q = c;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out += QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace Csv
