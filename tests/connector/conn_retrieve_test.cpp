// The retrieve family: Retrieve and "Exist" by key, RetrieveAll with every
// stored child, RetrieveByContent through a view; missing keys and missing
// children.
#include <algorithm>
#include <cstring>

#include "conn_crm.h"

namespace {

// Runs the retrieve verbs through the connector against a double that holds the stored rows and
// records the calls made on it. A test seeds rows, builds a request, runs it, then compares the
// result code, the attributes the run filled in, the log lines and the recorded queries.
// Properties and object definitions steer the run; a changed property needs restart(), a changed
// definition does not. The derived content fixture adds a view and an object type that is searched
// through it. Where one test runs several cases, call counts are compared with a value taken
// before the run, or the double is reset.
class conn_retrieve_test : public conn_crm_test {
 protected:
  void SetUp() override {
    conn_crm_test::SetUp();
    KlProperties::set("AgentTraceLevel", "1");
  }
  // rfind with start 0 can match only at the front of the line, so this is a prefix test. A prefix
  // is open at its end: "2 20024: Retrieve" also matches a line that goes on with "ByContent".
  bool logged(const std::string& prefix) const {
    for (const std::string& l : logs())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Same prefix test as logged(), but over the trace lines, which are kept apart from the log.
  bool traced(const std::string& prefix) const {
    for (const std::string& l : traces())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Restarts the connector so that the handler reads its properties again.
  void restart() {
    // The old globals are terminated before they are deleted, and theAppGlobPtr is moved to the
    // new object before init runs; until then it would point at freed memory. A failed assertion
    // here leaves only this helper, not the test that called it.
    globals->terminate();
    delete globals;
    globals = new OrbisanGlobals();
    JToCPPVeneer::theAppGlobPtr = globals;
    ASSERT_EQ(globals->init(nullptr), 0);
  }
};

TEST_F(conn_retrieve_test, exist_fills_a_stored_object_and_fails_on_a_missing_one) {
  store_site("S-1", "Acme", {"Ann"});
  for (const char* verb : {"Exist", "Retrieve"}) {
    SCOPED_TRACE(verb);
    auto bo = request("Orbisan_Site", verb, {{"SiteID", "S-1"}});
    // The child carries no key of its own, so Ann can be reached only through the site it belongs
    // to.
    BusinessObject* child = add_child(*bo, "Contacts", {});
    child->setAppVerb("Retrieve");
    EXPECT_EQ(run(*bo), 1);
    // A top-level Retrieve answers without the children it carried; "Exist"
    // keeps them and runs their own verbs.
    void* held = bo->getAttrValue("Contacts");
    // Both verbs fill the site's own attributes alike; they differ in what becomes of the carried
    // child. After Retrieve the attribute holds the ignore value, so casting it to a container is
    // allowed only in the other branch.
    if (strcmp(verb, "Retrieve") == 0) {
      EXPECT_TRUE(BusinessObject::isIgnoreValue(held));
    } else {
      ASSERT_FALSE(BusinessObject::isIgnoreValue(held));
      EXPECT_EQ(text(*static_cast<BusObjContainer*>(held)->getObject(0), "First"), "Ann");
    }
    EXPECT_EQ(text(*bo, "Name"), "Acme");
    EXPECT_EQ(text(*bo, "AddrLine"), "1 Main St");
    EXPECT_EQ(text(*bo, "City"), "Leeds");
    expect_clean(*bo);
  }
  // The runs above may have logged; clearing first lets the whole log be compared with a single
  // expected line.
  KlJournal::clear();
  auto missing = request("Orbisan_Site", "Exist", {{"SiteID", "S-2"}});
  EXPECT_EQ(run(*missing), -1);
  // One line says what was not found.
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22028: Orbisan_Site; SiteID=S-2"});
  EXPECT_EQ(text(*missing, "Name"), "<ignore>");
  // The count covers the three runs of this test, so neither the found nor the missing object led
  // to a commit.
  EXPECT_EQ(cpi_double::count_of("cpi_state_commit"), 0);
  expect_clean(*missing);
}

// The key value "KzMissingId" marks an object as having no stored counterpart. On the top-level
// object it fails the request before any query runs. On a child the property decides: left empty,
// the child is passed over and the request answers 1; set to "false", the child fails the whole
// request with -1.
TEST_F(conn_retrieve_test, kz_missing_id) {
  store_site("S-1", "Acme", {"Ann"});
  struct missing_case {
    const char* ignore_missing;  // "IgnoreMissingChildObject"
    bool on_child;
    int result;
  };
  const missing_case cases[] = {{"", true, 1}, {"false", true, -1}, {"", false, -1}};
  for (const missing_case& c : cases) {
    SCOPED_TRACE(std::string(c.ignore_missing) + (c.on_child ? " child" : " top"));
    KlProperties::set("IgnoreMissingChildObject", c.ignore_missing);
    restart();
    KlJournal::clear();
    // The double's count goes on through the cases, so the top-level case needs the number from
    // before its own run.
    int before = cpi_double::count_of("cpi_qry_traverse_map");
    // In the child cases the site's key is a stored one, so a result of -1 can come only from the
    // child. In the top case both levels carry the marker.
    auto bo = request("Orbisan_Site", "Exist", {{"SiteID", c.on_child ? "S-1" : "KzMissingId"}});
    BusinessObject* child = add_child(*bo, "Contacts", {{"ContactId", "KzMissingId"}});
    child->setAppVerb("Retrieve");
    EXPECT_EQ(run(*bo), c.result);
    if (c.on_child) {
      // The message buffer is filled whether or not the child is ignored; only the log line
      // depends on the outcome.
      EXPECT_STREQ(handler()->msgBuf, "Error: <KzMissingId> key value for Retrieve.\n");
      EXPECT_EQ(text(*child, "First"), "<ignore>");
      // The child that fails the request names its cause; one ignored does not.
      EXPECT_EQ(logged("2 20024: Retrieve"), c.result == -1);
    } else {
      EXPECT_TRUE(logged("2 20024: Retrieve"));
      EXPECT_EQ(cpi_double::count_of("cpi_qry_traverse_map"), before);
    }
    expect_clean(*bo);
  }
}

// Two sites share the id S-1 and differ in name and type, so Type shows which row was read. With
// the first key alone the query meets Acme and gives "a"; with the name as a second condition it
// meets Other and gives "b". City is a key too, but it lies in the address table and so never
// becomes a condition here.
TEST_F(conn_retrieve_test, multi_key_retrieve_uses_every_key_of_the_first_table) {
  store_site("S-1", "Acme", {});
  store_site("S-1", "Other", {});
  conn_define("T_MK", "",
              {{"SiteID", "site:site_id", BOAttrType::KEY},
               {"Name", "site:name", BOAttrType::KEY},
               {"City", "address:city", BOAttrType::KEY},
               {"Type", "site:site_type"},
               {"Tail", "x"}});
  struct mk_case {
    const char* bo_text;
    const char* site_id;
    int result;
    const char* conditions;  // as the double records them; null: no query
  };
  // The option is found in any letter case and after a leading "x:". The closing bracket in the
  // expected text matters: "site_id=S-1)" matches only if no further condition follows the id.
  const mk_case cases[] = {
      {"", "S-1", 1, "site_id=S-1)"},
      {"MultiKeyRetrieve=True", "S-1", 1, "site_id=S-1 name=Other)"},
      {"x:multikeyretrieve=true", "S-1", 1, "site_id=S-1 name=Other)"},
      // Without a value on attribute 0 no query runs, with or without the option.
      {"", nullptr, -1, nullptr},
      {"MultiKeyRetrieve=True", nullptr, -1, nullptr},
  };
  for (const mk_case& c : cases) {
    SCOPED_TRACE(std::string(c.bo_text) + (c.site_id ? "" : " no key"));
    BusObjSpec::find("T_MK")->setAppText(c.bo_text);
    // The reset gives each case its own call list, which is why exactly one query can be expected
    // below. The site type, its two rows and the login are then set up again, and Acme goes in
    // first so that it is the first match on the id.
    cpi_double::reset();
    cpi_double::define("site", {{"site_id", 't'}, {"name", 't'}, {"site_type", 't'}});
    cpi_double::insert("site", {{"site_id", "S-1"}, {"name", "Acme"}, {"site_type", "a"}});
    cpi_double::insert("site", {{"site_id", "S-1"}, {"name", "Other"}, {"site_type", "b"}});
    ASSERT_EQ(globals->login(), 0);
    KlJournal::clear();
    auto bo = request("T_MK", "Retrieve", {{"Name", "Other"}, {"City", "York"}});
    // Name and City are set in every case, so the cases without SiteID show that other keys do not
    // stand in for attribute 0.
    if (c.site_id) bo->setAttrValue("SiteID", const_cast<char*>(c.site_id), BOAttrType::STRING);
    EXPECT_EQ(run(*bo), c.result);
    std::vector<std::string> q = cpi_double::calls_of("cpi_qry_traverse_map");
    if (c.conditions) {
      ASSERT_EQ(q.size(), 1u);
      EXPECT_NE(q[0].find(std::string(";site kind=4 flag=1 ") + c.conditions), std::string::npos)
          << q[0];
      EXPECT_EQ(text(*bo, "Type"), c.bo_text[0] ? "b" : "a");
    } else {
      EXPECT_TRUE(q.empty());
      EXPECT_TRUE(logged("2 20024: Retrieve"));
    }
    expect_clean(*bo);
  }
}

// The request holds only the site's key; the contacts and the note below each contact are created
// by the run. This shows that RetrieveAll goes down more than one level.
TEST_F(conn_retrieve_test, retrieve_all_yields_every_stored_child_in_order) {
  long site = store_site("S-1", "Acme", {"Ann", "Bob", "Cy"}, true);
  auto bo = request("Orbisan_Site", "RetrieveAll", {{"SiteID", "S-1"}});
  EXPECT_EQ(run(*bo), 1);
  auto* contacts = static_cast<BusObjContainer*>(bo->getAttrValue("Contacts"));
  ASSERT_FALSE(BusinessObject::isIgnoreValue(contacts));
  ASSERT_EQ(contacts->getObjectCount(), 3);
  // The ids are read from the double in the order the relations are stored. Comparing the k-th id
  // with the k-th child checks the order as well as the content.
  std::vector<long> ids = cpi_double::related_to(site, "site2contact");
  const char* names[] = {"Ann", "Bob", "Cy"};
  for (int k = 0; k < 3; ++k) {
    BusinessObject* c = contacts->getObject(k);
    EXPECT_EQ(text(*c, "First"), names[k]);
    EXPECT_EQ(text(*c, "ContactId"), std::to_string(ids[static_cast<size_t>(k)]));
    // The children made by the run must point back to the request object, as those added by hand
    // would.
    EXPECT_EQ(c->getParent(), bo.get());
    auto* note = static_cast<BusinessObject*>(c->getAttrValue("Note"));
    ASSERT_FALSE(BusinessObject::isIgnoreValue(note));
    EXPECT_EQ(text(*note, "Text"), std::string("about ") + names[k]);
  }
  expect_clean(*bo);
}

TEST_F(conn_retrieve_test, retrieve_all_drops_children_that_are_not_stored) {
  store_site("S-1", "Acme", {"Ann"});  // Ann has no note
  store_site("S-2", "Bare", {});
  struct drop_case {
    const char* site;
    int contacts;  // -1: the attribute holds nothing
  };
  // Nothing stored means the ignore value, not an empty container. S-2 has no contacts, so its
  // attribute holds nothing; S-1 has Ann, so a container with one object is there and only her
  // Note is ignored.
  const drop_case cases[] = {{"S-1", 1}, {"S-2", -1}};
  for (const drop_case& c : cases) {
    SCOPED_TRACE(c.site);
    auto bo = request("Orbisan_Site", "RetrieveAll", {{"SiteID", c.site}});
    EXPECT_EQ(run(*bo), 1);
    void* held = bo->getAttrValue("Contacts");
    if (c.contacts < 0) {
      EXPECT_TRUE(BusinessObject::isIgnoreValue(held));
    } else {
      auto* contacts = static_cast<BusObjContainer*>(held);
      ASSERT_EQ(contacts->getObjectCount(), c.contacts);
      EXPECT_TRUE(BusinessObject::isIgnoreValue(contacts->getObject(0)->getAttrValue("Note")));
    }
    expect_clean(*bo);
  }
  // A missing top-level object is a failure, and one line says what was
  // not found.
  KlJournal::clear();
  auto none = request("Orbisan_Site", "RetrieveAll", {{"SiteID", "S-9"}});
  EXPECT_EQ(run(*none), -1);
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22028: Orbisan_Site; SiteID=S-9"});
  expect_clean(*none);
}

// The object's key is Name, so SiteID is empty in the request and gets its value from the parent's
// own query. The child's query then starts from that value: Acme gives S-1 and leads to Ann. Bare
// has no id, the condition becomes site_id=0, no contact matches, and the request still answers 1.
TEST_F(conn_retrieve_test, a_child_without_key_is_found_through_its_ancestors_value) {
  conn_define("T_ByName", "",
              {{"Name", "site:name", BOAttrType::KEY},
               {"SiteID", "site:site_id"},
               {"Contacts", "", BOAttrType::MULTIPLE, "Orbisan_Contact"},
               {"Tail", "x"}});
  store_site("S-1", "Acme", {"Ann"});
  cpi_double::insert("site", {{"name", "Bare"}});  // no site_id
  struct ancestor_case {
    const char* name;
    const char* condition;
    const char* first;
  };
  const ancestor_case cases[] = {{"Acme", "site_id=S-1", "Ann"}, {"Bare", "site_id=0", "<ignore>"}};
  for (const ancestor_case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = cpi_double::count_of("cpi_qry_traverse_map");
    auto bo = request("T_ByName", "Exist", {{"Name", c.name}});
    BusinessObject* child = add_child(*bo, "Contacts", {});
    child->setAppVerb("Retrieve");
    EXPECT_EQ(run(*bo), 1);
    std::vector<std::string> q = cpi_double::calls_of("cpi_qry_traverse_map");
    // One query reads the parent and one the child. Two more than before is therefore exact, and
    // the last call is the child's.
    ASSERT_EQ(q.size(), static_cast<size_t>(before) + 2);
    // The child is reached in two steps within one query: the site by its id, then the contact
    // over site2contact, whose parent=0 refers to the site's entry.
    EXPECT_NE(q.back().find(std::string(";site kind=4 flag=1 ") + c.condition +
                            ";contact kind=2 flag=1 rel=site2contact parent=0"),
              std::string::npos)
        << q.back();
    EXPECT_EQ(text(*child, "First"), c.first);
    expect_clean(*bo);
  }
}

// T_Orphan has no key attribute and no attribute that refers to a value of its ancestors, so there
// is nothing to start its query from. Unlike a child that is merely not found, this fails the
// whole request.
TEST_F(conn_retrieve_test, a_child_without_key_and_without_reference_fails) {
  conn_define("T_Orphan", "", {{"Line", "address:address:site2address"}, {"Tail", "x"}});
  conn_define("T_Holder", "",
              {{"SiteID", "site:site_id", BOAttrType::KEY},
               {"Orphan", "", 0, "T_Orphan"},
               {"Tail", "x"}});
  store_site("S-1", "Acme", {});
  // The holder's own key is stored, so the lookup of the parent succeeds and the -1 is the child's
  // doing.
  auto bo = request("T_Holder", "Exist", {{"SiteID", "S-1"}});
  add_child(*bo, "Orphan", {})->setAppVerb("Retrieve");
  EXPECT_EQ(run(*bo), -1);
  EXPECT_TRUE(logged("2 22017"));
  expect_clean(*bo);
}

// Adds a view with one row and T_RBC, whose attributes each name two places: the view field after
// "RBC=", and after the bar the field of the stored object. The base SetUp has to run first,
// because the view and the type are added to what it prepares.
class conn_content_test : public conn_retrieve_test {
 protected:
  void SetUp() override {
    conn_retrieve_test::SetUp();
    cpi_double::define("site_view", {{"site_name", 't'}, {"site_code", 't'}, {"city", 't'}});
    cpi_double::insert("site_view", {{"site_name", "Acme"}, {"site_code", "S-1"}, {"city", "Leeds"}});
    conn_define("T_RBC", "",
                {{"Name", "RBC=site_view:site_name|site:name"},
                 {"Code", "RBC=site_view:site_code|site:site_id"},
                 {"City", "RBC=site_view:city|address:city"},
                 {"Tail", "x"}});
  }
};

TEST_F(conn_content_test, retrieve_by_content_reads_the_views_first_match) {
  struct content_case {
    const char* name;
    int result;
    const char* code;
  };
  // A search without a match is not a failure here: it answers 1, the name searched by stays in
  // the object and Code stays unset. Acme matches the view's row, which supplies S-1.
  const content_case cases[] = {{"Acme", 1, "S-1"}, {"Nobody", 1, "<ignore>"}};
  for (const content_case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bo = request("T_RBC", "RetrieveByContent", {{"Name", c.name}});
    EXPECT_EQ(run(*bo), c.result);
    EXPECT_EQ(text(*bo, "Code"), c.code);
    EXPECT_EQ(text(*bo, "Name"), c.name);
    expect_clean(*bo);
  }
  // Without any by-content value no query runs.
  int before = cpi_double::count_of("cpi_qry_traverse_map");
  auto bo = request("T_RBC", "RetrieveByContent", {});
  EXPECT_EQ(run(*bo), -1);
  EXPECT_EQ(cpi_double::count_of("cpi_qry_traverse_map"), before);
  EXPECT_TRUE(logged("2 20024: RetrieveByContent"));
  expect_clean(*bo);
}

// A search by content with nothing to search by names what it lacks: the
// first attribute's RBC= pair (the view searched), or a value in an
// attribute with an RBC= pair of that view.
TEST_F(conn_content_test, a_search_without_what_it_needs_names_the_attribute_and_pair) {
  // Name has a pair, but the view is taken from the first attribute only, and Key maps straight to
  // a stored field. The search therefore has no view although a usable value is present.
  conn_define("T_NoView", "",
              {{"Key", "site:objid", BOAttrType::KEY}, {"Name", "RBC=site_view:site_name|site:name"}, {"Tail", "x"}});
  conn_define("T_Plain", "", {{"Name", "RBC=site_view:site_name|site:name"}, {"Plain", "site:name"}, {"Tail", "x"}});
  struct lack_case {
    const char* type;
    std::vector<std::pair<const char*, const char*>> values;
    const char* said;
  };
  // One case for each thing that can be lacking: the view itself, a pair on the attribute that
  // holds the value, and any value at all. Each reason must name the type, attribute or view
  // concerned.
  const lack_case cases[] = {
      {"T_NoView", {{"Name", "Acme"}},
       "attribute Key of T_NoView has no RBC=VIEW:FIELD pair: the first attribute's VIEW is the view searched"},
      {"T_Plain", {{"Plain", "Acme"}}, "attribute Plain holds a value but has no RBC=site_view:FIELD pair"},
      {"T_RBC", {}, "no attribute with an RBC=site_view:FIELD pair holds a value"},
  };
  // The outcome must be the same whether or not a read is set to follow the search, so every case
  // is run under each of the three verb texts.
  for (const char* verb_text : {"", "SubsequentRetrieve=False", "SubsequentRetrieve=True"}) {
    for (const lack_case& c : cases) {
      SCOPED_TRACE(std::string(c.type) + " " + verb_text);
      BusObjSpec::find(c.type)->setVerbAppText("RetrieveByContent", verb_text);
      KlJournal::clear();
      auto bo = request(c.type, "RetrieveByContent", c.values);
      EXPECT_EQ(run(*bo), -1);
      // Held as one vector, so that the begin and end iterators below belong to the same sequence.
      const auto lines = logs();
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("2 20024: RetrieveByContent", 0) == 0 && l.find(c.said) != std::string::npos;
      })) << (lines.empty() ? "(no log)" : lines.back());
      // One line for one cause: no read follows a search that could not run.
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("2 ", 0) == 0; }),
                1)
          << (lines.empty() ? "(no log)" : lines.back());
      expect_clean(*bo);
    }
  }
}

