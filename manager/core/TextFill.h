#pragma once
// The one way a text of the language packs takes its values: "%1" ... "%99" stand for the values in
// the order given, so a translation may place them in another order ("%2 的 %1"). A value is put in
// as it is: a "%1" inside a value is not filled again, unlike chained QString::arg calls.
#include <QString>
#include <QStringList>

#include <type_traits>

namespace TextFill {

// `pattern` with each "%N" replaced by args[N-1]; a place without a value stays as it is. "%%" gives
// "%". A pack written for an earlier version may still use "%s": each takes the next value in turn.
QString fill(const QString& pattern, const QStringList& args);

namespace detail {
inline QString text(const QString& s) {
    return s;
}
inline QString text(QStringView s) {
    return s.toString();
}
inline QString text(QLatin1StringView s) {
    return QString(s);
}
inline QString text(QChar c) {
    return QString(c);
}
inline QString text(char c) {
    return QString(QLatin1Char(c));
}
// A number as QString::arg writes it.
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, char>) QString text(T n) {
    return QString::number(n);
}
} // namespace detail

// The same with the values given one by one: texts, characters or whole numbers.
template <typename... Values>
requires(sizeof...(Values) > 0) QString fill(const QString& pattern, const Values&... values) {
    return fill(pattern, QStringList{detail::text(values)...});
}

} // namespace TextFill
