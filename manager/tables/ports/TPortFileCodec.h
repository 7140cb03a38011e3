#pragma once
// The port file's codes: turns one line of TP.csv into a record of display texts and a record
// back into the 42 coded fields of a line. The port file keeps its column order free: a reader
// binds each column by the field ID in the last three characters of its header cell.
#include "TPortVocabulary.h"
#include "TTP_Port_Type.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TPortFileCodec {
public:
    static constexpr int kFileFieldCount = 42;
    // The field IDs of a written line, in order.
    static const int kFileFieldIDs[kFileFieldCount];

    explicit TPortFileCodec(const TPortVocabulary& vocabulary) : m_v(vocabulary) {}

    // Decodes one file line through `sourceTbl` (file column by field ID, -1 when missing). A code
    // outside its item list leaves that field empty; the IDs of such fields are returned.
    QVector<int> decode(const QStringList& fileRow, const QVector<int>& sourceTbl, TTP_Port_Type& rec) const;

    // Turns the display texts of a row's record into the codes the file stores (passwords stay
    // the stored values the record already holds).
    TTP_Port_Type encode(const TTP_Port_Type& rec) const;

    // What a row's record comes back as after a write and a read of its line.
    void roundTrip(const TTP_Port_Type& rec, TTP_Port_Type& back) const;
    // What one field's text comes back as on a port of type `portType` (a type's text): a field
    // the file codes comes back as a function of its own text and the port's type, whatever the
    // other fields hold (a comma aside, which shifts the fields after it).
    QString fieldRoundTrip(int fieldID, const QString& portType, const QString& text) const;
    // Whether the file keeps the field exactly as shown on every type of port (a comma aside).
    static bool keepsAsShown(int fieldID);

    // The 42 file fields of a record in the file's order, and joined by "," without quoting.
    static QStringList fileFields(const TTP_Port_Type& rec);
    static QString joinFields(const TTP_Port_Type& rec) { return fileFields(rec).join(QLatin1Char(',')); }
    // The header line: each field's name followed by "_" and its ID in three digits.
    QString headerLine() const;

    // A text read as an integer, 0 when empty or not a number.
    static int number(const QString& text);

private:
    const TPortVocabulary& m_v;
};
