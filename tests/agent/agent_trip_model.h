// The round trip's model of a CRM table's columns: what a column stores of a
// value sent to it, written as the test prints a stored value, and what a
// read of a key may hand out for it. It is worked out from the column's
// type alone (a whole number of 32 bits, a float field, a double, a decimal
// of its scale, a date with its time, a text of its width), never from the
// code under test.
#pragma once

#include <optional>
#include <string>

#include "agent_trip_setting.h"

namespace agent_test {

// free_decimal: a decimal field of no stated digits over a number column
// (the server keeps a double); padded_text: a char(n) column, which keeps
// no trailing blank; raw: a text field over a raw (varbinary) column, which
// holds the text's bytes, its width counted in bytes.
enum class trip_kind { whole, real_float, real_double, decimal, free_decimal, date, text, padded_text, raw };

// A column of the round trip's tables and the attribute that maps it.
struct trip_column {
  const char* name;  // the column, and the field of the CRM type
  trip_kind kind;
  int precision;  // decimal: digits in all
  int scale;      // decimal: fraction digits; text: width in characters
  const char* sql_type;
  const char* crm_type;   // adp_sch_info's cmn_type, db_type, array_size, dec_p, dec_s
  const char* attribute;  // the attribute's name
  const char* attr_type;  // its type in a definition
  const char* code;       // its type code ("" for text)
};

// The value the column holds for `sent`, as the test's row dump prints it:
// a whole number's digits, a float or double field's number in 17 digits, a
// decimal with the column's fraction digits, a date as YYYY-MM-DD HH:MM:SS,
// a text as it is. Nothing when the column cannot hold it.
std::optional<std::string> trip_stored(const trip_column& c, const std::string& sent);

// A value as the row dump prints it, from a cell of SQL output.
std::string trip_cell(const trip_column& c, const std::string& sql);

// Whether `read` is a text a read may hand out for a key whose column holds
// `stored` (as trip_stored writes it) through an attribute of type code
// `code`: a number's text that reads back as the stored number (a float
// field's as its float), a decimal's
// or a date's in their stored digits and time, a text as stored (a char(n)
// key held as '' as blanks alone too).
bool trip_key_reads_as(const trip_column& c, const std::string& code, const std::string& stored,
                       const std::string& read, const trip_forms& forms);


// The text a key is written with in an event, as the CRM writes it: the
// stored value in the read form (a number's shortest text, a decimal's
// digits, a date in the run's form).
std::string trip_event_text(const trip_column& c, const std::string& stored, const trip_forms& forms);

// A stored date (YYYY-MM-DD HH:MM:SS) in the default form.
std::string trip_date_read(const std::string& stored);

// An SQL literal that stores `stored` in the column.
std::string trip_literal(const trip_column& c, const std::string& stored);

// Characters of a UTF-8 text.
size_t trip_characters(const std::string& text);

// The stored value (as trip_stored writes it) of the row that a key sent
// as `sent` names exactly: a binary column's bytes, a varying text's every
// character, a char(n) text without its trailing blanks, a number by its
// own value (a decimal as its column rounds it to its scale; over a float
// field the float's only for a text that is the float at the text's own
// digits), a date by its time. Nothing when no
// value of the column is that key.
std::optional<std::string> trip_key_identity(const trip_column& c, const std::string& sent);

// Whether the column holds national characters (nvarchar, nchar): the
// server's national set compares them without case, accents or trailing
// blanks, where a key is every character.
bool trip_national(const trip_column& c);

// What a float or a double field holds of a whole number sent through a
// whole-number type code: the number, when the field holds it exactly;
// nothing when it holds another number (16777217 in a float, 2^53 + 1 in
// a double), which a write refuses.
std::optional<std::string> trip_whole_into_real(const trip_column& c, const std::string& sent);

// Whether two decimal texts are the same number, digit for digit (no
// rounding through a double).
bool trip_same_decimal(const std::string& a, const std::string& b);

}  // namespace agent_test
