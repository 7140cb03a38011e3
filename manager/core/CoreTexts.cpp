#include "CoreTexts.h"

namespace CoreTexts {
namespace {
QStringList& entries() {
    static QStringList e;
    return e;
}
} // namespace

void use(const QStringList& strs) {
    entries() = strs;
}

QString text(Key key) {
    return entries().value(int(key), QStringLiteral("(Null)"));
}

} // namespace CoreTexts
