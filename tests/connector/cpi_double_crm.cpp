// The client-interface double's in-memory CRM: rows, traversal-map queries,
// objects and relations in states, commits, number generation.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "client/cpi/cpi_connector.h"
#include "client/cpi_obj.h"
#include "client/cpi_obj_take.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "cpi_double_data.h"

using namespace cpi_dbl;

namespace {

using level_objs = std::vector<cpi_double_obj*>;

// A missing field or a null value never matches. Long fields compare as numbers and the whole text
// must be one: "042" matches a stored 42, while "42x" and "" do not. Other kinds compare their
// kept text exactly.
bool field_equals(const cpi_double_obj& o, const char* field, const char* value) {
  auto it = o.fields.find(field);
  if (it == o.fields.end() || !value) return false;
  if (it->second.first == 'l') {
    char* end = nullptr;
    long want = strtol(value, &end, 10);
    return end != value && *end == '\0' && atol(it->second.second.c_str()) == want;
  }
  return it->second.second == value;
}

// Compares by the first order field that differs. Missing fields count as empty text, and a
// nonzero direction means ascending.
bool less_by(const cpi_double_obj* a, const cpi_double_obj* b, const cpi_ty_forder* orders,
             int count) {
  for (int k = 0; k < count; ++k) {
    const char* f = orders[k].field;
    auto fa = a->fields.find(f);
    auto fb = b->fields.find(f);
    std::string ta = fa == a->fields.end() ? "" : fa->second.second;
    std::string tb = fb == b->fields.end() ? "" : fb->second.second;
    // Long fields need a numeric comparison, because as text "10" would come before "9".
    bool numeric = fa != a->fields.end() && fa->second.first == 'l';
    int c = numeric ? (atol(ta.c_str()) < atol(tb.c_str()) ? -1 : atol(ta.c_str()) > atol(tb.c_str()))
                    : ta.compare(tb);
    if (c != 0) return orders[k].direction ? c < 0 : c > 0;
  }
  // Ties fall back to the id, so stored rows have one definite order whatever order they were
  // collected in.
  return a->id < b->id;
}

// The state's copy of a stored row, made on first use.
cpi_double_obj* copy_in(state_data* st, long id) {
  // A state holds one copy per row, so a second query hands out the same pointer with the field
  // changes made so far. The search itself runs on the stored rows, so uncommitted changes do not
  // affect which rows are found.
  auto it = st->loaded.find(id);
  if (it != st->loaded.end()) return it->second;
  const cpi_double_obj& stored = *dd().rows.at(id).obj;
  // The copy carries the row's version as of now, which check_commit later compares with the
  // stored one.
  st->owned.push_back(std::make_unique<cpi_double_obj>(stored));
  cpi_double_obj* c = st->owned.back().get();
  st->loaded[id] = c;
  return c;
}

// The conditions must hold together. An operator other than CPI_OP_EQUAL makes the row fail
// instead of raising an error, and a map without a type name accepts rows of every type.
bool matches(const cpi_double_obj& o, const cpi_ty_trav_map& m) {
  if (m.type_name && o.type != m.type_name) return false;
  for (int k = 0; k < m.cond_count; ++k)
    if (m.conds[k].op != CPI_OP_EQUAL || !field_equals(o, m.conds[k].field, m.conds[k].value))
      return false;
  return true;
}

// The stored rows of one level: of the type, or related to the parent
// level's objects.
std::vector<const cpi_double_obj*> level_rows(const cpi_ty_trav_map& m,
                                              const std::vector<level_objs>& done) {
  std::vector<const cpi_double_obj*> found;
  if (m.kind & CPI_KIND_TYPE) {
    for (auto& [id, r] : dd().rows)
      if (matches(*r.obj, m)) found.push_back(r.obj.get());
  } else if (!(m.kind & CPI_KIND_ROOT_REL)) {
    // The parent index is usable because check_levels has run and lets a related level refer just
    // to an earlier one, which done already holds.
    for (cpi_double_obj* parent : done[static_cast<size_t>(m.parent)]) {
      for (auto& [from, rel, to] : dd().relations) {
        if (from != parent->id || !m.rel_name || rel != m.rel_name) continue;
        // A relation can outlast its row, since store_remove leaves relations in place, so a
        // missing target is passed over.
        auto r = dd().rows.find(to);
        if (r == dd().rows.end() || !matches(*r->second.obj, m)) continue;
        // A row related to two parents is listed once, at the place where it was first reached.
        if (std::find(found.begin(), found.end(), r->second.obj.get()) == found.end())
          found.push_back(r->second.obj.get());
      }
    }
  }
  // Without orders, the rows keep the order of the row map or, for a related level, that of the
  // parents and then of their relations.
  if (m.order_count > 0)
    std::stable_sort(found.begin(), found.end(), [&](const cpi_double_obj* a, const cpi_double_obj* b) {
      return less_by(a, b, m.orders, m.order_count);
    });
  return found;
}

// Checks a query's levels as the client interface does; 0 or a pushed code.
long check_levels(long count, const cpi_ty_trav_map* maps) {
  for (long i = 0; i < count; ++i) {
    const cpi_ty_trav_map& m = maps[i];
    // A related level is one with neither kind bit set; it alone needs a parent. As the parent
    // must be smaller than the level's own index, level 0 can never be related.
    bool related = !(m.kind & CPI_KIND_TYPE) && !(m.kind & CPI_KIND_ROOT_REL);
    if (related && (m.parent < 0 || m.parent >= i))
      return push_alert(CPI_ALRT_BAD_PARENT, "Bad parent level " + std::to_string(m.parent));
    const char* type = m.type_name;
    // Nothing is known about an undefined type, so its conditions and its relation go unchecked.
    if (type && !dd().types.count(type)) continue;
    for (int k = 0; k < m.cond_count; ++k)
      if (type && field_kind(type, m.conds[k].field) == 0)
        return push_alert(CPI_ALRT_BAD_PARAM, std::string("No field ") + m.conds[k].field);
    // The name is looked up together with the parent level's type: a relation declared from "site"
    // is unknown when the parent level reads "contact".
    if (related && type && !dd().relation_names.count({maps[m.parent].type_name
                                                           ? maps[m.parent].type_name
                                                           : "",
                                                       s(m.rel_name)}))
      return push_alert(CPI_ALRT_BAD_RELATION, "No relation " + s(m.rel_name));
  }
  return 0;
}

// Builds the text of the recorded query, one part per level, each opened by a semicolon. Tests
// select calls by the start of their line, so the order and spelling of the parts matter to them.
std::string describe(long count, const cpi_ty_trav_map* maps) {
  std::ostringstream line;
  for (long i = 0; i < count; ++i) {
    const cpi_ty_trav_map& m = maps[i];
    // The casts to int make flag, and direction below, print as numbers even if the fields are
    // char-sized.
    line << ";" << s(m.type_name) << " kind=" << m.kind << " flag=" << int(m.flag);
    if (m.rel_name) line << " rel=" << m.rel_name;
    if (!(m.kind & CPI_KIND_TYPE)) line << " parent=" << m.parent;
    // A condition for name North appears as " name=North"; an operator other than equal is shown
    // as a question mark.
    for (int k = 0; k < m.cond_count; ++k)
      line << " " << m.conds[k].field << (m.conds[k].op == CPI_OP_EQUAL ? "=" : "?")
           << s(m.conds[k].value);
    for (int k = 0; k < m.order_count; ++k)
      line << " order " << m.orders[k].field << "/" << int(m.orders[k].direction);
  }
  return line.str();
}

cpi_ty_qry_result* make_result(long count, cpi_ty_trav_map* maps,
                               const std::vector<level_objs>& levels) {
  auto* r = new cpi_ty_qry_result{};
  r->levels = count;
  r->entries = new cpi_ty_level_entry[static_cast<size_t>(count)]();
  for (long i = 0; i < count; ++i) {
    // A scripted answer may have fewer levels than the query asked for, and an undefined type has
    // none; the missing ones get a count of 0.
    size_t n = static_cast<size_t>(i) < levels.size() ? levels[static_cast<size_t>(i)].size() : 0;
    r->entries[i].count = static_cast<int32_t>(n);
    // One zeroed slot more than needed gives an empty level a real array and ends each list with a
    // null pointer.
    r->entries[i].objects = new void*[n + 1]();
    for (size_t k = 0; k < n; ++k) r->entries[i].objects[k] = levels[static_cast<size_t>(i)][k];
    // The map's result points into this block, so it ends when the result is freed.
    maps[i].result = &r->entries[i];
  }
  // Registration lets cpi_qry_free_results recognise the pointer, reset release it and
  // open_results count it.
  dd().results.insert(r);
  return r;
}

// Resolved at commit time and not when the relation was asked for: a new object had id 0 then, and
// has its real id once apply_commit has stored it.
long stored_id(const end_ref& e) { return e.object ? e.object->id : e.id; }

// An object of an undefined type counts as stamped.
bool stamped(const cpi_double_obj& o) {
  auto t = dd().types.find(o.type);
  return t == dd().types.end() || t->second.stamped;
}

// Whether every change of the state still fits the rows.
long check_commit(const state_data& st) {
  // All checks run before apply_commit writes anything, so a refused commit leaves the rows
  // untouched. A copy read at version 1 is refused once store_set has moved the row to version 2.
  for (cpi_double_obj* o : st.modified) {
    if (!stamped(*o)) continue;
    auto r = dd().rows.find(o->id);
    if (r == dd().rows.end() || r->second.obj->version != o->version)
      return push_alert(CPI_DOUBLE_STALE, "Object " + std::to_string(o->id) +
                                              " was changed or deleted by another user.");
  }
  for (cpi_double_obj* o : st.deleted)
    if (!dd().rows.count(o->id))
      return push_alert(CPI_DOUBLE_STALE, "Object " + std::to_string(o->id) + " is gone.");
  return 0;
}

void apply_relations(state_data& st) {
  // Requests run in the order they were made, so relating and then unrelating the same pair leaves
  // no relation.
  for (const rel_op& op : st.rels) {
    long from = stored_id(op.from);
    long to = stored_id(op.to);
    auto it = std::find(dd().relations.begin(), dd().relations.end(),
                        std::make_tuple(from, op.rel, to));
    // Relating an existing pair again changes nothing, and a pair is skipped when either row is
    // not stored.
    if (op.relate && it == dd().relations.end() && dd().rows.count(from) && dd().rows.count(to))
      dd().relations.emplace_back(from, op.rel, to);
    if (!op.relate && it != dd().relations.end()) dd().relations.erase(it);
  }
}

// The order matters: new objects get their ids first, relations then resolve through those ids,
// and deletions come last so that they also remove relations added in this same commit.
void apply_commit(state_data& st) {
  for (cpi_double_obj* o : st.created) {
    o->id = dd().next_id++;
    o->set("objid", std::to_string(o->id), 'l');
    o->version = 1;
    // The store gets its own copy, while the object handed to the caller stays with the state.
    // Later changes to the handle reach the row through cpi_obj_update and another commit.
    dd().rows[o->id].obj = std::make_unique<cpi_double_obj>(*o);
    dd().rows[o->id].obj->state = 0;
    // Listing the new object as loaded makes a later query in this state return the same handle
    // instead of a second copy.
    st.loaded[o->id] = o;
  }
  for (cpi_double_obj* o : st.modified) {
    if (!dd().rows.count(o->id)) continue;  // an unstamped row gone since
    cpi_double_obj& stored = *dd().rows[o->id].obj;
    // The whole field set is replaced, not just the fields that were changed.
    stored.fields = o->fields;
    // The copy takes over the new version, so a second change and commit from the same state
    // passes check_commit.
    o->version = ++stored.version;
  }
  apply_relations(st);
  for (cpi_double_obj* o : st.deleted) {
    dd().rows.erase(o->id);
    auto& rels = dd().relations;
    // Removes relations on either end of the deleted row.
    rels.erase(std::remove_if(rels.begin(), rels.end(),
                              [&](auto& t) { return std::get<0>(t) == o->id || std::get<2>(t) == o->id; }),
               rels.end());
  }
  // The state stays open after a commit; emptied lists keep the next commit from storing the same
  // objects again.
  st.created.clear();
  st.modified.clear();
  st.deleted.clear();
  st.rels.clear();
  ++dd().commits;
}

std::string objid_text(const cpi_ty_objid* id) {
  return id ? std::to_string(id->id_number) : "(null)";
}

// An end given by id needs a nonzero number, as 0 is the id of an object not stored yet.
long check_end(const cpi_double_obj* handle, const cpi_ty_objid* id, bool by_id) {
  if (by_id && (!id || id->id_number == 0))
    return push_alert(CPI_ALRT_BAD_PARAM, "Object id without id number.");
  if (!by_id && !handle) return push_alert(CPI_ALRT_BAD_PARAM, "Null object.");
  return 0;
}

// Just queues the request after checking it; relations change when the state commits. The ends are
// kept as a handle or an id for stored_id to resolve.
long relate_in_state(const char* fn, long state, end_ref from, const std::string& from_type,
                     end_ref to, const char* rel, long mode) {
  if (long st = scripted(fn)) return st;
  state_data* sd = state_of(state);
  if (!sd) return push_alert(CPI_ALRT_BAD_STATE, "Bad state.");
  // A starting type that is not defined, including the empty name used when an id's type number is
  // unknown, skips the check of the relation name.
  if (dd().types.count(from_type) && !dd().relation_names.count({from_type, s(rel)}))
    return push_alert(CPI_ALRT_BAD_RELATION, "No relation " + s(rel) + " on " + from_type);
  // The low byte of mode decides: 1 relates and any other value unrelates, so a mode of 257
  // relates as well.
  sd->rels.push_back(rel_op{static_cast<signed char>(mode) == 1, from, to, s(rel)});
  return 0;
}

}  // namespace

