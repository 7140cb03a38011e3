// Checks the three installed language packs against the places where the manager relies on two keys
// having the same text: a value shown through one key is turned back into its code through another,
// so a pack whose paired keys differ silently loses settings when a library is saved.
#include "QtPrinters.h"
#include "TLanguage_Pack.h"
#include "TProfile.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The program folder whose ini/ holds the installed packs; the trailing slash lets file names be
// appended directly.
const QString kInstall = QStringLiteral(ZV_SOURCE_DIR "/install/");

struct PackCase {
    int langId;
    const char* name;
};

// Google Test finds this overload to print a parameter, so a failure names the pack instead of
// dumping the struct's bytes.
void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.name;
}

// The ids are passed to loadPack; the names become the test-name suffixes through the
// instantiation below.
const PackCase kPacks[] = {{0, "SimplifiedChinese"}, {1, "English"}, {2, "TraditionalChinese"}};

// An item of a list: a language string or a fixed literal.
struct Item {
    // Both constructors are implicit so one braced list can mix keys and literals: {"", 163} holds
    // a literal item and then the key 163.
    Item(int k) : key(k) {}
    Item(const char* l) : literal(l) {}
    int key = -1;
    const char* literal = nullptr;
};

// A literal is the same in every pack; a key is looked up in the loaded pack.
QString textOf(const TLanguage_Pack& pack, const Item& item) {
    return item.literal ? QString::fromUtf8(item.literal) : pack.str(item.key);
}

// Names an item in failure messages, either as the quoted literal or as str_N.
QString describe(const Item& item) {
    return item.literal ? QStringLiteral("\"%1\"").arg(QString::fromUtf8(item.literal))
                        : QStringLiteral("str_%1").arg(item.key);
}

// Keys within one bracket share a text; brackets of one field have different texts.
struct BracketGroup {
    const char* what;
    std::vector<std::vector<int>> brackets;
};

// For "terminal", str_522, str_519 and str_424 must all read the same text, and that text must
// differ from those of the other two brackets.
const BracketGroup kBracketGroups[] = {
    {"out of service and direct trunk", {{450, 440, 411}, {451, 441, 412}, {865}}},
    {"subordinate extension", {{452, 442, 413}, {453, 414}}},
    {"pick-up permitted", {{455, 438, 415}, {456, 416}}},
    {"group protection", {{460, 446, 422}, {461, 423}}},
    {"terminal", {{522, 519, 424}, {523, 520, 425}, {524, 521, 426}}},
    {"recording, short message and PIN switches", {{526, 448}, {525, 449}}},
    {"service-class switches", {{465, 498, 500, 571}, {466, 499}}},
    {"undefined port type picked in the grid", {{130, 474}}},
    {"route group grid headers as built and relabelled", {{485, 655}, {486, 656}}},
    {"service class grid headers as built and relabelled", {{495, 660}, {496, 661}, {497, 662}}},
    {"port headers given back to other port types", {{407, 146}, {408, 145}, {409, 149}}},
};

// Each key has the text of one of the choices.
struct OneOf {
    const char* what;
    std::vector<int> keys;
    std::vector<Item> choices;
};

// These lists are used both as the allowed defaults in kOneOfs and as lists whose items must
// differ in kDistinctLists.
const std::vector<Item> kCallModes = {"", 163, 164, 165, 166, 167, 168, 757, 780, 867, 975, "--", 994};
const std::vector<Item> kTrunkDirections = {"", 171, 172, 173, "DID", "ACD", 174, "DDID", "VPN", 774};
const std::vector<Item> kClockModes = {"", 828, 829};

// A key only has to match some choice, so two keys may match the same one; the pairs 427/428 and
// 465/466 are therefore also checked to differ in the test below.
const OneOf kOneOfs[] = {
    {"out-of-service defaults", {445, 531, 537, 542, 545, 546, 547}, {411, 412}},
    {"subordinate extension defaults", {454, 538}, {413, 414}},
    {"pick-up defaults", {528, 534}, {415, 416}},
    {"group protection defaults", {462, 532, 539}, {422, 423}},
    {"terminal default", {480}, {424, 425, 426}},
    {"recording combo items", {427, 428}, {525, 526}},
    {"recording defaults", {467, 481, 178}, {525, 526}},
    {"busy action default", {535}, {910, 911, 912, 913, 914}},
    {"no-answer default", {536}, {915, 916, 917, 918}},
    {"billing defaults", {457, 541, 544}, {169, 170}},
    {"call mode defaults", {527, 533}, kCallModes},
    {"trunk direction defaults", {540, 543}, kTrunkDirections},
    {"clock mode default", {828}, kClockModes},
    {"entry switch set and clear", {465, 466}, {574, 575}},
    {"default switch set and clear", {465, 466}, {572, 573}},
};

