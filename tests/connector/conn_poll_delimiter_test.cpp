// The delimiter of an event's items that "PollAttributeDelimiter" gives:
// one mark as it is; ':' for an empty value and for one that could not part
// items of the form NAME=VALUE (more than one mark, a blank, '=').
#include <gtest/gtest.h>

#include <string>

#include "connector/conn_globals.h"

namespace {

TEST(ConnPollDelimiter, OneMarkOtherThanABlankOrEqualsIsTaken) {
  struct {
    const char* text;
    char taken;
  } cases[] = {
      {"", ':'},  {":", ':'},  {"|", '|'},  {";", ';'},   {"#", '#'},  {"::", ':'},  {"||", ':'},
      {"|:", ':'}, {" ", ':'}, {"\t", ':'}, {"=", ':'},   {" |", ':'}, {"\xC2\xA7", ':'},
  };
  for (const auto& c : cases) EXPECT_EQ(conn_poll_delimiter_of(c.text), c.taken) << "'" << c.text << "'";
}

}  // namespace
