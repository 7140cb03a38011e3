// Fuzz target of the profile reader and the language pack on top of it: the input is a profile
// file read in the library code page and as a pack. Every key read back, a value written and the
// text saved must not fail, and a saved profile must read back the same value.
#include "FuzzSupport.h"
#include "TLanguage_Pack.h"
#include "TProfile.h"
#include "TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::TableEnv env;
    env.reset();
    const QString path = Fuzz::writeInput(QStringLiteral("input.ini"), data, size);

    TProfile profile;
    if (profile.load(path, TextFile::libraryCodePage())) {
        // The one-pass read of a section agrees with the key-by-key read (a few keys each, so the
        // run stays linear in the input).
        for (const QString& section : profile.sections().mid(0, 8)) {
            const QHash<QString, QString> values = profile.sectionValues(section);
            for (const QString& key : profile.keys(section).mid(0, 16)) {
                Fuzz::check(values.value(key.toCaseFolded()) == profile.readString(section, key),
                            "sectionValues differs from readString");
                profile.readInteger(section, key);
                profile.readBool(section, key);
            }
        }
        profile.writeString(QStringLiteral("Public"), QStringLiteral("str_1"), QStringLiteral("x y"));
        Fuzz::check(profile.readString(QStringLiteral("Public"), QStringLiteral("str_1")) ==
                        QStringLiteral("x y"),
                    "a written value reads back changed");
        const TProfile again = TProfile::fromText(profile.text());
        Fuzz::check(again.readString(QStringLiteral("Public"), QStringLiteral("str_1")) ==
                        QStringLiteral("x y"),
                    "a written value is lost in the text");
    }

    TLanguage_Pack pack(QStringLiteral(ZV_SOURCE_DIR "/install"), &env.ui);
    pack.codePage = TextFile::libraryCodePage();
    pack.load_LangFile(path);
    Fuzz::check(pack.langStrs.size() == TLanguage_Pack::StrCount, "a pack without every entry");
    pack.format(1, {QStringLiteral("a"), QStringLiteral("b")});
    pack.ReadStr_Space(QStringLiteral("Public"), QStringLiteral("str_2"), QString());
    return 0;
}
