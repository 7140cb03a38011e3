/*
 * Reads and writes text files in a named code page; the code page for library files is one
 * process-wide setting kept in a function-local static. Reading goes through readBytes, then
 * decode (which drops a leading UTF-8 byte-order mark) and splitLines. Writing goes through
 * joinLines and encode, then writeBytes, which writes through a QSaveFile at the path
 * FileNames::writePath gives. The second readLines decodes each line on its own and keeps the raw
 * bytes of every line whose decoded text does not encode back to the same bytes, keyed by that
 * text. The second writeLines uses that map in the same order, so such lines are written back with
 * their own bytes.
 */
#include "TextFile.h"

#include "CoreTexts.h"
#include "TextFill.h"

#include "FileNames.h"
#include "SystemError.h"
#include "TextKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace TextFile {

namespace {
QString& codePageSetting() {
    // The static is created on the first call, and setLibraryCodePage assigns to the same object.
    // A caller holding the returned reference therefore sees a later change.
    static QString name = QStringLiteral("GBK");
    return name;
}
} // namespace

const QString& libraryCodePage() {
    return codePageSetting();
}
void setLibraryCodePage(const QString& name) {
    codePageSetting() = name;
}

bool isKnownCodePage(const QString& name) {
    // An empty name is refused before any decoder is built from it.
    if (name.isEmpty()) return false;
    return QStringDecoder(name.toLatin1().constData()).isValid();
}

QString unknownCodePageMessage(const QString& name) {
    return QStringLiteral("Unknown code page \"%1\"").arg(name);
}

bool decode(const QByteArray& bytes, const QString& codePage, QString& out, QString* error) {
    // The decoder is stateless, so each call stands alone. Bytes the code page cannot map become
    // replacement characters, so only an unknown code page makes this fail.
    QStringDecoder dec(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!dec.isValid()) {
        if (error) *error = unknownCodePageMessage(codePage);
        return false;
    }
    QByteArrayView view(bytes);
    // The UTF-8 byte-order mark is dropped whatever the code page is.
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    out = dec.decode(view);
    return true;
}

bool encode(const QString& text, const QString& codePage, QByteArray& out, QString* error) {
    QStringEncoder enc(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        if (error) *error = unknownCodePageMessage(codePage);
        return false;
    }
    out = enc.encode(text);
    return true;
}

// LF ends a line and a CR just before it is dropped, so "a\r\nb\n" gives ["a", "b"] and "a\n\nb"
// gives ["a", "", "b"]. A final LF adds no empty line, and empty text gives an empty list.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('\n')) {
            qsizetype end = i;
            // The check end > start keeps an empty line from looking back at the previous line's
            // LF.
            if (end > start && text[end - 1] == QLatin1Char('\r')) --end;
            lines << text.mid(start, end - start);
            start = i + 1;
        }
    }
    if (start < n) {
        QString last = text.mid(start);
        // Text that ends in a lone CR loses that CR as well.
        if (last.endsWith(QLatin1Char('\r'))) last.chop(1);
        lines << last;
    }
    return lines;
}

