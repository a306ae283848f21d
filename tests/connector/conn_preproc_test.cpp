// Pre-processing lookups: attributes filled from the first CRM object that
// matches up to three conditions built from other attributes.
#include <algorithm>

#include "conn_fixture.h"
#include "connector/conn_map.h"

namespace {

// Each test defines a small business object type whose attribute texts carry a PP= lookup, sets
// some attributes, queues rows on the double and then runs the handler's pre-processing. The
// outcome is judged by the queries the double recorded, the attribute values left behind, and the
// traces or logs. The order matters: the type must be defined before the object is built, and
// answers queued or failures armed before the run. Loops over cases reset the double at the top of
// each round, so that calls and leftover rows of one case do not count in the next.
class conn_preproc_test : public conn_test {
 protected:
  void SetUp() override {
    conn_test::SetUp();
    connect();
    h = handler();
    // This number comes back as the second argument of the recorded queries, as in
    // "cpi_qry_traverse_map(7,55,1;...", which shows that a lookup runs in the handler's own
    // state.
    h->state = 55;
  }
  // A business object of type T_PP whose attribute "Target" carries `pp`, with
  // Name, Code and Region set (unless `unset` names one).
  std::unique_ptr<BusinessObject> make_bo(const std::string& pp, const char* unset = nullptr) {
    std::string text = pp.empty() ? "cust:target" : "PP=" + pp + "|cust:target";
    // The text is kept in the fixture because the definition is given a bare pointer to its
    // characters, and the object is used after this function has returned.
    texts_.push_back(text);
    conn_define("T_PP", "",
                {{"Name", "cust:name"},
                 {"Code", "cust:code"},
                 {"Region", "cust:region"},
                 {"Target", texts_.back().c_str()}});
    auto bo = std::make_unique<BusinessObject>("T_PP");
    const char* values[][2] = {{"Name", "North"}, {"Code", "C7"}, {"Region", "EU"},
                               {"Target", "before"}};
    // The attribute named by `unset` stays defined in the type but gets no value, which is a
    // different case from a name the type does not have.
    for (auto& v : values)
      if (!unset || std::string(unset) != v[0])
        bo->setAttrValue(v[0], const_cast<char*>(v[1]), BOAttrType::STRING);
    return bo;
  }
  // Runs the lookups; the map is deleted afterwards.
  int run(BusinessObject& bo) {
    // The map is expected even when the step returns -1, since the failing cases pass through here
    // too. The checks are EXPECTs, so the clean-up below runs whatever they find.
    Map* map = nullptr;
    int status = h->PrivatePreProcessBusObj(bo, &map);
    EXPECT_NE(map, nullptr);
    EXPECT_EQ(bo.getContext(), map);
    delete map;
    // The object would otherwise keep a pointer to the map just deleted, and it outlives this
    // call.
    bo.setContext(nullptr);
    return status;
  }
  // Only for an attribute that holds a text, as a std::string cannot be built from null.
  // Attributes that were never set are checked with isIgnoreValue instead.
  static std::string value(BusinessObject& bo, const char* name) {
    return static_cast<const char*>(bo.getAttrValue(name));
  }
  cpi_double_obj* site(const char* id) {
    cpi_double_obj* o = cpi_double::make("site");
    o->set("site_id", id);
    return o;
  }

