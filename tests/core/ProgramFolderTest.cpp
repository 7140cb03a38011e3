// The program folder an installed manager uses: the per-user folder made from the read-only
// installed files, and what a later version refreshes in it and what it leaves to the user.
#include "ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers an empty array for a missing or unreadable file, so two missing files compare equal.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file may be one that makeReadOnly left read-only, so the owner gets write permission
    // before opening; on a path that does not exist yet this call just fails.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile f(path);
    // A fatal assertion here returns only from this helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each entry is rebuilt at the same relative path under `to`; QFile::copy does not
        // overwrite an existing file, so the target is expected to be empty.
        const QString target = to + QStringLiteral("/") + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// Every file and folder read-only, as the package installs them.
void makeReadOnly(const QString& root) {
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList dirs;
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir())
            dirs << path;
        else
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Folders keep read and search but lose write, so their files stay reachable while none can be
    // added, removed or renamed.
    for (const QString& d : dirs)
        QFile::setPermissions(d, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

// Gives the owner read, write and search on every entry and clears the group and other bits;
// deleting a file needs write permission on its folder, so the tree must be writable before it is
// changed or removed.
void makeWritable(const QString& root) {
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Each test gets a fresh temporary tree: a read-only copy of the source's install folder, with the
// installed marker, at usr/lib/zirar, and XDG_DATA_HOME pointed into the tree so the per-user
// folder lands at xdg/zirar.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Both variables are process-wide, so they are saved here and restored in TearDown;
        // ZVMANAGE_HOME is cleared because it wins over the folders under test.
        m_savedXdg = qgetenv("XDG_DATA_HOME");
        m_savedHome = qgetenv("ZVMANAGE_HOME");
        qunsetenv("ZVMANAGE_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/xdg")));
        QDir().mkpath(installed());
        copyTree(QStringLiteral(ZV_SOURCE_DIR "/install"), installed());
        // The marker is written before the tree turns read-only; the first test checks that it is
        // not copied into the user's folder.
        writeFile(installed() + QStringLiteral("/") + ProgramFolder::installedMarker(), "");
        makeReadOnly(installed());
    }
    void TearDown() override {
        // QTemporaryDir cannot remove entries from read-only folders.
        makeWritable(installed());
        // ProgramFolder's static settings are cleared so one test's folders cannot decide the next
        // test's answers.
        ProgramFolder::setExecutableFolder(QString());
        ProgramFolder::setOverride(QString());
        qputenv("XDG_DATA_HOME", m_savedXdg);
        if (m_savedHome.isEmpty())
            qunsetenv("ZVMANAGE_HOME");
        else
            qputenv("ZVMANAGE_HOME", m_savedHome);
    }

    QString installed() const { return m_dir.path() + QStringLiteral("/usr/lib/zirar"); }
    QString user() const { return m_dir.path() + QStringLiteral("/xdg/zirar"); }
    QString in(const QString& rel) const { return installed() + QStringLiteral("/") + rel; }
    QString mine(const QString& rel) const { return user() + QStringLiteral("/") + rel; }

    // The installed folder as the next version ships it (writable only while it is changed).
    void ship(const QString& rel, const QByteArray& bytes) {
        // The tree is writable only for this write and then read-only again, as the package leaves
        // it.
        makeWritable(installed());
        writeFile(in(rel), bytes);
        makeReadOnly(installed());
    }

    QTemporaryDir m_dir;
    QByteArray m_savedXdg, m_savedHome;
};

TEST_F(ProgramFolderTest, InstalledProgramStartsInTheUsersFolderMadeFromTheInstalledFiles) {
    // With nothing overriding it, path() makes the per-user folder from the installed files, which
    // the checks below read back.
    ProgramFolder::setExecutableFolder(installed());
    EXPECT_EQ(ProgramFolder::path(), user() + QStringLiteral("/"));
    for (const char* rel : {"ini/sys.ini", "ini/lang_English.lan", "ini/syscfg.csv", "ini/centcfgDict.dat",
                            "Template/fun_template.csv", "Data/local_libA/TP.csv"}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(readFile(mine(QLatin1String(rel))), readFile(in(QLatin1String(rel))));
        // Each copy must be writable by its owner even though its source is read-only.
        EXPECT_TRUE(QFileInfo(mine(QLatin1String(rel))).permissions() & QFile::WriteOwner);
    }
    // Empty slot folders too: downloads go there.
    for (const char* slot : {"Data/lib_a", "Data/lib_d", "Data/lib_downloadTemp", "Data/local_libB"})
        EXPECT_TRUE(QFileInfo(mine(QLatin1String(slot))).isDir()) << slot;
    // The stamp records the version that made the folder; the refresh test below depends on it.
    EXPECT_EQ(readFile(mine(ProgramFolder::versionStamp())).trimmed(), QByteArray(ZV_VERSION));
    EXPECT_FALSE(QFileInfo::exists(mine(ProgramFolder::installedMarker())));
    // The installed folder is left as it was.
    EXPECT_FALSE(QFileInfo::exists(in(ProgramFolder::versionStamp())));
}

