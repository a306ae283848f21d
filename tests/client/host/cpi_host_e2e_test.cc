// The client as a host drives it: the program links liborbisan.so alone (no
// static part of the client) and reaches it only through its exported
// calls; the client logs in to a CRM database of the test's own on the run's MariaDB server through
// the Oracle-dialect service, and what it wrote checked with plain SQL.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "client/cpi_obj.h"
#include "client/cpi_qry.h"
#include "client/cpi_rel.h"
#include "client/cpi_sess.h"
#include "client/cpi_state.h"
#include "client/cpi_utl.h"
#include "core/cmn/cmn_dec.h"
#include "client/host/host_session.h"
#include "testdb/testdb_database.h"

namespace {

using host::kDatabase;
using host::kLogin;
using host::kPassword;
constexpr long kDuplicateKey = 0x70002c;
constexpr long kSessionExists = 0x2c00005;
constexpr long kNoSession = 0x2c0000a;
constexpr char kNoText[] = "Cannot get message for code";
constexpr long kRelate = 1;
constexpr char kAscending = 1;
// Delete flags: bit 0 deletes the row at once, bit 1 keeps the handle (with
// bit 0) or leaves the delete to the commit (without it).
constexpr long kDeleteNow = 0;
constexpr long kDeleteForce = 1;
constexpr long kDeleteAtCommit = 2;
constexpr long kDeleteForceKeep = 3;

// Seconds since the epoch of a "MM/DD/YYYY HH:MI:SS" text; -1 when it is none.
long long seconds_of(const std::string& text) {
  std::tm t{};
  if (strptime(text.c_str(), "%m/%d/%Y %H:%M:%S", &t) == nullptr) return -1;
  return static_cast<long long>(timegm(&t));
}

class ClientOnMariaDb : public ::testing::Test {
 protected:
  void SetUp() override {
    host::fill_crm_database(db_);
    if (HasFatalFailure()) return;
    cache_ = host::make_cache_folder("cpi_host");
    ASSERT_FALSE(cache_.empty());
    cpi_alert_clear();  // the alert stack is the process's: start each test empty
  }

  void TearDown() override {
    if (con_ != 0) {
      EXPECT_EQ(cpi_sess_logout(con_), 0) << alerts();
    }
    con_ = 0;
    if (!cache_.empty()) std::filesystem::remove_all(cache_);
    cpi_alert_clear();
  }

  long login(const char* password = kPassword) {
    return cpi_sess_login_with_options(db_.socket().c_str(), kDatabase, kLogin, password, 0, &con_, cache_.c_str());
  }

  // The alert stack as the client prints it; the stack is left empty.
  static std::string alerts() { return host::alert_stack(); }

  long new_state() {
    long state = 0;
    EXPECT_EQ(cpi_state_create(con_, 0, &state), 0) << alerts();
    return state;
  }

  void* create(long state, const char* type) {
    void* o = nullptr;
    EXPECT_EQ(cpi_obj_create(state, type, 0, &o), 0) << alerts();
    return o;
  }

  void set_text(void* o, const char* field, const char* text) {
    EXPECT_EQ(cpi_obj_set_field(o, field, text, 0), 0) << field << ": " << alerts();
  }

  // A decimal from its text ("42.75": four digits, two after the point),
  // handed over in the user's form.
  void set_decimal(void* o, const char* field, const char* text) {
    cmn_ty_decimal d{};
    std::snprintf(d.text, sizeof d.text, "%s", host::user_number(text).c_str());
    const char* point = std::strchr(text, '.');
    d.scale = point != nullptr ? static_cast<long>(std::strlen(point + 1)) : 0;
    d.precision = static_cast<long>(std::strlen(text)) - (point != nullptr ? 1 : 0);
    EXPECT_EQ(cpi_obj_set_field(o, field, &d, 0), 0) << field << ": " << alerts();
  }

  // A new ticket in the state with its title, opening date and amount.
  void* ticket(long state, const char* title, const char* opened, const char* amount) {
    void* t = create(state, "ticket");
    if (t == nullptr) return nullptr;
    set_text(t, "title", title);
    set_text(t, "opened", opened);
    set_decimal(t, "amount", amount);
    return t;
  }