void cpi_dbl::free_result(cpi_ty_qry_result* r) {
  // Just the arrays are deleted. The objects they point to belong to a state or to the double, so
  // handles outlive the result that delivered them.
  for (long i = 0; i < r->levels; ++i) delete[] r->entries[i].objects;
  delete[] r->entries;
  delete r;
}

// ---- queries ----

long cpi_qry_trav_map_init(long count, cpi_ty_trav_map* maps) {
  for (long i = 0; i < count; ++i) {
    maps[i].rel_name = nullptr;
    maps[i].type_name = nullptr;
    // With -1 left in place, check_levels refuses a related level whose parent was never filled
    // in.
    maps[i].parent = -1;
    maps[i].kind = CPI_KIND_TYPE;
    maps[i].cond_count = 0;
    maps[i].conds = nullptr;
    maps[i].order_count = 0;
    maps[i].orders = nullptr;
    maps[i].result = nullptr;
  }
  return 0;
}

long cpi_qry_traverse_map(long con_id, long state, const cpi_ty_objid*, long count,
                          cpi_ty_trav_map* maps, long, cpi_ty_qry_result** out_result) {
  record("cpi_qry_traverse_map(" + std::to_string(con_id) + "," + std::to_string(state) + "," +
         std::to_string(count) + describe(count, maps) + ")");
  if (long st = server("cpi_qry_traverse_map")) return st;
  // Enforced after the first login of a test, so tests that skip the login can use a made-up
  // connection id.
  if (dd().ever_logged_in && con_id != dd().session) return push_alert(CPI_ALRT_BAD_CON_ID, "Bad connection id.");
  // Tested before the scripted answers, so a type marked by not_a_type fails even with an answer
  // waiting.
  if (dd().not_types.count(s(maps[0].type_name)))
    return push_alert(CPI_ALRT_BAD_TYPE, "Object type '" + s(maps[0].type_name) + "' is not valid.");
  // Levels come from the next queued answer, else from the rows of a defined type, else stay
  // empty. A type that is neither scripted nor defined thus gives a successful query without hits.
  std::vector<level_objs> levels;
  auto it = dd().answers.find(s(maps[0].type_name));
  if (it != dd().answers.end() && !it->second.empty()) {
    levels = it->second.front();
    // Each answer serves one query. This path needs no open state, and the levels are not checked.
    it->second.pop_front();
  } else if (dd().types.count(s(maps[0].type_name))) {
    if (long st = check_levels(count, maps)) return st;
    state_data* sd = state_of(state);
    if (!sd) return push_alert(CPI_ALRT_BAD_STATE, "Bad state.");
    for (long i = 0; i < count; ++i) {
      level_objs objs;
      // Every level is loaded before the next is searched, because a related level starts from the
      // ids of its parent's objects.
      for (const cpi_double_obj* r : level_rows(maps[i], levels))
        objs.push_back(copy_in(sd, r->id));
      levels.push_back(std::move(objs));
    }
  }
  *out_result = make_result(count, maps, levels);
  return 0;
}

