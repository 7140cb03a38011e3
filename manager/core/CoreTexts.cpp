#include "CoreTexts.h"

#include <QHash>

namespace CoreTexts {
namespace {
QStringList& entries() {
    static QStringList e;
    return e;
}

// The English patterns, for a message built before any pack was handed down (a pack that cannot
// be read names its file with them) or by a program folder without packs.
QString fallback(Key key) {
    static const QHash<int, const char*> english{
        {1100, "%1 line %2"},
        {1101, "%1 line %2, column %3"},
        {1102, "%1 line %2: a quote is not closed; read as written"},
        {1103, "Line break (%1) not allowed: a cell holds one line only"},
        {1104, "Character %1 not allowed: the file separates its fields with it"},
        {1105, "Character %1 not allowed: the file is written without quotes, so it would change the fields "
               "when read back"},
        {1106, "%1 not allowed at the start or the end: reading the configuration file back drops it"},
        {1107, "Character %1 not allowed: the library's code page %2 cannot hold it"},
        {1108, "[not %1 text, bytes %2]"},
        {1435, "File not found: %1"},
        {1436, "Cannot open archive %1: %2"},
        {1437, "Cannot read %1: %2"},
        {1438, "Cannot add %1: %2"},
        {1439, "Cannot write archive %1: %2"},
        {1440, "Cannot read archive %1: %2"},
        {1441, "Refused archive entry outside the target folder: %1"},
        {1442, "Refused encrypted archive entry: %1"},
        {1443, "Refused oversized archive entry: %1"},
        {1444, "Cannot read %1 from %2: %3"},
        {1445, "Cannot read %1 from %2: damaged entry"},
        {1446, "Cannot create folder %1"},
        {1850, "Cannot create folder %1: %2"},
        {1447, "Cannot read \"%1\": %2"},
        {1448, "Cannot write \"%1\": %2"},
        {1449, "Cannot create file %1."},
        {1450, "Cannot write %1."},
    };
    return QString::fromUtf8(english.value(int(key), "(Null)"));
}
} // namespace

void use(const QStringList& strs) {
    entries() = strs;
}

QString text(Key key) {
    const QString t = entries().value(int(key));
    return t.isEmpty() || t == QLatin1String("(Null)") ? fallback(key) : t;
}

} // namespace CoreTexts
