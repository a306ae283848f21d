// Every write does what it answers, on the types of docs/own_type.sql (a
// location, an asset at one location): an unrelate of a pair that is not
// related is refused and writes nothing, several fields are set all or
// none, a failing call answers the code of the alert it pushed last and
// pushes no "unexpected problem" over a known cause. Checked with plain SQL.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/host/host_session.h"
#include "core/cmn/cmn_dec_rec.h"

namespace {

using host::Session;

constexpr long kLocationType = 4200;
constexpr long kAssetType = 4201;
constexpr long kNotRelated = 0x2000023;
constexpr long kNotInState = 0x2000024;
constexpr long kNoSession = 0x2c0000a;
constexpr long kBadParam = 0x2c00009;
constexpr long kConnectionLost = 0x70002e;
constexpr long kNoRow = 0x70002d;
constexpr char kUnexpected[] = "(0x100018)";

// A decimal of a text written with '.', with the scale the text has.
cmn_ty_decimal decimal(const std::string& plain) {
  cmn_ty_decimal d{};
  std::snprintf(d.text, sizeof d.text, "%s", host::user_number(plain).c_str());
  const size_t point = plain.find('.');
  d.scale = point == std::string::npos ? 0 : static_cast<long>(plain.size() - point - 1);
  d.precision = static_cast<long>(plain.size()) - (point == std::string::npos ? 0 : 1) - (plain[0] == '-' ? 1 : 0);
  return d;
}

// The alert stack as the client prints it, top first; the stack is kept.
std::string stack() {
  return host::captured([](std::FILE* f) { cpi_alert_print(f, 0); });
}

// The code of the alert on top (the first the print shows), 0 when none.
long top_code() {
  const std::string printed = stack();
  const size_t entry = printed.find('#');
  const size_t code = printed.find("(0x", entry == std::string::npos ? 0 : entry);
  if (code == std::string::npos) return 0;
  return std::strtol(printed.c_str() + code + 3, nullptr, 16);
}

class ClientWritesOnMariaDb : public Session {
 protected:
  // The types of docs/own_type.sql are loaded into the file's database
  // before the first login reads its schema; the rows of each test are
  // written afresh with plain SQL.
  void SetUp() override {
    prepare_database();
    if (HasFatalFailure()) return;
    if (typed_ != &db()) {
      ASSERT_TRUE(db().load(std::string(ORBISAN_SOURCE_DIR) + "/docs/own_type.sql"));
      typed_ = &db();
    }
    ASSERT_TRUE(db().run("delete from table_asset\n/\ndelete from table_location\n/\n"
                         "insert into table_location(objid, name) values(3, 'Three'), (4, 'Four')\n/\n"
                         "insert into table_asset(objid, label, pieces, weight, price, bought, asset2location) values"
                         "(190, 'a190', 1, 0, 0, '1753-01-01', 3), (191, 'a191', 1, 0, 0, '1753-01-01', 3),"
                         "(192, 'a192', 1, 0, 0, '1753-01-01', null),"
                         "(195, 'multi', 5, 2.5, 1.50, '2024-05-06 00:00:00', null)"));
    ASSERT_EQ(login(), 0) << alerts();
    cpi_alert_clear();
  }

  // The stored object of a type and id, read into the state.
  void* stored(long state, const char* type, long id) {
    cpi_ty_qry_result* r = nullptr;
    void* o = fetch(state, type, id, &r);
    if (r != nullptr) cpi_qry_free_results(r);
    EXPECT_NE(o, nullptr) << type << " " << id;
    return o;
  }

  static std::string locations() {
    return sql("select objid, coalesce(asset2location, 0) from table_asset where objid between 190 and 194 "
               "order by objid");
  }