long cpi_qry_get_result(cpi_ty_qry_result* result, long level, long, long* out_count,
                        void*** out_objects) {
  record("cpi_qry_get_result(" + std::to_string(level) + ")");
  if (long st = scripted("cpi_qry_get_result")) return st;
  // A null result reads as no hits, so a caller need not tell it apart from an empty query.
  if (!result) {
    *out_count = 0;
    *out_objects = nullptr;
    return 0;
  }
  // The array handed out below still belongs to the result and must not be used after
  // cpi_qry_free_results.
  if (level < 0 || level >= result->levels)
    return push_alert(CPI_ALRT_BAD_PARAM, "Level out of range.");
  *out_count = result->entries[level].count;
  *out_objects = result->entries[level].objects;
  return 0;
}

long cpi_qry_free_results(cpi_ty_qry_result* result) {
  record("cpi_qry_free_results");
  // A null pointer is recorded but returns before scripted, so it does not advance the count that
  // fail works with.
  if (!result) return 0;
  if (long st = scripted("cpi_qry_free_results")) return st;
  // The set knows just the live results, so freeing one twice stops the whole test run instead of
  // corrupting memory. After a scripted failure the result is still registered and can be freed
  // again.
  if (!dd().results.erase(result)) {
    fprintf(stderr, "cpi double: a result freed twice or never made\n");
    abort();
  }
  free_result(result);
  return 0;
}