  // A new ticket with a note (foreign key) and a tag (link table) related
  // to it in the state.
  struct ticket_set {
    void* ticket = nullptr;
    void* note = nullptr;
    void* tag = nullptr;
    bool made() const { return ticket != nullptr && note != nullptr && tag != nullptr; }
  };
  ticket_set related(long state, const char* title, const char* amount, const char* note, const char* label) {
    ticket_set r{ticket(state, title, "05/06/2004 10:11:12", amount), create(state, "note"), create(state, "tag")};
    if (!r.made()) return r;
    set_text(r.note, "text", note);
    set_text(r.tag, "label", label);
    EXPECT_EQ(cpi_rel_objs(state, r.note, r.ticket, "note2ticket", kRelate), 0) << alerts();
    EXPECT_EQ(cpi_rel_objs(state, r.ticket, r.tag, "ticket2tag", kRelate), 0) << alerts();
    return r;
  }

  // The object of the type with that id, read into the state by a one-level
  // traversal; *result keeps it until the caller frees the result.
  void* fetch(long state, const char* type, long id, cpi_ty_qry_result** result) {
    const std::string number = std::to_string(id);
    cpi_ty_fcond by_id{CPI_OP_EQUAL, "objid", number.c_str()};
    cpi_ty_trav_map map;
    cpi_qry_trav_map_init(1, &map);
    map.type_name = type;
    map.cond_count = 1;
    map.conds = &by_id;
    *result = nullptr;
    EXPECT_EQ(cpi_qry_traverse_map(con_, state, nullptr, 1, &map, 0, result), 0) << alerts();
    long n = 0;
    void** objects = nullptr;
    if (*result == nullptr || cpi_qry_get_result(*result, 0, 0, &n, &objects) != 0 || n != 1) return nullptr;
    return objects[0];
  }

  long id_of(void* o) {
    cpi_ty_objid id{};
    long saved = 0;
    EXPECT_EQ(cpi_obj_id(o, &id, &saved, nullptr, nullptr), 0) << alerts();
    return id.id_number;
  }

  std::string text_of(void* o, const char* field) {
    const char* text = nullptr;
    EXPECT_EQ(cpi_obj_get_field(o, field, 0, &text, nullptr), 0) << field << ": " << alerts();
    return text != nullptr ? text : "<null>";
  }

  std::string sql(const std::string& query) {
    testdb::rows r = db_.query(query);
    std::string all;
    for (const auto& row : r) {
      for (size_t i = 0; i < row.size(); ++i) all += (i > 0 ? "," : "") + row[i];
      all += ";";
    }
    return all;
  }

  // The titles of level 0 and the note texts of level 1 of a traversal.
  struct levels {
    std::string tickets;
    std::string notes;
  };
  // The conditions as a user writes them: a number of the decimal field
  // "amount" in the region's own form ("120,49" under a decimal comma), as
  // the client reads a condition's number.
  static std::vector<cpi_ty_fcond> in_user_form(const std::vector<cpi_ty_fcond>& conds,
                                                std::vector<std::string>* texts) {
    texts->reserve(conds.size());
    std::vector<cpi_ty_fcond> out = conds;
    for (cpi_ty_fcond& c : out) {
      if (std::string(c.field) != "amount") continue;
      texts->push_back(host::user_number(c.value));
      c.value = texts->back().c_str();
    }
    return out;
  }

