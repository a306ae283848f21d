// Random sequences of the guide's calls on the types of docs/own_type.sql,
// through liborbisan.so, checked after each step against a model of every
// handle, owner and row (host_model.h): states made, committed and rolled
// back; objects created, made, copied, added, removed, freed and deleted at
// once; relations made and cancelled by handle and by id from either end;
// queries of the assets with their locations in a state and without one,
// and their results freed. After each call its answer is compared with the
// model's, then every handle's life (cpi_obj_id answers for a live one,
// 0x2c0000d for an ended one), every state's count, and every row, read
// with plain SQL; and every live state's self-check (ORBISAN_SELF_CHECK: each
// count compares every structure the state keeps, its counted lists too,
// with a walk of its entries). Reads by index, of every type and of each,
// are among the calls drawn, and so are cpi_obj_set_modified on any object
// (an object a state holds as one of its objects, however it came in, is
// marked, its field written by the commit that follows at once: a price
// finer than its column reads after that commit as its row holds it; any
// other object answers 1) and cpi_obj_find_related_in_state, which sends no
// statement (the session's SQL log does not grow) and lists only objects
// the state holds.
//
// The seed is printed; ORBISAN_MODEL_SEED sets it (kDefaultSeed in CI, so
// that a run of the suites fails only where the library changed; `random`
// draws one), ORBISAN_MODEL_STEPS sets the run's length (kDefaultSteps in
// CI). A mismatch prints the seed, the
// step and every call made up to it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "client/host/host_model.h"
#include "client/host/host_session.h"
#include "core/cmn/cmn_dec_rec.h"

namespace {

using host::Session;
using model::end;
using model::kAsset;
using model::kLocation;
using model::type_t;

constexpr long kLocationType = 4200;
constexpr long kAssetType = 4201;
constexpr int kMaxStates = 3;
constexpr int kMaxResults = 2;
// Steps of a run in CI: each step is a call or two and a few statements
// on the server; .ci/run's budget holds these with room to spare.
constexpr long kDefaultSteps = 300;
constexpr long kDefaultSeed = 138;
// Ended handles whose refusal is checked after each step (the newest).
constexpr size_t kEndedChecked = 64;

const char* type_name(type_t t) { return t == kAsset ? "asset" : "location"; }
long type_id(type_t t) { return t == kAsset ? kAssetType : kLocationType; }

std::string hex(long code) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(code));
  return text;
}

long env_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// How many objects a run keeps at most: few in the crowded mode, where the
// relations pile up among them.
struct limits {
  long assets;
  long locations;
  int relate_weight;
};

class ClientModelOnMariaDb : public Session {
 protected:
  // The types of docs/own_type.sql are loaded into the file's database
  // before the first login reads its schema; each run starts with no row.
  void SetUp() override {
    // Every count of a state's objects (after each step, for each live
    // state) also compares every structure the state keeps with a walk.
    setenv("ORBISAN_SELF_CHECK", "1", 1);
    prepare_database();
    if (HasFatalFailure()) return;
    if (typed_ != &db()) {
      ASSERT_TRUE(db().load(std::string(ORBISAN_SOURCE_DIR) + "/docs/own_type.sql"));
      typed_ = &db();
    }
    ASSERT_TRUE(db().run("delete from table_asset\n/\ndelete from table_location"));
    ASSERT_EQ(login(), 0) << alerts();
    cpi_alert_clear();
  }

  void run(const limits& lim);
  void TearDown() override {
    Session::TearDown();
    if (sql_log_.empty()) return;
    std::remove(sql_log_.c_str());
    std::remove(sql_log_.substr(0, sql_log_.rfind('/')).c_str());
  }

 private:
  // The calls, each with its model's expectation; false on a mismatch.
  bool step();
  bool op_state_create();
  bool op_rollback();
  bool op_commit();
  bool commit(int s, bool may_unrelate);
  bool op_mark();
  bool mark_and_commit(int s, int o);
  bool price_reads_its_row(int o, const std::string& want);
  bool op_related();
  long sql_log_size() const;
  bool op_create();
  bool op_make();
  bool op_copy();
  bool op_add();
  bool op_remove();
  bool op_free();
  bool op_relate();
  int end_with_row(int s, type_t t);
  bool relate_call(int s, const end& asset, const end& location, bool relate, bool far);
  bool op_query(bool in_state);
  bool op_query_no_state() { return op_query(false); }
  bool op_query_in_state() { return op_query(true); }
  bool op_free_result();
  bool op_delete_now();
  bool op_read_index();
  bool read_index(int s, const char* type, int want_type);
  bool checked();
  void finish();

  // A mismatch: a test failure with the seed and the calls up to it.
  bool mismatch(const std::string& what);
  bool answer(long got, long expected, const std::string& call);
  void note(const std::string& call) { log_.push_back(std::to_string(step_) + ": " + call); }

