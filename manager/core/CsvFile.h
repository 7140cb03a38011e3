#pragma once
// A comma-separated library file read line by line, so that every message about it can name the
// file, the line and the column and quote the text found there. Row i of `rows` is file line i + 1.
// A line whose opening quote is never closed is read as written, the quote kept as text: it comes
// from a value written without quoting, and reading it as a quoted field would swallow the lines
// after it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CsvFile {
public:
    // Reads `path` in `codePage`; false (with *error set) when the file cannot be read or the code
    // page is unknown.
    bool read(const QString& path, const QString& codePage, QString* error = nullptr);
    // The same over bytes already in memory (`path` only names them in messages).
    bool parse(const QByteArray& bytes, const QString& path, const QString& codePage,
               QString* error = nullptr);

    const QString& path() const { return m_path; }
    const QList<QStringList>& rows() const { return m_rows; }
    QList<QStringList> takeRows() { return std::move(m_rows); }
    // File lines (from 1) whose opening quote was not closed.
    const QList<int>& unclosedQuoteLines() const { return m_unclosed; }

    // "TP.csv line 3, column 2" in the active pack's wording (line and column count from 1; col < 0 leaves
    // the column out).
    QString where(int line, int col = -1) const;
    // The text of a field (line from 1, col from 0) as CellText::shown quotes it.
    QString shown(int line, int col) const;
    // "<where>: <what>", with `what` naming the field by shown(line, col) through "%1".
    QString fieldMessage(int line, int col, const QString& what) const;
    // One message listing the unclosed-quote lines; empty when there are none.
    QString unclosedQuoteMessage() const;

    // One line split into fields; *unclosed is set when an opening quote is never closed (the line
    // is then split at every comma, the quotes kept).
    static QStringList splitLine(QStringView line, bool* unclosed = nullptr);

private:
    QString m_path;
    QString m_codePage;
    QList<QByteArray> m_raw;
    QList<QStringList> m_rows;
    QList<int> m_unclosed;
};
