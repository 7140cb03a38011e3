/*
 * Builds and checks the frames of a two-mode maintenance protocol, and prepares files for upload.
 * Every builder starts from the shared 12-byte header, appends fixed-width fields and calls
 * setChecksum last, because the checksum covers every byte after it. Text crosses the wire through
 * toWire and fromWire, which use a per-thread codec rebuilt whenever the name set by
 * setWireCodePage changes. Received frames are checked with isValidFrame and read with readU16,
 * textField and decimalField.
 */
#include "mdlPublic.h"

#include "MtcLog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace mdlPublic {

namespace {

// A function-local static is created on first use; returning a reference lets setWireCodePage
// assign the name in place.
QString& codePageRef() {
    static QString name = QStringLiteral("GBK");
    return name;
}

// A text field of exactly `width` bytes: the text, cut or padded with NUL bytes.
QByteArray fixedField(const QString& text, int width) {
    // Truncation counts encoded bytes, not characters; a short text is padded, so "14" in a width
    // of 7 becomes "14" and five NUL bytes.
    QByteArray bytes = toWire(text);
    if (bytes.size() > width) bytes.truncate(width);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

// A mode-04 field: the text padded with NUL bytes to `width`; a longer text is written whole.
QByteArray paddedField04(const QString& text, int width) {
    QByteArray bytes = toWire(text);
    if (bytes.size() < width) bytes.append(QByteArray(width - bytes.size(), '\0'));
    return bytes;
}

constexpr int kCodeField = 7;

} // namespace

QString wireCodePage() {
    return codePageRef();
}
void setWireCodePage(const QString& name) {
    codePageRef() = name;
}

namespace {

// One encoder and decoder per thread for the current code page (opening a converter is costly).
struct WireCodec {
    QString name;
    QStringEncoder encoder;
    QStringDecoder decoder;
};

WireCodec& wireCodec() {
    thread_local WireCodec codec;
    // The cached converters follow the current name: a changed code page rebuilds both on this
    // thread's next call, an unchanged one reuses them.
    if (codec.name != codePageRef()) {
        codec.name = codePageRef();
        const QByteArray n = codec.name.toLatin1();
        codec.encoder = QStringEncoder(n.constData(), QStringConverter::Flag::Stateless);
        codec.decoder = QStringDecoder(n.constData(), QStringConverter::Flag::Stateless);
    }
    return codec;
}

bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool isAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (quint8(c) >= 0x80) return false;
    return true;
}

} // namespace

QByteArray toWire(const QString& text) {
    if (isAscii(text)) return text.toLatin1(); // the code pages in use all extend ASCII
    WireCodec& codec = wireCodec();
    // An unknown code page name leaves the encoder invalid; the text is then sent as UTF-8, and
    // fromWire falls back the same way.
    if (!codec.encoder.isValid()) return text.toUtf8();
    return codec.encoder.encode(text);
}

QString fromWire(const QByteArray& bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    WireCodec& codec = wireCodec();
    if (!codec.decoder.isValid()) return QString::fromUtf8(bytes);
    return codec.decoder.decode(bytes);
}

// Sums bytes 6 to the end, leaving out checksum byte 4 and zero byte 5, and returns the two's
// complement modulo 256: a sum of 300 gives 256 - 44 = 212, and a sum of 256 gives 0 through the
// final % 256.
quint8 frameChecksum(const QByteArray& frame) {
    unsigned sum = 0;
    for (int i = 6; i < frame.size(); ++i)
        sum += quint8(frame[i]);
    return quint8((256 - (sum % 256)) % 256);
}

void setChecksum(QByteArray& frame) {
    // Frames shorter than the header are left unchanged; call this after the last byte is
    // appended.
    if (frame.size() >= kHeaderSize) frame[4] = char(frameChecksum(frame));
}

