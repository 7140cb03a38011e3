#pragma once
// Checks shared by several tables.
#include <QString>

namespace Checks {

// "0.0.0.0" passes; otherwise four dot-separated whole numbers 0..255 (empty pieces dropped),
// the first not 0.
bool isValidIPv4(const QString& text);
// More than two non-empty dot-separated pieces.
bool isDomainName(const QString& text);
// Trust-list entry: empty (after trimming), one IPv4 address, or "A-B" where both are four numbers
// 0..255 with a first number above 0 and A's first number is not greater than B's.
bool isAddressOrRange(const QString& text);
// Only 0-9, "*" and "#", not starting with "*" or "#"; the empty text passes.
bool isDialDigits(const QString& text);
// Two numbers clash when equal or when one begins with the other; an empty number clashes with nothing.
bool numbersClash(const QString& a, const QString& b);
// Whole number made of digits only (no sign, not empty).
bool isDigitsOnly(const QString& text);

} // namespace Checks
