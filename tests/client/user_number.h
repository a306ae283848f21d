// A number written with '.' (as the tests write numbers) in the form the
// client interface takes and gives it: the user's region's, whose decimal
// point is the process locale's once the region has started ("42.75" is
// "42,75" under a German locale).
#pragma once

#include <clocale>
#include <string>

namespace client_form {

inline std::string user_number(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '.' ? std::string(std::localeconv()->decimal_point) : std::string(1, c);
  return out;
}

}  // namespace client_form
