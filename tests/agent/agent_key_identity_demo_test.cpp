// A key is one identity on every path, through the agent and the real
// connector on the demo CRM database, every table compared with plain SQL
// before and after each write and each event's archive row read: a request,
// an event and a Create by a key find the row whose key is the key sent and
// no other, whatever the column's collation or a float's or a double's
// rounding; a read hands a key out only when it finds its own row, deciding
// so from the value read, so that a number past the range a search takes is
// read as before; a whole number a float or double field cannot hold
// exactly is refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "agent_key_identity_demo.h"
#include "agent_key_types.h"

using agent_test::AgentKeyIdentityDemo;
using nlohmann::json;

namespace {

// A Float key or foreign key past ±9,999,999.99 (where a search of the
// client's reader stops) is written and read as any other number, by a
// Retrieve, a search by content (the key read from the view's row) and an
// event: a read checks its key by the value read, never by a search.
TEST_F(AgentKeyIdentityDemo, AFloatPastTheSearchRangeIsReadAndItsEventDelivered) {
  store("kflt", "");
  const std::string empty = tables("kflt");
  json made = request("Orbisan_KFar", "Create", json{{"K", "12345678"}, {"Note", "far"}}.dump());
  ASSERT_EQ(made["status"], 1) << logs();
  const std::string id = made["object"]["values"].value("ObjId", "");
  ASSERT_FALSE(id.empty()) << made.dump();
  EXPECT_EQ(db_.sql("select objid, k, note from table_kflt;"), id + "\t12345678\tfar\n");
  EXPECT_NE(tables("kflt"), empty);
  db_.sql("insert into table_kflt values(7, -98765432, 'neg');");
  const std::string before = tables("kflt");
  const struct {
    const char* name;
    const char* verb;
    json values;
    const char* id;
    const char* k;
  } reads[] = {
      {"Orbisan_KFar", "Retrieve", {{"ObjId", id}}, "", "12345678"},
      {"Orbisan_KFar", "RetrieveByContent", {{"Note", "far"}}, "", "12345678"},
      {"Orbisan_KFar", "Retrieve", {{"ObjId", "7"}}, "7", "-98765432"},
      {"Orbisan_KFar", "RetrieveByContent", {{"Note", "neg"}}, "7", "-98765432"},
      {"Orbisan_KFltV", "RetrieveByContent", {{"Note", "neg"}}, "7", "-98765432"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(std::string(r.name) + " " + r.verb + " " + r.values.dump());
    json answer = request(r.name, r.verb, r.values.dump());
    EXPECT_EQ(answer["status"], 1) << logs();
    json values = answer.value("object", json::object()).value("values", json::object());
    EXPECT_EQ(values.value("K", ""), r.k) << answer.dump();
    EXPECT_EQ(values.value("ObjId", ""), *r.id ? std::string(r.id) : id) << answer.dump();
    EXPECT_EQ(tables("kflt"), before);
  }
  std::vector<json> delivered;
  EXPECT_EQ(event("kflt", "Orbisan_KFar", "ObjId=" + id, &delivered), "Success\n") << logs();
  ASSERT_EQ(delivered.size(), 1u) << logs();
  EXPECT_EQ(delivered[0]["values"].value("K", ""), "12345678") << delivered[0].dump();
  // Sent back with its note edited, it changes its own row alone.
  json values = request("Orbisan_KFar", "Retrieve", json{{"ObjId", id}}.dump())["object"]["values"];
  values["Note"] = "edited";
  const std::string rows = db_.sql("select objid, k, note from table_kflt order by objid;");
  EXPECT_EQ(request("Orbisan_KFar", "Update", values.dump())["status"], 1) << logs();
  EXPECT_EQ(db_.sql("select objid, k, note from table_kflt order by objid;"),
            agent_test::rows_with_note(rows, id, "edited"));
}

// A number key sent with more digits than its float or double field holds
// (any text that is not the field's number written to its digits, however
// few)
// names no number of the field (its rounding is another row's key): every
// request and event by it is refused, naming the key, and nothing is
// written; the row holding the rounding is found by its own key alone. A
// key read from a row whose column holds more digits than the field's
// number is handed out by no read (it would find the rounding's row).
TEST_F(AgentKeyIdentityDemo, AKeyLongerThanItsFieldsNumberFindsNoOtherRow) {
  const struct {
    const char* name;
    const char* table;
    const char* rows;
    const char* longer;   // row 1's key, longer than the field's number
    const char* rounded;  // row 2's: the field's number of it
    const char* number;   // "float" or "double"
  } cases[] = {
      {"Orbisan_KFlt", "kflt", "(1, 0.1000000001, 'a'), (2, 0.1, 'b')", "0.1000000001", "0.1", "float"},
      {"Orbisan_KDbl", "kdbl", "(1, 0.1234567890123456789, 'a'), (2, 0.12345678901234568, 'b')",
       "0.1234567890123456789", "0.12345678901234568", "double"},
      // Within the digits that tell the field's numbers apart, yet not the
      // field's number at those digits (at 8 the float 2.5 is 2.5, at 17
      // the double is 0.12345678901234566).
      {"Orbisan_KFlt", "kflt", "(1, 2.5000001, 'a'), (2, 2.5, 'b')", "2.5000001", "2.5", "float"},
      {"Orbisan_KDbl", "kdbl", "(1, 0.12345678901234567, 'a'), (2, 0.12345678901234566, 'b')",
       "0.12345678901234567", "0.12345678901234566", "double"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.table, c.rows);
    const std::string line = std::string("22036: attribute K of ") + c.name + ": the value \"" + c.longer +
                             "\" has more digits than a " + c.number + " field holds";
    for (const char* verb : {"Retrieve", "Exist", "Update", "Create"})
      refused(c.table, c.name, verb, json{{"K", c.longer}, {"Note", "edited"}}, line);
    std::vector<json> delivered;
    EXPECT_EQ(event(c.table, c.name, std::string("K=") + c.longer, &delivered), "Error\n") << logs();
    EXPECT_TRUE(delivered.empty()) << last_.out;
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line)) << last_.err;
    // Row 1 read by content hands out no key (22037); row 2 by its own key.
    store(c.table, c.rows);
    refused(c.table, c.name, "RetrieveByContent", json{{"Note", "a"}},
            std::string("22037: attribute K of ") + c.name);
    const std::string before = db_.sql(std::string("select objid, k, note from table_") + c.table + " order by objid;");
    json answer = request(c.name, "Update", json{{"K", c.rounded}, {"Note", "edited"}}.dump());
    EXPECT_EQ(answer["status"], 1) << logs();
    EXPECT_EQ(db_.sql(std::string("select objid, k, note from table_") + c.table + " order by objid;"),
              agent_test::rows_with_note(before, "2", "edited"));
  }
}

