/*
 * Builds a string from a pattern in one left-to-right pass and copies each value in as it is, so a
 * placeholder inside a value is never expanded.
 */
#include "TextFill.h"

namespace TextFill {

QString fill(const QString& pattern, const QStringList& args) {
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0; // the value a "%s" takes
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const QChar d = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        if (c != QLatin1Char('%')) {
            out += c;
        } else if (d == QLatin1Char('%')) {
            out += c;
            ++i;
        } else if (d == QLatin1Char('s')) {
            // A "%s" past the last value adds nothing but still uses up a turn.
            if (next < args.size()) out += args.at(next);
            ++next;
            ++i;
        } else if (d.isDigit() && d != QLatin1Char('0')) {
            // One or two digits, as QString::arg reads them.
            qsizetype end = i + 2;
            // At most two digits are read: "%123" becomes value 12 followed by "3". Because the
            // first digit is never 0, n is at least 1.
            if (end < pattern.size() && pattern.at(end).isDigit()) ++end;
            const int n = pattern.mid(i + 1, end - i - 1).toInt();
            if (n <= args.size())
                out += args.at(n - 1);
            else
                out += pattern.mid(i, end - i);
            i = end - 1;
        } else {
            // A lone "%" at the end, or before any other character, is kept as it is.
            out += c;
        }
    }
    return out;
}

} // namespace TextFill
