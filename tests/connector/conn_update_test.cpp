// Update, "Delete" and "CASE_CLOSED": the stored children lose their
// relations to the object unless the request carries them again; fields
// are written; a missing object fails or becomes a Create.
#include <algorithm>
#include <cstring>

#include "conn_crm.h"

namespace {

// Runs the changing verbs against one stored site, S-1, with two contacts, their notes and an
// address, whose ids SetUp keeps in the fixture's members. Most requests come from update_request,
// which carries Ann but not Bob, so Bob shows what happens to a stored child that a request leaves
// out. The tests then read fields, relations, rows and commit counts straight from the double.
// Failures are injected after the request is built and just before it is run. Tests that loop over
// cases relate Bob again where an earlier case may have cut him off.
class conn_update_test : public conn_crm_test {
 protected:
  void SetUp() override {
    conn_crm_test::SetUp();
    KlProperties::set("AgentTraceLevel", "1");
    // The last argument stores a note for each contact, which the test on nested levels relies on.
    site = store_site("S-1", "Acme", {"Ann", "Bob"}, true);
    // The relations come back in the order the contacts were stored, so index 0 is Ann and index 1
    // is Bob.
    std::vector<long> c = cpi_double::related_to(site, "site2contact");
    ann = c[0];
    bob = c[1];
    addr = cpi_double::related_to(site, "site2address")[0];
  }
  bool logged(const std::string& prefix) const {
    for (const std::string& l : logs())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The property has to be set before the new globals are initialised, since that is when it is
  // read. The shared pointer is moved to the new object before init for the same reason that the
  // old one is terminated first: nothing may run on the deleted globals.
  void restart_with(const char* prop, const char* value) {
    KlProperties::set(prop, value);
    globals->terminate();
    delete globals;
    globals = new OrbisanGlobals();
    JToCPPVeneer::theAppGlobPtr = globals;
    ASSERT_EQ(globals->init(nullptr), 0);
  }
  // An update of S-1 carrying Ann (renamed) as its one contact.
  std::unique_ptr<BusinessObject> update_request(const char* verb) {
    auto bo = request("Orbisan_Site", verb, {{"SiteID", "S-1"}, {"Name", "New"}, {"AddrLine", "7 New Rd"}});
    // The text made by to_string lives only until the end of this statement, so its pointer must
    // not be kept for later use.
    add_child(*bo, "Contacts", {{"ContactId", std::to_string(ann).c_str()}, {"First", "Anna"}});
    return bo;
  }
  long site = 0, ann = 0, bob = 0, addr = 0;
};

// The three verbs write the same fields and never remove a row. They differ for the carried
// contact: Update and CASE_CLOSED leave Ann related to the site, while after "Delete" her relation
// is gone although her first name was written.
TEST_F(conn_update_test, update_delete_and_case_closed_write_and_delete_nothing) {
  for (const char* verb : {"Update", "Delete", "CASE_CLOSED"}) {
    SCOPED_TRACE(verb);
    // The verb before has changed the name and cut relations. Without putting them back, the
    // checks on Bob and on the new name would pass even if the next verb did nothing.
    cpi_double::store_set(site, "name", "Acme");
    cpi_double::relate(site, "site2contact", ann);
    cpi_double::relate(site, "site2contact", bob);
    auto bo = update_request(verb);
    EXPECT_EQ(run(*bo), 1);
    EXPECT_EQ(cpi_double::field(site, "name"), "New");
    EXPECT_EQ(cpi_double::field(addr, "address"), "7 New Rd");
    EXPECT_EQ(cpi_double::field(ann, "first_name"), "Anna");
    // The carried contact stays related, the other loses its relation; no
    // row is deleted.
    // A child of a "Delete" is left alone: it is not related again.
    EXPECT_EQ(cpi_double::related(site, "site2contact", ann), strcmp(verb, "Delete") != 0);
    EXPECT_FALSE(cpi_double::related(site, "site2contact", bob));
    // The address is carried as a plain attribute of the site, not as a child object; its relation
    // stays and its field is written in place.
    EXPECT_TRUE(cpi_double::related(site, "site2address", addr));
    EXPECT_TRUE(cpi_double::exists(bob));
    EXPECT_EQ(cpi_double::rows("contact").size(), 2u);
    EXPECT_EQ(cpi_double::count_of("cpi_obj_delete"), 0);
    expect_clean(*bo);
  }
}

TEST_F(conn_update_test, nested_levels_keep_their_relations) {
  // Read before the run, while the stored relations are still untouched.
  long bob_note = cpi_double::related_to(bob, "contact2note")[0];
  auto bo = update_request("Update");
  EXPECT_EQ(run(*bo), 1);
  // Bob lost his site, but the walk did not reach below the site's children.
  EXPECT_FALSE(cpi_double::related(site, "site2contact", bob));
  EXPECT_TRUE(cpi_double::related(bob, "contact2note", bob_note));
  expect_clean(*bo);
}

TEST_F(conn_update_test, keeprelations_keeps_the_stored_children) {
  struct keep_case {
    const char* text;
    bool bob_kept;
  };
  // The word is matched in any letter case and may be followed by a colon and more text. A shorter
  // word such as "keep" has no effect, so Bob loses his relation just as with no text.
  const keep_case cases[] = {{"keeprelations", true}, {"KeepRelations:x", true}, {"", false},
                             {"keep", false}};
  for (const keep_case& c : cases) {
    SCOPED_TRACE(c.text);
    conn_define("Orbisan_Site", "",
                {{"SiteID", "site:site_id", BOAttrType::KEY},
                 {"Name", "site:name"},
                 {"Contacts", c.text, BOAttrType::MULTIPLE, "Orbisan_Contact"},
                 {"Tail", "x"}});
    // The third case cuts Bob off, so without this line the fourth would start with nothing to
    // lose.
    cpi_double::relate(site, "site2contact", bob);
    auto bo = request("Orbisan_Site", "Update", {{"SiteID", "S-1"}});
    add_child(*bo, "Contacts", {{"ContactId", std::to_string(ann).c_str()}});
    EXPECT_EQ(run(*bo), 1);
    EXPECT_EQ(cpi_double::related(site, "site2contact", bob), c.bob_kept);
    EXPECT_TRUE(cpi_double::related(site, "site2contact", ann));
    expect_clean(*bo);
  }
}

// No site S-9 is stored. With the property empty the Update fails and the one site remains the
// only one; with "false" a second site is created from the request and the object's verb is
// changed to Create.
TEST_F(conn_update_test, a_missing_object_fails_or_becomes_a_create) {
  struct missing_case {
    const char* fail_on_update;
    int result;
    size_t sites;
  };
  const missing_case cases[] = {{"", -1, 1}, {"false", 1, 2}};
  for (const missing_case& c : cases) {
    SCOPED_TRACE(c.fail_on_update);
    restart_with("FailOnUpdate", c.fail_on_update);
    // Cleared after the restart, so that neither the case before nor the start of the connector
    // can supply the line looked for.
    KlJournal::clear();
    auto bo = request("Orbisan_Site", "Update", {{"SiteID", "S-9"}, {"Name", "Nine"}});
    EXPECT_EQ(run(*bo), c.result);
    EXPECT_EQ(cpi_double::rows("site").size(), c.sites);
    EXPECT_EQ(logged("2 22116"), c.result == -1);
    if (c.result == 1) {
      std::vector<long> nine = cpi_double::find("site", "site_id", "S-9");
      ASSERT_EQ(nine.size(), 1u);
      EXPECT_EQ(cpi_double::field(nine[0], "name"), "Nine");
      EXPECT_STREQ(bo->getVerb(), "Create");
    }
    expect_clean(*bo);
  }
}

// The marker stands for a key that is not known, so there is no object to look up. The request
// answers 1, a new row named Fresh is stored, and the existing site keeps its name.
TEST_F(conn_update_test, kz_missing_id_turns_the_update_into_a_create) {
  auto bo = request("Orbisan_Site", "Update", {{"SiteID", "KzMissingId"}, {"Name", "Fresh"}});
  EXPECT_EQ(run(*bo), 1);
  EXPECT_TRUE(logged("-1 Warning: <KzMissingId> key value for Update. Converting verb to Create.\n"));
  EXPECT_EQ(cpi_double::find("site", "name", "Fresh").size(), 1u);
  EXPECT_EQ(cpi_double::field(site, "name"), "Acme");
  expect_clean(*bo);
}

TEST_F(conn_update_test, two_matches_update_the_first_with_a_warning) {
  // Inserted after the fixture's site, so the twin is the second match and must stay unchanged.
  long twin = cpi_double::insert("site", {{"site_id", "S-1"}, {"name", "Twin"}});
  auto bo = request("Orbisan_Site", "Update", {{"SiteID", "S-1"}, {"Name", "New"}});
  EXPECT_EQ(run(*bo), 1);
  EXPECT_EQ(cpi_double::field(site, "name"), "New");
  EXPECT_EQ(cpi_double::field(twin, "name"), "Twin");
  // The trace gives only the type and the key value; the log line checked below adds the number of
  // matches, the attribute and the object type.
  std::vector<std::string> t = traces();
  EXPECT_NE(std::find(t.begin(), t.end(), "1 22034: site; S-1"), t.end());
  // Said at any trace level: two rows hold the key the site is found by.
  std::vector<std::string> l = logs();
  EXPECT_NE(std::find(l.begin(), l.end(), "3 22143: 2; site; SiteID=S-1; Orbisan_Site"), l.end());
  expect_clean(*bo);
}

// The stored relations are removed before the fields are written. With the Partial option that
// removal is committed on its own, so it outlasts the failed write: one commit, Bob cut off.
// Without it the failure takes back the removal: no commit, Bob still related. The name stays Acme
// in both cases.
TEST_F(conn_update_test, partial_commits_the_removed_relations_before_a_failure) {
  struct partial_case {
    const char* bo_text;
    bool relations_removed;
  };
  const partial_case cases[] = {{"Transactionality=Partial", true}, {"", false}};
  for (const partial_case& c : cases) {
    SCOPED_TRACE(c.bo_text);
    BusObjSpec::find("Orbisan_Site")->setAppText(c.bo_text);
    cpi_double::relate(site, "site2contact", bob);
    // The counter runs on through the cases, so only the difference belongs to this run.
    long commits = cpi_double::commits();
    auto bo = update_request("Update");
    cpi_double::fail("cpi_obj_set_field", 0x2c00018);
    EXPECT_EQ(run(*bo), -1);
    EXPECT_TRUE(logged("2 22103: site"));
    EXPECT_EQ(cpi_double::field(site, "name"), "Acme");
    EXPECT_EQ(cpi_double::related(site, "site2contact", bob), !c.relations_removed);
    EXPECT_EQ(cpi_double::commits() - commits, c.relations_removed ? 1 : 0);
    expect_clean(*bo);
  }
}

// With "Transactionality=Partial" a refused early commit of the removed
// relations fails the Update at once: nothing is written, the relations stay.
TEST_F(conn_update_test, partial_with_a_refused_early_commit_writes_nothing) {
  BusObjSpec::find("Orbisan_Site")->setAppText("Transactionality=Partial");
  auto bo = update_request("Update");
  cpi_double::fail("cpi_state_commit", 0x2c00018);
  // The run is expected to print; capturing keeps that text out of the test's output. The matching
  // call after the run ends the capture, and its result is dropped on purpose.
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(*bo), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(logged("2 22012: Orbisan_Site; Injected failure 0x2c00018 of cpi_state_commit."));
  EXPECT_EQ(cpi_double::field(site, "name"), "Acme");
  EXPECT_TRUE(cpi_double::related(site, "site2contact", bob));
  // A commit was attempted but refused; only those that succeed are counted.
  EXPECT_EQ(cpi_double::commits(), 0);
  expect_clean(*bo);
}

TEST_F(conn_update_test, a_refused_unrelate_fails_the_request_and_commits_nothing) {
  KlProperties::set("AgentTraceLevel", "4");
  auto bo = update_request("Update");
  // This call fails while the stored relations are being worked on, before any field is written.
  // That is why the site's name and both relations are expected unchanged.
  cpi_double::fail("cpi_rel_ids", 0x2c0001e);
  EXPECT_EQ(run(*bo), -1);
  EXPECT_TRUE(logged("2 22026: site2address; Injected failure 0x2c0001e of cpi_rel_ids."));
  EXPECT_TRUE(cpi_double::related(site, "site2contact", bob));
  EXPECT_TRUE(cpi_double::related(site, "site2address", addr));
  EXPECT_EQ(cpi_double::field(site, "name"), "Acme");
  EXPECT_EQ(cpi_double::commits(), 0);
  expect_clean(*bo);
}

TEST_F(conn_update_test, a_site_update_walks_exactly_the_addresses_it_carries) {
  // The address type gets its own key and a reference to the parent's SiteID, so that each carried
  // address can be matched with a stored one.
  conn_define("Orbisan_Address", "",
              {{"AddrId", "address:objid:site2address:1:0:..SiteID", BOAttrType::KEY},
               {"AddressRoleType", "address:role"},
               {"Line", "address:address"},
               {"Tail", "x"}});
  conn_define("Orbisan_Site", "",
              {{"SiteID", "site:site_id", BOAttrType::KEY},
               {"Name", "site:name"},
               {"Orbisan_Address", "", BOAttrType::MULTIPLE, "Orbisan_Address"},
               {"Tail", "x"}});
  // The site now has three addresses: Bill, Ship and Home. The request carries the first two, so
  // Home is the one that must lose its relation.
  cpi_double::store_set(addr, "role", "Bill");
  long ship = cpi_double::insert("address", {{"address", "2 Dock"}, {"role", "Ship"}});
  long home = cpi_double::insert("address", {{"address", "3 Home"}, {"role", "Home"}});
  cpi_double::relate(site, "site2address", ship);
  cpi_double::relate(site, "site2address", home);
  auto bo = request("Orbisan_Site", "Update", {{"SiteID", "S-1"}});
  // Bill is carried without a Line and serves only to keep its relation; Ship also brings a new
  // Line that must be written.
  add_child(*bo, "Orbisan_Address",
            {{"AddrId", std::to_string(addr).c_str()}, {"AddressRoleType", "Bill"}});
  add_child(*bo, "Orbisan_Address",
            {{"AddrId", std::to_string(ship).c_str()}, {"AddressRoleType", "Ship"}, {"Line", "2 Quay"}});
  EXPECT_EQ(run(*bo), 1);
  // One walk per carried address, before the update's own queries.
  std::vector<std::string> q = cpi_double::calls_of("cpi_qry_traverse_map");
  // Counts the queries that go from the site to its addresses. Three are stored and two carried,
  // so a walk for every stored address would give 3 and fail here.
  int walks = 0;
  for (const std::string& line : q)
    if (line.find(";address kind=2 flag=1 rel=site2address parent=0") != std::string::npos) ++walks;
  EXPECT_EQ(walks, 2);
  EXPECT_TRUE(cpi_double::related(site, "site2address", addr));
  EXPECT_TRUE(cpi_double::related(site, "site2address", ship));
  EXPECT_FALSE(cpi_double::related(site, "site2address", home));
  EXPECT_EQ(cpi_double::field(ship, "address"), "2 Quay");
  EXPECT_EQ(cpi_double::field(ship, "role"), "Ship");
  expect_clean(*bo);
}

}  // namespace
