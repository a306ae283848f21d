// The row a value names is chosen in one place on every path, through the
// agent and the real connector on the demo CRM database, every table (and
// the event and archive tables) compared with plain SQL around each request:
// a search by content and a pre-processing lookup by a national text find
// the row holding that very text, never a twin the server's collation
// answers with it (differing in case, accents or trailing blanks).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "agent_key_identity_demo.h"
#include "agent_key_types.h"

using nlohmann::json;

namespace {

// A type keyed on ObjId whose key is filled, before any verb runs, from the
// first row of table knat whose k equals the attribute K (PP=).
std::string looked_up_by_k() {
  return R"({"name": "Orbisan_KPp", "appText": "",
 "verbs": {"Create": "", "Update": "", "Retrieve": "", "RetrieveAll": ""},
 "attributes": [
   {"name": "ObjId", "type": "String", "flags": ["key"], "appText": "PP=knat:objid:K:k|knat:objid::1"},
   {"name": "K", "type": "String", "appText": "knat:k"},
   {"name": "Note", "type": "String", "appText": "knat:note"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

// A site keyed on its site id, found by a Create with its primary address
// when that address holds the city sent (the address is then the one
// found beside the site), else the address is looked up by the city alone.
std::string site_with_city() {
  return R"({"name": "Orbisan_SiteCity", "appText": "",
 "verbs": {"Create": ""},
 "attributes": [
   {"name": "SiteID", "type": "String", "flags": ["key"], "appText": "site:site_id,[City,cust_primaddr2address]"},
   {"name": "Name", "type": "String", "appText": "site:name"},
   {"name": "City", "type": "String", "appText": "address:city:cust_primaddr2address:::SiteID"},
   {"name": "ObjectEventId", "type": "String", "appText": ""}]})";
}

class AgentKeyChoiceDemo : public agent_test::AgentKeyIdentityDemo {
 protected:
  void SetUp() override {
    AgentKeyIdentityDemo::SetUp();
    if (HasFatalFailure()) return;
    add_object("knatv.bo.json", agent_test::keyed_on_k("Orbisan_KNatV", "knat", "String", "", false));
    add_object("knchv.bo.json", agent_test::keyed_on_k("Orbisan_KNchV", "knch", "String", "", false));
    add_object("kpp.bo.json", looked_up_by_k());
    add_object("sitecity.bo.json", site_with_city());
  }

  // The sites and addresses, and the event and archive tables.
  std::string sites() const {
    return db_.sql("select objid, site_id, name, cust_primaddr2address from table_site order by objid;") + "--\n" +
           db_.sql("select objid, concat('[', city, ']') from table_address order by objid;") + "--\n" +
           tables("knat");
  }
};

// Two texts a national column's collation takes for one: each is found by
// content by its own text alone, stored first or second.
struct twin_case {
  const char* table;
  const char* name;  // read again by its key; with "V" appended, not
  const char* one;
  const char* other;
};

const twin_case kTwins[] = {
    {"knat", "Orbisan_KNat", "AB", "ab"}, {"knat", "Orbisan_KNat", "e", "é"}, {"knat", "Orbisan_KNat", "i", "ı"},
    {"knat", "Orbisan_KNat", "x ", "x"},  {"knch", "Orbisan_KNch", "AB", "ab"}, {"knch", "Orbisan_KNch", "e", "é"},
    {"knch", "Orbisan_KNch", "i", "ı"},
};

// A search by content by a national text answers the row holding that text,
// read again by its key (SubsequentRetrieve=True) or not, whichever of the
// twins the database stores first; sent back with its note edited, the
// answer edits that row alone.
TEST_F(AgentKeyChoiceDemo, ASearchByContentFindsTheRowHoldingTheTextSought) {
  for (const twin_case& c : kTwins) {
    for (const bool again : {true, false}) {
      const std::string name = std::string(c.name) + (again ? "" : "V");
      for (const bool swapped : {false, true}) {
        const char* first = swapped ? c.other : c.one;
        const char* second = swapped ? c.one : c.other;
        SCOPED_TRACE(name + " [" + first + "] then [" + second + "]");
        store(c.table, std::string("(1, '") + first + "', 'first'), (2, '" + second + "', 'second')");
        for (const auto& [key, id] : {std::pair{second, "2"}, std::pair{first, "1"}}) {
          json found = finds(c.table, name, "RetrieveByContent", json{{"K", key}}, id, key);
          EXPECT_EQ(found.value("Note", ""), id[0] == '1' ? "first" : "second") << found.dump();
          const std::string before = rows(c.table);
          found["Note"] = "edited";
          EXPECT_EQ(request(name, "Update", found.dump())["status"], 1) << logs();
          EXPECT_EQ(rows(c.table), agent_test::rows_with_note(before, id, "edited")) << logs();
          store(c.table, std::string("(1, '") + first + "', 'first'), (2, '" + second + "', 'second')");
        }
      }
    }
  }
}

// Rows holding the empty text and one blank in a national varying column:
// a search by content for the blank finds the blank's row and reads it again
// by its key.
TEST_F(AgentKeyChoiceDemo, ASearchByContentForABlankFindsTheBlanksRow) {
  for (const char* name : {"Orbisan_KNat", "Orbisan_KNatV"}) {
    SCOPED_TRACE(name);
    store("knat", "(1, '', 'empty'), (2, ' ', 'blank')");
    json found = finds("knat", name, "RetrieveByContent", json{{"K", " "}}, "2", " ");
    EXPECT_EQ(found.value("Note", ""), "blank") << found.dump();
  }
}

// A pre-processing lookup by a national text fills the key from the row
// holding that text: a Retrieve answers that row, an Update edits it alone,
// and a text that only a twin holds (by the collation) finds nothing.
TEST_F(AgentKeyChoiceDemo, APreProcessingLookupFillsFromTheRowHoldingTheValue) {
  const struct {
    const char* rows;
    const char* key;
    const char* id;  // empty: no row holds the key
  } cases[] = {
      {"(1, 'ab', 'lower'), (2, 'AB', 'upper')", "AB", "2"},
      {"(1, 'ab', 'lower'), (2, 'AB', 'upper')", "ab", "1"},
      {"(1, 'AB', 'upper'), (2, 'ab', 'lower')", "ab", "2"},
      {"(1, 'é', 'accent'), (2, 'e', 'plain')", "e", "2"},
      {"(1, 'x', 'bare'), (2, 'x ', 'padded')", "x ", "2"},
      {"(1, 'S-0002', 'upper')", "s-0002", ""},
      {"(1, 'ab', 'lower')", "Ab", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rows) + " by [" + c.key + "]");
    store("knat", c.rows);
    if (!*c.id) {
      refused("knat", "Orbisan_KPp", "Retrieve", json{{"K", c.key}}, "");
      refused("knat", "Orbisan_KPp", "Update", json{{"K", c.key}, {"Note", "edited"}}, "");
      continue;
    }
    const std::string before = tables("knat");
    json read = request("Orbisan_KPp", "Retrieve", json{{"K", c.key}}.dump());
    EXPECT_EQ(read["status"], 1) << logs();
    EXPECT_EQ(read["object"]["values"].value("ObjId", ""), c.id) << read.dump();
    EXPECT_EQ(read["object"]["values"].value("K", ""), c.key) << read.dump();
    EXPECT_EQ(tables("knat"), before) << logs();
    const std::string stored = rows("knat");
    EXPECT_EQ(request("Orbisan_KPp", "Update", json{{"K", c.key}, {"Note", "edited"}}.dump())["status"], 1) << logs();
    EXPECT_EQ(rows("knat"), agent_test::rows_with_note(stored, c.id, "edited")) << logs();
  }
}

// A Create finds its site by the key and, at its second level, the site's
// address by the city sent: the site is the one found only when its address
// holds that very city. An address whose city only the national column's
// collation takes for it is no match: the Create then makes a site of its
// own, related to the address holding the city (looked up by it alone),
// and the stored site keeps its address.
TEST_F(AgentKeyChoiceDemo, ACreatesSecondLookupFindsTheRowHoldingTheValue) {
  db_.sql("alter table table_address modify city nvarchar(30);"
          "insert into table_address(objid, address, city) values(901, 'one', 'AB'), (902, 'two', 'ab');"
          "insert into table_site(objid, site_id, name, cust_primaddr2address) values(951, 'T-1', 'Test', 901);");
  const struct {
    const char* city;
    const char* made;  // the site the Create writes: its id, name and address
  } cases[] = {{"AB", ""}, {"ab", "T-1\tNULL\t902\n"}};
  const std::string made_sites =
      "select site_id, name, cust_primaddr2address from table_site where objid not in (1, 2, 951);";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.city);
    const std::string before = sites();
    json made = request("Orbisan_SiteCity", "Create", json{{"SiteID", "T-1"}, {"City", c.city}}.dump());
    EXPECT_EQ(made["status"], 1) << made.dump() << logs();
    EXPECT_EQ(db_.sql(made_sites), c.made) << logs();
    db_.sql("delete from table_site where objid not in (1, 2, 951);");
    EXPECT_EQ(sites(), before) << logs();
  }
}