bool isValidFrame(const QByteArray& frame) {
    if (frame.size() < kHeaderSize) return false;
    // Bytes 4 to the end must sum to a multiple of 256, which holds when byte 4 came from
    // setChecksum and byte 5 is zero: 212 + 300 = 512.
    unsigned sum = 0;
    for (int i = 4; i < frame.size(); ++i)
        sum += quint8(frame[i]);
    return sum % 256 == 0;
}

quint16 readU16(const QByteArray& frame, int offset) {
    // Little-endian; an offset whose two bytes are not both inside the frame reads as 0.
    if (offset < 0 || offset + 2 > frame.size()) return 0;
    return quint16(quint8(frame[offset]) | (quint8(frame[offset + 1]) << 8));
}

void writeU16(QByteArray& frame, int offset, quint16 value) {
    // No bounds check: the caller must have room for offset and offset + 1.
    frame[offset] = char(value & 0xFF);
    frame[offset + 1] = char(value >> 8);
}

QString textField(const QByteArray& frame, int offset, int size) {
    // mid clips a field that runs past the frame's end, so a short frame yields only the bytes
    // present.
    if (offset >= frame.size()) return {};
    QByteArray bytes = frame.mid(offset, size);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    return fromWire(bytes);
}

std::optional<QString> decimalField(const QByteArray& frame, int offset, int size) {
    bool ok = false;
    // toShort accepts -32768 to 32767 after trimming, so " 007" gives "7" and "70000" gives
    // nothing.
    const short value = textField(frame, offset, size).trimmed().toShort(&ok);
    if (!ok) return std::nullopt;
    return QString::number(value);
}

static QByteArray header(quint16 msgClass, quint16 flavour, quint16 lengthWord) {
    QByteArray h(kHeaderSize, '\0');
    h[0] = char(0x12);
    h[1] = char(0x19);
    h[2] = char(0x10);
    h[3] = char(0x39);
    writeU16(h, 6, msgClass);
    writeU16(h, 8, flavour);
    writeU16(h, 10, lengthWord);
    return h;
}

QByteArray buildHeader14(quint16 msgClass, int totalLength) {
    return header(msgClass, 0, quint16(totalLength));
}

QByteArray buildCommand14(quint16 msgClass, const QString& code) {
    // 12 header bytes, the 7-byte code and one NUL make the 20 written into the length word.
    QByteArray f = buildHeader14(msgClass, 20);
    f += fixedField(code, kCodeField);
    f += '\0';
    setChecksum(f);
    return f;
}

QByteArray buildLogin14(const QString& userName, const QString& password) {
    QByteArray f = buildHeader14(ClassLogin, 64);
    f += fixedField(userName.trimmed(), kCredentialField);
    f += fixedField(password.trimmed(), kCredentialField);
    f += fixedField(QStringLiteral("14"), kCodeField);
    f += QByteArray(3, '\0');
    setChecksum(f);
    return f;
}

std::optional<QByteArray> buildDataRecord14(const QString& code, const QString& name,
                                            const QByteArray& data) {
    const QByteArray nameBytes = toWire(name);
    // Both limits are in bytes after encoding, so a double-byte name of 21 characters (42 bytes)
    // is refused.
    if (nameBytes.size() > kNameField14 || data.size() > kDataRecordPayload) return std::nullopt;
    // 12 + 7 + 41 + 2 (data length) + 813 + 1 = 876 bytes.
    QByteArray f = buildHeader14(ClassData, kDataRecordSize);
    f += fixedField(code, kCodeField);
    f += nameBytes + QByteArray(kNameField14 - nameBytes.size(), '\0');
    QByteArray len(2, '\0');
    writeU16(len, 0, quint16(data.size()));
    f += len;
    f += data + QByteArray(kDataRecordPayload - data.size(), '\0');
    f += '\0';
    setChecksum(f);
    return f;
}

QByteArray buildReboot14() {
    QByteArray f = buildHeader14(ClassReboot, 12);
    setChecksum(f);
    return f;
}

