#pragma once
// SHA-256 of a byte string, as sha256sum prints it (64 lowercase hex digits),
// for the golden trace digests.
#include <string>
#include <string_view>

namespace lumetra {

std::string sha256Hex(std::string_view bytes);

} // namespace lumetra