// A whole-number attribute (type code 1) over a float or double field takes
// only a whole number the field holds exactly: one it would round is
// refused, naming it, and nothing is written; its neighbours the field holds
// are written as sent.
TEST_F(AgentKeyIdentityDemo, AWholeNumberTheFieldWouldRoundIsRefused) {
  const struct {
    const char* name;
    const char* table;
    const char* value;
    bool held;
  } cases[] = {
      {"Orbisan_KFltN", "kflt", "16777217", false},        {"Orbisan_KFltN", "kflt", "2147483647", false},
      {"Orbisan_KFltN", "kflt", "-16777217", false},       {"Orbisan_KFltN", "kflt", "16777216", true},
      {"Orbisan_KFltN", "kflt", "2147483648", true},       {"Orbisan_KDdN", "kdd", "9007199254740993", false},
      {"Orbisan_KDdN", "kdd", "9007199254740992", true},   {"Orbisan_KDdN", "kdd", "123456789", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    store(c.table, "(1, 5, 'one')");
    const json values = {{"ObjId", "1"}, {"K", c.value}};
    if (!c.held) {
      refused(c.table, c.name, "Update", values,
              std::string("22036: attribute K of ") + c.name + ": the value \"" + c.value + "\" is out of range");
      refused(c.table, c.name, "Create", json{{"K", c.value}, {"Note", "new"}}, "");
      continue;
    }
    EXPECT_EQ(request(c.name, "Update", values.dump())["status"], 1) << logs();
    EXPECT_EQ(db_.sql(std::string("select objid, cast(k as decimal(30,0)), note from table_") + c.table + ";"),
              std::string("1\t") + c.value + "\tone\n");
    json read = request(c.name, "Retrieve", json{{"ObjId", "1"}}.dump());
    EXPECT_EQ(read["object"]["values"].value("K", ""), c.value) << read.dump();
  }
}

// A key in a national text column, which the server compares without case,
// accents or trailing blanks, is compared character for character: a
// request or an event by another text finds no row, and where several rows
// answer the one holding the key sent is the row, named by no warning.
TEST_F(AgentKeyIdentityDemo, ANationalTextKeyIsComparedCharacterForCharacter) {
  const char* rows = "(1, 'x', 'x'), (2, '   ', 'three'), (3, ' ', 'one'), (4, 'ab', 'lower'), (5, 'AB', 'upper'),"
                     "(6, 'é', 'accent')";
  for (const char* key : {"X", "x ", "e", "Ab"}) {
    store("knat", rows);
    const std::string line = std::string("22028: no Orbisan_KNat object found for the key K=") + key;
    refused("knat", "Orbisan_KNat", "Retrieve", json{{"K", key}}, line);
    refused("knat", "Orbisan_KNat", "Exist", json{{"K", key}}, "");
    refused("knat", "Orbisan_KNat", "Update", json{{"K", key}, {"Note", "edited"}}, "");
    std::vector<json> delivered;
    EXPECT_EQ(event("knat", "Orbisan_KNat", std::string("K=") + key, &delivered), "Error\n") << key << logs();
    EXPECT_TRUE(delivered.empty()) << last_.out;
  }
  // Each key finds its own row, read by content or by the key, and edits it
  // alone.
  const struct {
    const char* note;
    const char* key;
    const char* id;
  } own[] = {{"one", " ", "3"}, {"three", "   ", "2"}, {"upper", "AB", "5"}, {"lower", "ab", "4"}, {"x", "x", "1"}};
  for (const auto& o : own) {
    SCOPED_TRACE(o.note);
    store("knat", rows);
    const std::string before = db_.sql("select objid, concat('[', k, ']'), note from table_knat order by objid;");
    json read = request("Orbisan_KNat", "RetrieveByContent", json{{"Note", o.note}}.dump());
    ASSERT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"].value("K", ""), o.key) << read.dump();
    EXPECT_EQ(read["object"]["values"].value("ObjId", ""), o.id) << read.dump();
    json values = read["object"]["values"];
    values["Note"] = "edited";
    EXPECT_EQ(request("Orbisan_KNat", "Update", values.dump())["status"], 1) << logs();
    EXPECT_FALSE(agent_test::has_log_line(last_.err, "WARNING", "22143")) << logs();
    EXPECT_EQ(db_.sql("select objid, concat('[', k, ']'), note from table_knat order by objid;"),
              agent_test::rows_with_note(before, o.id, "edited"));
    std::vector<json> delivered;
    EXPECT_EQ(event("knat", "Orbisan_KNat", std::string("K=") + o.key, &delivered), "Success\n") << logs();
    ASSERT_EQ(delivered.size(), 1u) << logs();
    EXPECT_EQ(delivered[0]["values"].value("ObjId", ""), o.id) << delivered[0].dump();
    // A Create of the key meets its row, and writes nothing.
    const std::string stored = tables("knat");
    json made = request("Orbisan_KNat", "Create", json{{"K", o.key}, {"Note", "made"}}.dump());
    EXPECT_EQ(made["status"], 1) << logs();
    EXPECT_EQ(made["object"]["values"].value("K", ""), o.key) << made.dump();
    EXPECT_EQ(tables("knat"), stored);
  }
}

// A key in a national char(n) column is compared as the column holds it:
// every character but the trailing blanks, with its case and accents (the
// server's national collation would take `X` for `x`); where the server
// answers several rows the one holding the key is the row, named by no
// warning.
TEST_F(AgentKeyIdentityDemo, ANationalCharKeyKeepsItsCaseAndDropsOnlyItsPadding) {
  const char* rows = "(1, 'x', 'x'), (2, 'ab', 'lower'), (3, 'AB', 'upper'), (4, 'é', 'accent')";
  for (const char* key : {"X", "X ", "Ab", "e"}) {
    store("knch", rows);
    // Named as the column holds it, without its padding.
    const std::string held = std::string(key).substr(0, std::string(key).find_last_not_of(' ') + 1);
    refused("knch", "Orbisan_KNch", "Retrieve", json{{"K", key}},
            "22028: no Orbisan_KNch object found for the key K=" + held);
    refused("knch", "Orbisan_KNch", "Update", json{{"K", key}, {"Note", "edited"}}, "");
    std::vector<json> delivered;
    EXPECT_EQ(event("knch", "Orbisan_KNch", std::string("K=") + key, &delivered), "Error\n") << key << logs();
    EXPECT_TRUE(delivered.empty()) << last_.out;
  }
  const struct {
    const char* key;
    const char* id;
  } own[] = {{"x  ", "1"}, {"AB", "3"}, {"ab", "2"}, {"é", "4"}};
  for (const auto& o : own) {
    SCOPED_TRACE(o.key);
    store("knch", rows);
    const std::string before = db_.sql("select objid, concat('[', k, ']'), note from table_knch order by objid;");
    EXPECT_EQ(request("Orbisan_KNch", "Update", json{{"K", o.key}, {"Note", "edited"}}.dump())["status"], 1) << logs();
    EXPECT_FALSE(agent_test::has_log_line(last_.err, "WARNING", "22143")) << logs();
    EXPECT_EQ(db_.sql("select objid, concat('[', k, ']'), note from table_knch order by objid;"),
              agent_test::rows_with_note(before, o.id, "edited"));
    std::vector<json> delivered;
    EXPECT_EQ(event("knch", "Orbisan_KNch", std::string("K=") + o.key, &delivered), "Success\n") << logs();
    ASSERT_EQ(delivered.size(), 1u) << logs();
    EXPECT_EQ(delivered[0]["values"].value("ObjId", ""), o.id) << delivered[0].dump();
  }
}

// A decimal key past its column's scale is looked for as the column rounds
// it; one whose rounding has more digits before the point than the column
// holds (999.995 in a number(5,2) rounds to 1000.00) is refused by every
// request and event, named as it was sent, with the rounding it would be:
// nothing is read or written.
TEST_F(AgentKeyIdentityDemo, ADecimalKeyRoundingPastItsColumnIsRefusedAsSent) {
  const char* rows = "(1, 999.99, 'top'), (2, -999.99, 'bottom')";
  for (const char* key : {"999.995", "-999.999"}) {
    store("kd52", rows);
    const std::string rounding = key[0] == '-' ? "-1000.00" : "1000.00";
    const std::string line = std::string("22036: attribute K of Orbisan_KD52: the value \"") + key +
                             "\" rounds to " + rounding + ", which is out of range for field k";
    for (const char* verb : {"Retrieve", "Exist", "Update", "Create"})
      refused("kd52", "Orbisan_KD52", verb, json{{"K", key}, {"Note", "edited"}}, line);
    std::vector<json> delivered;
    EXPECT_EQ(event("kd52", "Orbisan_KD52", std::string("K=") + key, &delivered), "Error\n") << logs();
    EXPECT_TRUE(delivered.empty()) << last_.out;
    EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line)) << last_.err;
  }
  // One that rounds within the column finds the row of its rounding.
  store("kd52", rows);
  const std::string before = db_.sql("select objid, k, note from table_kd52 order by objid;");
  json answer = request("Orbisan_KD52", "Update", json{{"K", "-999.994"}, {"Note", "edited"}}.dump());
  EXPECT_EQ(answer["status"], 1) << logs();
  EXPECT_EQ(db_.sql("select objid, k, note from table_kd52 order by objid;"),
            agent_test::rows_with_note(before, "2", "edited"));
}