QByteArray buildActivate() {
    QByteArray f = buildHeader14(ClassActivate, 16);
    f += QByteArray(4, '\0');
    setChecksum(f);
    return f;
}

QByteArray buildHeader04(quint16 msgClass, const QString& code) {
    // Mode 04 writes flavour 1 and the constant 2 as length; only class 3 carries the code field,
    // making 19 bytes instead of 12.
    QByteArray f = header(msgClass, 1, 2);
    if (msgClass == ClassData) f += fixedField(code, kCodeField);
    setChecksum(f);
    return f;
}

QByteArray buildLogin04(const QString& userName, const QString& password) {
    QByteArray f = buildHeader04(ClassLogin);
    // Credentials are neither trimmed nor cut here, so the frame is 61 bytes only while both fit
    // in 21 bytes.
    f += paddedField04(userName, kCredentialField);
    f += paddedField04(password, kCredentialField);
    f += fixedField(QStringLiteral("04"), kCodeField);
    setChecksum(f);
    return f;
}

QByteArray buildRequest04(const QString& code) {
    return buildHeader04(ClassData, code);
}

std::optional<QByteArray> buildNamedRequest04(const QString& code, const QString& name) {
    const QByteArray nameBytes = toWire(name);
    if (nameBytes.size() > kNameField04) return std::nullopt;
    QByteArray f = buildHeader04(ClassData, code);
    f += nameBytes + QByteArray(kNameField04 - nameBytes.size(), '\0');
    setChecksum(f);
    return f;
}

QByteArray buildBlock04(const QByteArray& block) {
    QByteArray f = buildHeader04(ClassData, QStringLiteral("4100"));
    f += QByteArray(kNameField04, '\0');
    f += block;
    setChecksum(f);
    return f;
}

QByteArray buildReboot04() {
    QByteArray f = buildHeader04(ClassReboot);
    f += QByteArray(4, '\0');
    setChecksum(f);
    return f;
}

QString remoteName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

QString localPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// With "a\b/c.txt", dirPart gives "a/b/" and filePart gives "c.txt"; the slash stays with the
// directory part.
QString dirPart(const QString& path) {
    const QString p = localPath(path);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : p.left(slash + 1);
}

QString filePart(const QString& path) {
    const QString p = localPath(path);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

SplitResult splitFile(const QString& path) {
    SplitResult r;
    QFile file(localPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        r.ok = false;
        // 75 when the file exists but cannot be opened, 53 when it does not exist.
        r.errorNumber = file.exists() ? 75 : 53;
        r.errorText = file.errorString();
        return r;
    }
    // An empty file is a success with no blocks; returning here also keeps blocks.last() below
    // from running on an empty list.
    if (file.size() == 0) return r;
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        r.ok = false;
        r.errorNumber = 57;
        r.errorText = file.errorString();
        return r;
    }
    const qsizetype n = all.size();
    // A 1700-byte file gives blocks of 800, 800 and 100 bytes, with full 2 and partial true; 1600
    // bytes give two blocks and partial false.
    for (qsizetype pos = 0; pos < n; pos += kBlockSize)
        r.blocks.append(all.mid(pos, kBlockSize));
    const qsizetype full = n / kBlockSize;
    const bool partial = n % kBlockSize > 0;
    MtcLog::writeLog(QStringLiteral("update.log"), 0,
                     QStringLiteral("文件[") + path + QStringLiteral("分割结果：fileBlockCount=") +
                         QString::number(r.blocks.size()) + QStringLiteral(" 其中intBlock=") +
                         QString::number(full) + QStringLiteral(" size=") + QString::number(kBlockSize) +
                         QStringLiteral("  modblock=") + QString::number(partial ? 1 : 0) +
                         QStringLiteral(" size=") + QString::number(r.blocks.last().size() - 1));
    return r;
}

} // namespace mdlPublic