// A search that finds no row, where a read of the object found is to
// follow, says so in one ERROR line naming the view and the values it
// searched by, and answers -1 (no read runs, no "no key" line); without a
// read to follow it answers 1, the object as it came, without a line.
// Values the search does not use (no RBC= pair of the view searched) are
// named in a WARNING, found or not; a search that uses every value has none.
TEST_F(conn_content_test, a_search_says_what_it_found_nothing_for_and_what_it_did_not_use) {
  const std::string none = R"(2 22155: T_Search; site_view; Name "Nobody", City "Leeds")";
  const std::string unused = R"(3 22156: T_Search; site_view; Name "Acme"; Tail2 "x")";
  // Tail2 maps to the same stored field as Name but has no RBC= pair, so a value in it cannot take
  // part in the search and must be reported.
  conn_define("T_Search", "",
              {{"Name", "RBC=site_view:site_name|site:name"},
               {"Code", "RBC=site_view:site_code|site:site_id"},
               {"City", "RBC=site_view:city|address:city"},
               {"Tail2", "site:name"},
               {"Tail", "x"}});
  struct miss_case {
    const char* verb_text;
    std::vector<std::pair<const char*, const char*>> values;
    int result;
    std::vector<std::string> said;  // every ERROR and WARNING line, in order
  };
  // With an empty verb text a miss answers 1 in silence. With SubsequentRetrieve present, as False
  // or as True, the same miss answers -1 with the error line. The last case has both faults in the
  // request: the warning on Tail2 comes first, the error on the miss second.
  const miss_case cases[] = {
      {"", {{"Name", "Nobody"}, {"City", "Leeds"}}, 1, {}},
      {"SubsequentRetrieve=False", {{"Name", "Nobody"}, {"City", "Leeds"}}, -1, {none}},
      {"SubsequentRetrieve=True", {{"Name", "Nobody"}, {"City", "Leeds"}}, -1, {none}},
      {"", {{"Name", "Acme"}, {"Tail2", "x"}}, 1, {unused}},
      {"", {{"Name", "Acme"}, {"City", "Leeds"}}, 1, {}},
      {"SubsequentRetrieve=False", {{"Name", "Nobody"}, {"City", "Leeds"}, {"Tail2", "x"}}, -1,
       {R"(3 22156: T_Search; site_view; Name "Nobody", City "Leeds"; Tail2 "x")", none}},
  };
  for (const miss_case& c : cases) {
    SCOPED_TRACE(std::string(c.verb_text) + " " + std::to_string(c.values.size()) + " values");
    BusObjSpec::find("T_Search")->setVerbAppText("RetrieveByContent", c.verb_text);
    KlJournal::clear();
    auto bo = request("T_Search", "RetrieveByContent", c.values);
    EXPECT_EQ(run(*bo), c.result);
    std::vector<std::string> said;
    // Only errors and warnings are kept, so lines of other levels cannot upset the exact
    // comparison.
    for (const std::string& l : logs())
      if (l.rfind("2 ", 0) == 0 || l.rfind("3 ", 0) == 0) said.push_back(l);
    EXPECT_EQ(said, c.said);
    if (c.result == 1) {
      EXPECT_EQ(text(*bo, "Name"), c.values[0].second);
    }
    expect_clean(*bo);
  }
}

