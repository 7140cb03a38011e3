/*
 * Tests two things: the check on whether a cell value can be written in a given format and code
 * page, and how raw bytes are shown. It also tests CsvFile, which parses a file line by line and
 * words its line and column messages. Each test first calls useWording, because messages are built
 * from whatever pack CoreTexts last received.
 */
#include "CellText.h"
#include "CoreTexts.h"
#include "CsvFile.h"
#include "TextKeys.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using CellText::Format;

// The messages are worded by whatever pack was handed down last; these tests hand down their own.
void useWording(const QHash<int, QString>& texts) {
    // Fills 2000 slots so every key used here has an index. Keys missing from the hash get
    // "(Null)", which CoreTexts treats as an absent text and answers in English.
    QStringList strs;
    for (int i = 0; i < 2000; ++i)
        strs << texts.value(i, QStringLiteral("(Null)"));
    CoreTexts::use(strs);
}

const QHash<int, QString> kEnglish{{Txt::FileLine, QStringLiteral("%1 line %2")},
                                   {Txt::FileLineColumn, QStringLiteral("%1 line %2, column %3")},
                                   {Txt::UnclosedQuote, QStringLiteral("%1 line %2: open quote")},
                                   {Txt::NotText, QStringLiteral("[not %1 text, bytes %2]")},
                                   {Txt::LineBreak, QStringLiteral("Line break %1")},
                                   {Txt::Separator, QStringLiteral("Character %1 separates")},
                                   {Txt::Quote, QStringLiteral("Character %1 quotes")},
                                   {Txt::TrimmedEnd, QStringLiteral("%1 at an end")},
                                   {Txt::NotInCodePage, QStringLiteral("Character %1 not in %2")}};

// GBK is the code page in every case, so the emoji and the ligature fail on the code page, while
// commas, quotes and line breaks fail on the format. Plain refuses a comma, a quote anywhere and a
// line feed. Quoted takes commas and quotes but still refuses a carriage return.
TEST(CellText, RefusesWhatItsFileCannotCarryAndNamesTheCharacter) {
    useWording(kEnglish);
    const struct {
        const char* value;
        Format format;
        const char* named; // empty: accepted
    } cases[] = {
        {"8001", Format::Plain, ""},
        {"  blanks kept  ", Format::Plain, ""},
        {"张三 李四", Format::Plain, ""},
        {"a,b", Format::Plain, "',' (U+002C)"},
        {"\"quoted", Format::Plain, "'\"' (U+0022)"},
        {"mid\"dle", Format::Plain, "'\"' (U+0022)"},
        {"two\nlines", Format::Plain, "U+000A"},
        {"cr\r", Format::Quoted, "U+000D"},
        {"a,b", Format::Quoted, ""},
        {"\"quoted\"", Format::Quoted, ""},
        {"smile 😀", Format::Plain, "'😀' (U+1F600)"},
        {"smile 😀", Format::Quoted, "'😀' (U+1F600)"},
        {"ﬁ ligature", Format::Plain, "(U+FB01)"},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(value.toStdString());
        const QString refusal = CellText::refusal(value, c.format, QStringLiteral("GBK"));
        // An empty named text means the value is accepted. Otherwise only containment is checked,
        // so for the ligature only its code point has to appear.
        if (!*c.named)
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.named))) << refusal.toStdString();
    }
    // A code page that holds every character.
    EXPECT_TRUE(
        CellText::refusal(QStringLiteral("smile 😀"), Format::Plain, QStringLiteral("UTF-8")).isEmpty());
    // A lone surrogate cannot be written anywhere.
    EXPECT_FALSE(CellText::refusal(QString(QChar(0xD800)), Format::Plain, QStringLiteral("UTF-8")).isEmpty());
}

TEST(CellText, ShowsDecodedTextOrHex) {
    useWording(kEnglish);
    // Bytes that decode are shown between single quotes. The second value ends in FF, which is not
    // UTF-8, so all four bytes are shown as spaced hex. The control byte in the third value turns
    // GBK text into hex as well.
    EXPECT_EQ(CellText::shown(QByteArray("\xD6\xD0", 2), QStringLiteral("GBK")), QStringLiteral("'中'"));
    const QString hex = CellText::shown(QByteArray("\xE6\x9F\x9A\xFF", 4), QStringLiteral("UTF-8"));
    EXPECT_TRUE(hex.contains(QStringLiteral("E6 9F 9A FF"))) << hex.toStdString();
    EXPECT_TRUE(
        CellText::shown(QByteArray("a\x01", 2), QStringLiteral("GBK")).contains(QStringLiteral("61 01")));
}

TEST(CsvFile, ReadsLineByLineAndKeepsAnUnclosedQuoteAsText) {
    useWording(kEnglish);
    CsvFile f;
    const QByteArray bytes = "h1,h2\r\n1,\"a,b\",\"x\"\"y\"\r\n2,\"open,rest\r\n\r\n3,c,\r\n";
    ASSERT_TRUE(f.parse(bytes, QStringLiteral("/some/dir/Rtn.csv"), QStringLiteral("GBK")));
    ASSERT_EQ(f.rows().size(), 5);
    EXPECT_EQ(f.rows()[1], (QStringList{"1", "a,b", "x\"y"}));
    EXPECT_EQ(f.rows()[2], (QStringList{"2", "\"open", "rest"})); // the lines after it are not swallowed
    EXPECT_EQ(f.rows()[3], QStringList{QString()});
    EXPECT_EQ(f.rows()[4], (QStringList{"3", "c", ""}));
    EXPECT_EQ(f.unclosedQuoteLines(), QList<int>{3});
    EXPECT_EQ(f.unclosedQuoteMessage(), QStringLiteral("Rtn.csv line 3: open quote"));
    EXPECT_EQ(f.fieldMessage(2, 1, QStringLiteral("%1 bad")),
              QStringLiteral("Rtn.csv line 2, column 2: 'a,b' bad"));
}

// The byte order mark before the first field is dropped. The bytes that are not UTF-8 are kept, so
// shown and where can name them later.
TEST(CsvFile, NamesUndecodableBytesInHex) {
    useWording(kEnglish);
    CsvFile f;
    ASSERT_TRUE(f.parse(QByteArray("\xEF\xBB\xBFok,\xFF\xFE\n", 9), QStringLiteral("x.csv"),
                        QStringLiteral("UTF-8")));
    EXPECT_EQ(f.rows().first().first(), QStringLiteral("ok"));
    EXPECT_TRUE(f.shown(1, 1).contains(QStringLiteral("FF FE"))) << f.shown(1, 1).toStdString();
    EXPECT_EQ(f.shown(1, 1), QStringLiteral("[not UTF-8 text, bytes FF FE]"));
    EXPECT_EQ(f.where(1, 1), QStringLiteral("x.csv line 1, column 2"));
    // A language switch hands down the new pack: the next message follows it.
    useWording({{Txt::FileLineColumn, QStringLiteral("%1 第 %2 行 第 %3 列")}});
    // where builds its text when called, not during parse, so the pack handed down after parsing
    // words it.
    EXPECT_EQ(f.where(1, 1), QStringLiteral("x.csv 第 1 行 第 2 列"));
}

} // namespace
