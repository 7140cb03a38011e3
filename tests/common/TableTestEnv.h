#pragma once
// What the table and configuration-file tests need: a table context over the installed files, the
// English pack, a recording user interface, the rights, the version pair and a scratch folder.
#include "TLanguage_Pack.h"
#include "TRecordingUi.h"
#include "TTableContext.h"
#include "TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

struct TableTestEnv {
    TLanguage_Pack lang{QStringLiteral(ZV_SOURCE_DIR "/install")};
    TRecordingUi ui;
    TEditRights rights;
    TVersionPair version;
    TTableContext ctx;
    QTemporaryDir dir;

    TableTestEnv() {
        lang.load_LangFile(QStringLiteral(ZV_SOURCE_DIR "/install/ini/lang_English.lan"));
        ctx.lang = &lang;
        ctx.ui = &ui;
        ctx.rights = &rights;
        ctx.version = &version;
        ctx.programDir = QStringLiteral(ZV_SOURCE_DIR "/install/");
    }

    QString s(int n) const { return lang.str(n); }
    QString path(const QString& name) const { return dir.filePath(name); }
    static QString fixture(const QString& rel) { return QStringLiteral(ZV_FIXTURE_DIR "/") + rel; }

    // Writes a file (lines in the library code page unless another is given) and answers its path.
    QString write(const QString& name, const QStringList& lines, const QString& codePage = QString()) const {
        const QString p = path(name);
        EXPECT_TRUE(
            TextFile::writeLines(p, lines, codePage.isEmpty() ? TextFile::libraryCodePage() : codePage));
        return p;
    }
    // The lines of a file in the library code page.
    QStringList read(const QString& p) const {
        QStringList lines;
        EXPECT_TRUE(TextFile::readLines(p, TextFile::libraryCodePage(), lines));
        return lines;
    }
};
