#pragma once
// What every routing test needs: a table context over the installed files, the English pack, a
// recording user interface and a scratch folder for library files.
#include "TLanguage_Pack.h"
#include "TRecordingUi.h"
#include "TTableContext.h"
#include "TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

struct RoutingTestEnv {
    TRecordingUi ui;
    TEditRights rights;
    TVersionPair version;
    TLanguage_Pack lang{QStringLiteral(ZV_SOURCE_DIR "/install")};
    TTableContext ctx;
    QTemporaryDir dir;

    RoutingTestEnv() {
        lang.load_LangFile(QStringLiteral(ZV_SOURCE_DIR "/install/ini/lang_English.lan"));
        ctx.lang = &lang;
        ctx.ui = &ui;
        ctx.rights = &rights;
        ctx.version = &version;
        ctx.programDir = QStringLiteral(ZV_SOURCE_DIR "/install/");
    }
    QString s(int n) const { return lang.str(n); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes a library file (lines in the library code page) and answers its path.
    QString writeLib(const QString& name, const QStringList& lines) const {
        const QString p = path(name);
        EXPECT_TRUE(TextFile::writeLines(p, lines, TextFile::libraryCodePage()));
        return p;
    }
    QStringList readLib(const QString& p) const {
        QStringList lines;
        EXPECT_TRUE(TextFile::readLines(p, TextFile::libraryCodePage(), lines));
        return lines;
    }
    static QString fixture(const QString& name) { return QStringLiteral(ZV_FIXTURE_DIR "/") + name; }
};