  GenBOHandler* h = nullptr;
  std::vector<std::string> texts_;
};

struct lookup_case {
  const char* pp;
  const char* conditions;  // as the double records them
};

// A lookup text is the object, the result field, then up to three attribute:field pairs. An
// attribute without its field is dropped (five parts give one condition, seven give two), an empty
// pair is passed over while the pair after it still counts, and a ninth part is ignored.
TEST_F(conn_preproc_test, lookups_of_four_to_eight_parts) {
  const lookup_case cases[] = {
      {"site:site_id:Name:name", "name=North"},
      {"site:site_id:Name:name:Code:code", "name=North code=C7"},
      {"site:site_id:Name:name:Code:code:Region:region", "name=North code=C7 region=EU"},
      {"site:site_id:Name:name:Code:code:Region:region:extra", "name=North code=C7 region=EU"},
      {"site:site_id:Name:name:Code", "name=North"},
      {"site:site_id:Name:name:Code:code:Region", "name=North code=C7"},
      {"site:site_id:Name:name:::Region:region", "name=North region=EU"},
  };
  for (const lookup_case& c : cases) {
    SCOPED_TRACE(c.pp);
    cpi_double::reset();
    auto bo = make_bo(c.pp);
    // Two rows match, so the value S-1 below proves that the first one is taken.
    cpi_double::answer("site", {site("S-1"), site("S-2")});
    EXPECT_EQ(run(*bo), 0);
    EXPECT_EQ(cpi_double::calls_of("cpi_qry_traverse_map"),
              std::vector<std::string>{"cpi_qry_traverse_map(7,55,1;site kind=4 flag=1 " +
                                       std::string(c.conditions) + ")"});
    EXPECT_EQ(value(*bo, "Target"), "S-1");
    EXPECT_EQ(cpi_double::open_results(), 0);
    // The handler still holds the query map after the lookups, together with the conditions it
    // owns, until freeTravMap releases it. The next round of the loop starts with that map in
    // place.
    ASSERT_NE(h->travMap, nullptr);
    EXPECT_TRUE(h->travMapOwnsConds);
  }
  h->freeTravMap();
  EXPECT_EQ(h->travMap, nullptr);
}

// A condition's trace gives its position, the number of conditions, the field, the attribute and
// the value: "2; 2; code; Code; C7" is the second of two, comparing code with the C7 held by Code.
TEST_F(conn_preproc_test, each_lookup_is_traced) {
  globals->traceLevel = 5;
  auto bo = make_bo("site:site_id:Name:name:Code:code");
  cpi_double::answer("site", {site("S-1")});
  run(*bo);
  const std::vector<std::string> expected = {
      "5 22110: Starting; Target; T_PP",
      "5 22112: site_id; site",
      "5 22113: 1; 2; name; Name; North",
      "5 22113: 2; 2; code; Code; C7",
      "5 22114: S-1",
      "5 22110: Finished; Target; T_PP",
  };
  EXPECT_EQ(traces(), expected);
}

// A text without a result field or a complete first pair gives 22106; a condition whose attribute
// has no value or does not exist gives 22105 with its name. One such condition drops the whole
// lookup, even when the pair before it is good: querying by name alone could find another row. The
// step still returns 0.
TEST_F(conn_preproc_test, incomplete_texts_and_missing_values_leave_the_attribute_alone) {
  globals->traceLevel = 5;
  struct { const char* pp; const char* unset; const char* trace; } cases[] = {
      {"site:site_id", nullptr, "5 22106: Target; T_PP"},
      {"site:site_id:Name", nullptr, "5 22106: Target; T_PP"},
      {"site::Name:name", nullptr, "5 22106: Target; T_PP"},
      {"site:site_id:Name:name", "Name", "5 22105: Name; T_PP"},
      {"site:site_id:Name:name:Code:code", "Code", "5 22105: Code; T_PP"},
      {"site:site_id:Name:name:Nope:code", nullptr, "5 22105: Nope; T_PP"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.pp);
    KlJournal::clear();
    cpi_double::reset();
    auto bo = make_bo(c.pp, c.unset);
    EXPECT_EQ(run(*bo), 0);
    EXPECT_EQ(cpi_double::count_of("cpi_qry_traverse_map"), 0);
    EXPECT_EQ(value(*bo, "Target"), "before");
    std::vector<std::string> t = traces();
    // The reason is the second and last trace, so no "Finished" line follows a lookup that was
    // given up.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], c.trace);
  }
}

TEST_F(conn_preproc_test, every_attribute_is_looked_up_on_its_own) {
  conn_define("T_Multi", "",
              {{"Name", "cust:name"},
               {"Long", "PP=site:site_id:Name:name:Name:name:Name:name|cust:a"},
               {"Short", "PP=site:site_id|cust:b"},
               {"Missing", "PP=site:site_id:Absent:x|cust:c"},
               {"Last", "PP=site:site_id:Name:name|cust:d"}});
  BusinessObject bo("T_Multi");
  bo.setAttrValue("Name", const_cast<char*>("North"), BOAttrType::STRING);
  // The two rows are handed out in the order queued. Short and Missing must not query, or one of
  // them would use up S-last before Last gets to it.
  cpi_double::answer("site", {site("S-long")});
  cpi_double::answer("site", {site("S-last")});
  EXPECT_EQ(run(bo), 0);
  EXPECT_EQ(cpi_double::count_of("cpi_qry_traverse_map"), 2);
  EXPECT_EQ(value(bo, "Long"), "S-long");
  EXPECT_TRUE(BusinessObject::isIgnoreValue(bo.getAttrValue("Short")));
  EXPECT_EQ(value(bo, "Last"), "S-last");
}

// No row is queued, so the query comes back empty. That is no failure: the status is 0, no field
// is read and the result is still closed.
TEST_F(conn_preproc_test, nothing_found_keeps_the_value) {
  auto bo = make_bo("site:site_id:Name:name");
  EXPECT_EQ(run(*bo), 0);
  EXPECT_EQ(value(*bo, "Target"), "before");
  EXPECT_EQ(cpi_double::count_of("cpi_obj_get_field"), 0);
  EXPECT_EQ(cpi_double::open_results(), 0);
}

TEST_F(conn_preproc_test, the_data_type_pair_decides_the_conversion) {
  conn_define("T_DT", "",
              {{"Name", "cust:name"}, {"Num", "DT=1;PP=site:num:Name:name|cust:num::5"}});
  BusinessObject bo("T_DT");
  bo.setAttrValue("Name", const_cast<char*>("North"), BOAttrType::STRING);
  cpi_double_obj* o = cpi_double::make("site");
  // The field is of kind 'l', yet the attribute must end up with the text "42".
  o->set("num", "42", 'l');
  cpi_double::answer("site", {o});
  EXPECT_EQ(run(bo), 0);
  EXPECT_EQ(value(bo, "Num"), "42");
}

// A lookup's value on a number field is the broker's number: handed on as
// the field's number, or refused (22036) without a query when the field
// cannot hold it. A float or double field's value names its number only
// when it is that number at the text's own digits ("2.50" is 2.5; a longer
// text would find the row of its rounding), whatever its exponent's form.
TEST_F(conn_preproc_test, a_number_condition_is_the_brokers_number) {
  const char* const past_double = "has more digits than a double field holds (it would find its rounding's row)";
  const char* const past_float = "has more digits than a float field holds (it would find its rounding's row)";
  // Digits are judged by the field's kind. As a float, 2.5000001 rounds to 2.5, which at the
  // text's eight digits is 2.5000000, so it is refused; 2.500 gives 2.500 again and passes.
  const struct {
    const char* sent;
    const char* condition;  // as the double records it; null: refused
    const char* why;
    char kind = 'd';  // the rating field's: 'd' double, 'f' float
  } cases[] = {
      {"2.5", "rating=2.5 count=42", nullptr},
      {"1e3", "rating=1000 count=42", nullptr},
      {"-0.125", "rating=-0.125 count=42", nullptr},
      {"2,5", nullptr, "is not a number"},
      {"1e400", nullptr, "is out of range"},
      {"2.50", "rating=2.5 count=42", nullptr},
      {"1e0000001", "rating=10 count=42", nullptr},
      {"25e-0000001", "rating=2.5 count=42", nullptr},
      {"2.5000000000000001", nullptr, past_double},
      {"0.12345678901234567", nullptr, past_double},
      {"2.5000001", nullptr, past_float, 'f'},
      {"0.1000000001", nullptr, past_float, 'f'},
      {"2.500", "rating=2.5 count=42", nullptr, 'f'},
      {"1e0000001", "rating=10 count=42", nullptr, 'f'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sent) + " " + c.kind);
    cpi_double::reset();
    // The field kinds have to be declared for each case, after the reset, because the rating's
    // kind changes from case to case.
    cpi_double::define("site", {{"site_id", 't'}, {"rating", c.kind}, {"count", 'l'}});
    conn_define("T_Num", "",
                {{"Rating", "cust:rating"},
                 {"Count", "cust:count"},
                 {"Target", "PP=site:site_id:Rating:rating:Count:count|cust:target"}});
    BusinessObject bo("T_Num");
    bo.setAttrValue("Rating", const_cast<char*>(c.sent), BOAttrType::STRING);
    // The count field is of kind 'l', so this text must reach the query as the number 42, without
    // its decimals.
    bo.setAttrValue("Count", const_cast<char*>("42.0"), BOAttrType::STRING);
    cpi_double::answer("site", {site("S-1")});
    EXPECT_EQ(run(bo), c.condition ? 0 : -1);
    if (c.condition) {
      EXPECT_EQ(cpi_double::calls_of("cpi_qry_traverse_map"),
                std::vector<std::string>{"cpi_qry_traverse_map(7,55,1;site kind=4 flag=1 " +
                                         std::string(c.condition) + ")"});
      EXPECT_EQ(value(bo, "Target"), "S-1");
    } else {
      EXPECT_EQ(cpi_double::count_of("cpi_qry_traverse_map"), 0);
      // For "2,5" the line is "2 22036: Rating; T_Num; 2,5; is not a number; rating". It is
      // searched for among the logs, as others may stand beside it.
      const std::string said = "2 22036: Rating; T_Num; " + std::string(c.sent) + "; " + c.why + "; rating";
      const std::vector<std::string> logged = logs();
      EXPECT_NE(std::find(logged.begin(), logged.end(), said), logged.end()) << said;
    }
  }
}

