// Fuzz target of the CSV reader: the input is decoded in the library code page (as library files
// are) and split into rows. Every row without a line break inside a cell must come back unchanged
// from the quoting writer.
#include "Csv.h"
#include "FuzzSupport.h"
#include "TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    if (!TextFile::decode(bytes, TextFile::libraryCodePage(), text)) text = QString::fromUtf8(bytes);
    const QList<QStringList> rows = Csv::parse(text);
    Csv::parseLine(text);
    for (const QStringList& row : rows) {
        Fuzz::check(!row.isEmpty(), "a row without cells");
        bool plain = true;
        for (const QString& c : row)
            plain = plain && !c.contains(QLatin1Char('\n')) && !c.contains(QLatin1Char('\r'));
        if (!plain) continue;
        Fuzz::check(Csv::parseLine(Csv::joinQuoted(row)) == row, "a quoted row reads back changed");
    }
    return 0;
}
