// Whether bytes are text in a character set of the server (see ora_text.h).
#include "platform/dataservice/ora/ora_text.h"

#include <mysql.h>

namespace ora_text {

namespace {

bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the well-formed UTF-8 character at p (before end); 0 when
// the bytes there are none. The second byte's range follows the lead: E0
// takes A0..BF (no overlong), ED 80..9F (no surrogate), F0 90..BF, F4
// 80..8F (nothing past U+10FFFF).
size_t utf8_char(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  if (c < 0x80) return c != 0 ? 1 : 0;
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < n || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if (!continuation(p[i])) return 0;
  return n;
}

// The length of the character at p (before end) by the client library's
// table of the set `cs` (null: a set it does not know); 0 when the bytes
// there are none. A character of several bytes is what the table's check
// of them takes; a byte the set would start one with (its length above 1)
// begins none when that check fails. Of an unknown set, ASCII alone is
// known to be text.
size_t table_char(const MARIADB_CHARSET_INFO* cs, const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  if (c == 0) return 0;
  if (cs == nullptr || cs->mb_valid == nullptr || cs->mb_charlen == nullptr) return c < 0x80 ? 1 : 0;
  const unsigned n = cs->mb_valid(p, end);
  if (n > 1) return n;
  return cs->mb_charlen(c) == 1 ? 1 : 0;
}

bool utf8_set(const std::string& charset) { return charset.compare(0, 4, "utf8") == 0; }

}  // namespace

size_t first_not_text(std::string_view bytes, const std::string& charset) {
  const bool utf8 = utf8_set(charset);
  const MARIADB_CHARSET_INFO* cs = utf8 ? nullptr : mariadb_get_charset_by_name(charset.c_str());
  const bool single_bytes = cs != nullptr && cs->char_maxlen <= 1;
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  for (const char* p = begin; p < end;) {
    size_t n = 0;
    if (utf8) {
      n = utf8_char(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end));
    } else if (single_bytes) {
      n = *p != '\0' ? 1 : 0;
    } else {
      n = table_char(cs, p, end);
    }
    if (n == 0) return static_cast<size_t>(p - begin);
    p += n;
  }
  return std::string_view::npos;
}

}  // namespace ora_text
