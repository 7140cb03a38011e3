/*
 * Pure checks on typed text: whole numbers, IPv4 addresses and ranges, domain names, dial strings
 * and prefix clashes between two numbers; the range check builds on isValidIPv4 and fourNumbers.
 */
#include "Checks.h"

#include <QStringList>

namespace Checks {

namespace {
bool wholeNumber(const QString& s, int lo, int hi, int* value = nullptr) {
    // At most five digits keeps toInt within int, and leading zeros pass: "00255" is 255.
    if (!isDigitsOnly(s) || s.size() > 5) return false;
    const int v = s.toInt();
    if (value) *value = v;
    return v >= lo && v <= hi;
}

// Four dot-separated numbers 0..255 with a first number above 0; empty pieces count.
bool fourNumbers(const QString& text, int* first) {
    // Empty pieces are kept, so "1..2.3" has four pieces and fails on the empty one.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        if (!wholeNumber(parts[i], 0, 255, &v)) return false;
        if (i == 0) {
            if (v == 0) return false;
            *first = v;
        }
    }
    return true;
}
} // namespace

bool isDigitsOnly(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool isValidIPv4(const QString& text) {
    if (text == QLatin1String("0.0.0.0")) return true;
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        if (!wholeNumber(parts[i], 0, 255, &v)) return false;
        if (i == 0 && v == 0) return false;
    }
    return true;
}

bool isDomainName(const QString& text) {
    // More than two non-empty labels: "a.b.c" passes, "a.b" does not.
    return text.split(QLatin1Char('.'), Qt::SkipEmptyParts).size() > 2;
}

bool isAddressOrRange(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    const QStringList parts = t.split(QLatin1Char('-'));
    if (parts.size() == 1) return isValidIPv4(parts[0].trimmed());
    if (parts.size() != 2) return false;
    int a = 0, b = 0;
    if (!fourNumbers(parts[0], &a) || !fourNumbers(parts[1], &b)) return false;
    return a <= b;
}

bool isDialDigits(const QString& text) {
    if (text.isEmpty()) return true;
    // "12*3#" passes; a leading "*" or "#" is refused, and empty text passes.
    if (text.startsWith(QLatin1Char('*')) || text.startsWith(QLatin1Char('#'))) return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') ||
              c == QLatin1Char('#')))
            return false;
    return true;
}

bool numbersClash(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    // A clash is one number being a prefix of the other: "12" and "123" clash, an empty number
    // never does.
    return a.startsWith(b) || b.startsWith(a);
}

} // namespace Checks