QString joinLines(const QStringList& lines) {
    QString out;
    qsizetype total = 0;
    for (const QString& l : lines)
        total += l.size() + 2;
    out.reserve(total);
    for (const QString& l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

bool exists(const QString& path) {
    return QFileInfo(path).isFile();
}

bool readBytes(const QString& path, QByteArray& out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                TextFill::fill(CoreTexts::text(Txt::ReadQuoted), path, SystemError::ofFile(path, f.errorString()));
        return false;
    }
    out = f.readAll();
    return true;
}

bool readText(const QString& path, const QString& codePage, QString& out, QString* error) {
    // The code page is checked before the file is opened, so an unknown code page is reported even
    // when the file is missing.
    if (!isKnownCodePage(codePage)) {
        if (error) *error = unknownCodePageMessage(codePage);
        return false;
    }
    QByteArray bytes;
    if (!readBytes(path, bytes, error)) return false;
    return decode(bytes, codePage, out, error);
}

bool readLines(const QString& path, const QString& codePage, QStringList& out, QString* error) {
    QString text;
    if (!readText(path, codePage, text, error)) return false;
    out = splitLines(text);
    return true;
}

bool readLines(const QString& path, const QString& codePage, QStringList& out, UndecodedLines& undecoded,
               QString* error) {
    // The map is emptied first, so every failure return below leaves it empty.
    undecoded.clear();
    if (!isKnownCodePage(codePage)) {
        if (error) *error = unknownCodePageMessage(codePage);
        return false;
    }
    QByteArray bytes;
    if (!readBytes(path, bytes, error)) return false;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
    QStringDecoder dec(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    QStringEncoder enc(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    // Line by line, as splitLines cuts a decoded text: LF ends a line, a CR before it goes with it.
    out.clear();
    QList<QByteArrayView> lineBytes;
    QSet<QString> damaged;
    while (!rest.isEmpty()) {
        // The bytes are cut at each LF before decoding. A missing final LF ends the loop with the
        // last line, and a final LF adds no empty line, the same as splitLines.
        const qsizetype lf = rest.indexOf('\n');
        QByteArrayView line = lf < 0 ? rest : rest.first(lf);
        rest = lf < 0 ? QByteArrayView() : rest.sliced(lf + 1);
        if (line.endsWith('\r')) line.chop(1);
        const QString text = dec.decode(line);
        // A line of ASCII decodes as it is; another may hold bytes the decoder replaced or, cut
        // in the middle of a character at its end, dropped.
        const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x80; });
        // A non-ASCII line counts as damaged when its decoded text encodes to other bytes. For
        // example, a byte sequence the code page rejects decodes to a replacement character, which
        // encodes to something else. ASCII lines skip the encoding.
        if (!ascii && QByteArray(enc.encode(text)) != line.toByteArray()) damaged.insert(text);
        out << text;
        lineBytes << line;
    }
    // Every line read as the text of a damaged line keeps its bytes, the sound ones too: the
    // writer hands them out in file order.
    if (!damaged.isEmpty())
        for (qsizetype i = 0; i < out.size(); ++i)
            if (damaged.contains(out[i])) undecoded[out[i]].append(lineBytes[i].toByteArray());
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    // The file is written at FileNames::writePath(path), and any error message names that target
    // rather than path.
    const QString target = FileNames::writePath(path);
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = TextFill::fill(CoreTexts::text(Txt::WriteQuoted), target, SystemError::ofFile(target, f.errorString()));
        return false;
    }
    // A short write or a failed commit leaves the QSaveFile uncommitted, and QSaveFile then
    // discards its temporary file.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = TextFill::fill(CoreTexts::text(Txt::WriteQuoted), target, SystemError::ofFile(target, f.errorString()));
        return false;
    }
    return true;
}

bool writeText(const QString& path, const QString& text, const QString& codePage, QString* error) {
    QByteArray bytes;
    if (!encode(text, codePage, bytes, error)) return false;
    return writeBytes(path, bytes, error);
}

bool writeLines(const QString& path, const QStringList& lines, const QString& codePage, QString* error) {
    return writeText(path, joinLines(lines), codePage, error);
}

bool writeLines(const QString& path, const QStringList& lines, const QString& codePage,
                const UndecodedLines& undecoded, QString* error) {
    // With no kept bytes this is exactly the plain writeLines.
    if (undecoded.isEmpty()) return writeLines(path, lines, codePage, error);
    QStringEncoder enc(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        if (error) *error = unknownCodePageMessage(codePage);
        return false;
    }
    // Counts how often each text has been written so far. If undecoded holds two byte arrays for a
    // text that appears three times, the three lines get the first array, the second array, and
    // then the encoder's output.
    QHash<QString, qsizetype> used;
    QByteArray bytes;
    for (const QString& line : lines) {
        const auto kept = undecoded.constFind(line);
        qsizetype& n = used[line];
        if (kept != undecoded.cend() && n < kept->size())
            bytes += kept->at(n++);
        else
            bytes += QByteArray(enc.encode(line));
        // CR LF follows every line, as in joinLines.
        bytes += "\r\n";
    }
    return writeBytes(path, bytes, error);
}

} // namespace TextFile