  levels traverse(long state, const std::vector<cpi_ty_fcond>& ticket_conds_as_written,
                  const std::vector<cpi_ty_fcond>& note_conds) {
    std::vector<std::string> user_texts;
    const std::vector<cpi_ty_fcond> ticket_conds = in_user_form(ticket_conds_as_written, &user_texts);
    cpi_ty_trav_map maps[2];
    cpi_qry_trav_map_init(2, maps);
    cpi_ty_forder by_title{"title", kAscending};
    cpi_ty_forder by_text{"text", kAscending};
    maps[0].type_name = "ticket";
    maps[0].cond_count = static_cast<int32_t>(ticket_conds.size());
    maps[0].conds = const_cast<cpi_ty_fcond*>(ticket_conds.data());
    maps[0].order_count = 1;
    maps[0].orders = &by_title;
    maps[1].kind = 0;
    maps[1].parent = 0;
    maps[1].rel_name = "ticket2note";
    maps[1].cond_count = static_cast<int32_t>(note_conds.size());
    maps[1].conds = const_cast<cpi_ty_fcond*>(note_conds.data());
    maps[1].order_count = 1;
    maps[1].orders = &by_text;
    cpi_ty_qry_result* r = nullptr;
    levels out;
    long st = cpi_qry_traverse_map(con_, state, nullptr, 2, maps, 0, &r);
    EXPECT_EQ(st, 0) << alerts();
    if (st != 0 || r == nullptr) return out;
    out.tickets = texts(r, 0, "title");
    out.notes = texts(r, 1, "text");
    EXPECT_EQ(cpi_qry_free_results(r), 0);
    return out;
  }

  std::string texts(cpi_ty_qry_result* r, long level, const char* field) {
    long n = 0;
    void** objects = nullptr;
    EXPECT_EQ(cpi_qry_get_result(r, level, 0, &n, &objects), 0) << alerts();
    std::string all;
    for (long i = 0; i < n; ++i) all += text_of(objects[i], field) + ";";
    return all;
  }

