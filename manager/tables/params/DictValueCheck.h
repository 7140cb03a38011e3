#pragma once
// The parameter dictionaries (SIP parameters, host parameters) share one row layout and one value
// check: column 5 the display type, 6 the choices of a "LIST", 8 the data type, 9 the range.
#include <QString>
#include <QStringList>

namespace DictValueCheck {

inline constexpr int ColCommandID = 0;
inline constexpr int ColMode = 1;
inline constexpr int ColModeName = 2;
inline constexpr int ColCommand = 3;
inline constexpr int ColCommandName = 4;
inline constexpr int ColDisplayType = 5;
inline constexpr int ColDefault = 6;
inline constexpr int ColValue = 7;
inline constexpr int ColDataType = 8;
inline constexpr int ColRange = 9;

// The choices of a "LIST" row: split at "%", a leading "&" of a choice dropped, empty choices dropped.
QStringList splitChoices(const QString& text);
// The parts of a range: split at "-", a leading "&" skipped, empty parts dropped.
QStringList splitRange(const QString& text);
// A whole decimal number with an optional sign; the empty text counts as 0.
bool wholeNumber(const QString& text, qlonglong* value = nullptr);
// The check of an edited value by data type: "NUMBER" (within the range when one is given),
// "IP" (IPv4 address), "IPDOMAIN" (IPv4 address or domain name); any other type accepts every value.
bool checkValue(const QString& dataType, const QString& range, const QString& value);

} // namespace DictValueCheck
