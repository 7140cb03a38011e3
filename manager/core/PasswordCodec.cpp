/*
 * Encrypts and decrypts stored passwords with OpenSSL AES-256-GCM. Both directions derive a
 * 32-byte key as SHA-256 of the key text's UTF-8 bytes. Each call uses a fresh context held by
 * CtxPtr, so the context is freed on every return. Both share the layout nonce, ciphertext, tag
 * behind the prefix. Any failing OpenSSL step makes EncryptStr return an empty string and
 * DecryptStr return nothing.
 */
#include "PasswordCodec.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace PasswordCodec {

namespace {
// The nonce and tag sizes in bytes; the stored layout depends on both, so changing either stops
// earlier stored texts from being read.
constexpr int kNonce = 12;
constexpr int kTag = 16;
const QLatin1String kPrefix("ZV1:");

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray deriveKey(const QString& key) {
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
}
} // namespace

QString EncryptStr(const QString& plain, const QString& key) {
    // Empty stays empty, and DecryptStr maps an empty text back to empty without needing the
    // prefix.
    if (plain.isEmpty()) return QString();
    const QByteArray k = deriveKey(key);
    const QByteArray in = plain.toUtf8();
    unsigned char nonce[kNonce];
    if (RAND_bytes(nonce, kNonce) != 1) return QString();
    CtxPtr ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Sized for nonce, ciphertext and tag; a GCM ciphertext is as long as its plain text, e.g. 5
    // UTF-8 bytes give 12 + 5 + 16 = 33 bytes.
    QByteArray out(kNonce + in.size() + kTag, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    memcpy(o, nonce, kNonce);
    int len = 0, total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                           nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o + kNonce, &len, reinterpret_cast<const unsigned char*>(in.constData()),
                          int(in.size())) != 1)
        return QString();
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), o + kNonce + total, &len) != 1) return QString();
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, o + kNonce + total) != 1) return QString();
    // Trims to the length actually written, which for GCM equals the allocated size.
    out.truncate(kNonce + total + kTag);
    // E.g. 33 bytes become 44 base64 characters after the prefix.
    return kPrefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> DecryptStr(const QString& stored, const QString& key) {
    if (stored.isEmpty()) return QString();
    // A text without the prefix is refused before any decoding.
    if (!stored.startsWith(kPrefix)) return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // Fewer bytes than nonce plus tag cannot hold a tag; exactly 28 bytes means an empty plain
    // text.
    if (raw.size() < kNonce + kTag) return std::nullopt;
    const QByteArray k = deriveKey(key);
    const auto* r = reinterpret_cast<const unsigned char*>(raw.constData());
    const int ctLen = int(raw.size()) - kNonce - kTag;
    // Leaves 16 spare bytes beyond the ciphertext length as room for the final call's output.
    QByteArray out(ctLen + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    CtxPtr ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0, total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                           r) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &len, r + kNonce, ctLen) != 1)
        return std::nullopt;
    total = len;
    // The expected tag is set before the final call, which fails when the nonce, text or tag was
    // altered or the key differs.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag,
                            const_cast<unsigned char*>(r + kNonce + ctLen)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return std::nullopt;
    total += len;
    return QString::fromUtf8(out.constData(), total);
}

} // namespace PasswordCodec
