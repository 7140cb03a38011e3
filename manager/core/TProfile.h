#pragma once
// Windows profile ("ini") files that keep every line they do not write byte for byte:
// comments, blank lines, unknown keys, odd spacing, duplicate keys and bytes the code page
// cannot decode all survive a save.
#include "TextFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TProfile {
public:
    TProfile() = default;

    // Reads the file in the given code page. A missing file gives an empty profile and true;
    // an unreadable file or unknown code page gives false with a message in *error.
    bool load(const QString& path, const QString& codePage = QStringLiteral("UTF-8"),
              QString* error = nullptr);
    static TProfile fromText(const QString& text);
    // A profile of lines read from a file, with the lines that file's code page could not decode.
    static TProfile fromLines(const QStringList& lines, const TextFile::UndecodedLines& undecoded);

    // Writes every line back (CR LF), atomically, in the code page it was loaded with.
    bool save(QString* error = nullptr) const;
    bool saveAs(const QString& path, QString* error = nullptr);

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    const QString& codePage() const { return m_codePage; }
    void setCodePage(const QString& codePage) { m_codePage = codePage; }
    QString text() const;
    const QStringList& lines() const { return m_lines; }

    // Sections and keys match without regard to case; the first of duplicate keys counts.
    // Values are read trimmed of surrounding blanks, as the platform profile reader does.
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // Every key of a section with its value as readString gives it, read in one pass (keys case
    // folded): for callers that read many keys, where a readString each would rescan the file.
    QHash<QString, QString> sectionValues(const QString& section) const;

    // Replaces the value in place, or appends the key at the end of its section
    // (creating the section at the end of the file when it is missing).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);

private:
    struct Span {
        int header = -1; // line of "[section]", -1 when missing
        int end = -1;    // one past the last line of the section body
    };
    Span findSection(const QString& section) const;
    int findKey(const Span& span, const QString& key) const;
    static bool splitKeyLine(const QString& line, QString* key, QString* value);
    static bool sectionName(const QString& line, QString* name);

    QString m_path;
    QString m_codePage = QStringLiteral("UTF-8");
    QStringList m_lines;
    TextFile::UndecodedLines m_undecoded;
};
