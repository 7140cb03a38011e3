#pragma once
// The codec of stored passwords (ports, maintenance accounts). AES-256-GCM with a key derived by
// SHA-256 from the program's fixed four-letter key and a random 96-bit nonce; the stored text is
// "ZV1:" followed by base64 of nonce | ciphertext | tag (printable ASCII, never a comma).
// The switch (and the simulator) decrypt with DecryptStr.
#include <QString>

#include <optional>

namespace PasswordCodec {

inline constexpr const char* kProgramKey = "zvmk";

// Empty for an empty input; otherwise the stored text of `plain`.
QString EncryptStr(const QString& plain, const QString& key = QString::fromLatin1(kProgramKey));
// The plain text of a stored text, or nothing when it is not one of ours or was tampered with.
std::optional<QString> DecryptStr(const QString& stored,
                                  const QString& key = QString::fromLatin1(kProgramKey));

} // namespace PasswordCodec