// ---- objects in states ----

long cpi_obj_create(long state, const char* type_name, long, void** out_object) {
  record("cpi_obj_create(" + std::to_string(state) + "," + s(type_name) + ")");
  if (long st = scripted("cpi_obj_create")) return st;
  state_data* sd = state_of(state);
  if (!sd) return push_alert(CPI_ALRT_BAD_STATE, "Bad state.");
  auto t = dd().types.find(s(type_name));
  if (t == dd().types.end()) return push_alert(CPI_ALRT_BAD_TYPE, "No type " + s(type_name));
  sd->owned.push_back(std::make_unique<cpi_double_obj>());
  cpi_double_obj* o = sd->owned.back().get();
  o->type = type_name;
  o->state = state;
  // The fields start out as the type defines them, with id 0 until a commit stores the object.
  for (auto& [name, kind] : t->second.fields)
    o->set(name, kind == 't' ? "" : "0", kind);
  // The commit writes whatever the fields hold by then, so setting them after creation needs no
  // cpi_obj_update.
  sd->created.push_back(o);
  *out_object = o;
  return 0;
}

long cpi_obj_update(long state, void* object, long) {
  record("cpi_obj_update(" + std::to_string(state) + "," + obj(object)->type + ")");
  if (long st = scripted("cpi_obj_update")) return st;
  state_data* sd = state_of(state);
  cpi_double_obj* o = obj(object);
  // New objects are left out because the created list already covers them, and a second update of
  // the same object adds no second entry, which would raise its version twice.
  if (sd && o->id != 0 && std::find(sd->modified.begin(), sd->modified.end(), o) == sd->modified.end())
    sd->modified.push_back(o);
  return 0;
}

