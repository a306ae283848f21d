// Bytes as MariaDB's hex() writes them (upper-case digits, two a byte), so a
// test compares what it sent with what a column holds, byte for byte.
#pragma once

#include <string>

namespace testdb {

inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace testdb
