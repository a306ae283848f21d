// Whether a binary column's bytes are text in the session's character set
// (the connection's, ora_charset.h): what a text field over a raw column
// may hand out as they are. Bytes that are no text there would be replaced
// on the way out (an agent's JSON, a client's conversion) and written back
// as other bytes, so the read that meets them fails instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ora_text {

// Where the first byte of `bytes` stands that begins no whole character of
// the MariaDB character set `charset`, or is a zero byte (no text holds
// one); npos when they are all text. UTF-8 ("utf8mb4", "utf8mb3", "utf8")
// as Unicode defines it well-formed: no stray continuation byte, no cut,
// overlong or surrogate sequence, nothing past U+10FFFF. Another multi-byte
// set by the client library's table of it; a set of single bytes holds
// every byte.
size_t first_not_text(std::string_view bytes, const std::string& charset);

}  // namespace ora_text
