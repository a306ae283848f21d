// Broker message numbers of the connector (their texts live in the broker's
// message file), and the rule that builds every broker message: over-long
// argument texts are left out of the message and traced line by line.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

constexpr int CONN_MSG_LOST_CONNECTION = 20018;
constexpr int CONN_MSG_NO_KEY = 20024;
constexpr int CONN_MSG_NO_PARENT_ID = 20025;
constexpr int CONN_MSG_EVENT_LOST = 22002;  // an event or archive table cannot be read
constexpr int CONN_MSG_NO_ARCHIVE_ROW = 22003;
constexpr int CONN_MSG_ARCHIVE_FIELD = 22004;
constexpr int CONN_MSG_ARCHIVE_UPDATE = 22005;
constexpr int CONN_MSG_ARCHIVE_COMMIT = 22006;
constexpr int CONN_MSG_OTHER_FIELDS = 22013;
constexpr int CONN_MSG_FIND_QUERY = 22014;
constexpr int CONN_MSG_FIND_RESULT = 22015;
constexpr int CONN_MSG_FIND_ID = 22016;
constexpr int CONN_MSG_NO_REL_ATTR = 22017;
constexpr int CONN_MSG_NO_ANCESTOR = 22018;
constexpr int CONN_MSG_NO_REL_TARGET = 22019;
constexpr int CONN_MSG_RELATE = 22020;
constexpr int CONN_MSG_LOAD_LEVEL = 22024;
constexpr int CONN_MSG_CHILD_ID = 22025;
constexpr int CONN_MSG_UNRELATE_FAILED = 22026;
constexpr int CONN_MSG_UNRELATED = 22027;
constexpr int CONN_MSG_NOT_FOUND = 22028;
constexpr int CONN_MSG_RETRIEVE_FAILED = 22030;
constexpr int CONN_MSG_TWO_MATCHES = 22034;
constexpr int CONN_MSG_DELIVERED = 22045;
constexpr int CONN_MSG_DELIVERY_FAILED = 22046;
constexpr int CONN_MSG_RELATE_IDS = 22051;
constexpr int CONN_MSG_FOREIGN_KEY = 22056;
constexpr int CONN_MSG_PARENT_INDEX = 22058;
constexpr int CONN_MSG_NUM_GEN = 22100;
constexpr int CONN_MSG_FOUND = 22101;
constexpr int CONN_MSG_NO_PARENT_ATTR = 22102;
constexpr int CONN_MSG_UPDATE_WRITE = 22103;
constexpr int CONN_MSG_CONDITION = 22109;
constexpr int CONN_MSG_INIT_MAP = 22111;
constexpr int CONN_MSG_EVENT_RETRIEVE = 22115;
constexpr int CONN_MSG_UPDATE_MISSING = 22116;
constexpr int CONN_MSG_TAKE_FIELD = 22120;
constexpr int CONN_MSG_TAKE_UPDATE = 22121;
constexpr int CONN_MSG_TAKE_COMMIT = 22122;
// An event's object name: an item naming no attribute of the type, an item
// naming an attribute that holds child objects (both fail the event), an
// attribute given twice (the later value is taken).
constexpr int CONN_MSG_EVENT_NO_ATTR = 22123;
constexpr int CONN_MSG_EVENT_CHILD_ATTR = 22124;
constexpr int CONN_MSG_EVENT_ATTR_TWICE = 22125;
// An event row the poll cannot read, set aside: table, the row's key as
// stored, what cannot be read (naming the value), how it is set aside.
constexpr int CONN_MSG_EVENT_SET_ASIDE = 22128;
// An event not delivered because its archive row cannot take its outcome,
// set aside: the same arguments as 22128 (the cause names the archive rows
// and the value).
constexpr int CONN_MSG_ARCHIVE_SET_ASIDE = 22133;
// A delivered event whose row could not be deleted: table, event number.
constexpr int CONN_MSG_EVENT_DELETE = 22129;
// A request whose changes were committed while the CRM reported alerts (a
// retried attempt, a failure after the commit): object, verb, key, alerts.
constexpr int CONN_MSG_AFTER_COMMIT = 22130;
// A child of a container that failed its request: object, attribute, the
// child's place (from 0), how many the container holds.
constexpr int CONN_MSG_CHILD_FAILED = 22131;
// An object that cannot be linked because the attribute its link names
// stands for no object: object, its attribute, the attribute named, the
// object that holds it, relation.
constexpr int CONN_MSG_NO_LINK_OBJECT = 22136;
// Two attributes of one field carrying two different changes for a stored
// or a new object: object, the two attributes, field, their two values,
// what to send instead.
constexpr int CONN_MSG_TWO_CHANGES = 22144;
// A definition whose later attribute is flagged key as its first one is,
// while its objects are found by the first alone: definition, the later key
// attribute, the first one.
constexpr int CONN_MSG_KEY_NOT_ALONE = 22145;
// An event whose object name cannot be read (the text before its first ':'
// holds the item delimiter or an '='): object name, that text, event
// number, the character it holds, a name of the right form.
constexpr int CONN_MSG_EVENT_NAME_UNREAD = 22146;
// A date or time form of the environment that the region does not use.
constexpr int CONN_MSG_DATE_FORM = 22126;
constexpr int CONN_MSG_TIME_FORM = 22127;
// A locale the environment asks for that is not installed: the locale, the
// variable that asks for it, the locale the connector runs in instead.
constexpr int CONN_MSG_LOCALE_MISSING = 22150;
// A log file the connector cannot write: its path, the system's reason.
constexpr int CONN_MSG_LOG_UNWRITABLE = 22134;
// A login refused because "DatabaseName" is not the CRM's own name: the name.
constexpr int CONN_MSG_NOT_CRM_NAME = 22135;
// A Create refused for required attributes left out: object, verb, the
// attributes' names.
constexpr int CONN_MSG_REQUIRED_MISSING = 22137;
// A dump file the connector cannot write: its path, its property, the
// system's reason.
constexpr int CONN_MSG_DUMP_UNWRITABLE = 22138;
// A numeric property whose value is of no use: name, value, what it must
// be, what is used instead.
constexpr int CONN_MSG_BAD_NUMBER = 22139;
// A definition whose key flag stands on a later attribute than the first,
// which finds its objects: definition, the key attribute, the first one.
constexpr int CONN_MSG_KEY_NOT_FIRST = 22140;
// A login that failed because the database server cannot be reached: the
// server's name.
constexpr int CONN_MSG_NO_SERVER = 22141;
// A restart asked for by "RestartCount": connector, the request count.
constexpr int CONN_MSG_RESTART_ASKED = 22142;
// Several rows hold the key an object is found by: rows, table, key, object.
constexpr int CONN_MSG_KEY_ROWS = 22143;
// A search by content that found no row, where a read of the object found
// was to follow: object, view, the values searched by.
constexpr int CONN_MSG_CONTENT_NONE = 22155;
// A search by content beside values it does not search by (no RBC= pair of
// its view): object, view, the values searched by, the values not used.
constexpr int CONN_MSG_CONTENT_UNUSED = 22156;
// An attribute whose text names a CRM type the schema does not have:
// definition (with its file), attribute, its text, the type.
constexpr int CONN_MSG_NO_CRM_TYPE = 22160;
constexpr int CONN_MSG_BAD_VERB = 20027;
constexpr int CONN_MSG_REQUEST_START = 20053;
constexpr int CONN_MSG_REQUEST_END = 20060;
constexpr int CONN_MSG_EXCEPTION = 22010;
constexpr int CONN_MSG_COMMIT_FAILED = 22012;
constexpr int CONN_MSG_RUN_QUERY = 22046;  // run_query's trace
constexpr int CONN_MSG_QRY_RESULT = 22022;
constexpr int CONN_MSG_QRY_TRAVERSE = 22023;
// A field that refused its value: field, status, the value.
constexpr int CONN_MSG_SET_FIELD = 22035;
// A value its field cannot hold: attribute, object, value, what is wrong
// with it, field.
constexpr int CONN_MSG_BAD_VALUE = 22036;
// What 22036 says of a key of blanks alone over a blank-padded char(n) column.
constexpr const char* CONN_BLANK_CHAR_KEY = "is only blanks, which a char(n) column holds as the empty text (no key),";
// What 22036 says of a key of the request's own row sent as the empty text,
// which its column holds as NULL: no key finds that row.
constexpr const char* CONN_EMPTY_KEY = "is the empty text, which its column holds as NULL (no key finds its row),";
// What 22036 says of a text the database refused for its column's character
// set (a national column's three-byte UTF-8), and the service's words for
// that refusal.
constexpr const char* CONN_WIDE_TEXT =
    "holds a character of four UTF-8 bytes, which its column's character set does not hold,";