// Lists whose items must be told apart (a picked text is turned back into its position).
struct DistinctList {
    const char* what;
    std::vector<Item> items;
};

// The same as the port-type list except that it starts with str_401 and str_402 where the port
// types start with str_130.
std::vector<Item> portTypeFilter() {
    return {401, 402, 131, 132, "DTMF", 133, 134, 135, "GSM1", 136, 137, 138,
            783, 784, 785, 823, 824,    825, 826, 920, 919,    966, 964, 965};
}

const DistinctList kDistinctLists[] = {
    {"port types", {130, 131, 132, "DTMF", 133, 134, 135, "GSM1", 136, 137, 138, 783,
                    784, 785, 823, 824,    825, 826, 920, 919,    966, 964, 965}},
    {"port-type filter", portTypeFilter()},
    {"call modes", kCallModes},
    {"billing modes", {"", 169, 170}},
    {"trunk directions", kTrunkDirections},
    {"line sides", {"", 175, 176}},
    {"radio B send modes", {"", 792, 793, 794, 795, 796, 797, "8-VPN", 798}},
    {"radio M send modes", {"", 788, 789, 790, 791}},
    {"radio M service types", {"", 808, 809, 810, 811}},
    {"forced insert", {764, 765, 766, 767}},
    {"forced release", {768, 769, 770, 771}},
    {"clock modes", kClockModes},
    {"out of service combo", {411, 412, 865}},
    {"busy actions", {910, 911, 912, 913, 914}},
    {"radio M busy actions", {832, 833, 834, 835}},
    {"no-answer actions", {915, 916, 917, 918}},
    {"caller display", {813, 814}},
    {"route kinds", {336, 337, 338}},
    {"fax error correction", {934, 935}},
    {"fax rates", {936, 937, 938, 939, 940, 941}},
    {"fax modes", {942, 943, 944}},
    {"DTMF modes", {945, 946, 947}},
    {"SIP yes/no options", {948, 949}},
    {"case option", {950, 951}},
    {"trust-list types", {988, 989, 990}},
    {"attendant modes", {203, 204, 205, 206}},
    {"PRI calling number types", {207, 208, 209, 210, 211}},
    {"PRI called number types", {214, 215, 216, 217, 218}},
    {"dial 0 choices", {816, 817, 818}},
    {"role names", {892, 893, 894, 895}},
};

// Field names (TPFieldNames) that must equal the port grid headers: columns are bound by text.
const std::pair<int, int> kFieldNameHeaders[] = {
    {139, 301}, {140, 302}, {141, 303}, {142, 308}, {143, 304}, {144, 306}, {145, 311}, {146, 312},
    {147, 320}, {148, 321}, {149, 313}, {150, 314}, {151, 316}, {152, 317}, {153, 318}, {154, 319},
    {155, 307}, {156, 310}, {157, 315}, {158, 309}, {159, 322}, {160, 323}, {161, 324}, {162, 326},
};

// The 42 port grid headers in column order.
std::vector<Item> portGridHeaders() {
    // Thirteen leading headers, the twenty keys 142 to 161 and nine more make the 42 that
    // FieldNamesMatchPortGridHeaders counts.
    std::vector<Item> h = {139, 140, 963, 995, 141, 758, 822, 759, 952, 953, 954, 991, 992};
    for (int k = 142; k <= 161; ++k)
        h.emplace_back(k);
    // "Terminal" is a fixed column text; str_325 must equal it, which that test checks separately.
    for (Item i : {Item("Terminal"), Item(162), Item(762), Item(763), Item(815), Item(819), Item(820),
                   Item(837), Item(986)})
        h.push_back(i);
    return h;
}

// Texts that are written into the header line of a library file, where a comma would split a cell.
std::vector<int> fileHeaderKeys() {
    // The field names 139 to 162, the headers 301 to 326 and the other texts named below.
    std::vector<int> keys;
    for (int k = 139; k <= 162; ++k)
        keys.push_back(k);
    for (int k = 301; k <= 326; ++k)
        keys.push_back(k);
    for (int k : {758, 759, 762, 763, 815, 819, 820, 822, 837, 952, 953, 954, 963, 986, 991, 992,
                  995, 840, 841, 842, 843, 844, 845, 846, 896, 897, 898, 980, 981, 982, 987})
        keys.push_back(k);
    return keys;
}