TEST_F(conn_preproc_test, a_failed_query_or_read_fails_the_step) {
  // A field that cannot be read fails each read of it: the weighing of the
  // rows found by the condition's field, then the read of the result field.
  struct {
    const char* function;
    int calls;
  } cases[] = {{"cpi_qry_traverse_map", 1}, {"cpi_qry_get_result", 1}, {"cpi_obj_get_field", 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.function);
    cpi_double::reset();
    conn_define("T_Fail", "",
                {{"Name", "cust:name"},
                 {"A", "PP=site:site_id:Name:name|cust:a"},
                 {"B", "PP=site:site_id:Name:name|cust:b"}});
    BusinessObject bo("T_Fail");
    bo.setAttrValue("Name", const_cast<char*>("North"), BOAttrType::STRING);
    cpi_double::answer("site", {site("S-1")});
    cpi_double::answer("site", {site("S-2")});
    // Each failure is armed for one call by its number, so a function that has to fail twice is
    // armed for its first and its second call.
    for (int n = 1; n <= c.calls; ++n) cpi_double::fail(c.function, 0x2c00013, n);
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(bo), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Injected failure"), std::string::npos);
    // A's failure ends the step: B has the same condition and a row waiting, but its query is
    // never made and it stays unset.
    EXPECT_EQ(cpi_double::count_of("cpi_qry_traverse_map"), 1);
    EXPECT_TRUE(BusinessObject::isIgnoreValue(bo.getAttrValue("B")));
    EXPECT_EQ(cpi_double::open_results(), 0);
  }
}