  int pick(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
  bool chance(int percent) { return pick(100) < percent; }
  int live_state();
  int open_result();
  int valid_object(type_t t, bool stored);
  int valid_any();
  std::string name(int o) const;
  std::string state_name(int s) const { return "s" + std::to_string(s); }
  long fresh_count(type_t t) const;
  long object_num(void* h);
  bool found_level(void* result, long level, int s, int r, type_t t, std::vector<int>* found);
  bool check_rows();
  bool check_handles();
  bool check_found_by_id();

  static inline testdb::database* typed_ = nullptr;
  model::world w_;
  std::mt19937_64 rng_;
  limits lim_{};
  long seed_ = 0;
  long step_ = 0;
  std::vector<std::string> log_;
  std::map<std::string, std::map<long, long>> tally_;  // call -> answer -> how often
  long added_before_insert_ = 0;                       // objects added while another state was to insert them
  std::string sql_log_;                                // the session's SQL log, once op_related turned it on
};

void ClientModelOnMariaDb::run(const limits& lim) {
  lim_ = lim;
  const char* asked = std::getenv("ORBISAN_MODEL_SEED");
  if (asked && std::string(asked) == "random") {
    std::random_device device;
    seed_ = static_cast<long>(device() % 1000000007u);
  } else {
    seed_ = env_number("ORBISAN_MODEL_SEED", kDefaultSeed);
  }
  const long steps = env_number("ORBISAN_MODEL_STEPS", kDefaultSteps);
  std::cout << "ORBISAN_MODEL_SEED=" << seed_ << " ORBISAN_MODEL_STEPS=" << steps << std::endl;
  rng_.seed(static_cast<unsigned long>(seed_));
  for (step_ = 1; step_ <= steps; ++step_)
    if (!step() || !checked()) return;
  finish();
  std::cout << steps << " steps agreed with the model; rows " << w_.rows_text() << "\nthe calls' answers:";
  for (const auto& [call, answers] : tally_) {
    std::cout << "\n  " << call;
    for (const auto& [code, n] : answers) std::cout << " 0x" << std::hex << code << std::dec << ": " << n;
  }
  std::cout << "\nlinks written by commits: " << w_.links_written
            << "\nobjects added to a state while another state was still to insert them: " << added_before_insert_
            << std::endl;
}

bool ClientModelOnMariaDb::mismatch(const std::string& what) {
  std::string calls;
  for (const std::string& line : log_) calls += "  " + line + "\n";
  ADD_FAILURE() << "ORBISAN_MODEL_SEED=" << seed_ << ": step " << step_ << ": " << what << "\nthe model's rows "
                << w_.rows_text() << "\nthe calls:\n" << calls;
  return false;
}

bool ClientModelOnMariaDb::answer(long got, long expected, const std::string& call) {
  ++tally_[call.substr(0, call.find('('))][got];
  note(call + " = " + hex(got));
  if (got == expected) {
    cpi_alert_clear();
    return true;
  }
  return mismatch(call + " answered " + hex(got) + ", the model " + hex(expected) + "\n" + alerts());
}

bool ClientModelOnMariaDb::step() {
  using call = bool (ClientModelOnMariaDb::*)();
  const struct {
    int weight;
    call make;
  } calls[] = {
      {3, &ClientModelOnMariaDb::op_state_create},
      {2, &ClientModelOnMariaDb::op_rollback},
      {6, &ClientModelOnMariaDb::op_commit},
      {8, &ClientModelOnMariaDb::op_create},
      {2, &ClientModelOnMariaDb::op_make},
      {2, &ClientModelOnMariaDb::op_copy},
      {3, &ClientModelOnMariaDb::op_add},
      {3, &ClientModelOnMariaDb::op_remove},
      {4, &ClientModelOnMariaDb::op_free},
      {lim_.relate_weight, &ClientModelOnMariaDb::op_relate},
      {3, &ClientModelOnMariaDb::op_free_result},
      {4, &ClientModelOnMariaDb::op_delete_now},
      {2, &ClientModelOnMariaDb::op_query_no_state},
      {3, &ClientModelOnMariaDb::op_query_in_state},
      {4, &ClientModelOnMariaDb::op_read_index},
      {3, &ClientModelOnMariaDb::op_mark},
      {3, &ClientModelOnMariaDb::op_related},
  };
  int total = 0;
  for (const auto& c : calls) total += c.weight;
  int r = pick(total);
  size_t i = 0;
  while (r >= calls[i].weight) r -= calls[i++].weight;
  return (this->*calls[i].make)();
}

int ClientModelOnMariaDb::live_state() {
  std::vector<int> live;
  for (size_t s = 0; s < w_.states.size(); ++s)
    if (w_.states[s].live) live.push_back(static_cast<int>(s));
  return live.empty() ? -1 : live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
}

int ClientModelOnMariaDb::open_result() {
  std::vector<int> open;
  for (size_t r = 0; r < w_.results.size(); ++r)
    if (w_.results[r].open) open.push_back(static_cast<int>(r));
  return open.empty() ? -1 : open[static_cast<size_t>(pick(static_cast<int>(open.size())))];
}

int ClientModelOnMariaDb::valid_object(type_t t, bool stored) {
  std::vector<int> out;
  for (int o : w_.valid_objects())
    if (w_.objs[o].type == t && (!stored || w_.objs[o].num != 0)) out.push_back(o);
  return out.empty() ? -1 : out[static_cast<size_t>(pick(static_cast<int>(out.size())))];
}

int ClientModelOnMariaDb::valid_any() { return valid_object(chance(50) ? kAsset : kLocation, false); }

std::string ClientModelOnMariaDb::name(int o) const {
  const model::object& x = w_.objs[o];
  return "o" + std::to_string(o) + "/*" + type_name(x.type) + " " + std::to_string(x.num) + "*/";
}

long ClientModelOnMariaDb::fresh_count(type_t t) const {
  long n = t == kAsset ? static_cast<long>(w_.assets.size()) : static_cast<long>(w_.locations.size());
  for (const model::object& x : w_.objs)
    if (x.valid && x.type == t && x.num == 0) ++n;
  return n;
}

long ClientModelOnMariaDb::object_num(void* h) {
  cpi_ty_objid id{};
  if (cpi_obj_id(h, &id, nullptr, nullptr, nullptr) != 0) return -1;
  return id.id_number;
}

bool ClientModelOnMariaDb::op_state_create() {
  int live = 0;
  for (const model::state& s : w_.states) live += s.live ? 1 : 0;
  if (live >= kMaxStates) return true;
  long id = 0;
  const long st = cpi_state_create(con_, 0, &id);
  model::state s;
  s.id = id;
  w_.states.push_back(s);
  return answer(st, 0, "cpi_state_create(con, 0, &" + state_name(static_cast<int>(w_.states.size()) - 1) + ")");
}

bool ClientModelOnMariaDb::op_rollback() {
  const int s = live_state();
  if (s < 0) return true;
  w_.rollback(s);
  return answer(cpi_state_rollback(w_.states[s].id), 0, "cpi_state_rollback(" + state_name(s) + ")");
}

bool ClientModelOnMariaDb::op_commit() {
  const int s = live_state();
  return s < 0 || commit(s, true);
}

// The state's commit as the model expects it; a refused one may be met by
// the guide's way out (may_unrelate).
bool ClientModelOnMariaDb::commit(int s, bool may_unrelate) {
  const long expected = w_.commit_expect(s);
  const std::vector<int> inserted = expected == 0 ? w_.inserted_by(s) : std::vector<int>{};
  if (!answer(cpi_state_commit(w_.states[s].id), expected, "cpi_state_commit(" + state_name(s) + ")")) return false;
  if (expected != 0) {
    // The guide's way out: unrelate the pair, which cancels its relate
    // (named from either end, as it was named or otherwise).
    const int i = may_unrelate ? w_.refused_relate(s) : -1;
    if (i < 0 || !chance(70)) return true;
    const model::pending p = w_.states[s].rels[static_cast<size_t>(i)];
    return relate_call(s, p.asset, p.location, false, chance(50));
  }
  // New ids: each given once, whatever the type's counter says.
  for (int o : inserted) {
    model::object& x = w_.objs[o];
    x.num = object_num(x.handle);
    x.created_in = -1;
    std::vector<long>& given = w_.given[x.type];
    if (x.num <= 0 || std::find(given.begin(), given.end(), x.num) != given.end())
      return mismatch(name(o) + " was given the id number " + std::to_string(x.num) + " by the commit");
    given.push_back(x.num);
    if (x.type == kAsset) w_.assets[x.num] = 0;
    else w_.locations.insert(x.num);
  }
  w_.commit_apply(s);
  return true;
}

// cpi_obj_set_modified on any object: one a state holds as one of its
// objects is marked (0), whatever way it came in (created, made and
// updated, added from another state, a result or no owner, found by a
// query), and the commit that follows at once writes the field set before
// the mark; any other object (an end its relations hold only by handle, an
// object of no state) answers 1 and is not marked. A mark is drawn only
// where the model knows what the commit does with it: a stored object whose
// row is there, in a state whose commit goes through.
bool ClientModelOnMariaDb::op_mark() {
  // Mostly a state whose commit goes through and a stored object of its own.
  int s = live_state();
  std::vector<int> ready, markable;
  for (size_t k = 0; k < w_.states.size(); ++k)
    if (w_.states[k].live && w_.commit_expect(static_cast<int>(k)) == 0) ready.push_back(static_cast<int>(k));
  if (!ready.empty() && chance(80)) s = ready[static_cast<size_t>(pick(static_cast<int>(ready.size())))];
  if (s < 0) return true;
  for (int k : w_.valid_objects())
    if (w_.objs[k].entries.count(s) && w_.objs[k].num != 0) markable.push_back(k);
  const int o = !markable.empty() && chance(75) ? markable[static_cast<size_t>(pick(static_cast<int>(markable.size())))]
                                                : valid_any();
  if (o < 0) return true;
  const model::object& x = w_.objs[o];
  const std::string call = "cpi_obj_set_modified(" + state_name(s) + ", " + name(o) + ")";
  if (!x.entries.count(s)) return answer(cpi_obj_set_modified(w_.states[s].id, x.handle), model::kNotMarked, call);
  if (x.num == 0 || !w_.row_alive(x.type, x.num) || w_.commit_expect(s) != 0) return true;
  return mark_and_commit(s, o);
}

// An asset's price finer than its column (three places in number(9,2)),
// or a location's name, set and marked, and the state committed: the
// asset's price reads as its row holds it, rounded to two places.
bool ClientModelOnMariaDb::mark_and_commit(int s, int o) {
  const model::object& x = w_.objs[o];
  std::string rounded;
  if (x.type == kAsset) {
    const long thousandths = pick(10000000);
    const long hundredths = (thousandths + 5) / 10;  // half away from zero: all are positive
    char given[32], row[32];
    std::snprintf(given, sizeof given, "%ld.%03ld", thousandths / 1000, thousandths % 1000);
    std::snprintf(row, sizeof row, "%ld.%02ld", hundredths / 100, hundredths % 100);
    rounded = row;
    cmn_ty_decimal price{};
    std::snprintf(price.text, sizeof price.text, "%s", host::user_number(given).c_str());
    price.scale = 3;
    if (!answer(cpi_obj_set_field(x.handle, "price", &price, 0), 0,
                "cpi_obj_set_field(" + name(o) + ", \"price\", " + given + ")"))
      return false;
  } else if (!answer(cpi_obj_set_field(x.handle, "name", "marked", 0), 0,
                     "cpi_obj_set_field(" + name(o) + ", \"name\", \"marked\")")) {
    return false;
  }
  if (!answer(cpi_obj_set_modified(w_.states[s].id, x.handle), 0,
              "cpi_obj_set_modified(" + state_name(s) + ", " + name(o) + ")") ||
      !commit(s, false))
    return false;
  return x.type != kAsset || price_reads_its_row(o, rounded);
}

// The committed asset's price reads `want` (with '.') with its text's
// counts, clean, and its row holds the same.
bool ClientModelOnMariaDb::price_reads_its_row(int o, const std::string& want) {
  const model::object& x = w_.objs[o];
  const cmn_ty_decimal* price = nullptr;
  long dirty = -1;
  if (cpi_obj_get_field(x.handle, "price", 0, &price, nullptr) != 0 || price == nullptr ||
      cpi_obj_check_dirty(x.handle, "price", &dirty) != 0)
    return mismatch(name(o) + "'s price cannot be read\n" + alerts());
  const long scale = static_cast<long>(want.size() - want.find('.') - 1);
  const long digits = static_cast<long>(want.size()) - 1;
  if (price->text != host::user_number(want) || price->precision != digits || price->scale != scale || dirty != 0)
    return mismatch(name(o) + " reads the price '" + price->text + "' (" + std::to_string(price->precision) + ", " +
                    std::to_string(price->scale) + (dirty ? ", dirty" : "") + ") after its commit, not '" +
                    want + "'");
  const std::string row = sql("select price from table_asset where objid = " + std::to_string(x.num));
  if (row != want + ";") return mismatch(name(o) + "'s row holds the price " + row + " not " + want);
  return true;
}

long ClientModelOnMariaDb::sql_log_size() const {
  std::FILE* f = std::fopen(sql_log_.c_str(), "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

// cpi_obj_find_related_in_state of any object through its type's relation:
// answered from the state alone, with no statement sent (the session's SQL
// log stays as it was), listing only objects the state holds.
bool ClientModelOnMariaDb::op_related() {
  // Mostly a new object of the state: its pending relates are listed.
  const int s = live_state();
  if (s < 0) return true;
  std::vector<int> fresh;
  for (int k : w_.valid_objects())
    if (w_.objs[k].num == 0 && w_.holds(s, k)) fresh.push_back(k);
  const int o =
      !fresh.empty() && chance(75) ? fresh[static_cast<size_t>(pick(static_cast<int>(fresh.size())))] : valid_any();
  if (o < 0) return true;
  if (sql_log_.empty()) {
    sql_log_ = host::make_cache_folder("model_sql") + "/sql.log";
    cpi_ty_opt_value log{};
    std::snprintf(log.file_name, sizeof log.file_name, "%s", sql_log_.c_str());
    if (!answer(cpi_sess_set_option(con_, CPI_OPT_SQL_LOG_FILE, &log), 0, "cpi_sess_set_option(con, SQL log)"))
      return false;
  }
  const model::object& x = w_.objs[o];
  const char* rel = x.type == kAsset ? "asset2location" : "location2asset";
  const long before = sql_log_size();
  cpi_ty_qry_result* result = nullptr;
  const std::string call = "cpi_obj_find_related_in_state(" + state_name(s) + ", " + name(o) + ", \"" + rel + "\")";
  if (!answer(cpi_obj_find_related_in_state(w_.states[s].id, x.handle, rel, 0, &result), 0, call)) return false;
  const long after = sql_log_size();
  long n = 0;
  void** objects = nullptr;
  const bool read = result == nullptr || cpi_qry_get_result(result, 0, 0, &n, &objects) == 0;
  std::map<void*, int> known;
  for (int k : w_.valid_objects()) known[w_.objs[k].handle] = k;
  std::string stranger;
  for (long i = 0; read && i < n; ++i) {
    auto k = known.find(objects[i]);
    if (k == known.end() || !w_.holds(s, k->second)) stranger = k == known.end() ? "a handle unknown" : name(k->second);
  }
  if (result != nullptr && !answer(cpi_qry_free_results(result), 0, "cpi_qry_free_results(related)")) return false;
  if (before < 0 || after != before)
    return mismatch(call + " sent a statement: the SQL log grew from " + std::to_string(before) + " to " +
                    std::to_string(after) + " bytes");
  if (!read) return mismatch(call + ": its result cannot be read\n" + alerts());
  if (!stranger.empty()) return mismatch(call + " lists " + stranger + ", which the state does not hold");
  return true;
}

bool ClientModelOnMariaDb::op_create() {
  const type_t t = chance(55) ? kAsset : kLocation;
  const int s = live_state();
  if (s < 0 || fresh_count(t) >= (t == kAsset ? lim_.assets : lim_.locations)) return true;
  void* h = nullptr;
  const long st = cpi_obj_create(w_.states[s].id, type_name(t), 0, &h);
  const int o = w_.add_object(h, t, 0);
  w_.objs[o].entries.insert(s);
  w_.objs[o].created_in = s;
  return answer(st, 0, std::string("cpi_obj_create(") + state_name(s) + ", \"" + type_name(t) + "\", 0, &" +
                           name(o) + ")");
}

bool ClientModelOnMariaDb::op_make() {
  const type_t t = chance(50) ? kAsset : kLocation;
  if (fresh_count(t) >= (t == kAsset ? lim_.assets : lim_.locations)) return true;
  void* h = nullptr;
  const long st = cpi_obj_make(type_name(t), 0, &h);
  const int o = w_.add_object(h, t, 0);
  return answer(st, 0, std::string("cpi_obj_make(\"") + type_name(t) + "\", 0, &" + name(o) + ")");
}

bool ClientModelOnMariaDb::op_copy() {
  const int from = valid_object(chance(50) ? kAsset : kLocation, true);
  if (from < 0) return true;
  void* h = nullptr;
  const long st = cpi_obj_copy(w_.objs[from].handle, &h, 0);
  const int o = w_.add_object(h, w_.objs[from].type, w_.objs[from].num);
  return answer(st, 0, "cpi_obj_copy(" + name(from) + ", &" + name(o) + ", 0)");
}

bool ClientModelOnMariaDb::op_add() {
  const int s = live_state(), o = valid_any();
  if (s < 0 || o < 0 || w_.objs[o].entries.count(s)) return true;
  // (An object whose row the state holds under another handle of its own
  // is left out: the guide does not say which handle the state keeps.)
  for (int other : w_.valid_objects())
    if (w_.objs[other].entries.count(s) && w_.objs[o].num != 0 && w_.objs[other].num == w_.objs[o].num &&
        w_.objs[other].type == w_.objs[o].type)
      return true;
  // An object another state's commit inserts later: this state finds it by
  // the id that commit gives it (counted for the run's summary).
  if (w_.objs[o].num == 0 && w_.objs[o].created_in >= 0 && w_.objs[o].created_in != s) ++added_before_insert_;
  w_.add(s, o);
  return answer(cpi_obj_add(w_.states[s].id, w_.objs[o].handle, 0), 0,
                "cpi_obj_add(" + state_name(s) + ", " + name(o) + ", 0)");
}

bool ClientModelOnMariaDb::op_remove() {
  const int s = live_state(), o = valid_any();
  if (s < 0 || o < 0) return true;
  const long expected = w_.remove(s, o);
  return answer(cpi_obj_remove(w_.states[s].id, w_.objs[o].handle), expected,
                "cpi_obj_remove(" + state_name(s) + ", " + name(o) + ")");
}

bool ClientModelOnMariaDb::op_free() {
  int o = valid_any();
  if (chance(10) && !w_.ended.empty()) o = w_.ended[static_cast<size_t>(pick(static_cast<int>(w_.ended.size())))];
  if (o < 0) return true;
  // An ended handle long past its end may name a newer record (the guide's
  // figure): only the newest ended are tried.
  if (!w_.objs[o].valid &&
      std::find(w_.ended.end() - static_cast<long>(std::min(w_.ended.size(), kEndedChecked)), w_.ended.end(), o) ==
          w_.ended.end())
    return true;
  const long expected = w_.free_object(o);
  return answer(cpi_obj_free(w_.objs[o].handle), expected, "cpi_obj_free(" + name(o) + ")");
}

bool ClientModelOnMariaDb::op_free_result() {
  const int r = open_result();
  if (r < 0) return true;
  w_.free_result(r);
  return answer(cpi_qry_free_results(static_cast<cpi_ty_qry_result*>(w_.results[r].handle)), 0,
                "cpi_qry_free_results(r" + std::to_string(r) + ")");
}

bool ClientModelOnMariaDb::op_delete_now() {
  const int s = live_state();
  const int o = valid_object(chance(50) ? kAsset : kLocation, true);
  if (s < 0 || o < 0) return true;
  const model::object& x = w_.objs[o];
  // A row already gone, or named by a pending unrelate: the guide does not
  // say what the delete or that commit answers.
  if (!w_.row_alive(x.type, x.num) || w_.unrelate_names(x.type, x.num)) return true;
  void* h = x.handle;
  const std::string call = "cpi_obj_delete(" + state_name(s) + ", " + name(o) + ", 0)";
  w_.delete_now(o);
  return answer(cpi_obj_delete(w_.states[s].id, h, 0), 0, call);
}

// A state's objects read by index, of one type or of every type: each index
// below the count answers an object the state holds, of the type asked, each
// once, its own objects first and then the ends its relations hold; the
// count itself is refused.
bool ClientModelOnMariaDb::op_read_index() {
  const int s = live_state();
  if (s < 0) return true;
  const int pick_type = pick(3);
  const char* type = pick_type == 0 ? nullptr : pick_type == 1 ? "asset" : "location";
  return read_index(s, type, pick_type == 0 ? -1 : pick_type == 1 ? model::kAsset : model::kLocation);
}

bool ClientModelOnMariaDb::read_index(int s, const char* type, int want_type) {
  const std::string where = state_name(s) + (type ? std::string(", \"") + type + "\"" : std::string(", NULL"));
  long entries = 0, ends = 0;
  for (int o : w_.valid_objects()) {
    const model::object& x = w_.objs[o];
    if (!w_.holds(s, o) || (want_type >= 0 && x.type != want_type)) continue;
    ++(x.entries.count(s) ? entries : ends);
  }
  long n = -1;
  if (!answer(cpi_state_count(w_.states[s].id, type, &n), 0, "cpi_state_count(" + where + ")")) return false;
  if (n != entries + ends)
    return mismatch("cpi_state_count(" + where + ") counts " + std::to_string(n) + ", the model " +
                    std::to_string(entries + ends));
  std::map<void*, int> known;
  for (int o : w_.valid_objects()) known[w_.objs[o].handle] = o;
  std::set<int> seen;
  for (long i = 0; i <= n; ++i) {
    void* h = nullptr;
    const long expected = i < n ? 0 : model::kBadIndex;
    const std::string call = "cpi_state_get_obj_by_index(" + state_name(s) + ", " + std::to_string(i) +
                             (type ? std::string(", \"") + type + "\"" : std::string(", NULL")) + ")";
    if (!answer(cpi_state_get_obj_by_index(w_.states[s].id, i, type, &h), expected, call)) return false;
    if (i == n) break;
    auto k = known.find(h);
    if (k == known.end()) return mismatch(call + " answered a handle the model does not know");
    const int o = k->second;
    const model::object& x = w_.objs[o];
    const bool entry = x.entries.count(s) > 0;
    const bool first_time = seen.insert(o).second;
    if (!w_.holds(s, o) || (want_type >= 0 && x.type != want_type) || !first_time || entry != (i < entries))
      return mismatch(call + " answered " + name(o) + (entry ? ", one of its objects" : ", an end") +
                      (first_time ? ", not in its place" : ", answered before"));
  }
  return true;
}


// A relate or unrelate of an asset and a location, each by handle or by
// id (a number a commit gave, its row alive or not), named from the asset
// (asset2location) or from the location (location2asset). Most ends by
// handle have a row, or get one from the state's commit, so that commits
// write links as well as refuse them.
bool ClientModelOnMariaDb::op_relate() {
  const int s = live_state();
  if (s < 0) return true;
  end ends[2];
  for (int k = 0; k < 2; ++k) {
    const type_t t = k == 0 ? kAsset : kLocation;
    const std::vector<long>& given = w_.given[t];
    if (given.empty() || chance(60)) {
      ends[k].obj = chance(70) ? end_with_row(s, t) : -1;
      if (ends[k].obj < 0) ends[k].obj = valid_object(t, false);
      if (ends[k].obj < 0) return true;
    } else {
      ends[k].num = given[static_cast<size_t>(pick(static_cast<int>(given.size())))];
    }
  }
  return relate_call(s, ends[0], ends[1], chance(55), chance(50));
}

int ClientModelOnMariaDb::end_with_row(int s, type_t t) {
  std::vector<int> out;
  for (int o : w_.valid_objects()) {
    const model::object& x = w_.objs[o];
    if (x.type == t && (w_.row_alive(t, x.num) || (x.created_in == s && x.entries.count(s)))) out.push_back(o);
  }
  return out.empty() ? -1 : out[static_cast<size_t>(pick(static_cast<int>(out.size())))];
}

bool ClientModelOnMariaDb::relate_call(int s, const end& asset, const end& location, bool relate, bool far) {
  const end ends[2] = {asset, location};
  cpi_ty_objid ids[2]{};
  std::string text[2];
  void* h[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    const type_t t = k == 0 ? kAsset : kLocation;
    if (ends[k].obj >= 0) {
      h[k] = w_.objs[ends[k].obj].handle;
      text[k] = name(ends[k].obj);
    } else {
      ids[k] = cpi_ty_objid{type_id(t), ends[k].num, 0};
      text[k] = std::string("&id(") + type_name(t) + " " + std::to_string(ends[k].num) + ")";
    }
  }
  const long mode = relate ? host::kRelate : host::kUnrelate;
  const int a = far ? 1 : 0, b = far ? 0 : 1;  // the first and the second end named
  const char* rel = far ? "location2asset" : "asset2location";
  const long expected = w_.relate(s, asset, location, relate);
  const long st0 = w_.states[s].id;
  long got = 0;
  std::string call;
  if (h[a] && h[b]) {
    call = "cpi_rel_objs";
    got = cpi_rel_objs(st0, h[a], h[b], rel, mode);
  } else if (h[a]) {
    call = "cpi_rel_toid";
    got = cpi_rel_toid(st0, h[a], &ids[b], rel, mode);
  } else if (h[b]) {
    call = "cpi_rel_fromid";
    got = cpi_rel_fromid(st0, &ids[a], h[b], rel, mode);
  } else {
    call = "cpi_rel_ids";
    got = cpi_rel_ids(st0, &ids[a], &ids[b], rel, mode);
  }
  return answer(got, expected,
                call + "(" + state_name(s) + ", " + text[a] + ", " + text[b] + ", \"" + rel + "\", " +
                    std::to_string(mode) + ")");
}

// The assets (level 0) with their locations (level 1), into a state or
// into a result of their own.
bool ClientModelOnMariaDb::op_query(bool in_state) {
  const int s = in_state ? live_state() : -1;
  if (in_state && s < 0) return true;
  int open = 0;
  for (const model::result& r : w_.results) open += r.open ? 1 : 0;
  if (!in_state && open >= kMaxResults) return true;
  cpi_ty_trav_map map[2];
  cpi_qry_trav_map_init(2, map);
  map[0].type_name = "asset";
  map[1].kind = CPI_KIND_RELATED;
  map[1].parent = 0;
  map[1].rel_name = "asset2location";
  cpi_ty_qry_result* result = nullptr;
  const long st = cpi_qry_traverse_map(con_, in_state ? w_.states[s].id : 0, nullptr, 2, map, 0, &result);
  int r = -1;
  if (!in_state) {
    w_.results.push_back({result, true});
    r = static_cast<int>(w_.results.size()) - 1;
  }
  const std::string where = in_state ? state_name(s) : "0";
  if (!answer(st, 0, "cpi_qry_traverse_map(con, " + where + ", assets and asset2location, &r" +
                         (in_state ? std::string("") : std::to_string(r)) + ")"))
    return false;
  std::vector<int> found;
  if (!found_level(result, 0, s, r, kAsset, &found) || !found_level(result, 1, s, r, kLocation, &found))
    return false;
  if (in_state) {
    for (int o : found) w_.objs[o].entries.insert(s);
    return answer(cpi_qry_free_results(result), 0, "cpi_qry_free_results(r)");
  }
  return true;
}

// A level's objects: each row of the level once, by one handle; in a state
// the handle it holds of that row (its object or a relation's end), else a
// new one it holds from now on; without a state, new handles of the result.
bool ClientModelOnMariaDb::found_level(void* result, long level, int s, int r, type_t t, std::vector<int>* found) {
  long n = 0;
  void** objects = nullptr;
  if (cpi_qry_get_result(static_cast<cpi_ty_qry_result*>(result), level, 0, &n, &objects) != 0)
    return mismatch("cpi_qry_get_result of level " + std::to_string(level) + " refused\n" + alerts());
  std::set<long> rows;
  if (t == kAsset) {
    for (const auto& row : w_.assets) rows.insert(row.first);
  } else {
    for (const auto& row : w_.assets)
      if (row.second != 0) rows.insert(row.second);
  }
  std::map<void*, int> known;
  std::set<long> held_rows;  // the rows of the type the state holds a handle of
  for (int o : w_.valid_objects()) {
    known[w_.objs[o].handle] = o;
    if (s >= 0 && w_.holds(s, o) && w_.objs[o].type == t && w_.objs[o].num != 0) held_rows.insert(w_.objs[o].num);
  }
  std::map<long, void*> by_row;
  for (long i = 0; i < n; ++i) {
    void* h = objects[i];
    const long num = object_num(h);
    auto seen = by_row.find(num);
    if (seen != by_row.end() && seen->second != h)
      return mismatch("level " + std::to_string(level) + " answers two handles of row " + std::to_string(num));
    by_row[num] = h;
    if (!rows.count(num)) return mismatch("level " + std::to_string(level) + " answers row " + std::to_string(num));
    if (seen != by_row.end()) continue;
    auto k = known.find(h);
    const bool holds_row = held_rows.count(num) > 0;
    if (k != known.end()) {
      const model::object& x = w_.objs[k->second];
      if (s < 0 || !w_.holds(s, k->second) || x.num != num || x.type != t)
        return mismatch("level " + std::to_string(level) + " answers " + name(k->second) + " for row " +
                        std::to_string(num));
      found->push_back(k->second);
      continue;
    }
    if (holds_row)
      return mismatch("level " + std::to_string(level) + " answers a new handle for row " + std::to_string(num) +
                      ", which " + state_name(s) + " holds");
    const int o = w_.add_object(h, t, num);
    w_.objs[o].result = r;
    found->push_back(o);
  }
  if (by_row.size() != rows.size())
    return mismatch("level " + std::to_string(level) + " answers " + std::to_string(by_row.size()) +
                    " rows, the model " + std::to_string(rows.size()));
  return true;
}

bool ClientModelOnMariaDb::checked() { return check_handles() && check_found_by_id() && check_rows(); }

// Each live state finds every row it holds by the row's id: one of its
// objects of that row, else an end of it its relations hold by handle
// (also an object another state inserted after this one took it).
bool ClientModelOnMariaDb::check_found_by_id() {
  for (size_t s = 0; s < w_.states.size(); ++s) {
    if (!w_.states[s].live) continue;
    std::map<std::pair<type_t, long>, std::pair<std::set<void*>, std::set<void*>>> rows;  // its objects, its ends
    for (int o : w_.valid_objects()) {
      const model::object& x = w_.objs[o];
      if (x.num == 0 || !w_.holds(static_cast<int>(s), o)) continue;
      auto& held = rows[{x.type, x.num}];
      (x.entries.count(static_cast<int>(s)) ? held.first : held.second).insert(x.handle);
    }
    for (const auto& [row, held] : rows) {
      const cpi_ty_objid id{type_id(row.first), row.second, 0};
      void* found = nullptr;
      const long st = cpi_obj_find_byid(w_.states[s].id, &id, 0, &found);
      const std::set<void*>& expected = held.first.empty() ? held.second : held.first;
      if (st != 0 || !expected.count(found))
        return mismatch(state_name(static_cast<int>(s)) + " finds the " + type_name(row.first) + " of id " +
                        std::to_string(row.second) + " as " + (found ? "another handle" : "none") + " (" + hex(st) +
                        ")\n" + alerts());
    }
  }
  return true;
}

bool ClientModelOnMariaDb::check_handles() {
  for (int o : w_.valid_objects()) {
    cpi_ty_objid id{};
    const long st = cpi_obj_id(w_.objs[o].handle, &id, nullptr, nullptr, nullptr);
    if (st != 0 || id.id_number != w_.objs[o].num)
      return mismatch(name(o) + " is alive to the model: cpi_obj_id answered " + hex(st) + ", number " +
                      std::to_string(id.id_number) + "\n" + alerts());
  }
  const size_t from = w_.ended.size() - std::min(w_.ended.size(), kEndedChecked);
  for (size_t i = from; i < w_.ended.size(); ++i) {
    cpi_ty_objid id{};
    const long st = cpi_obj_id(w_.objs[w_.ended[i]].handle, &id, nullptr, nullptr, nullptr);
    cpi_alert_clear();
    if (st != model::kInvalidObject)
      return mismatch(name(w_.ended[i]) + " ended, yet cpi_obj_id answered " + hex(st));
  }
  for (size_t s = 0; s < w_.states.size(); ++s) {
    if (!w_.states[s].live) continue;
    long n = -1;
    const long st = cpi_state_count(w_.states[s].id, nullptr, &n);
    if (st != 0 || n != w_.count(static_cast<int>(s)))
      return mismatch(state_name(static_cast<int>(s)) + " counts " + std::to_string(n) + ", the model " +
                      std::to_string(w_.count(static_cast<int>(s))));
  }
  return true;
}

bool ClientModelOnMariaDb::check_rows() {
  std::string assets, locations, want_assets, want_locations;
  for (const auto& row : db().query("select objid, coalesce(asset2location, 0) from table_asset order by objid"))
    assets += " " + row[0] + "@" + row[1];
  for (const auto& row : db().query("select objid from table_location order by objid")) locations += " " + row[0];
  for (const auto& row : w_.assets) want_assets += " " + std::to_string(row.first) + "@" + std::to_string(row.second);
  for (long l : w_.locations) want_locations += " " + std::to_string(l);
  if (assets != want_assets || locations != want_locations)
    return mismatch("the rows: assets" + assets + "; locations" + locations);
  return true;
}

// The end of a run: every state rolled back, every result freed, every
// object of the host's own freed, each as the model says.
void ClientModelOnMariaDb::finish() {
  ++step_;
  for (size_t s = 0; s < w_.states.size(); ++s)
    if (w_.states[s].live) {
      w_.rollback(static_cast<int>(s));
      const std::string call = "cpi_state_rollback(" + state_name(static_cast<int>(s)) + ")";
      if (!answer(cpi_state_rollback(w_.states[s].id), 0, call)) return;
    }
  for (size_t r = 0; r < w_.results.size(); ++r)
    if (w_.results[r].open) {
      w_.free_result(static_cast<int>(r));
      auto* result = static_cast<cpi_ty_qry_result*>(w_.results[r].handle);
      if (!answer(cpi_qry_free_results(result), 0, "cpi_qry_free_results(r" + std::to_string(r) + ")")) return;
    }
  const std::set<int> alive = w_.valid_objects();
  for (int o : alive)
    if (!answer(cpi_obj_free(w_.objs[o].handle), w_.free_object(o), "cpi_obj_free(" + name(o) + ")")) return;
  checked();
}

TEST_F(ClientModelOnMariaDb, RandomCallsAgreeWithTheModel) { run({24, 12, 8}); }

// Many relations among few objects: every pair met again and again, from
// either end, by handle and by id.
TEST_F(ClientModelOnMariaDb, ManyRelationsAmongFewObjectsAgreeWithTheModel) { run({4, 3, 24}); }

}  // namespace
