// The error numbers and texts the Oracle-dialect service throws for the
// server's (and the client library's) error numbers.
#pragma once

#include <string>

namespace ora_err {

constexpr long DEADLOCK = 0x8B0014E;     // 1213, 1205
constexpr long NOT_UNIQUE = 0x8B0014F;   // 1062
constexpr long LOST = 0x8B0013B;         // 2006, 2013, 2055
constexpr long BAD_LOGIN = 0x8B00180;    // 1045
constexpr long NO_SERVER = 0x8B00181;    // no server or no database
constexpr long ORACLE = 0x8B00149;       // everything else
constexpr long METHOD = 0x8B0012D;       // an operation the service does not offer

long number(unsigned server_errno);

// Oracle's words for a text compared with a column whose character set
// cannot hold it (a national column's three-byte UTF-8 and a character of
// four bytes).
constexpr const char* CHARSET_MISMATCH = "ORA-12704: character set mismatch";

// The server's message as the adapter reads it: a unique-key violation
// ("Duplicate entry 'x' for key 'name'") becomes
// "ORA-00001: unique constraint (OWNER.NAME) violated" with the index's
// owner (the database, upper-cased); no data found (1329) becomes
// "ORA-01403: no data found"; a mix of collations (1267, 1270, 1271) is
// CHARSET_MISMATCH with the server's message after it in parentheses;
// others stay as they are.
std::string text(unsigned server_errno, const std::string& message, const std::string& owner = "SA");

// The statement the server refused, as the service names it to the adapter
// (which names the table it writes): a right refused on a table (1142,
// "DELETE command denied to user 'u'@'h' for table `db`.`t`", in whatever
// language the server speaks) is that command on that table ("DELETE FROM
// `t`"), whatever the text sent held (a block of several statements); any
// other refusal is the text sent.
std::string refused_statement(unsigned server_errno, const std::string& message, const std::string& sent);

}  // namespace ora_err