// Each test of this fixture runs once for every entry of kPacks.
class InstalledPack : public ::testing::TestWithParam<PackCase> {
protected:
    void SetUp() override {
        // loadPack also succeeds when the pack file is absent, leaving every entry "(Null)"; the
        // check on str_2 is what stops a run that found no file.
        ASSERT_TRUE(pack.loadPack(GetParam().langId));
        ASSERT_NE(pack.str(2), QStringLiteral("(Null)")) << "pack not found below " << kInstall.toStdString();
    }
    TLanguage_Pack pack{kInstall};
};

// Checking only the first key of a bracket against "(Null)" is enough, since every other key of
// the bracket must equal it.
TEST_P(InstalledPack, BracketsShareTextAndDifferFromEachOther) {
    for (const BracketGroup& g : kBracketGroups) {
        std::vector<QString> bracketTexts;
        for (const auto& bracket : g.brackets) {
            const QString first = pack.str(bracket.front());
            EXPECT_NE(first, QStringLiteral("(Null)")) << g.what << ": str_" << bracket.front();
            for (int k : bracket)
                EXPECT_EQ(pack.str(k), first) << g.what << ": str_" << k << " vs str_" << bracket.front();
            bracketTexts.push_back(first);
        }
        // Compares every pair of bracket texts once, i before j.
        for (size_t i = 0; i < bracketTexts.size(); ++i)
            for (size_t j = i + 1; j < bracketTexts.size(); ++j)
                EXPECT_NE(bracketTexts[i], bracketTexts[j]) << g.what << ": brackets " << i << " and " << j;
    }
}

// A literal choice lets a default read, for example, as an empty text or "--" without a key for
// it.
TEST_P(InstalledPack, DefaultsAreItemsOfTheirLists) {
    for (const OneOf& c : kOneOfs) {
        QStringList choices;
        for (const Item& i : c.choices)
            choices << textOf(pack, i);
        for (int k : c.keys)
            EXPECT_TRUE(choices.contains(pack.str(k)))
                << c.what << ": str_" << k << " = \"" << pack.str(k).toStdString() << "\"";
    }
    // The two switch texts of a combo pair map to set and clear, not both to one of them.
    EXPECT_NE(pack.str(427), pack.str(428));
    EXPECT_NE(pack.str(465), pack.str(466));
}

// The map goes from text to the item that first had it, so a repeat is reported against its
// earlier item.
TEST_P(InstalledPack, ListItemsCanBeToldApart) {
    for (const DistinctList& list : kDistinctLists) {
        std::map<QString, QString> seen;
        for (const Item& i : list.items) {
            const QString t = textOf(pack, i);
            EXPECT_NE(t, QStringLiteral("(Null)")) << list.what << ": " << describe(i).toStdString();
            // emplace leaves the map unchanged and gives false when the text is already a key; two
            // entries that are both "(Null)" fail here as well.
            const auto [it, fresh] = seen.emplace(t, describe(i));
            EXPECT_TRUE(fresh) << list.what << ": " << describe(i).toStdString() << " repeats "
                               << it->second.toStdString() << " (\"" << t.toStdString() << "\")";
        }
    }
}

// Pairs from kFieldNameHeaders: the port grid header first, the field name second.
TEST_P(InstalledPack, FieldNamesMatchPortGridHeaders) {
    for (const auto& [header, field] : kFieldNameHeaders)
        EXPECT_EQ(pack.str(header), pack.str(field)) << "str_" << header << " vs str_" << field;
    EXPECT_EQ(pack.str(325), QStringLiteral("Terminal"));

    QSet<QString> headers;
    for (const Item& i : portGridHeaders()) {
        const QString t = textOf(pack, i);
        // Two columns with one text would leave a field name bound to either of them.
        EXPECT_FALSE(headers.contains(t)) << "header repeats: " << describe(i).toStdString();
        headers.insert(t);
    }
    // With no repeats this also holds the list to 42 entries.
    EXPECT_EQ(headers.size(), 42);
    // The device-active field has no column, so its name must not bind to one.
    EXPECT_FALSE(headers.contains(pack.str(305)));
}

// The header texts must also hold something other than blanks.
TEST_P(InstalledPack, FileHeaderTextsHoldNoComma) {
    for (int k : fileHeaderKeys()) {
        EXPECT_FALSE(pack.str(k).contains(QLatin1Char(','))) << "str_" << k;
        EXPECT_FALSE(pack.str(k).trimmed().isEmpty()) << "str_" << k;
    }
    // The header line of the prefix-code file names its twelve fields.
    EXPECT_EQ(pack.str(429).split(QLatin1Char(',')).size(), 12);
}

// The lambda names each instance after its pack, e.g.
// Packs/InstalledPack.FileHeaderTextsHoldNoComma/English.
INSTANTIATE_TEST_SUITE_P(Packs, InstalledPack, ::testing::ValuesIn(kPacks),
                         [](const auto& info) { return std::string(info.param.name); });

