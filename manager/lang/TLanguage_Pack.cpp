/*
 * Keeps a table of StrCount texts filled from the Public section of a profile file, and chooses
 * the pack file from ini/sys.ini. load_LangFile reads the section once, fills every entry
 * ("(Null)" for missing keys) and hands the table to CoreTexts so that core messages use the same
 * pack. loadStartPack maps the stored value to pack 0 or 1 but stores the raw value in LangID.
 * loadStoredChoice goes through loadPack, which sets LangID to the pack number it loaded.
 */
#include "TLanguage_Pack.h"

#include "CoreTexts.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "ProgramFolder.h"
#include "TFixedTexts.h"
#include "TextFill.h"

namespace {

const QString kSection = QStringLiteral("Public");

QString keyOf(int n) {
    return QStringLiteral("str_%1").arg(n);
}

} // namespace

// An empty folder means ProgramFolder::path(). The trailing separator lets iniFile append "ini"
// directly.
TLanguage_Pack::TLanguage_Pack(const QString& programFolder, IUserInterface* ui)
    : m_programFolder(FileNames::withSlash(programFolder.isEmpty() ? ProgramFolder::path() : programFolder)),
      m_ui(ui) {
    // The table holds "(Null)" entries from the start, so str() answers before any pack is loaded.
    for (int i = 0; i < StrCount; ++i)
        langStrs.append(nullStr());
}

bool TLanguage_Pack::load_LangFile(const QString& vLangFile) {
    QString error;
    const bool readable = m_pack.load(vLangFile, codePage, &error);
    if (!readable) {
        // Nothing of a half-read file is used: the table reads "(Null)" throughout.
        m_pack = TProfile();
        if (m_ui) m_ui->messageBox(IUserInterface::MsgKind::Error, TFixedTexts::text(TFixedTexts::LangFileError));
    }
    // One pass over the file: a key lookup each would rescan it a thousand times.
    const QHash<QString, QString> values = m_pack.sectionValues(kSection);
    for (int i = 0; i < StrCount; ++i)
        langStrs[i] = CoreTexts::packValue(values.value(keyOf(i).toCaseFolded(), nullStr()));
    // The core words its own messages (a file's line, a cell's refusal) in the pack last loaded.
    CoreTexts::use(langStrs);
    return readable;
}

QString TLanguage_Pack::ReadStr_Space(const QString& Section, const QString& Ident,
                                      const QString& Default) const {
    return CoreTexts::packValue(m_pack.readString(Section, Ident, Default));
}

QString TLanguage_Pack::str(int n) const {
    if (n < 0 || n >= StrCount) return nullStr();
    return langStrs.at(n);
}

QString TLanguage_Pack::format(int n, const QStringList& args) const {
    return formatText(str(n), args);
}

QString TLanguage_Pack::formatText(const QString& pattern, const QStringList& args) {
    return TextFill::fill(pattern, args);
}

QString TLanguage_Pack::packFileName(int langId) {
    switch (langId) {
    case English:
        return QStringLiteral("ini/lang_English.lan");
    case TraditionalChinese:
        return QStringLiteral("ini/Lang_ChineseBig5.lan");
    default:
        // Any number other than 1 or 2 gets the Simplified Chinese file.
        return QStringLiteral("ini/lang_Chinese.lan");
    }
}

QString TLanguage_Pack::iniFile(const QString& name) const {
    QString dir = FileNames::findDirNoCase(m_programFolder, QStringLiteral("ini"));
    // If no ini folder is found under any case, the lowercase name is used, so a path is still
    // returned.
    if (dir.isEmpty()) dir = m_programFolder + QStringLiteral("ini");
    return FileNames::pathNoCase(dir, name);
}

QString TLanguage_Pack::packFile(int langId) const {
    // The "ini/" prefix is removed, e.g. "lang_English.lan", and the name is then looked up
    // without regard to case inside the found folder.
    return iniFile(packFileName(langId).section(QLatin1Char('/'), 1));
}

int TLanguage_Pack::packForStoredChoice(int lan) {
    // For example, a stored 5 selects pack 2.
    if (lan == SimplifiedChinese || lan == English) return lan;
    return TraditionalChinese;
}

int TLanguage_Pack::packForStartChoice(int langId) {
    return langId == English ? English : SimplifiedChinese;
}

bool TLanguage_Pack::loadPack(int langId) {
    const bool ok = load_LangFile(packFile(langId));
    // LangID changes even when the load fails.
    LangID = langId;
    return ok;
}

QString TLanguage_Pack::settingsFile() const {
    return iniFile(QStringLiteral("sys.ini"));
}

void TLanguage_Pack::loadStartPack() {
    TProfile settings;
    settings.load(settingsFile());
    const int stored = settings.readInteger(QStringLiteral("Lang"), QStringLiteral("LangID"), 0);
    load_LangFile(packFile(packForStartChoice(stored)));
    // A stored 2 loads the Simplified Chinese pack, yet LangID becomes 2.
    LangID = stored;
}

void TLanguage_Pack::loadStoredChoice() {
    TProfile settings;
    settings.load(settingsFile());
    loadPack(packForStoredChoice(settings.readInteger(QStringLiteral("Sys"), QStringLiteral("Lan"), 0)));
}