constexpr const char* CONN_CHARSET_MISMATCH = "ORA-12704";
// What 22036 says of a date the region's form does not read, or one the
// clock does not hold.
constexpr const char* CONN_DATE_NOT_TAKEN = "is refused as a date";
// What 22036 says of a date before the calendar's first day.
constexpr const char* CONN_DATE_BEFORE_FIRST = "is before 01/01/1753, the first day the CRM holds, and is refused as a date";
// A value read that the attribute's type code cannot give: attribute,
// object, value, what is wrong with it, field.
constexpr int CONN_MSG_BAD_READ = 22037;
// What 22037 (a WARNING) says of a key read empty from a blank-padded char(n)
// column: the row's key is NULL, or blanks alone, which the column holds as
// the empty text; no key finds that row.
constexpr const char* CONN_EMPTY_CHAR_KEY =
    "is the empty text (NULL, or blanks alone in a char(n) column): no key finds its row again";
// What 22037 says of a key read from a float field whose column holds a
// longer number than its float: the float's digits would find another row
// holding the float's number, or none.
constexpr const char* CONN_KEY_NOT_ITS_ROW =
    "is a float's rounding of another number its column holds: as a key it would not find its row";
constexpr const char* CONN_KEY_NOT_ITS_ROW_DOUBLE =
    "is a double's rounding of another number its column holds: as a key it would not find its row";