  testdb::database db_;
  std::string cache_;
  long con_ = 0;
};

TEST_F(ClientOnMariaDb, AWrongPasswordIsRefusedAndLeavesNoSession) {
  EXPECT_NE(login("not-the-password"), 0);
  EXPECT_EQ(con_, 0);
  const std::string refused = alerts();
  EXPECT_NE(refused, "");
  EXPECT_EQ(refused.find(kNoText), std::string::npos) << refused;
  ASSERT_EQ(login(), 0) << alerts();
  EXPECT_NE(con_, 0);
  long second = 0;
  EXPECT_EQ(cpi_sess_login(db_.socket().c_str(), kDatabase, kLogin, kPassword, 0, &second), kSessionExists);
  cpi_alert_clear();
}

TEST_F(ClientOnMariaDb, ALoginLeavesNoAlertBehind) {
  ASSERT_EQ(login(), 0) << alerts();
  EXPECT_EQ(alerts(), "  (0 entries):\n");
}

TEST_F(ClientOnMariaDb, CreateAndRelateInAStateAndCommit) {
  ASSERT_EQ(login(), 0) << alerts();
  const std::string ids_before = sql("select type_id, obj_num from adp_tbl_oid where type_id in (40, 41, 42) "
                                     "order by type_id");
  ASSERT_EQ(ids_before, "40,3;41,3;42,1;");
  long state = new_state();
  const ticket_set made = related(state, "Monitor dead", "42.75", "fan noise", "urgent");
  ASSERT_TRUE(made.made());
  EXPECT_EQ(sql("select count(*) from table_ticket"), "3;");  // nothing before the commit
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  const long ticket_id = id_of(made.ticket), note_id = id_of(made.note), tag_id = id_of(made.tag);
  EXPECT_EQ(ticket_id, 4);
  EXPECT_EQ(note_id, 4);
  EXPECT_EQ(tag_id, 2);
  EXPECT_EQ(sql("select title, date_format(opened, '%m/%d/%Y %H:%i:%s'), amount from table_ticket where objid = " +
                std::to_string(ticket_id)),
            "Monitor dead,05/06/2004 10:11:12,42.75;");
  EXPECT_EQ(sql("select text, note2ticket from table_note where objid = " + std::to_string(note_id)),
            "fan noise," + std::to_string(ticket_id) + ";");
  EXPECT_EQ(sql("select label from table_tag where objid = " + std::to_string(tag_id)), "urgent;");
  EXPECT_EQ(sql("select ticket2tag, tag2ticket from mtm_ticket2_tag0 order by ticket2tag"),
            "1,1;" + std::to_string(ticket_id) + "," + std::to_string(tag_id) + ";");
  // Each id is the next of its type's counter; the counters have moved past
  // them (the client reserves ids in blocks).
  const testdb::rows counters =
      db_.query("select obj_num from adp_tbl_oid where type_id in (40, 41, 42) order by type_id");
  ASSERT_EQ(counters.size(), 3u);
  EXPECT_GE(std::stol(counters[0][0]), ticket_id);
  EXPECT_GE(std::stol(counters[1][0]), note_id);
  EXPECT_GE(std::stol(counters[2][0]), tag_id);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

// One traversal case: the tickets' conditions, the notes' conditions, the
// titles found at level 0 and the notes found under them at level 1.
struct traversal_case {
  const char* name;
  std::vector<cpi_ty_fcond> tickets;
  std::vector<cpi_ty_fcond> notes;
  const char* titles;
  const char* texts;
};

const std::vector<traversal_case>& traversal_cases() {
  static const std::vector<traversal_case> cases = {
      {"equals", {{CPI_OP_EQUAL, "title", "Printer jams"}}, {}, "Printer jams;", "paper path;toner low;"},
      {"starts with", {{CPI_OP_STARTS_WITH, "title", "Printer"}}, {},
       "Printer jams;Printer offline;", "paper path;toner low;cable loose;"},
      {"is in", {{CPI_OP_IN, "count", "(1, 3)"}}, {}, "Printer jams;Screen flickers;", "paper path;toner low;"},
      {"date", {{CPI_OP_LESS, "opened", "03/15/2004 00:00:00"}}, {}, "Printer jams;Screen flickers;",
       "paper path;toner low;"},
      {"decimal", {{CPI_OP_GREATER, "amount", "120.49"}}, {}, "Printer jams;Screen flickers;",
       "paper path;toner low;"},
      {"decimal below", {{CPI_OP_LESS, "amount", "120.50"}}, {}, "Printer offline;", "cable loose;"},
      {"notes equal", {{CPI_OP_STARTS_WITH, "title", "Printer"}}, {{CPI_OP_EQUAL, "text", "cable loose"}},
       "Printer jams;Printer offline;", "cable loose;"},
      {"all at once",
       {{CPI_OP_STARTS_WITH, "title", "Pr"},
        {CPI_OP_IN, "title", "'Printer jams', 'Printer offline'"},
        {CPI_OP_LESS, "opened", "03/15/2004 00:00:00"},
        {CPI_OP_GREATER_EQUAL, "amount", "120.5"}},
       {{CPI_OP_EQUAL, "text", "toner low"}}, "Printer jams;", "toner low;"},
  };
  return cases;
}

TEST_F(ClientOnMariaDb, TwoLevelTraversals) {
  ASSERT_EQ(login(), 0) << alerts();
  long state = new_state();
  for (const traversal_case& k : traversal_cases()) {
    SCOPED_TRACE(k.name);
    levels got = traverse(state, k.tickets, k.notes);
    EXPECT_EQ(got.tickets, k.titles);
    EXPECT_EQ(got.notes, k.texts);
  }
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

// A text equality holds by every character, as the CRM's database compares
// texts, even over a national column whose collation takes texts differing
// in case, accents or trailing blanks for one: each twin is found by its
// own text alone, on a level read by its type and on one reached through a
// relation.
TEST_F(ClientOnMariaDb, ATextEqualityFindsThatVeryTextWhateverTheCollation) {
  ASSERT_TRUE(db_.run("drop index idx_ticket_title on table_ticket\n/\n"
                      "alter table table_ticket modify title nvarchar(80) null\n/\n"
                      "update table_ticket set title = 'printer JAMS ' where title = 'Screen flickers'\n/\n"
                      "alter table table_note modify text nvarchar(80) null\n/\n"
                      "update table_note set text = 'Cable loose ' where text = 'toner low'"));
  ASSERT_EQ(login(), 0) << alerts();
  long state = new_state();
  const struct {
    const char* title;
    const char* found;
  } cases[] = {{"Printer jams", "Printer jams;"},
               {"printer JAMS ", "printer JAMS ;"},
               {"printer jams", ""},
               {"Printer jams ", ""},
               {"PRINTER JAMS", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.title + "]");
    EXPECT_EQ(traverse(state, {{CPI_OP_EQUAL, "title", c.title}}, {}).tickets, c.found);
  }
  const cpi_ty_fcond printers{CPI_OP_STARTS_WITH, "title", "Printer"};
  EXPECT_EQ(traverse(state, {printers}, {{CPI_OP_EQUAL, "text", "cable loose"}}).notes, "cable loose;");
  EXPECT_EQ(traverse(state, {printers}, {{CPI_OP_EQUAL, "text", "Cable loose "}}).notes, "Cable loose ;");
  EXPECT_EQ(traverse(state, {printers}, {{CPI_OP_EQUAL, "text", "CABLE LOOSE"}}).notes, "");
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientOnMariaDb, UpdateWritesTheChangedFields) {
  ASSERT_EQ(login(), 0) << alerts();
  long state = new_state();
  cpi_ty_qry_result* found = nullptr;
  void* t = fetch(state, "ticket", 2, &found);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(text_of(t, "title"), "Printer offline");
  set_decimal(t, "amount", "99.99");
  set_text(t, "opened", "12/31/2004 23:59:58");
  EXPECT_EQ(cpi_obj_update(state, t, 0), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql("select title, date_format(opened, '%m/%d/%Y %H:%i:%s'), amount from table_ticket where objid = 2"),
            "Printer offline,12/31/2004 23:59:58,99.99;");
  EXPECT_EQ(sql("select count(*) from table_ticket where amount = 99.99"), "1;");
  EXPECT_EQ(cpi_qry_free_results(found), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

// A decimal whose text is no number never reaches the server, whatever its
// scale (a negative one is never rounded): the field refuses it, the
// update and commit that follow write the ticket as it was, and a number
// with a negative scale is stored as given.
TEST_F(ClientOnMariaDb, ADecimalThatIsNoNumberIsRefusedAndWritesNothing) {
  ASSERT_EQ(login(), 0) << alerts();
  const std::string before = sql("select title, amount from table_ticket order by objid");
  const struct {
    const char* text;
    long scale;
  } refused[] = {{"1,title='INJECTED'", -1}, {"1,title='INJECTED'", 2}, {"1;delete from table_ticket", -1},
                 {"1 -- x", -1},             {"1 # x", -1},             {"abc", 0}};
  for (const auto& r : refused) {
    SCOPED_TRACE(std::string(r.text) + " scale " + std::to_string(r.scale));
    long state = new_state();
    cpi_ty_qry_result* found = nullptr;
    void* t = fetch(state, "ticket", 2, &found);
    ASSERT_NE(t, nullptr);
    cmn_ty_decimal d{};
    std::snprintf(d.text, sizeof d.text, "%s", r.text);
    d.precision = 10;
    d.scale = r.scale;
    EXPECT_NE(cpi_obj_set_field(t, "amount", &d, 0), 0);
    cpi_alert_clear();
    EXPECT_EQ(cpi_obj_update(state, t, 0), 0) << alerts();
    EXPECT_EQ(cpi_state_commit(state), 0) << alerts();
    EXPECT_EQ(sql("select title, amount from table_ticket order by objid"), before);
    EXPECT_EQ(sql("select count(*) from table_ticket where title = 'INJECTED'"), "0;");
    EXPECT_EQ(cpi_qry_free_results(found), 0);
    EXPECT_EQ(cpi_state_rollback(state), 0);
  }
  long state = new_state();
  cpi_ty_qry_result* found = nullptr;
  void* t = fetch(state, "ticket", 2, &found);
  ASSERT_NE(t, nullptr);
  cmn_ty_decimal d{};
  std::snprintf(d.text, sizeof d.text, "%s", host::user_number("12.5").c_str());
  d.precision = 3;
  d.scale = -1;
  EXPECT_EQ(cpi_obj_set_field(t, "amount", &d, 0), 0) << alerts();
  EXPECT_EQ(cpi_obj_update(state, t, 0), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql("select title, amount from table_ticket where objid = 2"), "Printer offline,12.50;");
  EXPECT_EQ(cpi_qry_free_results(found), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientOnMariaDb, DeleteByEachFlag) {
  ASSERT_EQ(login(), 0) << alerts();
  struct delete_case {
    long flags;
    const char* label;
    bool gone_before_commit;
    bool handle_kept;
  };
  const delete_case cases[] = {{kDeleteNow, "now", true, false},
                               {kDeleteForce, "forced", true, false},
                               {kDeleteAtCommit, "at commit", false, true},
                               {kDeleteForceKeep, "forced, kept", true, true}};
  long made = new_state();
  std::vector<void*> tags;
  for (const delete_case& k : cases) {
    void* g = create(made, "tag");
    ASSERT_NE(g, nullptr);
    set_text(g, "label", k.label);
    tags.push_back(g);
  }
  ASSERT_EQ(cpi_state_commit(made), 0) << alerts();
  std::vector<long> ids;
  for (void* g : tags) ids.push_back(id_of(g));
  EXPECT_EQ(cpi_state_rollback(made), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const delete_case& k = cases[i];
    SCOPED_TRACE(k.label);
    const std::string row = "select count(*) from table_tag where objid = " + std::to_string(ids[i]);
    long state = new_state();
    cpi_ty_qry_result* found = nullptr;
    void* g = fetch(state, "tag", ids[i], &found);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(cpi_obj_delete(state, g, k.flags), 0) << alerts();
    EXPECT_EQ(sql(row), k.gone_before_commit ? "0;" : "1;");
    if (k.handle_kept) {
      EXPECT_EQ(text_of(g, "label"), k.label);
    }
    ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
    EXPECT_EQ(sql(row), "0;");
    EXPECT_EQ(cpi_qry_free_results(found), 0);
    EXPECT_EQ(cpi_state_rollback(state), 0);
  }
  EXPECT_EQ(sql("select label from table_tag order by objid"), "hardware;");
}

TEST_F(ClientOnMariaDb, ASchemeGivesItsNextNumberAndMovesItsCounterByOne) {
  ASSERT_EQ(login(), 0) << alerts();
  ASSERT_EQ(sql("select next_value from table_num_scheme where name = 'Site ID'"), "3;");
  char number[32] = "";
  ASSERT_EQ(cpi_utl_num_gen("Site ID", sizeof number, number), 0) << alerts();
  EXPECT_STREQ(number, "S-0003");
  EXPECT_EQ(sql("select next_value from table_num_scheme where name = 'Site ID'"), "4;");
  ASSERT_EQ(cpi_utl_num_gen("Site ID", sizeof number, number), 0) << alerts();
  EXPECT_STREQ(number, "S-0004");
  EXPECT_EQ(sql("select next_value from table_num_scheme where name = 'Site ID'"), "5;");
}

TEST_F(ClientOnMariaDb, ADuplicateKeyFailsTheCommitWritesNothingAndTheStateGoesOn) {
  ASSERT_EQ(login(), 0) << alerts();
  const char* everything = "select (select count(*) from table_ticket), (select count(*) from table_note), "
                           "(select count(*) from table_tag), (select count(*) from mtm_ticket2_tag0)";
  const std::string before = sql(everything);
  ASSERT_EQ(before, "3,3,1,1;");
  long state = new_state();
  const ticket_set made = related(state, "Printer jams", "1.00", "same again", "dup");
  ASSERT_TRUE(made.made());
  EXPECT_EQ(cpi_state_commit(state), kDuplicateKey);
  const std::string refused = alerts();
  EXPECT_EQ(refused.find(kNoText), std::string::npos) << refused;
  // Both alerts carry their texts: the store's, naming type and field, and
  // the adapter's with the server's reason.
  EXPECT_NE(refused.find("A 'ticket' with the same 'title' already exists in the database. (0x70002c)"),
            std::string::npos) << refused;
  EXPECT_NE(refused.find("unique constraint"), std::string::npos) << refused;
  EXPECT_NE(refused.find("IDX_TICKET_TITLE) violated (0x600036)"), std::string::npos) << refused;
  // The statement refused wrote the ticket table, no other type's.
  EXPECT_EQ(cpi_alert_refused_type("ticket"), 1);
  EXPECT_EQ(cpi_alert_refused_type("note"), 0);
  EXPECT_EQ(sql(everything), before);
  // The same state commits once the title is unique.
  set_text(made.ticket, "title", "Printer jams again");
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(sql(everything), "4,4,2,2;");
  EXPECT_EQ(sql("select n.text from table_note n join table_ticket t on n.note2ticket = t.objid "
                "where t.title = 'Printer jams again'"),
            "same again;");
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

// The first-rows read by a field that holds no text (a whole number) is
// refused as the guide says, and the alert under the refusal names the
// field and the type, where the type's number alone would not.
TEST_F(ClientOnMariaDb, AFirstRowsReadByAFieldThatIsNoTextNamesTheField) {
  ASSERT_EQ(login(), 0) << alerts();
  long numbers[4] = {};
  long count = -1;
  EXPECT_EQ(cpi_obj_first_numbers(con_, "ticket", "objid", "1", 0, nullptr, 4, numbers, &count), 0x600006L);
  EXPECT_EQ(count, 0);
  const std::string refused = alerts();
  EXPECT_NE(refused.find("Field 'objid' of 'ticket' is not a text field: only a text field is read or changed so."),
            std::string::npos)
      << refused;
  // A text field reads its rows.
  ASSERT_EQ(cpi_obj_first_numbers(con_, "ticket", "title", "Printer jams", 0, nullptr, 4, numbers, &count), 0)
      << alerts();
  EXPECT_EQ(count, 1);
}

// One cell of a query on the given connection ("" when none).
std::string cell_on(MYSQL* c, const std::string& query) {
  if (mysql_query(c, query.c_str()) != 0) return "<failed: " + std::string(mysql_error(c)) + ">";
  MYSQL_RES* res = mysql_store_result(c);
  if (res == nullptr) return "";
  MYSQL_ROW row = mysql_fetch_row(res);
  std::string out = row == nullptr || row[0] == nullptr ? "" : row[0];
  mysql_free_result(res);
  return out;
}

// A real deadlock with a second connection: the commit that the server
// picks as victim gets 0x70002b, its transaction is gone, and the save is
// tried again and writes the state's work once.
TEST_F(ClientOnMariaDb, ADeadlockedCommitIsRetriedAndSavesItsWorkOnce) {
  ASSERT_EQ(login(), 0) << alerts();
  testdb::connection other = db_.connect();
  testdb::connection watch = db_.connect();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(watch, nullptr);
  const std::string deadlocks = "select variable_value from information_schema.global_status "
                                "where variable_name = 'INNODB_DEADLOCKS'";
  const long before = std::atol(cell_on(watch.get(), deadlocks).c_str());
  long state = new_state();
  cpi_ty_qry_result* first_found = nullptr;
  cpi_ty_qry_result* second_found = nullptr;
  void* first = fetch(state, "ticket", 1, &first_found);
  void* second = fetch(state, "ticket", 2, &second_found);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  set_decimal(first, "amount", "11.11");
  set_decimal(second, "amount", "22.22");
  EXPECT_EQ(cpi_obj_update(state, first, 0), 0) << alerts();
  EXPECT_EQ(cpi_obj_update(state, second, 0), 0) << alerts();
  // The other side: a heavier transaction (so that the server picks the
  // commit as its victim) that holds the row the commit writes second.
  ASSERT_EQ(mysql_query(other.get(), "start transaction"), 0);
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(mysql_query(other.get(), "update table_ticket set count = count + 1 where objid = 3"), 0);
  ASSERT_EQ(mysql_query(other.get(), "update table_ticket set notes = 'held' where objid = 2"), 0)
      << mysql_error(other.get());
  long committed = -1;
  std::thread commit([&] { committed = cpi_state_commit(state); });
  // Once the commit waits for that row, the other side asks for the row
  // the commit holds: a deadlock.
  // The commit's update waiting for the held row, seen in the server's
  // list of sessions.
  const std::string waits = "select count(*) from information_schema.processlist where db = '" + db_.name() +
                            "' and id != " + std::to_string(mysql_thread_id(other.get())) +
                            " and info like 'update table_ticket%objid = %2%'";
  bool waiting = false;
  for (int i = 0; i < 400 && !waiting; ++i) {
    waiting = cell_on(watch.get(), waits) != "0";
    if (!waiting) usleep(50000);
  }
  EXPECT_TRUE(waiting) << "the commit never waited for the held row";
  const int closed = mysql_query(other.get(), "update table_ticket set notes = 'held' where objid = 1");
  EXPECT_EQ(closed, 0) << "the other side was the victim: " << mysql_error(other.get());
  ASSERT_EQ(mysql_query(other.get(), "commit"), 0);
  commit.join();
  ASSERT_EQ(committed, 0) << alerts();
  EXPECT_GT(std::atol(cell_on(watch.get(), deadlocks).c_str()), before) << "no deadlock happened";
  // The failed attempt's alerts stay on the stack after the retry succeeds.
  EXPECT_NE(alerts().find("(0x70002b)"), std::string::npos);
  // The retried save wrote both rows once, over the other side's work.
  EXPECT_EQ(sql("select objid, amount, notes from table_ticket where objid in (1, 2) order by objid"),
            "1,11.11,held;2,22.22,held;");
  EXPECT_EQ(sql("select count from table_ticket where objid = 3"), "23;");
  EXPECT_EQ(cpi_qry_free_results(first_found), 0);
  EXPECT_EQ(cpi_qry_free_results(second_found), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

TEST_F(ClientOnMariaDb, TheCurrentTimeIsTheServers) {
  ASSERT_EQ(login(), 0) << alerts();
  char text[CPI_TIME_TEXT_SIZE] = "";
  const long long before = seconds_of(sql("select date_format(sysdate(), '%m/%d/%Y %H:%i:%s')").substr(0, 19));
  ASSERT_EQ(cpi_utl_current_time(text), 0) << alerts();
  const long long after = seconds_of(sql("select date_format(sysdate(), '%m/%d/%Y %H:%i:%s')").substr(0, 19));
  const long long now = seconds_of(text);
  ASSERT_GE(before, 0);
  ASSERT_GE(now, 0) << text;
  EXPECT_GE(now, before - 1) << text;
  EXPECT_LE(now, after + 1) << text;
}

TEST_F(ClientOnMariaDb, LogoutThenLoginAgainServesTheSameTraversal) {
  const traversal_case& all = traversal_cases().back();
  levels first;
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    ASSERT_EQ(login(), 0) << alerts();
    long state = new_state();
    levels got = traverse(state, all.tickets, all.notes);
    EXPECT_EQ(got.tickets, all.titles);
    EXPECT_EQ(got.notes, all.texts);
    EXPECT_EQ(cpi_state_rollback(state), 0);
    const char* text = nullptr;
    EXPECT_EQ(cpi_utl_get_msg(kDuplicateKey, 0, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).find(kNoText), std::string::npos) << text;
    EXPECT_EQ(cpi_sess_logout(con_), 0) << alerts();
    con_ = 0;
  }
}

}  // namespace

namespace {

std::string message(long code) {
  const char* text = nullptr;
  if (cpi_utl_get_msg(code, 0, &text) != 0 || text == nullptr) return "<none>";
  return text;
}

// With the message texts in the database, the client's texts come from it
// while a session is open, and from the library's own tables after logout.
TEST_F(ClientOnMariaDb, TextsComeFromTheDatabaseWhileLoggedIn) {
  ASSERT_TRUE(db_.load("crm_texts.sql"));
  const std::string own =
      "A login session must be established using 'cpi_sess_login' before using session option routines.\n";
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    ASSERT_EQ(login(), 0) << alerts();
    EXPECT_EQ(message(kNoSession), "Database text 10610");
    EXPECT_EQ(message(kSessionExists), "Database text 10605");
    EXPECT_EQ(cpi_sess_logout(con_), 0) << alerts();
    con_ = 0;
    EXPECT_EQ(message(kNoSession), own);
  }
}

}  // namespace