TEST_F(conn_preproc_test, a_verb_step_runs_the_lookups_before_its_own_query) {
  auto bo = make_bo("site:site_id:Name:name");
  bo->setVerb("Retrieve");
  cpi_double::answer("site", {site("S-9")});
  cpi_double_obj* stored = cpi_double::make("cust");
  stored->set("name", "North");
  stored->set("code", "C9");
  stored->set("region", "EU");
  stored->set("target", "S-9");
  cpi_double::answer("cust", {stored});
  ReturnStatusDescriptor status;
  // This goes through the verb entry rather than run(), so the handler itself must clear the
  // object's context and its query map, as the last two checks require. Success is 1 here, not 0.
  EXPECT_EQ(h->doVerbFor(*bo, &status), 1);
  // The lookup's query on site, then the retrieve's on cust, with the
  // looked-up value in place before the retrieve read the row.
  std::vector<std::string> queries = cpi_double::calls_of("cpi_qry_traverse_map");
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_NE(queries[0].find(";site kind=4"), std::string::npos);
  EXPECT_NE(queries[1].find(";cust kind=4 flag=1 name=North"), std::string::npos);
  // Code was C7 before the call; C9 shows that the stored row was read into the object.
  EXPECT_EQ(value(*bo, "Code"), "C9");
  EXPECT_EQ(value(*bo, "Target"), "S-9");
  EXPECT_EQ(cpi_double::count_of("cpi_state_commit"), 0);
  EXPECT_EQ(cpi_double::open_states(), 0);
  EXPECT_EQ(cpi_double::open_results(), 0);
  EXPECT_EQ(bo->getContext(), nullptr);
  EXPECT_EQ(h->travMap, nullptr);
}

}  // namespace
