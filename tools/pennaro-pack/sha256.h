// SHA-256 digests for pennaro-pack verify, from Debian's libcrypto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pack {

// 64 lowercase hexadecimal digits.
std::string sha256Hex(const uint8_t* data, size_t size);

}  // namespace pack
