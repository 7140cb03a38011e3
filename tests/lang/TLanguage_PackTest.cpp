/*
 * Unit tests of the language pack: each test writes pack or settings files into a temporary
 * program folder, points a TLanguage_Pack at that folder and checks the string table it loads.
 * They cover trimming and the leading-bar rule, case-blind keys, sections and file names, "(Null)"
 * for missing or out-of-range entries, the error message through a recording UI, and whether each
 * load replaces the table. They also cover how stored settings pick a pack and how numbered and
 * "%s" places are filled.
 */
#include "TLanguage_Pack.h"
#include "QtPrinters.h"
#include "TRecordingUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program folder with an ini/ subfolder that the tests fill.
class PackFolder {
public:
    // The packs and sys.ini are looked up under ini/ below the root.
    PackFolder() { QDir(dir.path()).mkdir(QStringLiteral("ini")); }
    QString root() const { return dir.path() + QStringLiteral("/"); }
    // Gives back the full path so a test can hand it to load_LangFile.
    QString write(const QString& relative, const QByteArray& bytes) const {
        const QString path = root() + relative;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The three packs, each with str_0 naming its language: "zh", "en", "tw".
    void writeThreePacks() const {
        // The differing str_0 shows which of the three files was loaded.
        write(QStringLiteral("ini/lang_Chinese.lan"), "[Public]\r\nstr_0=zh\r\n");
        write(QStringLiteral("ini/lang_English.lan"), "[Public]\r\nstr_0=en\r\n");
        write(QStringLiteral("ini/Lang_ChineseBig5.lan"), "[Public]\r\nstr_0=tw\r\n");
    }
    // QTemporaryDir deletes the folder and all written files when the PackFolder goes.
    QTemporaryDir dir;
};

struct BarCase {
    const char* name;
    const char* line; // as written in the pack
    const char* expected;
};

class BarRule : public ::testing::TestWithParam<BarCase> {};

// The bar is dropped only when the value is longer than two characters: "|ab" gives "ab", while
// "|a" and "|" stay. Blanks after the bar are kept, and without a bar the value is trimmed.
TEST_P(BarRule, LeadingBarIsDroppedOnlyFromValuesLongerThanTwo) {
    const BarCase& c = GetParam();
    PackFolder folder;
    const QString path =
        folder.write(QStringLiteral("ini/p.lan"), QByteArray("[Public]\r\nstr_5=") + c.line + "\r\n");
    TLanguage_Pack pack(folder.root());
    pack.load_LangFile(path);
    EXPECT_EQ(pack.str(5), QString::fromUtf8(c.expected));
    // The default "x" must not show through, even for an empty value, because the key exists.
    EXPECT_EQ(pack.ReadStr_Space(QStringLiteral("Public"), QStringLiteral("str_5"), QStringLiteral("x")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Values, BarRule,
    ::testing::Values(BarCase{"BarTwoBlanksWord", "|  word", "  word"}, BarCase{"BarOneLetter", "|a", "|a"},
                      BarCase{"BarAlone", "|", "|"}, BarCase{"BarTwoLetters", "|ab", "ab"},
                      BarCase{"BarBlank", "| x", " x"}, BarCase{"BarInside", "a|b", "a|b"},
                      BarCase{"OnlyTheFirstBar", "||x", "|x"},
                      BarCase{"BlanksTrimmedWithoutBar", "   word  ", "word"}, BarCase{"EmptyValue", "", ""},
                      BarCase{"ChineseAfterBar", "| 上传成功", " 上传成功"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TLanguage_Pack, MissingKeysReadAsNullAndKeysIgnoreCase) {
    PackFolder folder;
    const QString path =
        folder.write(QStringLiteral("ini/p.lan"),
                     "; comment\r\n[public]\r\nSTR_7=seven\r\nstr_1000=last\r\n[Other]\r\nstr_8=x\r\n");
    TLanguage_Pack pack(folder.root());
    // The section name and key names match without regard to case, and a "; comment" line is
    // skipped.
    EXPECT_TRUE(pack.load_LangFile(path));
    // The table always has StrCount entries, whatever the file defines.
    ASSERT_EQ(pack.langStrs.size(), TLanguage_Pack::StrCount);
    EXPECT_EQ(pack.str(7), QStringLiteral("seven"));
    EXPECT_EQ(pack.str(1000), QStringLiteral("last"));
    EXPECT_EQ(pack.str(8), QStringLiteral("(Null)")); // only section Public counts
    EXPECT_EQ(pack.str(0), QStringLiteral("(Null)"));
    // Indices below 0 or at StrCount give "(Null)" like an entry the file does not define.
    EXPECT_EQ(pack.str(-1), QStringLiteral("(Null)"));
    EXPECT_EQ(pack.str(TLanguage_Pack::StrCount), QStringLiteral("(Null)"));
}

TEST(TLanguage_Pack, MissingPackFileGivesNullEverywhereWithoutMessage) {
    PackFolder folder;
    TRecordingUi ui;
    TLanguage_Pack pack(folder.root(), &ui);
    // With no file for the language, loadPack still reports success, and no message is shown,
    // unlike with an unreadable file.
    EXPECT_TRUE(pack.loadPack(TLanguage_Pack::English));
    for (int i = 0; i < TLanguage_Pack::StrCount; ++i)
        ASSERT_EQ(pack.langStrs.at(i), QStringLiteral("(Null)")) << i;
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(TLanguage_Pack, UnreadablePackShowsLangFileErrorAndReadsNull) {
    PackFolder folder;
    const QString path = folder.write(QStringLiteral("ini/p.lan"), "[Public]\r\nstr_3=three\r\n");
    TRecordingUi ui;
    TLanguage_Pack pack(folder.root(), &ui);
    pack.load_LangFile(path);
    ASSERT_EQ(pack.str(3), QStringLiteral("three"));

    // An unknown code page makes the same file unreadable: the load fails, the earlier "three" is
    // cleared, and one message is shown.
    pack.codePage = QStringLiteral("no-such-code-page");
    EXPECT_FALSE(pack.load_LangFile(path));
    EXPECT_EQ(pack.str(3), QStringLiteral("(Null)"));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Lang File Error!")});
}

TEST(TLanguage_Pack, EveryLoadReplacesTheWholeTable) {
    PackFolder folder;
    const QString a = folder.write(QStringLiteral("ini/a.lan"), "[Public]\r\nstr_1=one\r\nstr_2=two\r\n");
    const QString b = folder.write(QStringLiteral("ini/b.lan"), "[Public]\r\nstr_2=zwei\r\n");
    TLanguage_Pack pack(folder.root());
    pack.load_LangFile(a);
    pack.load_LangFile(b);
    // str_1 came only from a.lan, so its loss shows that loading b.lan rebuilt the table instead
    // of merging.
    EXPECT_EQ(pack.str(1), QStringLiteral("(Null)"));
    EXPECT_EQ(pack.str(2), QStringLiteral("zwei"));
}

TEST(TLanguage_Pack, PackFilesAreFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    // The folder name and every file name differ in case from the ones the pack expects.
    QDir(dir.path()).mkdir(QStringLiteral("INI"));
    const struct {
        int langId;
        const char* fileName;
    } cases[] = {{0, "LANG_CHINESE.LAN"}, {1, "Lang_english.lan"}, {2, "lang_chineseBig5.lan"}};
    for (const auto& c : cases) {
        QFile f(dir.path() + QStringLiteral("/INI/") + QLatin1String(c.fileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Public]\r\nstr_0=pack") + QByteArray::number(c.langId) + "\r\n");
    }
    TLanguage_Pack pack(dir.path());
    for (const auto& c : cases) {
        EXPECT_TRUE(pack.loadPack(c.langId));
        EXPECT_EQ(pack.LangID, c.langId);
        EXPECT_EQ(pack.str(0), QStringLiteral("pack%1").arg(c.langId)) << c.fileName;
    }
}

TEST(TLanguage_Pack, StoredChoiceSelectsPack) {
    const struct {
        int stored;
        int pack;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TLanguage_Pack::packForStoredChoice(c.stored), c.pack) << c.stored;
}

// loadStartPack reads LangID of [Lang] in ini/sys.ini. An id that is not a number reads as 0, and
// other ids are kept in LangID as they stand, but only 1 loads the English pack; every other id
// loads the Chinese one.
TEST(TLanguage_Pack, StartPackFollowsLangIdOfSettings) {
    const struct {
        const char* settings; // nullptr: no sys.ini
        int langId;
        const char* str0;
    } cases[] = {
        {nullptr, 0, "zh"},
        {"[Lang]\r\nLangID=1\r\n", 1, "en"},
        {"[lang]\r\nlangid=0\r\n", 0, "zh"},
        {"[Lang]\r\nLangID=2\r\n", 2, "zh"}, // only English has a start pack of its own
        {"[Lang]\r\nLangID=7\r\n", 7, "zh"},
        {"[Lang]\r\nLangID=abc\r\n", 0, "zh"},
        {"[Sys]\r\nLan=1\r\n", 0, "zh"}, // the menu choice is not read at start
    };
    for (const auto& c : cases) {
        PackFolder folder;
        folder.writeThreePacks();
        if (c.settings) folder.write(QStringLiteral("ini/SYS.INI"), c.settings);
        TLanguage_Pack pack(folder.root());
        pack.loadStartPack();
        EXPECT_EQ(pack.LangID, c.langId) << (c.settings ? c.settings : "none");
        EXPECT_EQ(pack.str(0), QLatin1String(c.str0)) << (c.settings ? c.settings : "none");
    }
}

// loadStoredChoice reads Lan of [Sys] and maps it as packForStoredChoice does, so 7 loads pack 2;
// "x" reads as 0 and loads the Chinese pack.
TEST(TLanguage_Pack, StoredMenuChoiceSelectsPack) {
    const struct {
        const char* settings; // nullptr: no sys.ini
        int langId;
        const char* str0;
    } cases[] = {
        {nullptr, 0, "zh"},
        {"[Sys]\r\nLan=1\r\n", 1, "en"},
        {"[sys]\r\nlan=2\r\n", 2, "tw"},
        {"[Sys]\r\nLan=7\r\n", 2, "tw"},
        {"[Sys]\r\nLan=x\r\n", 0, "zh"},
        {"[Lang]\r\nLangID=1\r\n", 0, "zh"}, // the start value is not the menu choice
    };
    for (const auto& c : cases) {
        PackFolder folder;
        folder.writeThreePacks();
        if (c.settings) folder.write(QStringLiteral("ini/sys.ini"), c.settings);
        TLanguage_Pack pack(folder.root());
        pack.loadStoredChoice();
        EXPECT_EQ(pack.LangID, c.langId) << (c.settings ? c.settings : "none");
        EXPECT_EQ(pack.str(0), QLatin1String(c.str0)) << (c.settings ? c.settings : "none");
    }
}

// formatText fills every numbered place in one pass, so a value is not scanned again for places.
// "%10" is one place, "%%" gives "%", and "%0", a place without a value and a final "%" stay. In a
// pattern with "%s", each "%s" takes the next value and becomes empty when none is left.
TEST(TLanguage_Pack, FormatFillsNumberedPlaces) {
    const struct {
        const char* pattern;
        QStringList args;
        const char* expected;
    } cases[] = {
        {"port %1", {QStringLiteral("11")}, "port 11"},
        {"%1 uploading %2",
         {QStringLiteral("12:00"), QStringLiteral("c:/a.pcm")},
         "12:00 uploading c:/a.pcm"},
        // A translation places the values in its own order.
        {"无法从 %2 读取 %1：%3",
         {QStringLiteral("TP.csv"), QStringLiteral("a.ipzip"), QStringLiteral("x")},
         "无法从 a.ipzip 读取 TP.csv：x"},
        {"%1 and %1", {QStringLiteral("a")}, "a and a"},
        // A value is put in as it is: chained QString::arg would fill its "%2" with the next value.
        {"%1 / %2", {QStringLiteral("50%2"), QStringLiteral("b")}, "50%2 / b"},
        {"%1 and %2", {QStringLiteral("a")}, "a and %2"}, // a place without a value stays
        {"slot %10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "slot ten"},
        {"100%% done %1", {QStringLiteral("x")}, "100% done x"},
        {"no placeholder", {QStringLiteral("x")}, "no placeholder"},
        {"ends with %", {}, "ends with %"},
        {"%0 stays", {QStringLiteral("x")}, "%0 stays"},
        // A pack of an earlier version: "%s" takes the values in turn.
        {"%s uploading %s",
         {QStringLiteral("12:00"), QStringLiteral("c:/a.pcm")},
         "12:00 uploading c:/a.pcm"},
        {"%s and %s", {QStringLiteral("%s")}, "%s and "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLanguage_Pack::formatText(QString::fromUtf8(c.pattern), c.args),
                  QString::fromUtf8(c.expected))
            << c.pattern;
}

} // namespace
