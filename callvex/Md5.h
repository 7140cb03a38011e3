// MD5 (RFC 1321) for the AMI challenge login, which fixes the digest; kept in the
// library so that builds without OpenSSL log in the same way. No I/O.
#pragma once

#include <string>
#include <string_view>

namespace callvex {

// The digest of data as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view data);

} // namespace callvex
