/*
 * Splits the dictionary's choice and range texts and checks an edited value against its row's data
 * type and range. checkValue parses the value and both range ends with wholeNumber, so all three
 * share its limits.
 */
#include "DictValueCheck.h"

#include "Checks.h"

namespace DictValueCheck {

namespace {
QStringList splitDropping(const QString& text, QChar sep) {
    QStringList out;
    for (QString part : text.split(sep)) {
        // Only one leading & is removed from each part.
        if (part.startsWith(QLatin1Char('&'))) part.remove(0, 1);
        if (!part.isEmpty()) out << part;
    }
    return out;
}
} // namespace

QStringList splitChoices(const QString& text) {
    return splitDropping(text, QLatin1Char('%'));
}

QStringList splitRange(const QString& text) {
    return splitDropping(text, QLatin1Char('-'));
}

bool wholeNumber(const QString& text, qlonglong* value) {
    if (text.isEmpty()) {
        if (value) *value = 0;
        // An empty text counts as 0, so an empty NUMBER value passes any range that contains 0.
        return true;
    }
    int i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) i = 1;
    const QString digits = text.mid(i);
    // At most ten digits keeps toLongLong far from overflow; the 32-bit limit is checked next.
    if (!Checks::isDigitsOnly(digits) || digits.size() > 10) return false;
    const qlonglong v = digits.toLongLong();
    // The magnitude may reach 2147483648 only with a minus sign, so -2147483648 passes and
    // +2147483648 fails.
    if (v > 2147483647LL + (text[0] == QLatin1Char('-') ? 1 : 0)) return false;
    if (value) *value = text[0] == QLatin1Char('-') ? -v : v;
    return true;
}

bool checkValue(const QString& dataType, const QString& range, const QString& value) {
    if (dataType == QLatin1String("NUMBER")) {
        qlonglong v = 0;
        if (!wholeNumber(value, &v)) return false;
        if (range.trimmed().isEmpty()) return true;
        const QStringList parts = splitRange(range.trimmed());
        // Splitting at "-" loses the sign of a negative bound; e.g. "-5-5" gives the parts 5 and
        // 5. A range yielding other than two parts refuses every value.
        if (parts.size() != 2) return false;
        qlonglong lo = 0, hi = 0;
        if (!wholeNumber(parts[0].trimmed(), &lo) || !wholeNumber(parts[1].trimmed(), &hi)) return false;
        return lo <= v && v <= hi;
    }
    if (dataType == QLatin1String("IP")) return Checks::isValidIPv4(value);
    if (dataType == QLatin1String("IPDOMAIN"))
        return Checks::isValidIPv4(value) || Checks::isDomainName(value);
    return true;
}

} // namespace DictValueCheck