// A key over a binary or a varying text column is every byte or character
// sent, its trailing blanks too, whatever kind the field's schema row
// declares (the blank-padded fixed-text kind, or the varying kind over a
// varchar, which the database is asked about too): with `r1` and `r1 `
// stored, every request and event by each finds its own row, a read of
// each hands out its own key, a Create writes the key as sent, and a key of
// blanks alone is a key like any other.
TEST_F(AgentKeyIdentityDemo, ATrailingBlankIsPartOfAKeyOverABinaryOrVaryingColumn) {
  const struct {
    const char* name;
    const char* table;
  } cases[] = {{"Orbisan_KVb", "kvb"}, {"Orbisan_KVc", "kvc"}, {"Orbisan_KVc7", "kvc7"}};
  const std::string both = "(1, 'r1', 'a'), (2, 'r1 ', 'b')";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.table, both);
    for (const char* verb : {"Retrieve", "Exist"}) {
      finds(c.table, c.name, verb, json{{"K", "r1 "}}, "2", "r1 ");
      finds(c.table, c.name, verb, json{{"K", "r1"}}, "1", "r1");
    }
    // An Update by `r1 ` edits its row alone, naming no second row.
    const std::string before = rows(c.table);
    EXPECT_EQ(request(c.name, "Update", json{{"K", "r1 "}, {"Note", "edited"}}.dump())["status"], 1) << logs();
    EXPECT_FALSE(agent_test::has_log_line(last_.err, "WARNING", "22143")) << logs();
    EXPECT_EQ(rows(c.table), agent_test::rows_with_note(before, "2", "edited"));
    store(c.table, both);
    delivers(c.table, c.name, "r1 ", "2");
    delivers(c.table, c.name, "r1", "1");
    // Read by content, `r1 `'s row hands out its own key, which finds it.
    json read = finds(c.table, c.name, "RetrieveByContent", json{{"Note", "b"}}, "2", "r1 ");
    finds(c.table, c.name, "Retrieve", json{{"K", read.value("K", "")}}, "2", "r1 ");
    // A Create into the empty table writes and answers the key as sent.
    store(c.table, "");
    json made = request(c.name, "Create", json{{"K", "r1 "}, {"Note", "made"}}.dump());
    EXPECT_EQ(made["status"], 1) << logs();
    EXPECT_EQ(made["object"]["values"].value("K", ""), "r1 ") << made.dump();
    EXPECT_EQ(db_.sql(std::string("select hex(k), note from table_") + c.table + ";"), "723120\tmade\n");
    // `r1 ` alone stored is found by its key.
    store(c.table, "(2, 'r1 ', 'b')");
    finds(c.table, c.name, "Retrieve", json{{"K", "r1 "}}, "2", "r1 ");
    delivers(c.table, c.name, "r1 ", "2");
    // A key of one blank finds its row and edits it alone.
    store(c.table, "(3, ' ', 'blank'), (4, '', 'empty')");
    finds(c.table, c.name, "Retrieve", json{{"K", " "}}, "3", " ");
    const std::string blanks = rows(c.table);
    EXPECT_EQ(request(c.name, "Update", json{{"K", " "}, {"Note", "edited"}}.dump())["status"], 1) << logs();
    EXPECT_EQ(rows(c.table), agent_test::rows_with_note(blanks, "3", "edited"));
    delivers(c.table, c.name, " ", "3");
  }
}

