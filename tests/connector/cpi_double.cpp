// The recording client-interface double: scripting, sessions, states, object
// fields and alerts. The rows, queries and commits are in cpi_double_crm.cpp.
#include "cpi_double.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/cpi/cpi_connector.h"
#include "client/cpi_obj.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "core/cmn/cmn_dec.h"
#include "cpi_double_data.h"

namespace cpi_dbl {

// The state sits in a function-local static, built on first use, so both source files of the
// double share it without depending on the order of static initialisation.
data& dd() {
  static data d;
  return d;
}

void record(const std::string& line) {
  dd().calls.push_back(line);
  // The line is counted before this test, so the call that reaches the limit is itself hit. With 5
  // calls recorded, lose_connection_at(2) sets lose_at to 7, and the second call from then on
  // finds the connection gone. Clearing lose_at makes the loss happen once, so restore_connection
  // is not undone by the next call.
  if (dd().lose_at != 0 && static_cast<long>(dd().calls.size()) >= dd().lose_at) {
    dd().lost = true;
    dd().lose_at = 0;
  }
}

long push_alert(long code, const std::string& text) {
  dd().alerts.push_back(text);
  return code;
}

// Counts the call, runs a hook due for this count, then looks for a failure due for it. Counts
// start at 1 and are kept per function, and fail and before store their entries as absolute
// counts, so they are compared directly with n.
long scripted(const std::string& function) {
  int n = ++dd().call_counts[function];
  auto hook = dd().hooks.find(function);
  if (hook != dd().hooks.end()) {
    for (auto h = hook->second.begin(); h != hook->second.end(); ++h) {
      if (h->first == n) {
        // The action is moved out and its entry erased before it runs, because it may itself
        // register hooks and so invalidate the iterator. The counter has already moved, so a
        // failure the action scripts with nth 1 hits the following call, not this one.
        std::function<void()> action = std::move(h->second);
        hook->second.erase(h);
        action();
        break;
      }
    }
  }
  auto it = dd().failures.find(function);
  if (it == dd().failures.end()) return 0;
  for (auto f = it->second.begin(); f != it->second.end(); ++f) {
    if (f->first == n) {
      long code = f->second;
      // The refusal mark is used up together with its failure; erase answers 1 when the count had
      // been marked by refuse.
      const bool refusal = dd().refusals[function].erase(f->first) != 0;
      it->second.erase(f);
      char text[128];
      snprintf(text, sizeof text, "Injected failure 0x%lx of %s.", code, function.c_str());
      // A later unmarked failure of the same code is no refusal.
      if (refusal || code == dd().refused) dd().refused = refusal ? code : 0;
      return push_alert(code, text);
    }
  }
  return 0;
}

// A scripted failure wins over a lost connection. The hook inside scripted also runs before the
// test of lost, so an action can cut or restore the connection for the very call it precedes.
long server(const std::string& function) {
  long st = scripted(function);
  if (st) return st;
  if (dd().lost) return push_alert(CPI_DOUBLE_LOST, "Connection to the database server lost.");
  return 0;
}

std::string s(const char* t) { return t ? t : "(null)"; }

state_data* state_of(long state) {
  auto it = dd().states.find(state);
  return it == dd().states.end() ? nullptr : it->second.get();
}

// Two different answers for the unknown: a type never defined gives 't', so objects made freely by
// a test take text fields, while an unknown field of a defined type gives 0, which callers turn
// into a refusal.
char field_kind(const std::string& type, const std::string& field) {
  auto t = dd().types.find(type);
  if (t == dd().types.end()) return 't';
  auto f = t->second.fields.find(field);
  return f == t->second.fields.end() ? 0 : f->second;
}

// Undefined types share number 1, which define does not hand out, since its numbers start at 200.
// The way back through type_name therefore finds no name for 1.
int type_id(const std::string& type) {
  auto t = dd().types.find(type);
  return t == dd().types.end() ? 1 : t->second.id;
}

// The pointer leads to the key inside the type map, so it holds until reset replaces the map.
const std::string* type_name(int id) {
  for (auto& [name, def] : dd().types)
    if (def.id == id) return &name;
  return nullptr;
}

}  // namespace cpi_dbl

using namespace cpi_dbl;

void cpi_double::reset() {
  // Results are held by raw pointer, so they are released here before the assignment below drops
  // the set. The same assignment destroys the objects and states, so handles kept from before a
  // reset are dangling.
  for (cpi_ty_qry_result* r : dd().results) free_result(r);
  dd().results.clear();
  dd() = data{};
}