// A text holding a character of four UTF-8 bytes, which a national
// column's character set cannot hold (the server refuses to compare it), is
// named with 22036 by a pre-processing lookup, whatever the verb, and by a
// Create's second-level lookup; nothing is written. (The event table's own
// key column cannot hold such a key either, so no event names one.)
TEST_F(AgentKeyChoiceDemo, ATextItsNationalColumnCannotHoldIsNamedOnEveryPath) {
  const std::string wide = "a\xF0\x9F\x98\x80";
  const auto line = [&](const char* attr, const char* object, const char* field) {
    return std::string("22036: attribute ") + attr + " of " + object + ": the value \"" + wide +
           "\" holds a character of four UTF-8 bytes, which its column's character set does not hold, for field " +
           field;
  };
  store("knat", "(1, 'a', 'one')");
  for (const char* verb : {"Retrieve", "Update", "Create"})
    refused("knat", "Orbisan_KPp", verb, json{{"K", wide}, {"Note", "w"}}, line("K", "Orbisan_KPp", "k"));

  db_.sql("alter table table_address modify city nvarchar(30);");
  const std::string before = sites();
  json made = request("Orbisan_SiteCity", "Create", json{{"SiteID", "T-9"}, {"City", wide}}.dump());
  EXPECT_EQ(made["status"], -1) << made.dump() << logs();
  EXPECT_TRUE(agent_test::has_log_line(last_.err, "ERROR", line("City", "Orbisan_SiteCity", "city"))) << logs();
  EXPECT_EQ(sites(), before) << logs();
}

}  // namespace