// SiteID is both the first attribute, which names the view, and the key. The search by name puts
// S-1 into it, and the read that follows uses that value as its key and brings in both contacts,
// which the request did not carry.
TEST_F(conn_content_test, a_subsequent_retrieve_follows_the_content_search) {
  conn_define("Orbisan_Site", "",
              {{"SiteID", "RBC=site_view:site_code|site:site_id", BOAttrType::KEY},
               {"Name", "RBC=site_view:site_name|site:name"},
               {"Contacts", "", BOAttrType::MULTIPLE, "Orbisan_Contact"},
               {"Tail", "x"}});
  BusObjSpec::find("Orbisan_Site")->setVerbAppText("RetrieveByContent", "SubsequentRetrieve=True");
  // The view's row was inserted by SetUp and is separate from this site. The shared id S-1 is what
  // leads from the search to the stored object.
  store_site("S-1", "Acme", {"Ann", "Bob"});
  auto bo = request("Orbisan_Site", "RetrieveByContent", {{"Name", "Acme"}});
  EXPECT_EQ(run(*bo), 1);
  EXPECT_EQ(text(*bo, "SiteID"), "S-1");
  auto* contacts = static_cast<BusObjContainer*>(bo->getAttrValue("Contacts"));
  ASSERT_FALSE(BusinessObject::isIgnoreValue(contacts));
  EXPECT_EQ(contacts->getObjectCount(), 2);
  expect_clean(*bo);
}

}  // namespace

