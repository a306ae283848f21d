// Dates read from CRM fields: the CRM writes its unknown date (1 January
// 1753) and its open-ended date (31 December 4712 and later) as
// placeholders in the region's form ("?/?/? ?:?:?" and "*/*/* *:*:*" in the
// default form, "?.?.? ?:?:?" with ORBISAN_DATE_FORMAT=%d.%m.%Y); the
// broker is given the dates they stand for, in the same form.
#pragma once

#include <string>

#include "core/clk/clk_msg.h"
#include "core/clk/clk_time.h"

// The text an attribute is given for a text read from a CRM field: the
// region's date-time text of 1 January 1753 00:00:00 for the unknown-date
// placeholder, of 31 December 4712 00:00:00 for the open-ended one (in the
// region's form or the default one); any other text as it is.
std::string conn_date_deliver(const std::string& text);

// Whether a date field holding `held` (the CRM's text of its date) reads as
// `text` though the read dropped the stored time: a date on the calendar's
// last day, 31 December 4712, is open-ended and reads as its midnight
// whatever its time (23:59:59 reads 00:00:00).
bool conn_date_read_drops_time(const char* held, const char* text);

// A date field's value as a key hands it out: a date on the calendar's last
// day with its stored time (the region's date-time text, "12/31/4712
// 23:59:59"), so that sent back it finds the row it was read from, not the
// day's midnight. False (text unchanged) for any other date, which reads as
// it is stored, and for a field that is no date.
bool conn_date_key_text(void* object, const char* field, std::string* text);

// An event's date text as the agent's clock writes it. The CRM writes an
// event's key as it stores it, in the server's clock; every date the agent
// hands out or takes is in its own clock (the difference measured at the
// login is added to a time read and taken from a time written), so the
// event's text is moved by that difference before it fills the business
// object, and the Retrieve it drives looks up the stored time. A text the
// region's form does not read, a placeholder and the unknown date stay as
// they are. False, `given` untouched and `why` saying so, for a stored
// time whose text in the agent's clock names another (see
// conn_date_names_other): the Retrieve would find another row.
bool conn_date_from_server(const std::string& text, std::string* given, std::string* why);

// What is wrong with handing out `text`, the agent's text of the time
// `stored` a field holds, as a key: "" when, sent back, it names that very
// time; else why it names another, the end of a message naming the value.
// Under a zone other than the server's, one stored time near each of the
// calendar's ends is written in the agent's clock as the open-ended or the
// unknown date's text, which stands for that date, stored apart:
// 4712-12-30 23:00:00 under Europe/Berlin in winter writes 12/31/4712
// 00:00:00 (the open-ended date, stored as 4712-12-31 00:00:00), and
// 1753-01-01 05:00:00 under America/New_York in winter writes 01/01/1753
// 00:00:00 (the unknown date, 1753-01-01 00:00:00). A text the reader
// does not take is left to the look-up to refuse.
std::string conn_date_names_other(const std::string& text, const clktime& stored);

// conn_date_names_other for a key read from a date field of the object ("" for
// a field that is no date).
std::string conn_date_key_names_other(void* object, const char* field, const std::string& text);
// The status of a read that hands out no key for such a time.
constexpr long CONN_DATE_KEY_NAMES_OTHER = CLK_INVALID;

// The time a date field of the object holds as the CRM writes it, in the
// server's clock ("12/30/4712 23:00:00"); "" for a field that is no date.
std::string conn_date_stored_text(void* object, const char* field);

// Whether a date text read from a stored object's field, sent back, names
// the time the field holds. False where two times of the server's read as
// one text of the agent's clock: the null date and the open-ended midnight
// are no times of a zone, so under a zone the one stored time whose text
// they share (4712-12-30 23:00:00 under Europe/Berlin in winter reads
// 12/31/4712 00:00:00) would be written as them.
bool conn_date_reads_back(void* object, const char* field, const std::string& text);

// Why a condition on a field of `field_type` (0 when unknown: the
// attribute's `type_code` decides) cannot look for `text`: for a date field,
// CONN_DATE_NOT_TAKEN when the clock's reader refuses the text
// ("02/03/2011x", "02/30/2011"), its alerts printed to the log and cleared;
// CONN_DATE_BEFORE_FIRST for a time it reads before 1 January 1753 in the
// server's clock ("12/31/1752 23:59:59"), which the search could not send;
// else null. Such a key is refused as a number its field cannot hold is,
// naming the attribute, before anything is read or written.
const char* conn_date_cond_refusal(long field_type, int type_code, const char* text);
