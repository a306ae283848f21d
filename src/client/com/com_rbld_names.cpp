// The rule builder's names and codes: operators, time units, delivery
// types, condition value types, events of activity codes and rule status
// texts; the module's start-up.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/com/com_rbld.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_cnum.h"
#include "core/cmn/cmn_opr.h"
#include "core/cmn/cmn_typ.h"
#include "core/utl/utl_col.h"
#include "store/dbs_fld.h"

namespace {

// Translates the rule builder's codes to texts and back. Operator and time unit names come from
// the message lists, are loaded at first use and are kept until com_rbld_term clears them;
// delivery names and the activity events are fixed tables. com_rbld_init registers the time unit
// converter with the type registry, and the converter loads the names itself, so the start-up does
// not have to.
constexpr long kListOpFirst = 12;
constexpr long kListOpLast = 13;
constexpr long kBuiltinFirst = 50;
constexpr long kUserFirst = 150;
constexpr long kRuleFlags = 3;
constexpr long kRuleActive = 0x10000;
constexpr long kStatusActive = 0xE0004C;
constexpr long kStatusInactive = 0xE0004B;
constexpr long kNoConversion = 0x10000C;
constexpr long kFloat = 514;

std::string g_ops[COM_NUM_OPERATORS];
bool g_ops_loaded = false;
std::string g_units[COM_NUM_TIME_UNITS];
std::string g_builtin;
std::string g_user;
bool g_units_loaded = false;
bool g_started = false;

const char* const kDelivery[COM_NUM_DELIVERY] = {
    "Email", "Orbisan Notifier", "Tone Pager", "Text Pager", "Digital Pager", "Fax", "None",
    "Forward to my supervisor", "Other"};

// Activity codes with their events (the pairs this system knows).
const long kActToEvent[][2] = {{100, 0}, {300, 1}, {4800, 2}, {7300, 4}, {2000, 8}, {20300, 47}};

std::string message(long code) {
  const char* text = nullptr;
  // A code without a text gives an empty string, so the name tables may hold empty entries.
  cmn_alrt_get_msg(code, &text);
  return text != nullptr ? text : "";
}

long to_text(const std::string& text, void* dst, long dst_size) {
  // There must be room for at least the terminating zero; a longer text is cut to fit and still
  // counts as success.
  if (dst_size < 1) return kNoConversion;
  std::snprintf(static_cast<char*>(dst), static_cast<size_t>(dst_size), "%s", text.c_str());
  return 0;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  // An empty prefix must not match: if its message were missing, each text would seem to begin
  // with it.
  return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The bombs waiting for their state's save are kept by the time-bomb module
// in a list of its own: registry type 689 is the object-state engine's id
// request, whose size a second installation would change under it.
long com_rbld_init() {
  if (g_started) return 0;
  if (long st = com_str_init()) return st;
  cmn_ty_type_info info{};
  cmn_typ_init_info(&info);
  info.convert = cmn_typ_proc(com_rbld_convert_time_type);
  if (long st = cmn_typ_install_info(COM_TIME_TYPE, &info)) return st;
  // Set last, so a start that failed part way can be tried again.
  g_started = true;
  return 0;
}

long com_rbld_term() {
  // The names come from the message lists in force at first use: after a
  // stop they are read again, from whatever source serves texts then.
  for (std::string& op : g_ops) op.clear();
  for (std::string& unit : g_units) unit.clear();
  g_builtin.clear();
  g_user.clear();
  g_ops_loaded = false;
  g_units_loaded = false;
  g_started = false;
  return 0;
}

long com_rbld_ops_init() {
  if (g_ops_loaded) return 0;
  // An operator's code is its distance from the first operator message.
  for (long i = 0; i < COM_NUM_OPERATORS; ++i) g_ops[i] = message(COM_FIRST_OPERATOR + i);
  g_ops_loaded = true;
  return 0;
}

long com_rbld_opname_to_id(const char* name, long* code) {
  *code = -1;
  com_rbld_ops_init();
  for (long i = 0; i < COM_NUM_OPERATORS; ++i) {
    // The match is exact, including case, and the lowest code wins if two names are equal. A null
    // name matches nothing and ends in the alert.
    if (name == nullptr || g_ops[i] != name) continue;
    *code = i;
    return 0;
  }
  cmn_alrt_push(nullptr, "com_rbld_opname_to_id", COM_NO_OPERATOR, 1, name != nullptr ? name : "");
  return COM_NO_OPERATOR;
}

const char* com_rbld_cond_opname(long code) {
  com_rbld_ops_init();
  if (code < 0 || code >= COM_NUM_OPERATORS) return "Unknown Rule Condition Operator";
  // The pointer leads into the name table, so it must not be used after com_rbld_term.
  return g_ops[code].c_str();
}

bool com_rbld_is_list_op(long code) { return code == kListOpFirst || code == kListOpLast; }

long com_rbld_time_unit_names_init() {
  if (g_units_loaded) return 0;
  for (long i = 0; i < COM_NUM_TIME_UNITS; ++i) g_units[i] = message(COM_FIRST_TIME_UNIT + i);
  g_builtin = message(COM_BUILTIN_PREFIX);
  g_user = message(COM_USER_PREFIX);
  g_units_loaded = true;
  return 0;
}

long com_rbld_convert_time_type(long, long src_type, void* src, long dst_type, void* dst, long dst_size,
                                long* allocated) {
  if (allocated != nullptr) *allocated = 0;
  com_rbld_time_unit_names_init();
  if (dst_type == CMN_TYP_CHAR_P) {
    long v = *static_cast<const long*>(src);
    if (v >= 0 && v < COM_NUM_TIME_UNITS) return to_text(g_units[v], dst, dst_size);
    // The higher limit has to be tested first, since 150 also passes the test for 50. So 150
    // becomes the user prefix with "150", and 60, if it is not a named unit, the built-in prefix
    // with "60". Other values, such as -1, are written as bare numbers.
    if (v >= kUserFirst) return to_text(g_user + std::to_string(v), dst, dst_size);
    if (v >= kBuiltinFirst) return to_text(g_builtin + std::to_string(v), dst, dst_size);
    return to_text(std::to_string(v), dst, dst_size);
  }
  if (src_type == CMN_TYP_CHAR_P) {
    std::string text = static_cast<const char*>(src) != nullptr ? static_cast<const char*>(src) : "";
    auto* out = static_cast<long*>(dst);
    // Unit names are tried before the prefixes, so a full name is not taken for a prefixed number.
    for (long i = 0; i < COM_NUM_TIME_UNITS; ++i)
      if (text == g_units[i]) return (*out = i, 0);
    // The digits after the prefix are the value itself: the user prefix followed by "150" gives
    // 150 again.
    for (const std::string* prefix : {&g_user, &g_builtin})
      if (starts_with(text, *prefix)) return (*out = cmn_cnum_atol(text.c_str() + prefix->size()), 0);
  }
  cmn_alrt_push(nullptr, "com_rbld_convert_time_type", kNoConversion, 0);
  return kNoConversion;
}

long com_rbld_decode_delivery(const char* name) {
  for (long i = 0; name != nullptr && i < COM_NUM_DELIVERY; ++i)
    if (strcasecmp(name, kDelivery[i]) == 0) return i;
  // An unknown or null name falls back to code 0, "Email". A caller who must tell the difference
  // asks com_rbld_is_valid_notif first.
  return 0;
}

const char* com_rbld_delivery_name(long code) {
  return code >= 0 && code < COM_NUM_DELIVERY ? kDelivery[code] : "Unknown Delivery Type";
}

bool com_rbld_is_valid_notif(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  // Ignores case like com_rbld_decode_delivery, so a name accepted here decodes to its own entry.
  for (const char* d : kDelivery)
    if (strcasecmp(name, d) == 0) return true;
  return false;
}

// The same entry that decoding falls back to.
const char* com_rbld_default_notif() { return kDelivery[0]; }

long com_rbld_convert_to_types(const char* text, long op) {
  // strspn skips blanks and tabs, so a text of two spaces ends at its terminator and counts as
  // empty. List operators hold several values and get no single type.
  if (com_rbld_is_list_op(op) || text == nullptr || text[std::strspn(text, " \t")] == '\0') return 0;
  // The order decides: a text that reads as a whole number is given 1 even if it would also pass
  // as a float, and a time is tried last.
  const long types[][2] = {{CMN_TYP_LONG, 1}, {kFloat, 2}, {CMN_TYP_CLK_TIME, 3}};
  for (const auto& t : types) {
    if (cmn_opr_check_value(t[0], text) == 0) return t[1];
    cmn_alrt_pop(nullptr, nullptr, nullptr);  // the failed conversion's alert
  }
  return 0;
}

long com_rbld_actcode_to_event(long code) {
  // A code with anything above its low 16 bits already carries the event there: 0x80000 gives 8.
  // Smaller codes go through the table, where 2000 also gives 8.
  if ((code >> 16) != 0) return code >> 16;
  for (const auto& p : kActToEvent)
    if (p[0] == code) return p[1];
  // The value com_rbld_do_event_with_flags takes to mean that no bomb is to be raised.
  return -1;
}

long com_rbld_make_rule_sts_strs(utl_ty_col* rules, std::vector<std::string>* out) {
  out->clear();
  for (long i = 0; rules != nullptr && i < rules->count; ++i) {
    void* e = nullptr;
    utl_col_ith(rules, i, &e);
    long flags = 0;
    // The collection hands out the address of its slot, which holds the object pointer, hence the
    // double step.
    if (long st = dbs_fld_get(*static_cast<dbs_ty_lobj**>(e), kRuleFlags, &flags, nullptr)) return st;
    // Just this one bit decides: flags 0x10001 give the active text, flags 1 the inactive one.
    // Each rule adds one text, so the positions match.
    out->push_back(message((flags & kRuleActive) ? kStatusActive : kStatusInactive));
  }
  return 0;
}