long cpi_obj_delete(long state, void* object, long flags) {
  record("cpi_obj_delete(" + std::to_string(state) + "," + obj(object)->type + "," +
         std::to_string(flags) + ")");
  if (long st = scripted("cpi_obj_delete")) return st;
  state_data* sd = state_of(state);
  if (!sd) return push_alert(CPI_ALRT_BAD_STATE, "Bad state.");
  cpi_double_obj* o = obj(object);
  if (o->id == 0) return push_alert(CPI_ALRT_DELETE_UNSAVED, "Deleting an unsaved object.");
  // The row stays in the store until the commit, so queries made before then still find it.
  sd->deleted.push_back(o);
  return 0;
}

long cpi_state_commit(long state) {
  record("cpi_state_commit(" + std::to_string(state) + ")");
  if (long st = server("cpi_state_commit")) return st;
  state_data* sd = state_of(state);
  if (!sd) return push_alert(CPI_ALRT_BAD_STATE, "Bad state.");
  // On a refusal the state's lists stay as they are, and the caller ends the state with
  // cpi_state_rollback.
  if (long st = check_commit(*sd)) return st;
  apply_commit(*sd);
  return 0;
}

namespace {

// The stored row of a take or drop whose field still reads `value`; null
// when there is none.
const cpi_double_obj* row_holding(const char* type_name, long id, const char* field_name, const char* value) {
  auto r = dd().rows.find(id);
  // Compares the kept text, so a long field matches on its exact spelling. A null value turns into
  // "(null)" and does not match an empty field.
  if (r == dd().rows.end() || r->second.obj->type != type_name || r->second.obj->get(field_name) != s(value))
    return nullptr;
  return r->second.obj.get();
}

// The checks a take or a drop shares: the server, the type and the field.
long change_checks(const char* function, const char* type_name, const char* field_name) {
  // The server is asked first, so a lost connection is reported even when the type or field is
  // wrong too.
  if (long st = server(function)) return st;
  if (!dd().types.count(s(type_name))) return push_alert(CPI_ALRT_BAD_TYPE, "No type " + s(type_name));
  if (field_kind(type_name, s(field_name)) == 0) return push_alert(CPI_ALRT_BAD_PARAM, "No field " + s(field_name));
  return 0;
}

// A key as stored names the row of that id (the double's ids are its keys).
long id_of_key(const char* key) {
  long id = 0;
  const char* end = key + std::strlen(key);
  auto r = std::from_chars(key, end, id);
  // The whole key must be a number: "42" gives 42, while "42x", " 42" and an empty key give 0,
  // which stands for no row.
  return r.ec == std::errc() && r.ptr == end ? id : 0;
}

long take_row(long id, const char* type_name, const char* field_name, const char* from, const char* to,
              long* out_taken) {
  // Finding another value is not an error: the call succeeds and out_taken keeps the 0 its caller
  // set, which tells a client that it came too late.
  if (!row_holding(type_name, id, field_name, from)) return 0;
  // store_set also raises the version, so a state that read a stamped row earlier is refused when
  // it commits a change to it.
  cpi_double::store_set(id, field_name, s(to));
  ++dd().commits;
  *out_taken = 1;
  return 0;
}

// The rows of a first-rows read, in order, up to max_rows.
std::vector<const cpi_double_obj*> first_rows(const char* type_name, const char* field_name, const char* value,
                                              long order_count, const char* const* order_fields, long max_rows) {
  std::vector<cpi_ty_forder> orders;
  // Direction 1 makes less_by sort ascending, with ties in id order.
  for (long k = 0; k < order_count; ++k) orders.push_back({order_fields[k], 1});
  std::vector<const cpi_double_obj*> found;
  for (auto& [id, r] : dd().rows)
    if (r.obj->type == type_name && field_equals(*r.obj, field_name, value)) found.push_back(r.obj.get());
  std::stable_sort(found.begin(), found.end(), [&](const cpi_double_obj* a, const cpi_double_obj* b) {
    return less_by(a, b, orders.data(), static_cast<int>(orders.size()));
  });
  // Cut after sorting, so the rows kept are the first in order and not the first found.
  if (found.size() > static_cast<size_t>(max_rows)) found.resize(static_cast<size_t>(max_rows));
  return found;
}

// Gives lines such as "cpi_obj_first_keys(7,site,name=North order objid max 5)".
std::string first_rows_line(const char* function, long con_id, const char* type_name, const char* field_name,
                            const char* value, long order_count, const char* const* order_fields, long max_rows) {
  std::string line = std::string(function) + "(" + std::to_string(con_id) + "," + s(type_name) + "," +
                     s(field_name) + "=" + s(value);
  for (long k = 0; k < order_count; ++k) line += " order " + s(order_fields[k]);
  return line + " max " + std::to_string(max_rows) + ")";
}

}  // namespace

