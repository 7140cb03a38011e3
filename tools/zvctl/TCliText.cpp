#include "TCliText.h"

#include <cstdio>

namespace CliText {

QString arg(const std::string& typed) {
    return QString::fromLocal8Bit(typed.c_str());
}

void printError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "zvctl: %s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace CliText
