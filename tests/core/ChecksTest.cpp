/*
 * Table-driven tests of the Checks validators: IPv4 addresses, domain names, an address or a
 * range, dial strings, and numbers that clash. Each case pairs an input with its expected answer,
 * and the input is printed on failure.
 */
#include "Checks.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    bool expected;
};

TEST(Checks, IPv4Address) {
    const Case cases[] = {
        {"0.0.0.0", true},   {"192.168.1.10", true},
        {"1.0.0.0", true},   {"255.255.255.255", true},
        {"0.1.2.3", false},  {"256.1.1.1", false},
        {"1.2.3", false},    {"1.2.3.4.5", false},
        {"1..2.3.4", true}, // empty pieces are dropped
        {"a.b.c.d", false},  {"", false},
        {"1.2.3.-4", false}, {"01.2.3.4", true},
        {" 1.2.3.4", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Checks::isValidIPv4(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Empty pieces are dropped as for addresses, and three non-empty labels are needed: a..b.c passes,
// example.org fails.
TEST(Checks, DomainName) {
    const Case cases[] = {{"sip.example.org", true},
                          {"example.org", false},
                          {"a..b.c", true},
                          {"a.b", false},
                          {"", false},
                          {"...", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Checks::isDomainName(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Empty or blank text passes. A range is two addresses joined by exactly one hyphen, each with all
// four numbers present.
TEST(Checks, AddressOrRange) {
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {"10.0.0.1", true},
        {"0.0.0.0", true},
        {"10.0.0.1-10.0.0.9", true},
        {"10.0.0.1-9.0.0.9", false}, // first numbers descend
        {"10.0.0.9-10.0.0.1", true}, // only the first numbers are compared
        {"0.0.0.1-10.0.0.1", false}, // a range starts above 0
        {"10.0.0.1-10.0.0", false},
        {"10.0.0.1-10.0.0.2-10.0.0.3", false},
        {"10.0.0.256", false},
        {"10..0.1-10.0.0.2", false}, // a range needs four numbers on each side
    };
    for (const Case& c : cases)
        EXPECT_EQ(Checks::isAddressOrRange(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Digits, * and # pass, but neither symbol may come first.
TEST(Checks, DialDigits) {
    const Case cases[] = {{"", true},    {"8001", true}, {"9*1#", true}, {"*9", false},
                          {"#1", false}, {"12a", false}, {"1 2", false}, {"0", true}};
    for (const Case& c : cases)
        EXPECT_EQ(Checks::isDialDigits(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Two numbers clash when one is a prefix of the other, in either order, or when they are equal. An
// empty number never clashes.
TEST(Checks, NumberClash) {
    struct Pair {
        const char* a;
        const char* b;
        bool clash;
    };
    const Pair cases[] = {{"801", "8012", true}, {"8012", "801", true}, {"80", "8000", true},
                          {"801", "801", true},  {"801", "802", false}, {"", "801", false},
                          {"", "", false},       {"1801", "801", false}};
    for (const Pair& c : cases)
        EXPECT_EQ(Checks::numbersClash(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.clash)
            << c.a << " vs " << c.b;
}

} // namespace