  static const testdb::database* typed_;
};

const testdb::database* ClientWritesOnMariaDb::typed_ = nullptr;

// One end of a relation call: an object handle, or its id.
struct end {
  void* object;
  cpi_ty_objid id;
};

// Relates (1) or unrelates (0) the two ends through one of the four calls:
// 0 both by handle, 1 the far end by id, 2 the near end by id, 3 both by id.
long rel_call(int form, long state, const end& from, const end& to, const char* relation, long mode) {
  switch (form) {
    case 0:
      return cpi_rel_objs(state, from.object, to.object, relation, mode);
    case 1:
      return cpi_rel_toid(state, from.object, &to.id, relation, mode);
    case 2:
      return cpi_rel_fromid(state, &from.id, to.object, relation, mode);
    default:
      return cpi_rel_ids(state, &from.id, &to.id, relation, mode);
  }
}

// Hostile: every pair of an asset and a location, from either end, through
// each of the four calls. The related pairs are unrelated (and related
// again, which cancels the pending unrelate); every other pair is refused,
// naming both ends and the relation. The commit then writes nothing.
TEST_F(ClientWritesOnMariaDb, AnUnrelateOfAPairThatIsNotRelatedIsRefusedAndOnlyTheNamedLinkIsCleared) {
  {
    const long state = new_state();
    const long asset_ids[] = {190, 191, 192};
    const long location_ids[] = {3, 4};
    std::vector<end> assets, places;
    for (long id : asset_ids) assets.push_back({stored(state, "asset", id), {kAssetType, id, 0}});
    for (long id : location_ids) places.push_back({stored(state, "location", id), {kLocationType, id, 0}});
    ASSERT_FALSE(HasFailure());
    const std::string before = locations();
    ASSERT_EQ(before, "190,3;191,3;192,0;");
    for (const end& asset : assets) {
      for (const end& place : places) {
        const bool related = asset.id.id_number != 192 && place.id.id_number == 3;
        for (int form = 0; form < 4; ++form) {
          for (bool from_asset : {true, false}) {
            const end& from = from_asset ? asset : place;
            const end& to = from_asset ? place : asset;
            const char* relation = from_asset ? "asset2location" : "location2asset";
            SCOPED_TRACE("asset " + std::to_string(asset.id.id_number) + ", location " +
                         std::to_string(place.id.id_number) + ", form " + std::to_string(form) + ", " + relation);
            const long status = rel_call(form, state, from, to, relation, host::kUnrelate);
            if (related) {
              EXPECT_EQ(status, 0) << alerts();
              EXPECT_EQ(rel_call(form, state, from, to, relation, host::kRelate), 0) << alerts();
              continue;
            }
            EXPECT_EQ(status, kNotRelated);
            EXPECT_EQ(top_code(), status);
            const std::string a = "'asset' of id " + std::to_string(asset.id.id_number);
            const std::string l = "'location' of id " + std::to_string(place.id.id_number);
            EXPECT_EQ(top_alert(), "The " + (from_asset ? a : l) + " and the " + (from_asset ? l : a) +
                                       " are not related by '" + relation + "': there is nothing to unrelate.\n");
          }
        }
      }
    }
    ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
    EXPECT_EQ(locations(), before);
    EXPECT_EQ(cpi_state_rollback(state), 0);
  }
  // An end not stored (a new object, an id naming no row) is related to
  // nothing; a relate and an unrelate of one pair in one state cancel, by
  // handle as by id; the related pair is unrelated, and only that link goes.
  {
    const long state = new_state();
    void* three = stored(state, "location", 3);
    void* a192 = stored(state, "asset", 192);
    void* fresh = create(state, "asset");
    ASSERT_FALSE(HasFailure());
    const cpi_ty_objid a191{kAssetType, 191, 0}, a192_id{kAssetType, 192, 0}, nothing{kAssetType, 999, 0};
    const cpi_ty_objid loc3{kLocationType, 3, 0}, loc4{kLocationType, 4, 0};
    struct row {
      const char* what;
      std::function<long()> call;
      const char* alert;
    } refused[] = {
        {"a new asset", [&] { return cpi_rel_objs(state, fresh, three, "asset2location", 0); },
         "The new 'asset' and the 'location' of id 3 are not related by 'asset2location': there is nothing to "
         "unrelate.\n"},
        {"an id naming no asset", [&] { return cpi_rel_ids(state, &loc3, &nothing, "location2asset", 0); },
         "The 'location' of id 3 and the 'asset' of id 999 are not related by 'location2asset': there is nothing "
         "to unrelate.\n"},
    };
    for (const row& r : refused) {
      SCOPED_TRACE(r.what);
      EXPECT_EQ(r.call(), kNotRelated);
      EXPECT_EQ(top_alert(), r.alert);
    }
    // Pending relates, each unrelated again: nothing is left to write (191
    // stays at 3, though a relate of it to 4 would have moved it).
    EXPECT_EQ(cpi_rel_ids(state, &a191, &loc4, "asset2location", host::kRelate), 0) << alerts();
    EXPECT_EQ(cpi_rel_ids(state, &a191, &loc4, "asset2location", host::kUnrelate), 0) << alerts();
    EXPECT_EQ(cpi_rel_objs(state, a192, three, "asset2location", host::kRelate), 0) << alerts();
    EXPECT_EQ(cpi_rel_fromid(state, &loc3, a192, "location2asset", host::kUnrelate), 0) << alerts();
    EXPECT_EQ(cpi_rel_toid(state, three, &a192_id, "location2asset", host::kRelate), 0) << alerts();
    EXPECT_EQ(cpi_rel_ids(state, &a192_id, &loc3, "asset2location", host::kUnrelate), 0) << alerts();
    // The one related pair named from the location's end.
    EXPECT_EQ(cpi_rel_toid(state, three, &a191, "location2asset", host::kUnrelate), 0) << alerts();
    ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
    EXPECT_EQ(locations(), "190,3;191,0;192,0;");
    EXPECT_EQ(sql("select count(*) from table_asset where label is null"), "1;");  // the new one
    EXPECT_EQ(cpi_state_rollback(state), 0);
  }
}

// Hostile: several fields with one bad value in each place. Each set is
// refused with the code of its top alert, the object keeps every former
// value, and the commit of the object marked for update writes none of
// the good values beside the bad one.
TEST_F(ClientWritesOnMariaDb, SeveralFieldsAreSetAllOrNone) {
  const long state = new_state();
  void* multi = stored(state, "asset", 195);
  ASSERT_NE(multi, nullptr);
  ASSERT_EQ(cpi_obj_update(state, multi, 0), 0) << alerts();
  const cmn_ty_decimal good_price = decimal("3.25");
  const cmn_ty_decimal wide = decimal("12345678");
  const cmn_ty_decimal carries = decimal("9999999.995");
  const std::string long_label(21, 'x');
  struct value {
    const char* field;
    void* word;  // as cpi_obj_set_mult_fields takes it
  };
  const std::vector<value> good = {{"label", const_cast<char*>("changed")},
                                   {"pieces", reinterpret_cast<void*>(7L)},
                                   {"price", const_cast<cmn_ty_decimal*>(&good_price)},
                                   {"bought", const_cast<char*>("07/08/2025")}};
  const value bad[] = {
      {"label", const_cast<char*>(long_label.c_str())},
      {"pieces", reinterpret_cast<void*>(3000000000L)},
      {"price", const_cast<cmn_ty_decimal*>(&wide)},
      {"price", const_cast<cmn_ty_decimal*>(&carries)},
      {"bought", const_cast<char*>("12/31/1752")},
      {"bought", const_cast<char*>("13/01/2003")},
      {"bought", const_cast<char*>("05/06/2024 10:11:12.5")},
      {"nosuch", const_cast<char*>("any")},
  };
  const auto fields = [&] {
    const char* label = nullptr;
    long pieces = 0;
    const cmn_ty_decimal* price = nullptr;
    const char* bought = nullptr;
    EXPECT_EQ(cpi_obj_get_field(multi, "label", 0, &label, nullptr), 0);
    EXPECT_EQ(cpi_obj_get_field(multi, "pieces", 0, &pieces, nullptr), 0);
    EXPECT_EQ(cpi_obj_get_field(multi, "price", 0, &price, nullptr), 0);
    EXPECT_EQ(cpi_obj_get_field(multi, "bought", 0, &bought, nullptr), 0);
    return std::string(label ? label : "") + "|" + std::to_string(pieces) + "|" + (price ? price->text : "") + "|" +
           (bought ? bought : "");
  };
  const std::string former = fields();
  ASSERT_EQ(former, "multi|5|" + host::user_number("1.50") + "|05/06/2024 00:00:00");
  for (const value& b : bad) {
    // The good values of the other fields, the bad one in each place.
    std::vector<value> others;
    for (const value& g : good)
      if (std::strcmp(g.field, b.field) != 0) others.push_back(g);
    for (size_t place = 0; place <= others.size(); ++place) {
      std::vector<value> set = others;
      set.insert(set.begin() + static_cast<long>(place), b);
      std::vector<const char*> names;
      std::vector<void*> words;
      for (const value& v : set) {
        names.push_back(v.field);
        words.push_back(v.word);
      }
      SCOPED_TRACE(std::string(b.field) + " bad in place " + std::to_string(place));
      const long status = cpi_obj_set_mult_fields(multi, static_cast<long>(names.size()), names.data(),
                                                  words.data(), 0);
      EXPECT_NE(status, 0);
      EXPECT_EQ(top_code(), status) << stack();
      EXPECT_EQ(stack().find(kUnexpected), std::string::npos) << stack();
      cpi_alert_clear();
      EXPECT_EQ(fields(), former);
    }
  }
  const std::string row = "select concat_ws('|', label, pieces, price, bought) from table_asset where objid = 195";
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql(row), "multi|5|1.50|2024-05-06 00:00:00;");
  // All good: every value is taken and written.
  std::vector<const char*> names;
  std::vector<void*> words;
  for (const value& g : good) {
    names.push_back(g.field);
    words.push_back(g.word);
  }
  ASSERT_EQ(cpi_obj_set_mult_fields(multi, 4, names.data(), words.data(), 0), 0) << alerts();
  ASSERT_EQ(cpi_obj_update(state, multi, 0), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql(row), "changed|7|3.25|2025-07-08 00:00:00;");
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

// A decimal rounded to its column's scale (half away from zero) must still
// fit its precision: 9999999.995 in number(9,2) is refused at the set, as
// a decimal of more whole digits is; its neighbours are taken. An empty
// decimal text is written as NULL.
std::string label_of(const char* price) { return std::string("price ") + (*price != '\0' ? price : "empty"); }

TEST_F(ClientWritesOnMariaDb, ADecimalWhoseRoundingCarriesPastItsPrecisionIsRefusedAtTheSet) {
  struct row {
    const char* text;
    const char* stored;  // null: refused
  } rows[] = {
      {"9999999.995", nullptr},  {"-9999999.995", nullptr}, {"9999999.9951", nullptr},
      {"99999999", nullptr},     {"9999999.994", "9999999.99"}, {"-9999999.994", "-9999999.99"},
      {"9999999.99", "9999999.99"}, {"0.995", "1.00"},       {"99.995", "100.00"},
      {"0009999999.99", "9999999.99"}, {"", "NULL"},
  };
  const long state = new_state();
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    void* asset = create(state, "asset");
    ASSERT_NE(asset, nullptr);
    set_text(asset, "label", label_of(r.text).c_str());
    const cmn_ty_decimal price = decimal(r.text);
    const char* names[] = {"price"};
    void* words[] = {const_cast<cmn_ty_decimal*>(&price)};
    const long one = cpi_obj_set_field(asset, "price", &price, 0);
    const long one_top = top_code();
    cpi_alert_clear();
    const long several = cpi_obj_set_mult_fields(asset, 1, names, words, 0);
    const long several_top = top_code();
    cpi_alert_clear();
    EXPECT_EQ(one, r.stored != nullptr ? 0 : 0x700027);
    EXPECT_EQ(several, one);
    EXPECT_EQ(one_top, one);
    EXPECT_EQ(several_top, several);
  }
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(cpi_state_rollback(state), 0);
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(sql("select coalesce(price, 'NULL') from table_asset where label = '" + label_of(r.text) + "'"),
              r.stored != nullptr ? std::string(r.stored) + ";" : "0.00;");
  }
  // The NULL of an empty text reads back as 0.
  const long reread = new_state();
  cpi_ty_qry_result* found = nullptr;
  std::vector<void*> empty = find(reread, "asset", {{CPI_OP_EQUAL, "label", "price empty"}}, &found);
  ASSERT_EQ(empty.size(), 1u);
  const cmn_ty_decimal* price = nullptr;
  EXPECT_EQ(cpi_obj_get_field(empty[0], "price", 0, &price, nullptr), 0) << alerts();
  EXPECT_STREQ(price != nullptr ? price->text : "", host::user_number("0.0").c_str());
  if (found != nullptr) cpi_qry_free_results(found);
  EXPECT_EQ(cpi_state_rollback(reread), 0);
}

