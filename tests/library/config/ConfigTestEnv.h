/*
 * Bundles the shared setup for configuration-file tests into one table context. The constructor
 * loads the English language file and points the context at this object's own pack, recording UI,
 * rights and version pair. The context's pointers therefore lead back into this object. Tests
 * write input files into the temporary folder with write() and read results back with read().
 */
#pragma once
// What the configuration-file tests need: the English pack, a recording user interface, the rights,
// the version pair and a scratch folder.
#include "TLanguage_Pack.h"
#include "TRecordingUi.h"
#include "TTableContext.h"
#include "TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print QString values in failure messages as quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

struct ConfigTestEnv {
    TLanguage_Pack lang{QStringLiteral(ZV_SOURCE_DIR "/install")};
    TRecordingUi ui;
    TEditRights rights;
    TVersionPair version;
    TTableContext ctx;
    QTemporaryDir dir;

    ConfigTestEnv() {
        lang.load_LangFile(QStringLiteral(ZV_SOURCE_DIR "/install/ini/lang_English.lan"));
        ctx.lang = &lang;
        ctx.ui = &ui;
        ctx.rights = &rights;
        ctx.version = &version;
        ctx.programDir = QStringLiteral(ZV_SOURCE_DIR "/install/");
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    static QString fixture(const QString& rel) { return QStringLiteral(ZV_FIXTURE_DIR "/") + rel; }

    // An empty codePage selects the library code page. A failed write is recorded as a test
    // failure, but the path is still returned.
    QString write(const QString& name, const QStringList& lines, const QString& codePage = QString()) const {
        const QString p = path(name);
        EXPECT_TRUE(
            TextFile::writeLines(p, lines, codePage.isEmpty() ? TextFile::libraryCodePage() : codePage));
        return p;
    }
    // A failed read is recorded as a test failure, and the function returns whatever readLines
    // left in the list.
    QStringList read(const QString& p) const {
        QStringList lines;
        EXPECT_TRUE(TextFile::readLines(p, TextFile::libraryCodePage(), lines));
        return lines;
    }
};
