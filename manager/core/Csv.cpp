#include "Csv.h"

namespace Csv {

QList<QStringList> parse(QStringView text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false; // something seen on the current row
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.isEmpty()) {
            inQuotes = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

QStringList parseLine(QStringView line) {
    const QList<QStringList> rows = parse(line);
    if (rows.isEmpty())
        return QStringList{QString()};
    if (rows.size() == 1)
        return rows.first();
    // a line break inside a line: keep everything, joined back as one row
    QStringList all;
    for (const QStringList& r : rows)
        all << r;
    return all;
}

QString joinPlain(const QStringList& cells) { return cells.join(QLatin1Char(',')); }

QString joinQuoted(const QStringList& cells) {
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        const QString& c = cells[i];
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
