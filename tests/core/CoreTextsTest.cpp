#include "CoreTexts.h"
#include "TProfile.h"
#include "TextKeys.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The installed English pack, read as a file.
QString installedEnglish(int key) {
    TProfile pack;
    pack.load(QStringLiteral(ZV_SOURCE_DIR "/install/ini/lang_English.lan"));
    return CoreTexts::packValue(pack.readString(QStringLiteral("Public"), QStringLiteral("str_%1").arg(key),
                                                QStringLiteral("(Null)")));
}

// The English texts the programs carry are the installed pack's, "|" rule and all: written once.
TEST(CoreTexts, EnglishIsTheInstalledPacksText) {
    for (const Txt::Key key : {Txt::FileLine, Txt::ReadWith, Txt::EntryRead, Txt::Usage, Txt::ProgressBlockOf})
        EXPECT_EQ(CoreTexts::english(key), installedEnglish(key)) << int(key);
    EXPECT_EQ(CoreTexts::english(Txt::ProgressBlockOf), QStringLiteral(" block %1/%2")); // "|" kept the blank
    EXPECT_EQ(CoreTexts::english(Txt::Key(2199)), QStringLiteral("(Null)"));
}

// Before any pack is handed down, and for a text the handed-down pack lacks, the core words in English.
TEST(CoreTexts, FallsBackToEnglishWhereThePackHasNoText) {
    CoreTexts::use({});
    EXPECT_EQ(CoreTexts::text(Txt::FileLine), installedEnglish(Txt::FileLine));
    QStringList strs;
    for (int i = 0; i < 2200; ++i)
        strs << QStringLiteral("(Null)");
    strs[Txt::ReadWith] = QStringLiteral("无法读取 %1：%2");
    CoreTexts::use(strs);
    EXPECT_EQ(CoreTexts::text(Txt::ReadWith), QStringLiteral("无法读取 %1：%2"));
    EXPECT_EQ(CoreTexts::text(Txt::FileLine), installedEnglish(Txt::FileLine));
    CoreTexts::use({});
}

} // namespace
