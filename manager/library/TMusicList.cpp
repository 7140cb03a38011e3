/*
 * Keeps the local music files of one upload, each with a checked mark, plus a cursor that starts
 * before the first file. It also decides which bare file names the switch plays and which switch
 * folder each voice-library index uses.
 */
#include "TMusicList.h"

#include "TFixedTexts.h"

#include <QFileInfo>

QStringList TMusicList::voiceItems() {
    QStringList items;
    for (const TFixedTexts::Fixed& f : TFixedTexts::kVoiceLibraries)
        items << f.str();
    return items;
}

// Any index other than English or Custom falls to the Chinese folder, so voiceFolder(7) gives
// "lang\cn\".
QString TMusicList::voiceFolder(int voiceIndex) {
    switch (voiceIndex) {
    case English:
        return QStringLiteral("lang\\en\\");
    case Custom:
        return QStringLiteral("lang\\cust\\");
    default:
        return QStringLiteral("lang\\cn\\");
    }
}

// The name must already be bare and matches only exactly after lower-casing: "Seg3.PCM" passes,
// while "seg6.pcm" and "seg03.pcm" do not.
bool TMusicList::isMusicFileName(const QString& bareName) {
    const QString n = bareName.toLower();
    if (n == QLatin1String("music.pcm")) return true;
    for (int i = 1; i <= 5; ++i)
        if (n == QStringLiteral("seg%1.pcm").arg(i)) return true;
    // talk0 .. talk31 by name and talk32 .. talk128 as "talk%d.pcm": one spelling per number.
    for (int i = 0; i <= 128; ++i)
        if (n == QStringLiteral("talk%1.pcm").arg(i)) return true;
    return false;
}

QString TMusicList::bareName(const QString& path) {
    QString p = path;
    // Backslashes become slashes so QFileInfo splits a switch-style path on any platform:
    // "lang\cn\talk5.pcm" gives "talk5.pcm".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName();
}

void TMusicList::setFiles(const QStringList& paths) {
    entries.clear();
    for (const QString& p : paths)
        entries << Entry{p, true};
    cursor = -1;
}

int TMusicList::nextChecked(int from) const {
    // A negative start is clamped to 0, so nextChecked(cursor + 1) with the cursor at -1 begins at
    // entry 0.
    for (int i = qMax(0, from); i < entries.size(); ++i)
        if (entries.at(i).checked) return i;
    return -1;
}

int TMusicList::checkedCount() const {
    int n = 0;
    for (const Entry& e : entries)
        n += e.checked ? 1 : 0;
    return n;
}