// A key over a real blank-padded char(n) column is still held without its
// trailing blanks: `r1 ` finds the stored `r1` and is handed out as `r1`, a
// Create writes and answers it trimmed, and blanks alone are no key.
TEST_F(AgentKeyIdentityDemo, AKeyOverABlankPaddedColumnIsHeldWithoutItsTrailingBlanks) {
  store("kch", "(1, 'r1', 'a')");
  finds("kch", "Orbisan_KCh", "Retrieve", json{{"K", "r1 "}}, "1", "r1");
  const std::string before = rows("kch");
  EXPECT_EQ(request("Orbisan_KCh", "Update", json{{"K", "r1  "}, {"Note", "edited"}}.dump())["status"], 1) << logs();
  EXPECT_EQ(rows("kch"), agent_test::rows_with_note(before, "1", "edited"));
  store("kch", "");
  json made = request("Orbisan_KCh", "Create", json{{"K", "r2 "}, {"Note", "made"}}.dump());
  EXPECT_EQ(made["status"], 1) << logs();
  EXPECT_EQ(made["object"]["values"].value("K", ""), "r2") << made.dump();
  EXPECT_EQ(db_.sql("select concat('[', k, ']'), note from table_kch;"), "[r2]\tmade\n");
  refused("kch", "Orbisan_KCh", "Retrieve", json{{"K", " "}},
          "22036: attribute K of Orbisan_KCh: the value \" \" is only blanks, which a char(n) column holds");
}

