/*
 * Holds an ini file as its list of lines. Reads search the lines and writes edit them in place, so
 * comments, blank lines and order survive. Sections and keys match without regard to case, and of
 * two with the same name the first counts. load and save go through TextFile with the code page
 * given at load, and lines that could not be decoded are carried back unchanged. fromText and
 * fromLines build a profile with no path.
 */
#include "TProfile.h"

#include "TextFile.h"

// A header is a trimmed line starting with "["; text after the first "]" is ignored, so "[ Main ]
// ; x" names "Main". A "[" with no "]" is not a header.
bool TProfile::sectionName(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    if (name) *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool TProfile::splitKeyLine(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    // A line is a comment when it starts with ";" or "#" after trimming.
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return false;
    // Splits at the first "=", so "a=b=c" has key "a" and value "b=c"; a line with no "=" holds no
    // key.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    if (key) *key = line.left(eq).trimmed();
    if (value) *value = line.mid(eq + 1).trimmed();
    return true;
}

bool TProfile::load(const QString& path, const QString& codePage, QString* error) {
    m_path = path;
    m_codePage = codePage;
    m_lines.clear();
    m_undecoded.clear();
    // A missing file is no error: the profile stays empty and keeps this path for save.
    if (!TextFile::exists(path)) return true;
    return TextFile::readLines(path, codePage, m_lines, m_undecoded, error);
}

TProfile TProfile::fromText(const QString& text) {
    TProfile p;
    p.m_lines = TextFile::splitLines(text);
    return p;
}

TProfile TProfile::fromLines(const QStringList& lines, const TextFile::UndecodedLines& undecoded) {
    TProfile p;
    p.m_lines = lines;
    p.m_undecoded = undecoded;
    return p;
}

QString TProfile::text() const {
    return TextFile::joinLines(m_lines);
}

bool TProfile::save(QString* error) const {
    return TextFile::writeLines(m_path, m_lines, m_codePage, m_undecoded, error);
}

bool TProfile::saveAs(const QString& path, QString* error) {
    m_path = path;
    return save(error);
}

// The span runs from the first header of this name to the next header of any name, or to the end
// of the lines; header stays -1 when the section is absent. Example: "[a]","x=1","[b]" with
// section "a" gives header 0 and end 2.
TProfile::Span TProfile::findSection(const QString& section) const {
    Span s;
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (!sectionName(m_lines[i], &name)) continue;
        if (s.header >= 0) {
            s.end = i;
            return s;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0) s.header = i;
    }
    if (s.header >= 0) s.end = m_lines.size();
    return s;
}

// Only lines after the header are searched, so keys above every header belong to no section.
int TProfile::findKey(const Span& span, const QString& key) const {
    if (span.header < 0) return -1;
    for (int i = span.header + 1; i < span.end; ++i) {
        QString k;
        if (splitKeyLine(m_lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString TProfile::readString(const QString& section, const QString& key, const QString& def) const {
    const int line = findKey(findSection(section), key);
    if (line < 0) return def;
    QString v;
    splitKeyLine(m_lines[line], nullptr, &v);
    return v;
}

int TProfile::readInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // A value that is not a whole number, an empty one included, gives def.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

// Takes true or false in any case, or any integer, nonzero being true; any other text such as
// "yes" gives def.
bool TProfile::readBool(const QString& section, const QString& key, bool def) const {
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty()) return def;
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

bool TProfile::sectionExists(const QString& section) const {
    return findSection(section).header >= 0;
}

bool TProfile::valueExists(const QString& section, const QString& key) const {
    return findKey(findSection(section), key) >= 0;
}

QStringList TProfile::sections() const {
    QStringList out;
    QString name;
    for (const QString& l : m_lines)
        if (sectionName(l, &name)) out << name;
    return out;
}

QStringList TProfile::keys(const QString& section) const {
    QStringList out;
    const Span s = findSection(section);
    if (s.header < 0) return out;
    for (int i = s.header + 1; i < s.end; ++i) {
        QString k;
        if (splitKeyLine(m_lines[i], &k, nullptr)) out << k;
    }
    return out;
}

QHash<QString, QString> TProfile::sectionValues(const QString& section) const {
    QHash<QString, QString> out;
    const Span s = findSection(section);
    if (s.header < 0) return out;
    for (int i = s.header + 1; i < s.end; ++i) {
        QString k, v;
        // The first of duplicate keys counts, as in readString.
        if (!splitKeyLine(m_lines[i], &k, &v)) continue;
        // Keys are case-folded so that lookups match the case-blind comparison of readString.
        k = k.toCaseFolded();
        if (!out.contains(k)) out.insert(k, v);
    }
    return out;
}

void TProfile::writeString(const QString& section, const QString& key, const QString& value) {
    Span s = findSection(section);
    if (s.header < 0) {
        // A missing section is added at the end of the file, holding just this key.
        m_lines << QLatin1Char('[') + section + QLatin1Char(']');
        m_lines << key + QLatin1Char('=') + value;
        return;
    }
    const int line = findKey(s, key);
    if (line >= 0) {
        // keep the key's own spelling and any blanks before "="
        const QString& old = m_lines[line];
        // Example: "  Port = 80" written with 90 becomes "  Port =90".
        m_lines[line] = old.left(old.indexOf(QLatin1Char('=')) + 1) + value;
        return;
    }
    // append after the last non-blank line of the section
    int at = s.end;
    // Example: "[s]","a=1","","[t]" gives end 3. The blank line at 2 is stepped over, so the key
    // goes in at 2 and the blank stays before "[t]".
    while (at - 1 > s.header && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, key + QLatin1Char('=') + value);
}

void TProfile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void TProfile::writeBool(const QString& section, const QString& key, bool value) {
    // Stored as "1" or "0", which readBool reads back through its integer case.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TProfile::deleteKey(const QString& section, const QString& key) {
    const int line = findKey(findSection(section), key);
    // Only the first line with this key is removed; a duplicate further down then becomes the one
    // read.
    if (line >= 0) m_lines.removeAt(line);
}
