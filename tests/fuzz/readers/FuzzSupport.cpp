/*
 * Shared helpers of the reader fuzz targets. Every path lies in one function-local static
 * QTemporaryDir, made on first use and kept for the whole run. writeInput truncates and
 * freshFolder empties its entry for each input, so one input's files do not reach the next. Any
 * failed step goes through check, which prints and aborts so the fuzzer records the input as a
 * crash.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

namespace {
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString scratchPath(const QString& name) {
    return scratch().filePath(name);
}

QString writeInput(const QString& name, const std::uint8_t* data, std::size_t size) {
    const QString path = scratchPath(name);
    QFile f(path);
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    check(f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
          "cannot write the input file");
    return path;
}

QString freshFolder(const QString& name) {
    const QString path = scratchPath(name);
    QDir(path).removeRecursively();
    check(QDir().mkpath(path), "cannot create a scratch folder");
    return path;
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// ctx keeps pointers to this object's own members, so the context is usable only while this
// TableEnv lives.
TableEnv::TableEnv() {
    lang.load_LangFile(QStringLiteral(ZV_SOURCE_DIR "/install/ini/lang_English.lan"));
    ctx.lang = &lang;
    ctx.ui = &ui;
    ctx.rights = &rights;
    ctx.version = &version;
    ctx.programDir = QStringLiteral(ZV_SOURCE_DIR "/install/");
}

} // namespace Fuzz
