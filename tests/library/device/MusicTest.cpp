// Music uploads: the file-name rule, the checked files, the voice-library folder and the log.
#include "DeviceFixture.h"

#include "TManage_DataLib.h"

#include <QFile>
#include <QRegularExpression>

using LibTest::readFile;
using LibTest::writeFile;

TEST(MusicNames, OnlyTheSwitchsMusicFileNamesPass) {
    for (const char* ok : {"music.pcm", "MUSIC.PCM", "Talk7.PCM", "talk0.pcm", "talk31.pcm", "talk32.pcm",
                           "talk128.pcm", "seg1.pcm", "seg5.pcm"})
        EXPECT_TRUE(TMusicList::isMusicFileName(QLatin1String(ok))) << ok;
    for (const char* bad : {"talk129.pcm", "talk07.pcm", "talk-1.pcm", "talk.pcm", "seg0.pcm", "seg6.pcm",
                            "music.wav", "music.pcm.bak", "xmusic.pcm", ""})
        EXPECT_FALSE(TMusicList::isMusicFileName(QLatin1String(bad))) << bad;
}

class MusicTest : public DeviceFixture {
protected:
    QString pcm(const QString& name, int size) {
        const QString path = tmp("music/") + name;
        QDir().mkpath(tmp("music"));
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        writeFile(path, bytes);
        return path;
    }

    // Uploads two files to a switch that answers the data of the second with `answer` ("4111@4100").
    void uploadRefused(const QString& answer) {
        startSwitch({answer});
        startSession();
        loginOK();
        TMusicList list;
        list.setFiles({pcm("music.pcm", 1000), pcm("talk1.pcm", 10)});
        ASSERT_TRUE(session->uploadMusic(list, TMusicList::English));
        EXPECT_FALSE(waitForEnd());
    }
};

// The checked files go to lang\cust\ under their own names; unchecked ones are skipped, also at the
// end of the list, where the upload completes after the last checked file.
TEST_F(MusicTest, CheckedFilesGoToTheVoiceFolderAndTheLogFollows) {
    startSwitch();
    startSession();
    loginOK();
    ui.reset();
    TMusicList list;
    list.setFiles(
        {pcm("Talk7.PCM", 2000), pcm("bad name.pcm", 10), pcm("seg5.pcm", 801), pcm("talk40.pcm", 5)});
    list.entries[1].checked = false;
    list.entries[3].checked = false;
    QSignalSpy completed(session.get(), &TDeviceSession::musicUploadCompleted);

    ASSERT_TRUE(session->uploadMusic(list, TMusicList::Custom));
    EXPECT_EQ(session->taskID(), 12);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(readFile(switchFile("lang/cust/Talk7.PCM")), readFile(tmp("music/Talk7.PCM")));
    EXPECT_EQ(readFile(switchFile("lang/cust/seg5.pcm")), readFile(tmp("music/seg5.pcm")));
    EXPECT_EQ(switchLines(QStringLiteral("put ")).size(), 2);

    const QStringList log = session->musicLog();
    ASSERT_EQ(log.size(), 5) << log.join("\n").toStdString();
    EXPECT_TRUE(log[0].endsWith(tmp("music/Talk7.PCM") + "--lang\\cust\\")) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(english(563)));
    EXPECT_TRUE(log[2].endsWith(tmp("music/seg5.pcm")));
    EXPECT_TRUE(log[3].endsWith(english(563)));
    EXPECT_TRUE(log[4].endsWith(TLanguage_Pack::formatText(english(565), {QString()})));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// The upload button's checks: login, every checked name, at least one checked file.
TEST_F(MusicTest, UploadButtonChecksLoginNamesAndChoice) {
    startSwitch();
    startSession();
    TMusicList list;
    list.setFiles({pcm("music.pcm", 10), pcm("talk129.pcm", 10)});
    EXPECT_FALSE(session->uploadMusic(list, TMusicList::Chinese));
    EXPECT_EQ(ui.messageTexts(), QStringList{english(635)});

    loginOK();
    ui.reset();
    EXPECT_FALSE(session->uploadMusic(list, TMusicList::Chinese));
    EXPECT_EQ(ui.messageTexts(),
              QStringList{TLanguage_Pack::formatText(english(753), {tmp("music/talk129.pcm")})});
    list.entries[0].checked = false;
    list.entries[1].checked = false;
    EXPECT_FALSE(session->uploadMusic(list, TMusicList::Chinese));
    EXPECT_EQ(ui.messageTexts().last(), english(754));
    DeviceTest::waitFor([] { return false; }, 200);
    EXPECT_TRUE(switchLines(QStringLiteral("put ")).isEmpty());
}

// An answer the packs have no words for is worded from the pack with its code, not shown in the
// control's own Chinese ("4100:主机写数据出现未知错误").
TEST_F(MusicTest, UnwordedAnswerShowsItsCodeInTheUsersLanguage) {
    uploadRefused(QStringLiteral("4119@4100"));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    const QString status = ui.statusTexts.last();
    EXPECT_TRUE(status.startsWith(QLatin1String("Upload failed: Transfer error, code 4100")))
        << status.toStdString();
    EXPECT_FALSE(status.contains(han)) << status.toStdString();
}

// A refused music file ends the upload with the failure in the log.
TEST_F(MusicTest, RefusedFileEndsTheUpload) {
    uploadRefused(QStringLiteral("4111@4100"));
    ASSERT_FALSE(session->musicLog().isEmpty());
    EXPECT_TRUE(session->musicLog().last().endsWith(english(617)));
    EXPECT_TRUE(ui.statusTexts.last().startsWith(QLatin1String("Upload failed: ")) &&
                ui.statusTexts.last().endsWith(QLatin1String("(code 4111)")))
        << ui.statusTexts.last().toStdString();
    EXPECT_FALSE(QFile::exists(switchFile("lang/en/talk1.pcm")));
}