// Date texts: a fraction of a second is refused (the CRM holds whole
// seconds), a day past its month's end names the month's own last day in
// the year written, and a month out of range is named. The object keeps
// its value.
TEST_F(ClientWritesOnMariaDb, RefusalsNameTheirCause) {
  {
    struct row {
      const char* text;
      std::vector<const char*> said;  // in the printed stack, top first
    } rows[] = {
        {"05/06/2024 10:11:12.5", {"Clock time '05/06/2024 10:11:12.5' is not valid: the CRM holds whole seconds."}},
        {"05/06/2024 10:11:12,5", {"Clock time '05/06/2024 10:11:12,5' is not valid: the CRM holds whole seconds."}},
        {"05/06/2024 10:11.5", {"the CRM holds whole seconds."}},
        {"02/30/2024", {"(30) was invalid (must be between 1 and 29 in February 2024). (0x2200011)"}},
        {"02/29/2023 10:00:00", {"(29) was invalid (must be between 1 and 28 in February 2023). (0x2200011)"}},
        {"04/31/2024", {"(31) was invalid (must be between 1 and 30 in April 2024). (0x2200011)"}},
        {"12/32/2024", {"(32) was invalid (must be between 1 and 31 in December 2024). (0x2200011)"}},
        {"02/00/2024", {"(0) was invalid (must be between 1 and 29 in February 2024). (0x2200011)"}},
        {"13/01/2003", {"(0x2200007)", "(13) was invalid", "(0x2200010)", "Clock time '13/01/2003' is not valid."}},
    };
    const long state = new_state();
    void* asset = create(state, "asset");
    ASSERT_NE(asset, nullptr);
    set_text(asset, "label", "dates");
    set_text(asset, "bought", "05/06/2024 10:11:12");
    for (const row& r : rows) {
      SCOPED_TRACE(r.text);
      const long status = cpi_obj_set_field(asset, "bought", r.text, 0);
      EXPECT_NE(status, 0);
      EXPECT_EQ(top_code(), status);
      const std::string printed = stack();
      size_t at = 0;
      for (const char* said : r.said) {
        at = printed.find(said, at);
        EXPECT_NE(at, std::string::npos) << said << " in\n" << printed;
        if (at == std::string::npos) break;
      }
      cpi_alert_clear();
      EXPECT_EQ(text_of(asset, "bought"), "05/06/2024 10:11:12");
    }
    ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
    EXPECT_EQ(sql("select bought from table_asset where label = 'dates'"), "2024-05-06 10:11:12;");
    EXPECT_EQ(cpi_state_rollback(state), 0);
  }
  // Calls refused with the alert the guide names for them: before a login
  // (its own), a level of a traversal map without its type, an object no
  // longer in the state.
  {
    ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
    con_ = 0;
    long length = 0;
    EXPECT_EQ(cpi_obj_get_field_length("asset", "label", &length), kNoSession);
    EXPECT_EQ(top_code(), kNoSession);
    cpi_alert_clear();
    EXPECT_EQ(cpi_sess_reconnect(), kNoSession);
    EXPECT_EQ(top_code(), kNoSession);
    cpi_alert_clear();
    ASSERT_EQ(login(), 0) << alerts();
    EXPECT_EQ(cpi_obj_get_field_length("asset", "label", &length), 0) << alerts();
    EXPECT_EQ(length, 20);
    // A level without its type.
    const long state = new_state();
    cpi_ty_trav_map map;
    cpi_qry_trav_map_init(1, &map);
    cpi_ty_qry_result* result = nullptr;
    EXPECT_EQ(cpi_qry_traverse_map(con_, state, nullptr, 1, &map, 0, &result), kBadParam);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(top_alert(), "Parameter number '6', 'trav_map' is invalid.\n");
    // Removed once, then refused; an object never in the state likewise.
    void* asset = stored(state, "asset", 190);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(cpi_obj_remove(state, asset), 0) << alerts();
    EXPECT_EQ(cpi_obj_remove(state, asset), kNotInState);
    EXPECT_EQ(top_alert(), "The object of type 'asset' and id 190 is not in object state " + std::to_string(state) +
                               ": there is nothing to remove.\n");
    void* made = nullptr;
    ASSERT_EQ(cpi_obj_make("asset", 0, &made), 0) << alerts();
    EXPECT_EQ(cpi_obj_remove(state, made), kNotInState);
    cpi_alert_clear();
    EXPECT_EQ(cpi_obj_free(asset), 0) << alerts();
    EXPECT_EQ(cpi_obj_free(made), 0) << alerts();
    EXPECT_EQ(cpi_state_rollback(state), 0);
  }
}