// A key or lookup value with more digits than the float or double its field
// holds: it would find the row of its rounding.
constexpr const char* CONN_KEY_PAST_FLOAT = "has more digits than a float field holds (it would find its rounding's row)";
constexpr const char* CONN_KEY_PAST_DOUBLE =
    "has more digits than a double field holds (it would find its rounding's row)";
// A float or double search value beyond what the client's search takes.
constexpr const char* CONN_KEY_PAST_SEARCH =
    "is beyond +-9,999,999.99 as its float or double field holds it, past the numbers a search takes";
// What 22036 says of a decimal key past its column's scale whose rounding,
// the number it would be looked for and written as, has more digits before
// its point than the column holds: "rounds to 1000.00, which is out of
// range".
constexpr const char* CONN_KEY_ROUNDS_TO = "rounds to ";
constexpr const char* CONN_KEY_ROUNDS_PAST = ", which is out of range";
constexpr int CONN_MSG_LOAD_FIELD = 22043;
constexpr int CONN_MSG_NO_VAL_ATTR = 22044;
constexpr int CONN_MSG_QRY_READ = 22047;
constexpr int CONN_MSG_QRY_READ_FIELD = 22048;
constexpr int CONN_MSG_QRY_MODE = 22049;
constexpr int CONN_MSG_QRY_FREE = 22050;
constexpr int CONN_MSG_SUB_REQUEST = 22053;
constexpr int CONN_MSG_EMPTY_TABLE = 22054;
constexpr int CONN_MSG_EMPTY_FIELD = 22055;
constexpr int CONN_MSG_NO_COND_VALUE = 22105;
constexpr int CONN_MSG_NO_APP_TEXT = 22106;
constexpr int CONN_MSG_DELETE_MAP = 22108;
constexpr int CONN_MSG_LOOKUP = 22110;
constexpr int CONN_MSG_LOOKUP_FIELD = 22112;
constexpr int CONN_MSG_LOOKUP_COND = 22113;
constexpr int CONN_MSG_LOOKUP_VALUE = 22114;
constexpr int CONN_MSG_RESET_FIELD = 22117;
constexpr int CONN_MSG_RESET_UPDATE = 22118;
constexpr int CONN_MSG_RESET_COMMIT = 22119;

// Argument texts whose lengths add up to this or more are not handed to the
// framework's message builder whole: each long one is cut.
constexpr size_t CONN_MSG_ARG_LIMIT = 450;
// The most arguments a message has.
constexpr int CONN_ARG_COUNT_MAX = 9;
// What marks a cut argument.
constexpr const char* CONN_MSG_CUT_MARK = "...";

// The arguments cut so that their lengths add up to less than the limit:
// the short ones are kept whole, the long ones share the rest, each cut at
// a character's start and marked as cut; none is dropped.
std::vector<std::string> conn_msg_cut(const std::vector<std::string>& args);

// Calls full with a va_list of the given texts (the builder reads `count`).
template <class Full>
char* conn_msg_call(Full& full, int count, ...) {
  va_list a;
  va_start(a, count);
  char* text = full(a);
  va_end(a);
  return text;
}

// The shared rule. `full` builds the message with its arguments, `dbg`
// writes one trace line at the given level; `line` (of line_size bytes)
// receives each "Value of argument %i: %s" line, cut to fit. Arguments too
// long for the builder are traced whole, one line each, and the message is
// built with them cut.
template <class Full, class Dbg>
char* conn_msg_generate(int level, char* line, size_t line_size, int count, va_list args, Full full, Dbg dbg) {
  size_t total = 0;
  std::vector<std::string> texts;
  va_list scan;
  va_copy(scan, args);
  for (int i = 0; i < count; ++i) {
    const char* t = va_arg(scan, const char*);
    texts.emplace_back(t ? t : "");
    total += texts.back().size();
  }
  va_end(scan);
  if (total < CONN_MSG_ARG_LIMIT || count > CONN_ARG_COUNT_MAX) return full(args);
  dbg("Argument length(s) exceeded limit of generateMsg", level);
  for (int i = 1; i <= count; ++i) {
    snprintf(line, line_size, "Value of argument %i: %s", i, texts[static_cast<size_t>(i - 1)].c_str());
    dbg(line, level);
  }
  std::vector<std::string> cut = conn_msg_cut(texts);
  cut.resize(CONN_ARG_COUNT_MAX);
  return conn_msg_call(full, count, cut[0].c_str(), cut[1].c_str(), cut[2].c_str(), cut[3].c_str(), cut[4].c_str(),
                       cut[5].c_str(), cut[6].c_str(), cut[7].c_str(), cut[8].c_str());
}
