#include "CoreTexts.h"

#include "TProfile.h"

#include <QHash>

namespace CoreTexts {

// The installed English pack, compiled in (EnglishPack.cpp, written by the build from the pack).
extern const char kEnglishPack[];

namespace {
QStringList& entries() {
    static QStringList e;
    return e;
}

const QString kNull = QStringLiteral("(Null)");
} // namespace

QString packValue(const QString& raw) {
    return raw.size() > 2 && raw.startsWith(QLatin1Char('|')) ? raw.mid(1) : raw;
}

QString english(Key key) {
    // Read once: every text of the pack by its key, folded as the profile reader folds keys.
    static const QHash<QString, QString> values =
        TProfile::fromText(QString::fromUtf8(kEnglishPack)).sectionValues(QStringLiteral("Public"));
    const auto it = values.constFind(QStringLiteral("str_%1").arg(int(key)).toCaseFolded());
    return it == values.constEnd() ? kNull : packValue(*it);
}

void use(const QStringList& strs) {
    entries() = strs;
}

QString text(Key key) {
    const QString t = entries().value(int(key));
    return t.isEmpty() || t == kNull ? english(key) : t;
}

} // namespace CoreTexts