long cpi_obj_take_field(long con_id, const char* type_name, long id_number, const char* field_name,
                        const char* from, const char* to, long* out_taken) {
  // The expected and the new value are joined by ">", as in "object_verb=update>done". The
  // connection id is recorded but not compared with the session.
  record("cpi_obj_take_field(" + std::to_string(con_id) + "," + s(type_name) + "," +
         std::to_string(id_number) + "," + s(field_name) + "=" + s(from) + ">" + s(to) + ")");
  *out_taken = 0;
  if (long st = change_checks("cpi_obj_take_field", type_name, field_name)) return st;
  return take_row(id_number, type_name, field_name, from, to, out_taken);
}

long cpi_obj_take_key(long con_id, const char* type_name, const char* key, const char* field_name, const char* from,
                      const char* to, long* out_taken) {
  record("cpi_obj_take_key(" + std::to_string(con_id) + "," + s(type_name) + "," + s(key) + "," + s(field_name) +
         "=" + s(from) + ">" + s(to) + ")");
  *out_taken = 0;
  if (long st = change_checks("cpi_obj_take_key", type_name, field_name)) return st;
  return take_row(id_of_key(key), type_name, field_name, from, to, out_taken);
}

long cpi_obj_drop_key(long con_id, const char* type_name, const char* key, const char* field_name, const char* value,
                      long* out_dropped) {
  record("cpi_obj_drop_key(" + std::to_string(con_id) + "," + s(type_name) + "," + s(key) + "," + s(field_name) +
         "=" + s(value) + ")");
  *out_dropped = 0;
  if (long st = change_checks("cpi_obj_drop_key", type_name, field_name)) return st;
  const long id = id_of_key(key);
  // A row that is gone or holds another value is left alone, and the call still succeeds with
  // out_dropped at 0.
  if (!row_holding(type_name, id, field_name, value)) return 0;
  cpi_double::store_remove(id);
  ++dd().commits;
  *out_dropped = 1;
  return 0;
}