namespace {

// The last number in the text of Line says which level the relation starts from. The child has its
// own key and so its own site entry: index 1 reaches the address from there and reads "1 Main St".
// Index 0 leaves Line unset, fails the request and traces the relation and the type.
TEST_F(conn_retrieve_test, a_keyed_childs_parent_indexes_count_from_the_parents_level) {
  struct index_case {
    const char* parent_ind;
    int result;
    const char* line;
  };
  const index_case cases[] = {{"1", 1, "1 Main St"}, {"0", -1, "<ignore>"}};
  store_site("S-1", "Acme", {});
  for (const index_case& c : cases) {
    SCOPED_TRACE(c.parent_ind);
    std::string line_text = std::string("address:address:site2address::") + c.parent_ind;
    // The index is part of the attribute's text, so the child type is defined anew for each case.
    conn_define("T_Kid", "",
                {{"SiteID", "site:site_id", BOAttrType::KEY},
                 {"Line", line_text.c_str()},
                 {"Tail", "x"}});
    conn_define("T_Parent", "", {{"Name", "site:name", BOAttrType::KEY}, {"Kid", "", 0, "T_Kid"}, {"Tail", "x"}});
    KlJournal::clear();
    auto bo = request("T_Parent", "Exist", {{"Name", "Acme"}});
    BusinessObject* kid = add_child(*bo, "Kid", {{"SiteID", "S-1"}});
    kid->setAppVerb("Retrieve");
    EXPECT_EQ(run(*bo), c.result);
    EXPECT_EQ(text(*kid, "Line"), c.line);
    // Compared with the failure itself, so the trace line must appear in the failing case and be
    // absent from the other.
    EXPECT_EQ(traced("1 22058: site2address; T_Kid"), c.result == -1);
    expect_clean(*bo);
  }
}

}  // namespace
