/*
 * Reads a library file line by line, keeping each line's raw bytes beside its decoded fields so
 * that messages can quote the exact text at a line and column. parse splits the bytes at LF,
 * dropping one CR before it, decodes each line with the code page, splits it with splitLine and
 * records the 1-based numbers of lines with an unclosed quote. where, shown and fieldMessage build
 * located messages from the stored path and raw lines. These depend on a prior successful read or
 * parse; before that m_raw is empty and shown gives ''.
 */
#include "CsvFile.h"

#include "CellText.h"
#include "CoreTexts.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QFileInfo>
#include <QStringDecoder>

QStringList CsvFile::splitLine(QStringView line, bool* unclosed) {
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    bool open = false;
    while (true) {
        QString field;
        // A quoted field: doubled quotes become one quote, and commas inside the quotes stay in
        // the field.
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += line[i++];
            }
            // An unclosed quote abandons the field-by-field result for this line.
            if (!closed) {
                open = true;
                break;
            }
        }
        // plain text, or what follows a closing quote, up to the next comma
        const qsizetype start = i;
        while (i < n && line[i] != QLatin1Char(','))
            ++i;
        // E.g. "ab"c,d yields abc and d.
        field += line.sliced(start, i - start);
        fields << field;
        if (i >= n) break;
        ++i; // the comma; a trailing comma ends with an empty field
    }
    if (unclosed) *unclosed = open;
    // Falls back to a split at every comma with the quotes kept, e.g. "a,b gives "a and b.
    if (open) return line.toString().split(QLatin1Char(','));
    return fields;
}

bool CsvFile::read(const QString& path, const QString& codePage, QString* error) {
    // Checked before reading, so an unknown code page is reported as such and not as a read
    // failure.
    if (!TextFile::isKnownCodePage(codePage)) {
        if (error) *error = TextFile::unknownCodePageMessage(codePage);
        return false;
    }
    QByteArray bytes;
    if (!TextFile::readBytes(path, bytes, error)) return false;
    return parse(bytes, path, codePage, error);
}

bool CsvFile::parse(const QByteArray& bytes, const QString& path, const QString& codePage, QString* error) {
    // Stateless: each line is decoded on its own, so no decoder state carries from one line into
    // the next.
    QStringDecoder dec(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!dec.isValid()) {
        if (error) *error = TextFile::unknownCodePageMessage(codePage);
        return false;
    }
    // Earlier contents are replaced only after the decoder proved usable, so a failed parse leaves
    // the previous file in place.
    m_path = path;
    m_codePage = codePage;
    m_raw.clear();
    m_rows.clear();
    m_unclosed.clear();
    QByteArrayView view(bytes);
    // Three leading bytes matching this mark are skipped, so they do not join the first field.
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    qsizetype start = 0;
    while (start < view.size()) {
        qsizetype end = view.indexOf('\n', start);
        // next points past the LF; a last line without an LF ends at the text end, and a final LF
        // adds no empty line because the loop stops at view.size().
        const qsizetype next = end < 0 ? view.size() : end + 1;
        if (end < 0) end = view.size();
        QByteArrayView line = view.sliced(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        // The raw bytes are kept per line so that shown() can quote the field as stored in the
        // file.
        m_raw << line.toByteArray();
        bool unclosed = false;
        const QString text = dec.decode(line);
        m_rows << splitLine(text, &unclosed);
        // Taken after the append, so the number is the 1-based file line.
        if (unclosed) m_unclosed << int(m_rows.size());
        start = next;
    }
    return true;
}

// col comes in 0-based and is shown 1-based (col + 1); line is shown as given.
QString CsvFile::where(int line, int col) const {
    const QString file = QFileInfo(m_path).fileName();
    if (col < 0) return TextFill::fill(CoreTexts::text(Txt::FileLine), file, QString::number(line));
    return TextFill::fill(CoreTexts::text(Txt::FileLineColumn), file, QString::number(line),
                          QString::number(col + 1));
}

QString CsvFile::shown(int line, int col) const {
    // A line outside the file gives two single quotes.
    if (line < 1 || line > m_raw.size()) return QStringLiteral("''");
    // The separators are ASCII in every code page a library uses, so the raw line splits at the
    // same places as its decoded text.
    bool unclosed = false;
    // Latin-1 maps each byte to one character, so toLatin1 below gives back the field's original
    // bytes.
    const QStringList raw = splitLine(QString::fromLatin1(m_raw[line - 1]), &unclosed);
    return CellText::shown(raw.value(col).toLatin1(), m_codePage);
}

QString CsvFile::fieldMessage(int line, int col, const QString& what) const {
    // E.g. a `what` of "bad value %1" becomes "<where>: bad value <shown>".
    return where(line, col) + QStringLiteral(": ") + TextFill::fill(what, shown(line, col));
}

QString CsvFile::unclosedQuoteMessage() const {
    if (m_unclosed.isEmpty()) return QString();
    QStringList lines;
    // Lines in reading order joined by commas, e.g. "3,7".
    for (int l : m_unclosed)
        lines << QString::number(l);
    return TextFill::fill(CoreTexts::text(Txt::UnclosedQuote), QFileInfo(m_path).fileName(),
                          lines.join(QLatin1Char(',')));
}