// A real char(n) column is blank-padded whatever kind its field's schema
// row declares: declared varying (7), its key is still held without its
// trailing blanks, as the database describes the column. `pad  ` finds the
// stored `pad` by every request and event, edits it alone, and a Create of
// it meets that row (writing nothing) and answers `pad`; blanks alone are
// no key.
TEST_F(AgentKeyIdentityDemo, ACharColumnDeclaredVaryingIsHeldWithoutItsTrailingBlanks) {
  const std::string name = "Orbisan_KCh7";
  store("kch7", "(1, 'pad', 'a')");
  for (const char* key : {"pad", "pad  "}) {
    for (const char* verb : {"Retrieve", "Exist"}) finds("kch7", name, verb, json{{"K", key}}, "1", "pad");
    delivers("kch7", name, key, "1", "pad");
  }
  json read = finds("kch7", name, "RetrieveByContent", json{{"Note", "a"}}, "1", "pad");
  finds("kch7", name, "Retrieve", json{{"K", read.value("K", "")}}, "1", "pad");
  const std::string before = rows("kch7");
  EXPECT_EQ(request(name, "Update", json{{"K", "pad  "}, {"Note", "edited"}}.dump())["status"], 1) << logs();
  EXPECT_FALSE(agent_test::has_log_line(last_.err, "WARNING", "22143")) << logs();
  EXPECT_EQ(rows("kch7"), agent_test::rows_with_note(before, "1", "edited"));
  // A Create of `pad  ` beside the stored `pad` meets it.
  const std::string stored = tables("kch7");
  json met = request(name, "Create", json{{"K", "pad  "}, {"Note", "made"}}.dump());
  EXPECT_EQ(met["status"], 1) << logs();
  EXPECT_EQ(met["object"]["values"].value("K", ""), "pad") << met.dump();
  EXPECT_EQ(tables("kch7"), stored) << logs();
  // Into the empty table it writes and answers `pad`.
  store("kch7", "");
  json made = request(name, "Create", json{{"K", "pad  "}, {"Note", "made"}}.dump());
  EXPECT_EQ(made["status"], 1) << logs();
  EXPECT_EQ(made["object"]["values"].value("K", ""), "pad") << made.dump();
  EXPECT_EQ(db_.sql("select concat('[', k, ']'), note from table_kch7;"), "[pad]\tmade\n");
  // Blanks alone are refused by every request and event, nothing read or
  // written.
  store("kch7", "(1, 'pad', 'a')");
  const std::string blanks = "22036: attribute K of Orbisan_KCh7: the value \"   \" is only blanks, which a char(n) "
                             "column holds as the empty text (no key)";
  for (const char* verb : {"Retrieve", "Exist", "Update", "Create"})
    refused("kch7", name, verb, json{{"K", "   "}, {"Note", "blank"}}, blanks);
  std::vector<json> delivered;
  EXPECT_EQ(event("kch7", name, "K=   ", &delivered), "Error\n") << logs();
  EXPECT_TRUE(delivered.empty()) << last_.out;
  EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", blanks)) << last_.err;
}