// A commit that fails for a known cause answers the code of its top alert
// and pushes no "unexpected problem" over it: an update of a row deleted
// behind the host's back, a connection the server ended.
TEST_F(ClientWritesOnMariaDb, AFailedCommitAnswersItsTopAlert) {
  const long state = new_state();
  void* gone = stored(state, "asset", 192);
  ASSERT_NE(gone, nullptr);
  const long pieces = 9;
  ASSERT_EQ(cpi_obj_set_field(gone, "pieces", &pieces, 0), 0) << alerts();
  ASSERT_EQ(cpi_obj_update(state, gone, 0), 0) << alerts();
  ASSERT_TRUE(db().run("delete from table_asset where objid = 192"));
  long status = cpi_state_commit(state);
  EXPECT_EQ(status, kNoRow);
  EXPECT_EQ(top_code(), status) << stack();
  EXPECT_NE(stack().find("There is no 'asset' with ID number 192 in the database."), std::string::npos) << stack();
  EXPECT_EQ(stack().find(kUnexpected), std::string::npos) << stack();
  cpi_alert_clear();
  EXPECT_EQ(cpi_state_rollback(state), 0);
  // The server ends the session's connections under a state with a change
  // and a new object.
  const long lost = new_state();
  void* changed = stored(lost, "asset", 191);
  ASSERT_NE(changed, nullptr);
  ASSERT_EQ(cpi_obj_set_field(changed, "pieces", &pieces, 0), 0) << alerts();
  ASSERT_EQ(cpi_obj_update(lost, changed, 0), 0) << alerts();
  void* asset = create(lost, "asset");
  ASSERT_NE(asset, nullptr);
  set_text(asset, "label", "never written");
  for (const auto& row : db().query("select id from information_schema.processlist where db = '" + db().name() +
                                    "' and id <> connection_id()"))
    db().run("kill " + row[0]);
  status = cpi_state_commit(lost);
  EXPECT_EQ(status, kConnectionLost);
  EXPECT_EQ(top_code(), status) << stack();
  EXPECT_EQ(stack().find(kUnexpected), std::string::npos) << stack();
  cpi_alert_clear();
  EXPECT_EQ(cpi_state_rollback(lost), 0);
  ASSERT_EQ(cpi_sess_reconnect(), 0) << alerts();
  EXPECT_EQ(sql("select count(*) from table_asset where label = 'never written' or pieces = 9"), "0;");
}

}  // namespace
