#pragma once
// Frame helpers of the maintenance protocol: header, checksum, the mode-14 and mode-04 frame
// builders, field readers for received frames, the name and path rules and the upload split.
//
// Wire rules:
// - Header (12 bytes): magic 12 19 10 39, checksum, 0, class (16-bit), flavour word (0 in mode 14,
//   1 in mode-04 frames we build), total length (mode 14: the true length; mode-04 frames we build:
//   the constant 2). Multi-byte integers are little-endian.
// - Checksum (byte 4): two's complement of the sum of bytes 6 .. end, so that bytes 4 .. end sum to 0.
// - Text fields hold the text in the wire code page (GBK unless set otherwise), padded with NUL bytes.
//   Mode-04 fields are padded to their width counted in bytes (so a double-byte name keeps the layout).
// Every builder returns the complete frame with its checksum set.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace mdlPublic {

inline constexpr int kHeaderSize = 12;
inline constexpr int kRxBufferSize = 1201;
inline constexpr int kBlockSize = 800;
inline constexpr int kDataRecordSize = 876;
inline constexpr int kDataRecordPayload = 813;
inline constexpr int kNameField14 = 41;
inline constexpr int kNameField04 = 16;
inline constexpr int kCredentialField = 21;
// A mode-14 download block is read from the first 1072 bytes of its frame: at most 1002 data bytes.
inline constexpr int kRx14BlockFrame = 1072;
inline constexpr int kRx14DataOffset = 70;
inline constexpr int kRx04DataOffset = 45;

enum MsgClass : quint16 { ClassData = 3, ClassReboot = 5, ClassLogin = 16, ClassActivate = 50 };

// The wire code page of names and credentials (and of the log files).
QString wireCodePage();
void setWireCodePage(const QString& name);
QByteArray toWire(const QString& text);
QString fromWire(const QByteArray& bytes);

quint8 frameChecksum(const QByteArray& frame);
void setChecksum(QByteArray& frame);
bool isValidFrame(const QByteArray& frame);

quint16 readU16(const QByteArray& frame, int offset);
void writeU16(QByteArray& frame, int offset, quint16 value);
// A text field: its bytes up to the first NUL (or the field's end), decoded.
QString textField(const QByteArray& frame, int offset, int size);
// A field read as a decimal number and written back as plain decimal text ("6008\0\0\0" -> "6008").
// Nothing when the field holds no number that fits 16 bits.
std::optional<QString> decimalField(const QByteArray& frame, int offset, int size);

// Mode 14 (class, 0, own length at 10).
QByteArray buildHeader14(quint16 msgClass, int totalLength);
QByteArray buildCommand14(quint16 msgClass, const QString& code);          // 20 bytes
QByteArray buildLogin14(const QString& userName, const QString& password); // 64 bytes, trimmed
// 876 bytes; nothing when the name does not fit its 41-byte field or the data exceeds 813 bytes.
std::optional<QByteArray> buildDataRecord14(const QString& code, const QString& name,
                                            const QByteArray& data = {});
QByteArray buildReboot14(); // 12 bytes
QByteArray buildActivate(); // 16 bytes, both modes

// Mode 04 (class, 1, the constant 2 at 10).
QByteArray buildHeader04(quint16 msgClass, const QString& code = {});      // 12, or 19 for class 3
QByteArray buildLogin04(const QString& userName, const QString& password); // 61 for short credentials
QByteArray buildRequest04(const QString& code);                            // 19 bytes
// 35 bytes; nothing when the name needs more than 16 bytes.
std::optional<QByteArray> buildNamedRequest04(const QString& code, const QString& name);
QByteArray buildBlock04(const QByteArray& block); // 35 + block length
QByteArray buildReboot04();                       // 16 bytes

// Names. Remote names travel with "/" separators. Local paths take either separator.
QString remoteName(const QString& name);
QString localPath(const QString& path);
// Everything up to and including the last separator ("" when there is none).
QString dirPart(const QString& path);
// Everything after the last separator (the whole text when there is none).
QString filePart(const QString& path);

struct SplitResult {
    QList<QByteArray> blocks; // 800-byte blocks, the last one holding the remainder
    bool ok = true;
    int errorNumber = 0;
    QString errorText;
};
// Reads the whole file and cuts it into blocks; writes the split report to "update.log".
SplitResult splitFile(const QString& path);

} // namespace mdlPublic
