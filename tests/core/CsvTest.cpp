/*
 * Tests Csv's string-level reader and writers. It covers doubled quotes and line breaks inside
 * quotes, CR LF or LF line ends, and malformed quoting that keeps every character.
 */
#include "Csv.h"

#include <gtest/gtest.h>

namespace {

TEST(Csv, ReadsStandardQuoting) {
    const QString text = QStringLiteral("a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
                                        "\"two\nlines\",,x\n"
                                        "last");
    const QList<QStringList> rows = Csv::parse(text);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"a", "b,c", "say \"hi\""}));
    EXPECT_EQ(rows[1], (QStringList{"two\nlines", "", "x"}));
    EXPECT_EQ(rows[2], (QStringList{"last"}));
}

TEST(Csv, LineEndsAndEmptyFields) {
    // A final line end adds no row, but a blank line inside the text is a row of one empty field.
    // Empty input gives no rows at all.
    EXPECT_EQ(Csv::parse(QStringLiteral("a,b\r\n")).size(), 1);
    EXPECT_EQ(Csv::parse(QStringLiteral("a,b\n\nc")).size(), 3); // a blank line is a row of one empty field
    EXPECT_EQ(Csv::parse(QStringLiteral(",")).first(), (QStringList{"", ""}));
    EXPECT_TRUE(Csv::parse(QString()).isEmpty());
}

TEST(Csv, MalformedQuotingNeverLosesText) {
    // an unterminated quote runs to the end; a quote inside a field stays literal
    EXPECT_EQ(Csv::parse(QStringLiteral("\"abc,def")).first(), (QStringList{"abc,def"}));
    EXPECT_EQ(Csv::parse(QStringLiteral("ab\"c,d")).first(), (QStringList{"ab\"c", "d"}));
}

// joinPlain writes cells unchanged. joinQuoted quotes only cells holding a comma or a quote and
// doubles their quotes, so parseLine gives back the original cells.
TEST(Csv, WritersRoundTrip) {
    const QStringList cells{"plain", "with,comma", "with \"quote\"", ""};
    EXPECT_EQ(Csv::joinPlain(cells), QStringLiteral("plain,with,comma,with \"quote\","));
    const QString quoted = Csv::joinQuoted(cells);
    EXPECT_EQ(quoted, QStringLiteral("plain,\"with,comma\",\"with \"\"quote\"\"\","));
    EXPECT_EQ(Csv::parseLine(quoted), cells);
}

} // namespace
