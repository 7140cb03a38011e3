/*
 * Holds the language pack zvctl words its output in, and converts between typed arguments, stderr
 * messages and the locale's 8-bit encoding.
 */
#include "TCliText.h"

#include "CoreTexts.h"
#include "TLanguage_Pack.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <cstdio>

namespace CliText {
namespace {
// Not owned here; it stays null until useLanguage is called.
const TLanguage_Pack* g_pack = nullptr;
}

QString arg(const std::string& typed) {
    return QString::fromLocal8Bit(typed.c_str());
}

void printError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "zvctl: %s\n", bytes.constData());
    std::fflush(stderr);
}

void useLanguage(const TLanguage_Pack* pack) {
    g_pack = pack;
}

QString text(int key) {
    // With no pack set, every key gives the pack's null string.
    return g_pack ? g_pack->str(key) : TLanguage_Pack::nullStr();
}

std::string usage(Txt::Key key, const QStringList& args) {
    QString t = text(key);
    if (t.isEmpty() || t == TLanguage_Pack::nullStr()) t = CoreTexts::english(key);
    return TextFill::fill(t, args).toLocal8Bit().toStdString();
}

} // namespace CliText
