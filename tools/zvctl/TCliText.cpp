#include "TCliText.h"

#include "TLanguage_Pack.h"

#include <cstdio>

namespace CliText {
namespace {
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
    return g_pack ? g_pack->str(key) : TLanguage_Pack::nullStr();
}

std::string usage(int key, const char* fallback, const QStringList& args) {
    QString t = text(key);
    if (t.isEmpty() || t == TLanguage_Pack::nullStr()) t = QString::fromUtf8(fallback);
    for (const QString& a : args)
        t = t.arg(a);
    return t.toLocal8Bit().toStdString();
}

} // namespace CliText