long cpi_obj_first_numbers(long con_id, const char* type_name, const char* field_name, const char* value,
                           long order_count, const char* const* order_fields, long max_rows, long* numbers,
                           long* out_count) {
  record(first_rows_line("cpi_obj_first_numbers", con_id, type_name, field_name, value, order_count, order_fields,
                         max_rows));
  *out_count = 0;
  if (long st = change_checks("cpi_obj_first_numbers", type_name, field_name)) return st;
  // At most max_rows entries are written, so the caller's numbers array must have room for that
  // many.
  for (const cpi_double_obj* o : first_rows(type_name, field_name, value, order_count, order_fields, max_rows))
    numbers[(*out_count)++] = o->id;
  return 0;
}

long cpi_obj_first_keys(long con_id, const char* type_name, const char* field_name, const char* value,
                        long order_count, const char* const* order_fields, long max_rows,
                        std::vector<std::string>* keys) {
  record(first_rows_line("cpi_obj_first_keys", con_id, type_name, field_name, value, order_count, order_fields,
                         max_rows));
  // Cleared before the checks, so a failed call leaves no keys from an earlier one.
  keys->clear();
  if (long st = change_checks("cpi_obj_first_keys", type_name, field_name)) return st;
  for (const cpi_double_obj* o : first_rows(type_name, field_name, value, order_count, order_fields, max_rows))
    keys->push_back(std::to_string(o->id));
  return 0;
}

// ---- relations ----

long cpi_rel_objs(long state, void* from, void* to, const char* rel, long mode) {
  record("cpi_rel_objs(" + obj(from)->type + "," + obj(to)->type + "," + s(rel) + "," +
         std::to_string(mode) + ")");
  // Both ends are passed as handles, so objects created in this state can be related before they
  // have an id.
  return relate_in_state("cpi_rel_objs", state, {obj(from), 0}, obj(from)->type, {obj(to), 0},
                         rel, mode);
}

long cpi_rel_toid(long state, void* from, const cpi_ty_objid* to, const char* rel, long mode) {
  record("cpi_rel_toid(" + obj(from)->type + "," + objid_text(to) + "," + s(rel) + "," +
         std::to_string(mode) + ")");
  // Has to come first, as the id is dereferenced below. It also returns before scripted, so a
  // refused id does not advance the call count.
  if (long st = check_end(nullptr, to, true)) return st;
  return relate_in_state("cpi_rel_toid", state, {obj(from), 0}, obj(from)->type,
                         {nullptr, to->id_number}, rel, mode);
}

long cpi_rel_fromid(long state, const cpi_ty_objid* from, void* to, const char* rel, long mode) {
  record("cpi_rel_fromid(" + objid_text(from) + "," + obj(to)->type + "," + s(rel) + "," +
         std::to_string(mode) + ")");
  if (long st = check_end(nullptr, from, true)) return st;
  // The mask leaves just the type number of the word, which names the type whose relations are
  // checked.
  const std::string* type = type_name(from->type_word & CPI_OBJID_TYPE_MASK);
  return relate_in_state("cpi_rel_fromid", state, {nullptr, from->id_number}, type ? *type : "",
                         {obj(to), 0}, rel, mode);
}

long cpi_rel_ids(long state, const cpi_ty_objid* from, const cpi_ty_objid* to, const char* rel,
                 long mode) {
  record("cpi_rel_ids(" + objid_text(from) + "," + objid_text(to) + "," + s(rel) + "," +
         std::to_string(mode) + ")");
  if (long st = check_end(nullptr, from, true)) return st;
  if (long st = check_end(nullptr, to, true)) return st;
  const std::string* type = type_name(from->type_word & CPI_OBJID_TYPE_MASK);
  return relate_in_state("cpi_rel_ids", state, {nullptr, from->id_number}, type ? *type : "",
                         {nullptr, to->id_number}, rel, mode);
}

// ---- number generation ----

