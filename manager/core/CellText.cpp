#include "CellText.h"

#include "CoreTexts.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace CellText {

namespace {

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

bool roundTrips(const QString& text, QStringEncoder& enc, QStringDecoder& dec) {
    const QByteArray bytes = enc.encode(text);
    if (enc.hasError()) {
        enc.resetState();
        return false;
    }
    const QString back = dec.decode(bytes);
    if (dec.hasError()) {
        dec.resetState();
        return false;
    }
    return back == text;
}

// Code pages without shift states: a text is held when each of its characters is.
bool codedCharByChar(const QString& codePage) {
    static const char* const kPages[] = {"GBK", "GB2312", "GB18030", "Big5", "Big5-HKSCS", "UTF-8"};
    for (const char* page : kPages)
        if (codePage.compare(QLatin1String(page), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

QString describe(char32_t c) {
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    if (isControl(c) || (c >= 0xD800 && c <= 0xDFFF)) return code;
    return QStringLiteral("'%1' (%2)").arg(QString::fromUcs4(&c, 1), code);
}

bool inCodePage(const QString& text, const QString& codePage, char32_t* bad) {
    // Making a converter looks its code page up by name, and the whole-library check asks for
    // every cell before every save: keep the last one.
    struct Converters {
        QString codePage;
        QStringEncoder enc;
        QStringDecoder dec;
        // For a code page whose characters are coded one by one (no shift states): what each
        // character of the Basic Multilingual Plane was found to be, 0 not yet, 1 held, 2 not.
        std::vector<quint8> verdicts;
    };
    thread_local Converters last;
    if ((last.codePage.constData() != codePage.constData() && last.codePage != codePage) ||
        last.codePage.isNull()) {
        const QByteArray name = codePage.toLatin1();
        last.codePage = codePage.isNull() ? QStringLiteral("") : codePage;
        last.enc = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
        last.dec = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
        last.verdicts.assign(codedCharByChar(codePage) ? 0x10000 : 0, 0);
    }
    QStringEncoder& enc = last.enc;
    QStringDecoder& dec = last.dec;
    if (!enc.isValid() || !dec.isValid()) return false;
    // Every code page a library can use holds ASCII (the file's separators are ASCII too).
    bool ascii = true;
    bool eachHeld = !last.verdicts.empty();
    for (QChar c : text) {
        if (c.unicode() < 0x80) continue;
        ascii = false;
        if (!eachHeld) break;
        if (c.isSurrogate()) {
            eachHeld = false;
            break;
        }
        quint8& verdict = last.verdicts[c.unicode()];
        if (verdict == 0) verdict = roundTrips(QString(c), enc, dec) ? 1 : 2;
        if (verdict != 1) {
            eachHeld = false;
            break;
        }
    }
    if (ascii || eachHeld) return true;
    if (roundTrips(text, enc, dec)) return true;
    // Find the character to name: one code point at a time.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = 1;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        if (c >= 0x80 && !roundTrips(text.mid(i, len), enc, dec)) {
            if (bad) *bad = c;
            return false;
        }
        i += len;
    }
    // Each character passes alone but not together (a stateful code page): name the first.
    if (bad) *bad = text.isEmpty() ? 0 : char32_t(text[0].unicode());
    return false;
}

QString refusal(const QString& value, Format format, const QString& codePage) {
    for (QChar ch : value) {
        const char32_t c = ch.unicode();
        if (c == '\r' || c == '\n') return TextFill::fill(CoreTexts::text(Txt::LineBreak), describe(c));
        if (format == Format::Plain && c == ',')
            return TextFill::fill(CoreTexts::text(Txt::Separator), describe(c));
        if (format == Format::Plain && c == '"')
            return TextFill::fill(CoreTexts::text(Txt::Quote), describe(c));
    }
    // A "key=value" reader trims the value, so blanks at either end would not come back.
    if (format == Format::Line && !value.isEmpty()) {
        for (QChar end : {value.front(), value.back()})
            if (end.isSpace())
                return TextFill::fill(CoreTexts::text(Txt::TrimmedEnd), describe(end.unicode()));
    }
    char32_t bad = 0;
    if (!inCodePage(value, codePage, &bad))
        return TextFill::fill(CoreTexts::text(Txt::NotInCodePage), describe(bad), codePage);
    return QString();
}

QString refusal(const QString& value, Format format) {
    return refusal(value, format, TextFile::libraryCodePage());
}

ValidateResult afterTable(ValidateResult verdict, const QString& text, Format format) {
    if (!verdict.accept) return verdict;
    const QString why = refusal(text, format);
    if (why.isEmpty()) return verdict;
    return ValidateResult{false, why, QString()};
}

QString shown(const QByteArray& raw, const QString& codePage) {
    QStringDecoder dec(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (dec.isValid()) {
        const QString text = dec.decode(raw);
        bool readable = !dec.hasError() && !text.contains(QChar::ReplacementCharacter);
        for (QChar c : text)
            if (isControl(c.unicode()) && c != QLatin1Char('\t')) readable = false;
        if (readable) return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    return TextFill::fill(CoreTexts::text(Txt::NotText), codePage,
                          QString::fromLatin1(raw.toHex(' ').toUpper()));
}

} // namespace CellText