TEST_F(ProgramFolderTest, ALaterVersionRefreshesPacksDictionariesAndTemplatesButNotTheUsersFiles) {
    // The per-user folder is made directly at version 9.2, without going through path().
    ASSERT_TRUE(ProgramFolder::prepareUserFolder(installed(), user(), QStringLiteral("9.2")));
    // What the user made of it.
    writeFile(mine("ini/sys.ini"), "[loginParam]\r\nhostIP=10.0.0.5\r\n");
    // An edited shipped file, a downloaded slot and a folder the install never had; a refresh must
    // leave all three as they are.
    writeFile(mine("Data/local_libA/TP.csv"), "edited by the user\r\n");
    writeFile(mine("Data/lib_b/TP.csv"), "downloaded slot B\r\n");
    writeFile(mine("Data/site/TP.csv"), "a library of the user's own\r\n");
    // What the next version ships.
    ship("ini/lang_English.lan", "new English pack\r\n");
    ship("ini/lang_French.lan", "a pack new in this version\r\n");
    ship("ini/syscfg.csv", "new host dictionary\r\n");
    ship("ini/centcfgDict.dat", "new dictionary\r\n");
    ship("Template/fun_template.csv", "new template\r\n");
    // Shipped anew, yet these two are the user's own files and must keep the user's text.
    ship("ini/sys.ini", "[new defaults]\r\n");
    ship("Data/local_libA/TP.csv", "new sample\r\n");

    // The same version again changes nothing.
    ASSERT_TRUE(ProgramFolder::prepareUserFolder(installed(), user(), QStringLiteral("9.2")));
    // An equal version refreshes nothing, not even a pack the user never touched.
    EXPECT_NE(readFile(mine("ini/lang_English.lan")), QByteArray("new English pack\r\n"));

    QString error;
    ASSERT_TRUE(ProgramFolder::prepareUserFolder(installed(), user(), QStringLiteral("9.3"), &error))
        << error.toStdString();
    // A newer version copies packs, dictionaries and templates again, including a pack that did
    // not exist before.
    for (const char* rel : {"ini/lang_English.lan", "ini/lang_French.lan", "ini/syscfg.csv",
                            "ini/centcfgDict.dat", "Template/fun_template.csv"})
        EXPECT_EQ(readFile(mine(QLatin1String(rel))), readFile(in(QLatin1String(rel)))) << rel;
    EXPECT_EQ(readFile(mine("ini/sys.ini")), QByteArray("[loginParam]\r\nhostIP=10.0.0.5\r\n"));
    EXPECT_EQ(readFile(mine("Data/local_libA/TP.csv")), QByteArray("edited by the user\r\n"));
    EXPECT_EQ(readFile(mine("Data/lib_b/TP.csv")), QByteArray("downloaded slot B\r\n"));
    EXPECT_EQ(readFile(mine("Data/site/TP.csv")), QByteArray("a library of the user's own\r\n"));
    // The stamp moves to the new version, so the next call with 9.3 refreshes nothing.
    EXPECT_EQ(readFile(mine(ProgramFolder::versionStamp())).trimmed(), QByteArray("9.3"));
}

// Precedence: the command-line folder, then ZVMANAGE_HOME, then the per-user folder for an
// installed executable folder; otherwise the executable folder itself.
TEST_F(ProgramFolderTest, WhichFolderWins) {
    const QString build = m_dir.path() + QStringLiteral("/build/program");
    QDir().mkpath(build);
    struct Case {
        const char* name;
        QString exe, env, option, expected;
    };
    const QString other = m_dir.path() + QStringLiteral("/other");
    const QList<Case> cases = {
        {"a writable build folder is its own program folder", build, {}, {}, build},
        {"an installed folder sends the user to the per-user folder", installed(), {}, {}, user()},
        {"ZVMANAGE_HOME wins over both", installed(), other, {}, other},
        {"the command-line folder wins over ZVMANAGE_HOME", installed(), other, build, build},
    };
    // Each case sets all three inputs, so nothing left from the previous case can decide the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder::setExecutableFolder(c.exe);
        if (c.env.isEmpty())
            qunsetenv("ZVMANAGE_HOME");
        else
            qputenv("ZVMANAGE_HOME", QFile::encodeName(c.env));
        ProgramFolder::setOverride(c.option);
        // path() answers the folder with a trailing slash.
        EXPECT_EQ(ProgramFolder::path(), c.expected + QStringLiteral("/"));
    }
    // Nothing was made for the folders that won over the per-user one.
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(ProgramFolderTest, UserFolderFollowsXdgDataHome) {
    // With XDG_DATA_HOME as SetUp set it, the user folder is zirar directly under it.
    EXPECT_EQ(ProgramFolder::userFolder(), user());
    // A relative XDG_DATA_HOME is to be ignored.
    qputenv("XDG_DATA_HOME", "relative/share");
    // The XDG base directory specification has a relative value ignored, which leaves the default
    // under the home folder.
    EXPECT_EQ(ProgramFolder::userFolder(), QDir::homePath() + QStringLiteral("/.local/share/zirar"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ProgramFolder::userFolder(), QDir::homePath() + QStringLiteral("/.local/share/zirar"));
}

TEST_F(ProgramFolderTest, AFolderThatCannotBeMadeIsReported) {
    // A file where the folder should be stops even a user who may write anywhere.
    writeFile(m_dir.path() + QStringLiteral("/blocked"), "");
    QString error;
    EXPECT_FALSE(ProgramFolder::prepareUserFolder(
        installed(), m_dir.path() + QStringLiteral("/blocked/zirar"), "9.3", &error));
    // The error text must name the path that could not be made.
    EXPECT_TRUE(error.contains(QStringLiteral("blocked"))) << error.toStdString();
}

} // namespace