long cpi_utl_num_gen(const char* scheme_name, long size, char* out_buffer) {
  record("cpi_utl_num_gen(" + s(scheme_name) + "," + std::to_string(size) + ")");
  if (long st = server("cpi_utl_num_gen")) return st;
  auto it = dd().schemes.find(s(scheme_name));
  if (it == dd().schemes.end())
    return push_alert(CPI_ALRT_APP_ERROR, "No numbering scheme " + s(scheme_name));
  char number[64];
  // Pads with zeros to the scheme's width: width 5 and counter 42 give "00042", and the prefix
  // "C-" makes it "C-00042". The counter moves on even if the buffer then proves too small.
  snprintf(number, sizeof number, "%0*ld", it->second.width, it->second.next++);
  std::string text = it->second.prefix + number;
  // size includes the terminator: the 7 characters of "C-00042" need a buffer of at least 8.
  if (static_cast<long>(text.size()) >= size)
    return push_alert(CPI_ALRT_BAD_PARAM, "Generated number longer than the buffer.");
  memcpy(out_buffer, text.c_str(), text.size() + 1);
  return 0;
}

// ---- the tests' view of the CRM ----

void cpi_double::define(const std::string& type,
                        const std::vector<std::pair<std::string, char>>& fields) {
  // Type numbers follow the count of types so far, so after a reset the first type gets 200 and
  // the next 201.
  type_def def{static_cast<int>(200 + dd().types.size()), {}};
  for (auto& [name, kind] : fields) def.fields[name] = kind;
  // Set after the given fields, so "objid" is a long whatever kind the caller listed for it.
  def.fields["objid"] = 'l';
  dd().types[type] = std::move(def);
}

void cpi_double::not_a_type(const std::string& type) { dd().not_types.insert(type); }

// The type must be defined before this call, since at throws for an unknown name.
void cpi_double::unstamped(const std::string& type) { dd().types.at(type).stamped = false; }

void cpi_double::relation(const std::string& from_type, const std::string& name,
                          const std::string&) {
  // The target type is not kept; the type name of the query level filters what a relation leads
  // to.
  dd().relation_names.insert({from_type, name});
}

void cpi_double::scheme(const std::string& name, const std::string& prefix, long start,
                        int width) {
  dd().schemes[name] = scheme_def{prefix, start, width};
}

void cpi_double::next_id(long id) { dd().next_id = id; }

long cpi_double::insert(const std::string& type,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  auto o = std::make_unique<cpi_double_obj>();
  o->type = type;
  o->id = dd().next_id++;
  o->version = 1;
  // Fields start with their default values, so a row has every defined field even when values
  // names just a few. The type must be defined, or at throws.
  for (auto& [name, kind] : dd().types.at(type).fields) o->set(name, kind == 't' ? "" : "0", kind);
  for (auto& [name, value] : values) o->set(name, value, field_kind(type, name));
  // Written last, so a value passed for "objid" cannot disagree with the row's id.
  o->set("objid", std::to_string(o->id), 'l');
  // Read out before the move below leaves o empty.
  long id = o->id;
  dd().rows[id].obj = std::move(o);
  return id;
}

void cpi_double::relate(long from, const std::string& rel, long to) {
  if (!related(from, rel, to)) dd().relations.emplace_back(from, rel, to);
}

void cpi_double::store_set(long id, const std::string& field, const std::string& value) {
  cpi_double_obj& o = *dd().rows.at(id).obj;
  o.set(field, value, field_kind(o.type, field));
  // The raised version is what makes a state holding an older copy of a stamped row fail its
  // commit.
  ++o.version;
}

void cpi_double::store_remove(long id) { dd().rows.erase(id); }

bool cpi_double::exists(long id) { return dd().rows.count(id) != 0; }

std::string cpi_double::field(long id, const std::string& name) {
  auto r = dd().rows.find(id);
  return r == dd().rows.end() ? std::string() : r->second.obj->get(name);
}

std::vector<long> cpi_double::rows(const std::string& type) {
  std::vector<long> out;
  for (auto& [id, r] : dd().rows)
    if (r.obj->type == type) out.push_back(id);
  return out;
}

std::vector<long> cpi_double::find(const std::string& type, const std::string& f,
                                   const std::string& value) {
  std::vector<long> out;
  for (long id : rows(type))
    if (dd().rows[id].obj->get(f) == value) out.push_back(id);
  return out;
}

bool cpi_double::related(long from, const std::string& rel, long to) {
  return std::find(dd().relations.begin(), dd().relations.end(), std::make_tuple(from, rel, to)) !=
         dd().relations.end();
}

std::vector<long> cpi_double::related_to(long from, const std::string& rel) {
  std::vector<long> out;
  for (auto& [f, r, t] : dd().relations)
    if (f == from && r == rel) out.push_back(t);
  return out;
}

// Successful takes and drops of single rows count here as well as state commits.
long cpi_double::commits() { return dd().commits; }