// What the three packs must agree on with each other.
class AllPacks : public ::testing::Test {
protected:
    // Each pack is kept twice: as its loaded table and as the raw key names of its Public section,
    // so keys can be checked both as they appear in the file and as they were read.
    void SetUp() override {
        for (const PackCase& c : kPacks) {
            TLanguage_Pack pack(kInstall);
            ASSERT_TRUE(pack.loadPack(c.langId));
            TProfile raw;
            // Reads the file packFile names for this language, the one loadPack read.
            ASSERT_TRUE(raw.load(pack.packFile(c.langId)));
            packs.push_back(pack);
            keySets.push_back(raw.keys(QStringLiteral("Public")));
        }
    }
    std::vector<TLanguage_Pack> packs;
    std::vector<QStringList> keySets;
};

TEST_F(AllPacks, DefineTheSameKeysWithRealTexts) {
    std::vector<std::set<int>> numbers(packs.size());
    static const QRegularExpression keyRe(QStringLiteral("^str_(\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (size_t p = 0; p < packs.size(); ++p) {
        for (const QString& key : keySets[p]) {
            const auto m = keyRe.match(key);
            // The pattern ignores case; any other key name stops this test for the pack.
            ASSERT_TRUE(m.hasMatch()) << kPacks[p].name << ": stray key " << key.toStdString();
            const int n = m.captured(1).toInt();
            // insert gives false on a repeat: str_7 and STR_7, or str_7 and str_07 (both read as
            // 7), count as one number.
            EXPECT_TRUE(numbers[p].insert(n).second) << kPacks[p].name << ": duplicate str_" << n;
            // A number at or past StrCount has no place in the table.
            EXPECT_LT(n, TLanguage_Pack::StrCount);
            EXPECT_NE(packs[p].str(n), QStringLiteral("(Null)")) << kPacks[p].name << ": str_" << n;
        }
    }
    // Without a floor, three packs that each defined no keys would pass.
    EXPECT_GT(numbers[0].size(), 600u);
    // Every pack must define exactly the numbers the Chinese pack defines.
    EXPECT_EQ(numbers[0], numbers[1]);
    EXPECT_EQ(numbers[0], numbers[2]);
}

// One placeholder style: "%1", "%2"... numbered from 1 without a gap; a "%" is nothing else.
TEST_F(AllPacks, PlaceholdersAreNumberedFromOne) {
    // Matches a "%" with whatever digits follow; an empty capture means a bare "%", as in "%s" or
    // "50%".
    static const QRegularExpression percent(QStringLiteral("%(\\d*)"));
    for (size_t p = 0; p < packs.size(); ++p) {
        for (int n = 0; n < TLanguage_Pack::StrCount; ++n) {
            const QString text = packs[p].str(n);
            std::set<int> places;
            for (auto it = percent.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                EXPECT_FALSE(m.captured(1).isEmpty())
                    << kPacks[p].name << ": str_" << n << " has a \"%\" that is no numbered place: \""
                    << text.toStdString() << "\"";
                places.insert(m.captured(1).toInt());
            }
            // The distinct numbers must be exactly 1 to k: {1, 3} fails because the largest, 3, is
            // not the count, 2. "%1 and %1" gives {1} and passes.
            if (!places.empty())
                EXPECT_TRUE(*places.begin() == 1 && *places.rbegin() == int(places.size()))
                    << kPacks[p].name << ": str_" << n << " skips a place: \"" << text.toStdString() << "\"";
        }
    }
}

// Every pack is compared with the Chinese pack, index 0.
TEST_F(AllPacks, PlaceholdersAndLeadingBlanksAgree) {
    for (int n = 0; n < TLanguage_Pack::StrCount; ++n) {
        const QString zh = packs[0].str(n);
        for (size_t p = 1; p < packs.size(); ++p) {
            const QString other = packs[p].str(n);
            // Numbered places may change order between languages, but each one is filled.
            for (int i = 1; i <= 9; ++i) {
                // QString::arg fills the "%1" inside "%%1", so i = 3 gives the text "%3".
                const QString place = QStringLiteral("%%1").arg(i);
                EXPECT_EQ(zh.count(place), other.count(place))
                    << kPacks[p].name << ": str_" << n << " " << place.toStdString() << " in \""
                    << other.toStdString() << "\"";
            }
            // A text with a leading blank in one language must have one in all of them, and a text
            // without one must have none.
            EXPECT_EQ(zh.startsWith(QLatin1Char(' ')), other.startsWith(QLatin1Char(' ')))
                << kPacks[p].name << ": str_" << n;
        }
    }
}

} // namespace