const std::vector<std::string>& cpi_double::calls() { return dd().calls; }

std::vector<std::string> cpi_double::calls_of(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : dd().calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

int cpi_double::count_of(const std::string& prefix) {
  return static_cast<int>(calls_of(prefix).size());
}

// Turns the relative nth into an absolute count: with 3 calls made, nth 1 is stored as 4, the
// number scripted will see at the next call.
void cpi_double::fail(const std::string& function, long code, int nth) {
  int already = dd().call_counts[function];
  dd().failures[function].push_back({already + nth, code});
}

void cpi_double::refuse(const std::string& function, long code, int nth) {
  fail(function, code, nth);
  // fail leaves the call count alone, so this yields the same number as the failure just stored,
  // and scripted can pair the two.
  dd().refusals[function].insert(dd().call_counts[function] + nth);
}

void cpi_double::set_ping(long status) { dd().ping = status; }

// Unlike fail, this counts recorded lines of every function, including calls that never reach the
// server.
void cpi_double::lose_connection_at(int nth) {
  dd().lose_at = static_cast<long>(dd().calls.size()) + nth;
}

void cpi_double::restore_connection() {
  // The session is left as it was: the client still believes in its old connection, and a login
  // before a logout answers CPI_ALRT_SESSION_EXISTS.
  dd().lost = false;
  dd().lose_at = 0;
  ++dd().next_con;  // the restarted server hands out other connection ids
}

bool cpi_double::connection_lost() { return dd().lost; }

void cpi_double::before(const std::string& function, int nth, std::function<void()> action) {
  int already = dd().call_counts[function];
  dd().hooks[function].push_back({already + nth, std::move(action)});
}

cpi_double_obj* cpi_double::make(const std::string& type) {
  // Each object has its own allocation, so the returned pointer stays good while the list grows.
  dd().objects.push_back(std::make_unique<cpi_double_obj>());
  dd().objects.back()->type = type;
  return dd().objects.back().get();
}

void cpi_double::answer(const std::string& type, std::vector<cpi_double_obj*> hits) {
  // The braces wrap the hits into an answer of one level; if the query asks for more levels,
  // make_result leaves those empty.
  dd().answers[type].push_back({std::move(hits)});
}

void cpi_double::answer_levels(const std::string& type,
                               std::vector<std::vector<cpi_double_obj*>> levels) {
  // Queues one whole answer, with level 0 first. It is not merged with an earlier answer for the
  // same type, which would serve a query of its own.
  dd().answers[type].push_back(std::move(levels));
}

int cpi_double::open_states() { return static_cast<int>(dd().states.size()); }
int cpi_double::open_results() { return static_cast<int>(dd().results.size()); }
std::vector<std::string>& cpi_double::alerts() { return dd().alerts; }

// ---- sessions ----

long cpi_sess_login(const char* server_name, const char* database_name, const char* login_name,
                    const char* password, long, long* out_con_id) {
  record("cpi_sess_login(" + s(server_name) + "," + s(database_name) + "," + s(login_name) +
         "," + s(password) + ")");
  if (long st = server("cpi_sess_login")) return st;
  if (dd().session != 0) return push_alert(CPI_ALRT_SESSION_EXISTS, "A session exists.");
  // next_con is not advanced, so logging out and in again gives the same id until
  // restore_connection moves it on.
  dd().session = dd().next_con;
  // From here on queries compare their connection id with the session. A test that never logs in
  // may query with an arbitrary id.
  dd().ever_logged_in = true;
  *out_con_id = dd().session;
  return 0;
}

long cpi_sess_logout(long con_id) {
  record("cpi_sess_logout(" + std::to_string(con_id) + ")");
  // The client forgets its session whatever the server answers.
  bool ours = con_id == dd().session;
  if (ours) dd().session = 0;
  if (long st = server("cpi_sess_logout")) return st;
  if (!ours) return push_alert(CPI_ALRT_BAD_CON_ID, "Not the session.");
  return 0;
}

long cpi_sess_ping(long con_id) {
  record("cpi_sess_ping(" + std::to_string(con_id) + ")");
  // A scripted failure or a lost connection takes precedence over the status chosen with set_ping.
  if (long st = server("cpi_sess_ping")) return st;
  return dd().ping;
}

long cpi_sess_set_option(long con_id, long option, const cpi_ty_opt_value* value) {
  record("cpi_sess_set_option(" + std::to_string(con_id) + "," + std::to_string(option) + "," +
         std::string(value->file_name, strnlen(value->file_name, sizeof value->file_name)) + ")");
  return server("cpi_sess_set_option");
}

// ---- states ----

long cpi_state_create(long con_id, long, long* out_state) {
  record("cpi_state_create(" + std::to_string(con_id) + ")");
  // States live in the client, so this goes through scripted and not server: they can be created
  // and rolled back while the connection is lost.
  if (long st = scripted("cpi_state_create")) return st;
  *out_state = ++dd().next_state;
  dd().states[*out_state] = std::make_unique<state_data>();
  return 0;
}

long cpi_state_rollback(long state) {
  record("cpi_state_rollback(" + std::to_string(state) + ")");
  if (long st = scripted("cpi_state_rollback")) return st;
  // Erasing the state destroys the copies and new objects it owns, so their handles end here. A
  // scripted failure above returns first and leaves the state open, and open_states still counts
  // it.
  if (!dd().states.erase(state))
    return push_alert(CPI_ALRT_BAD_STATE, "State " + std::to_string(state) + " is not open.");
  return 0;
}

long cpi_state_dump(long state, FILE* stream) {
  record("cpi_state_dump(" + std::to_string(state) + ")");
  fprintf(stream, "state %ld\n", state);
  return 0;
}

// ---- objects ----

namespace {

// A decimal as the double keeps it: "<text> (<precision>,<scale>)".
std::string decimal_text(const cmn_ty_decimal& d) {
  // The text array may be filled to its last byte without a terminator, so the buffer has one
  // more, zeroed. Text "2.50" with precision 5 and scale 2 is kept as "2.50 (5,2)".
  char text[sizeof d.text + 1] = "";
  std::memcpy(text, d.text, sizeof d.text);
  return std::string(text) + " (" + std::to_string(d.precision) + "," + std::to_string(d.scale) + ")";
}

// The record a get hands out (valid until the next get of a decimal).
const cmn_ty_decimal* decimal_of(const std::string& kept) {
  static cmn_ty_decimal block;
  block = cmn_ty_decimal{};
  // Cuts "2.50 (5,2)" back to "2.50". A kept value without a space, such as the initial "0", is
  // taken whole, because find then answers npos. Of the record, just the text is filled in.
  std::string text = kept.substr(0, kept.find(' '));
  std::snprintf(block.text, sizeof block.text, "%s", text.c_str());
  return &block;
}

// cpi_obj_get_mult_fields picks out floats and doubles by the codes 514 and 613, so a change here
// has to be made there too.
long type_code_of(char kind) {
  switch (kind) {
    case 't': return 516;
    case 'm': return 766;
    case 'f': return 514;
    case 'd': return 613;
    default: return 512;
  }
}

}  // namespace

// An object of a defined type outside every state, its fields at their
// empty values; the double keeps it until reset.
long cpi_obj_make(const char* type_name, long, void** out_object) {
  record("cpi_obj_make(" + s(type_name) + ")");
  if (long st = scripted("cpi_obj_make")) return st;
  // A null name becomes "(null)" and is refused here unless such a type is defined, before the raw
  // pointer is used to build a string.
  auto t = dd().types.find(s(type_name));
  if (t == dd().types.end()) return push_alert(CPI_ALRT_BAD_TYPE, "No type " + s(type_name));
  // The object keeps id 0, so cpi_obj_update adds nothing for it to a state and cpi_obj_delete
  // refuses it.
  cpi_double_obj* o = cpi_double::make(type_name);
  for (auto& [name, kind] : t->second.fields) o->set(name, kind == 't' ? "" : "0", kind);
  *out_object = o;
  return 0;
}

namespace {

// A number of a decimal field of the double (kind 'm'); any other field is
// refused as the client refuses a field it does not know.
long decimal_field_number(const char* call, const char* type_name, const char* field_name, long value, long* out) {
  record(std::string(call) + "(" + s(type_name) + "." + s(field_name) + ")");
  if (long st = scripted(call)) return st;
  if (field_kind(s(type_name), s(field_name)) != 'm')
    return push_alert(CPI_ALRT_BASE + 24, std::string("Field name '") + s(field_name) + "' does not exist.");
  *out = value;
  return 0;
}

}  // namespace

// A decimal field of the double keeps 2 digits after its point, and sets no
// precision: any whole digits.
long cpi_obj_get_field_scale(const char* type_name, const char* field_name, long* out_scale) {
  return decimal_field_number("cpi_obj_get_field_scale", type_name, field_name, 2, out_scale);
}
long cpi_obj_get_field_precision(const char* type_name, const char* field_name, long* out_precision) {
  return decimal_field_number("cpi_obj_get_field_precision", type_name, field_name, -1, out_precision);
}

// The double's fields are declared as varying texts, decimals (kind 'm') as
// decimals; an unknown field is refused as cpi_obj_get_field_scale refuses it.
long cpi_obj_get_field_db_type(const char* type_name, const char* field_name, long* out_db_type) {
  record("cpi_obj_get_field_db_type(" + s(type_name) + "." + s(field_name) + ")");
  if (long st = scripted("cpi_obj_get_field_db_type")) return st;
  // A type never defined yields 't' for its fields, so they answer 7 instead of being refused.
  const char kind = field_kind(s(type_name), s(field_name));
  if (kind == 0) return push_alert(CPI_ALRT_BASE + 24, std::string("Field name '") + s(field_name) + "' does not exist.");
  *out_db_type = kind == 'm' ? 11 : 7;
  return 0;
}

// The double's database describes no column: each field goes by the kind
// it declares (cpi_obj_get_field_db_type), which records the question.
long cpi_obj_get_field_blank_padded(const char*, const char*, long* out_padded) {
  *out_padded = -1;
  return 0;
}

// Nothing is kept, so nothing is forgotten.
void cpi_obj_forget_column_kinds() {}

long cpi_obj_free(void* object) {
  // Nothing is released: the object stays with its state or the double's own list, and the handle
  // remains usable until that owner goes.
  record("cpi_obj_free(" + obj(object)->type + ")");
  return 0;
}

long cpi_obj_dump(void* object, FILE* stream) {
  record("cpi_obj_dump(" + obj(object)->type + ")");
  fprintf(stream, "object %s\n", obj(object)->type.c_str());
  return 0;
}

// The field's kind decides what value points to: a long, float, double, decimal record or text.
// The line is recorded after the conversion, because it shows the new text.
long cpi_obj_set_field(void* object, const char* field_name, const void* value, long) {
  cpi_double_obj* o = obj(object);
  char kind = field_kind(o->type, field_name);
  auto it = o->fields.find(field_name);
  // The object's own kind beats the definition. For a test-made object of an undefined type,
  // field_kind says 't', and without this a long field would be read as a character pointer.
  if (it != o->fields.end()) kind = it->second.first;
  std::string text;
  char buf[64];
  switch (kind) {
    case 'l': snprintf(buf, sizeof buf, "%ld", *static_cast<const long*>(value)); text = buf; break;
    // %g keeps six significant digits, so a float of 1234567 is stored as "1.23457e+06".
    case 'f': snprintf(buf, sizeof buf, "%g", *static_cast<const float*>(value)); text = buf; break;
    case 'd': snprintf(buf, sizeof buf, "%.15g", *static_cast<const double*>(value)); text = buf; break;
    case 'm': text = decimal_text(*static_cast<const cmn_ty_decimal*>(value)); break;
    // With no known kind the value cannot be read, so the line shows an empty text and the call is
    // refused further down.
    case 0: break;
    default: text = static_cast<const char*>(value); break;
  }
  record("cpi_obj_set_field(" + o->type + "." + field_name + "=" + text + ")");
  if (long st = scripted("cpi_obj_set_field")) return st;
  if (kind == 0)
    return push_alert(CPI_ALRT_BASE + 24,
                      std::string("Field name '") + field_name + "' does not exist.");
  o->fields[field_name] = {kind, text};
  return 0;
}

long cpi_obj_get_field(void* object, const char* field_name, long, void* out_value,
                       long* out_type) {
  cpi_double_obj* o = obj(object);
  record("cpi_obj_get_field(" + o->type + "." + field_name + ")");
  if (long st = scripted("cpi_obj_get_field")) return st;
  auto it = o->fields.find(field_name);
  if (it == o->fields.end())
    return push_alert(CPI_ALRT_BASE + 24,
                      std::string("Field name '") + field_name + "' does not exist.");
  const std::string& text = it->second.second;
  switch (it->second.first) {
    case 'l': *static_cast<long*>(out_value) = atol(text.c_str()); break;
    case 'f': *static_cast<float*>(out_value) = strtof(text.c_str(), nullptr); break;
    case 'd': *static_cast<double*>(out_value) = strtod(text.c_str(), nullptr); break;
    case 'm': *static_cast<const cmn_ty_decimal**>(out_value) = decimal_of(text); break;
    // The text is not copied: the pointer leads into the field's own string and is good until that
    // field is set again or the object goes.
    default: *static_cast<const char**>(out_value) = text.c_str(); break;
  }
  if (out_type) *out_type = type_code_of(it->second.first);
  return 0;
}

// One value word per name, as the object store holds it: a long field's
// number, a pointer for every other kind (floats and doubles in boxes that
// live until the next call).
long cpi_obj_get_mult_fields(void* object, long count, const char* const names[], long,
                             long out_values[], long* out_types) {
  record("cpi_obj_get_mult_fields(" + obj(object)->type + "," + std::to_string(count) + ")");
  if (long st = scripted("cpi_obj_get_mult_fields")) return st;
  static std::vector<double> boxes;
  // Sized before the loop, so the box addresses already stored in out_values do not move while
  // later fields are read.
  boxes.assign(size_t(count > 0 ? count : 0), 0);
  for (long i = 0; i < count; ++i) {
    union {
      long l;
      float f;
      double d;
      const void* p;
    } value{};
    long type = 0;
    // This inner call records and counts itself: reading 3 fields gives 4 recorded lines. If it
    // fails midway, the words before it are already written.
    if (long st = cpi_obj_get_field(object, names[i], 0, &value, &type)) return st;
    if (type == 514 || type == 613) {
      double* box = &boxes[size_t(i)];
      // A float fills just the first bytes of its box, so the reader must read the address as
      // float, not double.
      if (type == 514) *reinterpret_cast<float*>(box) = value.f;
      else *box = value.d;
      out_values[i] = reinterpret_cast<long>(box);
    } else {
      // Reading l also carries the pointers of text and decimal fields, which relies on long being
      // as wide as a pointer.
      out_values[i] = value.l;
    }
    if (out_types) out_types[i] = type;
  }
  return 0;
}

long cpi_obj_id(void* object, cpi_ty_objid* out_objid, long*, const char**, long*) {
  cpi_double_obj* o = obj(object);
  record("cpi_obj_id(" + o->type + ")");
  if (long st = scripted("cpi_obj_id")) return st;
  // A stored id comes first. An object made by a test has id 0 and falls back to its "objid"
  // field, so "17" gives 17; without that field the empty text gives 0.
  long id = o->id ? o->id : atol(o->get("objid").c_str());
  if (out_objid) *out_objid = cpi_ty_objid{type_id(o->type), static_cast<int32_t>(id), 0};
  return 0;
}

// An object's type by its number, as the dictionary numbers it.
long cpi_obj_get_obj_type(void* object, long* out_type_id) {
  cpi_double_obj* o = obj(object);
  record("cpi_obj_get_obj_type(" + o->type + ")");
  if (long st = scripted("cpi_obj_get_obj_type")) return st;
  if (out_type_id) *out_type_id = type_id(o->type);
  return 0;
}

const char* cpi_obj_typename(long id) {
  const std::string* name = type_name(static_cast<int>(id));
  return name ? name->c_str() : nullptr;
}

// The double's objects hold what they were given: no field is changed
// since a read.
long cpi_obj_check_dirty(void* object, const char* field_name, long* out_dirty) {
  record("cpi_obj_check_dirty(" + obj(object)->type + "." + field_name + ")");
  if (long st = scripted("cpi_obj_check_dirty")) return st;
  if (out_dirty) *out_dirty = 0;
  return 0;
}

// Nor is any field read as the rounding of a longer stored number.
long cpi_obj_field_rounded(void* object, const char* field_name, long* out_rounded) {
  record("cpi_obj_field_rounded(" + obj(object)->type + "." + field_name + ")");
  if (long st = scripted("cpi_obj_field_rounded")) return st;
  if (out_rounded) *out_rounded = 0;
  return 0;
}

// ---- alerts ----

long cpi_alert_print(FILE* stream, long options) {
  record("cpi_alert_print(" + std::to_string(options) + ")");
  FILE* out = stream ? stream : stdout;
  // Newest first; with the lowest option bit set, printing stops after that one alert.
  for (auto it = dd().alerts.rbegin(); it != dd().alerts.rend(); ++it) {
    fprintf(out, "%s\n", it->c_str());
    if (options & 1) break;
  }
  return 0;
}

long cpi_alert_clear() {
  record("cpi_alert_clear");
  dd().alerts.clear();
  dd().refused = 0;
  return 0;
}

// Zero in refused means no refusal is pending, so a status of 0 is excluded; otherwise success
// would count as a refused row.
long cpi_alert_row_refused(long status) { return status != 0 && status == dd().refused ? 1 : 0; }
// A failure of the double is never a statement one table's server refused.
long cpi_alert_refused_type(const char* /*type_name*/) { return 0; }
