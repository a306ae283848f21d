// Every program on the test server reads and writes numbers in the host's
// form from its start, as the connector's process does once the CRM's
// region has taken the environment's locale at login: a test of the adapter
// or the data service, which never logs in, then meets the locale that
// production gives them (under LC_ALL=de_DE.UTF-8 a decimal comma and '.'
// as the group mark). Compiled into each program that links orbisan_testdb.
#include <clocale>

namespace {

[[maybe_unused]] const bool testdb_host_numbers = [] {
  std::setlocale(LC_NUMERIC, "");
  std::setlocale(LC_MONETARY, "");
  return true;
}();

}  // namespace