// A follower reads a key column's kind afresh for each event: a char(10)
// column (declared varying) that another program alters to varchar(10)
// between two events, adding a row holding `r1 ` beside `r1`, is read as it
// is now. The first event by `r1 ` delivers the row holding `r1` (the
// padded column holds no trailing blanks); the second, in the same
// process, the new row holding `r1 `.
TEST_F(AgentKeyIdentityDemo, AFollowerSeesAKeyColumnAlteredBetweenTwoEvents) {
  store("kch7", "(1, 'r1', 'old')");
  db_.event(1, 1, "KCh7:K=r1 ", "Update", "r1 ");
  const std::string script =
      exports() +
      "until_true() { for i in $(seq 90); do eval \"$1\" && return 0; sleep 1; done; return 1; }\n"
      "pending() { demo_db_sql \"select count(*) from table_orbisan_archive where event_status = 'Pending'\"; }\n"
      "demo_agent_bg \"$WORK/agent.out\" \"$WORK/agent.err\" --objects '" + objects_ + "' poll --follow\n"
      "trap 'kill -KILL $DEMO_AGENT_PID 2>/dev/null' EXIT\n"
      "until_true '[ \"$(pending)\" = 0 ]' || exit 11\n"
      "demo_db_sql \"alter table table_kch7 modify k varchar(10) null;\n"
      "  insert into table_kch7 values(2, 'r1 ', 'new');\" || exit 12\n"
      "demo_db_event 2 1 'KCh7:K=r1 ' Update 'r1 '\n"
      "until_true '[ \"$(pending)\" = 0 ]' || exit 13\n"
      "kill -0 $DEMO_AGENT_PID || exit 14\n"
      "kill -TERM $DEMO_AGENT_PID\nwait $DEMO_AGENT_PID";
  std::string out;
  EXPECT_EQ(db_.shell(script, &out), 0) << out << db_.read("agent.err");
  const std::string err = db_.read("agent.err");
  std::vector<json> delivered = agent_test::json_lines(db_.read("agent.out"));
  ASSERT_EQ(delivered.size(), 2u) << err;
  const struct {
    const char* id;
    const char* key;
  } expected[] = {{"1", "r1"}, {"2", "r1 "}};
  for (size_t i = 0; i < delivered.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i + 1));
    EXPECT_EQ(delivered[i]["values"].value("ObjId", ""), expected[i].id) << delivered[i].dump();
    EXPECT_EQ(delivered[i]["values"].value("K", ""), expected[i].key) << delivered[i].dump();
  }
  EXPECT_EQ(tables("kch7"),
            "1\t[r1]\told\n2\t[r1 ]\tnew\n--\n--\n1\tKCh7:K=r1 \tr1 \tSuccess\n2\tKCh7:K=r1 \tr1 \tSuccess\n")
      << err;
}

}  // namespace
