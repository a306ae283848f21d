// Business objects to and from JSON: read, written, read back equal; bad
// instances refused with the place inside the JSON named.
#include <gtest/gtest.h>

#include "agent_error.h"
#include "agent_test_util.h"
#include "agent_objects.h"
#include "agent_specs.h"
#include "kl_bo.h"

namespace {

using json = AgentObjects::json;

// Holds no state between tests: the definitions loaded here are found later by type name through
// the static AgentObjects calls, though the AgentSpecs that loaded them is gone by then. A test
// may therefore use AgO_Contact, AgO_Role and AgO_Address without loading anything, but must not
// count on changing them.
class AgentObjectsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // With --gtest_repeat, gtest calls SetUpTestSuite again in the same process; the flag keeps
    // the definitions from being loaded a second time.
    static bool done = false;
    if (done) return;
    done = true;
    AgentSpecs specs;
    // AgO_Contact names its child types before their own texts come in the list, so all three go
    // into one call. Role takes a single object, while Addresses has the "multiple" flag and takes
    // an array; the refusal cases below rest on that difference.
    specs.loadTexts({{"contact.bo.json", R"({"name": "AgO_Contact", "verbs": {"Create": ""}, "attributes": [
        {"name": "ObjId", "type": "String", "flags": ["key"]},
        {"name": "Name", "type": "String"},
        {"name": "Age", "type": "Integer"},
        {"name": "Vip", "type": "Boolean"},
        {"name": "Role", "type": "Object", "childType": "AgO_Role"},
        {"name": "Addresses", "type": "Object", "childType": "AgO_Address", "flags": ["multiple"]}]})"},
                     {"role.bo.json", R"({"name": "AgO_Role", "attributes": [{"name": "Title", "type": "String"}]})"},
                     {"address.bo.json",
                      R"({"name": "AgO_Address", "attributes": [{"name": "City", "type": "String"},
                          {"name": "Zip", "type": "String"}]})"}});
  }
};

TEST_F(AgentObjectsTest, ReadWriteReadBackEqual) {
  // The input mixes the accepted spellings: a bare number and boolean, an empty text, a null, a
  // left-out attribute, and children with and without their type's name.
  json in = json::parse(R"({"name": "AgO_Contact", "verb": "Create", "appVerb": "Insert",
    "values": {"ObjId": "12", "Name": "", "Age": 42, "Vip": true,
               "Role": {"values": {"Title": null}},
               "Addresses": [{"name": "AgO_Address", "values": {"City": "Lund"}}, {"values": {"Zip": "221 00"}}]}})");
  auto bo = AgentObjects::read(in, "c.json");
  EXPECT_STREQ(bo->getVerb(), "Create");
  EXPECT_STREQ(bo->getAppVerb(), "Insert");
  // getAttrValue returns an untyped pointer, so the cast must match the attribute's definition:
  // text for a simple attribute, even an Integer or Boolean, BusinessObject for a single child,
  // and BusObjContainer for a multiple one.
  EXPECT_STREQ(static_cast<const char*>(bo->getAttrValue("Age")), "42");
  EXPECT_STREQ(static_cast<const char*>(bo->getAttrValue("Vip")), "true");
  auto* role = static_cast<BusinessObject*>(bo->getAttrValue("Role"));
  // Null and absent are kept apart: a JSON null becomes the blank value and is written as null
  // again, while an attribute left out, such as Zip in the first address, becomes the ignore value
  // and is left out of the output.
  EXPECT_TRUE(BusinessObject::isBlankValue(role->getAttrValue("Title")));
  auto* list = static_cast<BusObjContainer*>(bo->getAttrValue("Addresses"));
  ASSERT_EQ(list->getObjectCount(), 2);
  EXPECT_TRUE(BusinessObject::isIgnoreValue(list->getObject(0)->getAttrValue("Zip")));

  json out = AgentObjects::write(*bo);
  // The output is fuller than the input: 42 and true come out as texts, and each child gains its
  // type's name, an empty verb and a null appVerb, though the input gave it none.
  json expected = json::parse(R"({"name": "AgO_Contact", "verb": "Create", "appVerb": "Insert",
    "values": {"ObjId": "12", "Name": "", "Age": "42", "Vip": "true",
               "Role": {"name": "AgO_Role", "verb": "", "appVerb": null, "values": {"Title": null}},
               "Addresses": [{"name": "AgO_Address", "verb": "", "appVerb": null, "values": {"City": "Lund"}},
                             {"name": "AgO_Address", "verb": "", "appVerb": null, "values": {"Zip": "221 00"}}]}})");
  EXPECT_EQ(out, expected) << out.dump();
  // Attributes come out in their definition's order, whatever the input's.
  EXPECT_EQ(out["values"].begin().key(), "ObjId");
  // Written output must be valid input too, with its empty verbs and null appVerbs. Comparing the
  // two written forms covers children and ignored values at once.
  auto again = AgentObjects::read(out, "again");
  EXPECT_EQ(AgentObjects::write(*again), out);
}

TEST_F(AgentObjectsTest, AnObjectWithoutValuesHoldsIgnoreValues) {
  auto bo = AgentObjects::readText(R"({"name": "AgO_Contact", "verb": "Retrieve"})", "r.json");
  json out = AgentObjects::write(*bo);
  EXPECT_TRUE(out["values"].empty());
  EXPECT_TRUE(out["appVerb"].is_null());
}

TEST_F(AgentObjectsTest, RefusesBadInstancesNamingThePlace) {
  // The place starts with the source name given to readText and continues with the path inside the
  // JSON, with [0] for an array's first element. For a repeated key the place stays at the source
  // name, and the message gives the path instead, as in /values/Addresses/1/values.
  struct Case {
    const char* text;
    const char* place;
    const char* why;
  } cases[] = {
      {"{\"name\": \"AgO_Contact\", ", "i.json", "malformed JSON"},
      {R"(["AgO_Contact"])", "i.json", "must be a JSON object"},
      {R"({"verb": "Create"})", "i.json", "\"name\" must be a text"},
      {R"({"name": "AgO_Nobody"})", "i.json.name", "unknown business-object type \"AgO_Nobody\""},
      {R"({"name": "AgO_Contact", "values": {"Colour": "red"}})", "i.json.values.Colour",
       "no attribute of that name"},
      {R"({"name": "AgO_Contact", "values": {"Name": ["a"]}})", "i.json.values.Name", "a simple attribute takes"},
      {R"({"name": "AgO_Contact", "values": {"Role": [{}]}})", "i.json.values.Role", "takes one object"},
      {R"({"name": "AgO_Contact", "values": {"Role": "x"}})", "i.json.values.Role", "a child must be"},
      {R"({"name": "AgO_Contact", "values": {"Role": {"name": "AgO_Address"}}})", "i.json.values.Role",
       "the child's type is \"AgO_Role\", not \"AgO_Address\""},
      {R"({"name": "AgO_Contact", "values": {"Role": {"name": 7}}})", "i.json.values.Role",
       "the child's type is \"AgO_Role\", not 7"},
      {R"({"name": "AgO_Contact", "values": {"Addresses": [{"values": {"Street": "x"}}]}})",
       "i.json.values.Addresses[0].values.Street", "no attribute of that name in \"AgO_Address\""},
      {R"({"name": "AgO_Contact", "verb": 3})", "i.json.verb", "must be a text"},
      {R"({"name": "AgO_Contact", "extra": 3})", "i.json", "unknown key \"extra\""},
      // A key given twice is refused, not taken last.
      {R"({"name": "AgO_Contact", "verb": "Create", "verb": "Update"})", "i.json", "key \"verb\" is given twice"},
      {R"({"name": "AgO_Contact", "values": {"Name": "a", "Name": "b"}})", "i.json",
       "key \"Name\" is given twice in /values"},
      {R"({"name": "AgO_Contact", "values": {"Addresses": [{"values": {}}, {"values": {"City": "a", "City": "b"}}]}})",
       "i.json", "key \"City\" is given twice in /values/Addresses/1/values"},
  };
  // These cases go through readText because a parsed json object holds a key only once, so a
  // repeated key can be seen only in the text.
  for (const Case& c : cases) {
    agent_test::expect_refused([&] { AgentObjects::readText(c.text, "i.json"); }, c.place, c.why, c.text);
  }
}

// A number is handed on as its own digits: never in exponent form, with a
// ".0" added or rounded to what a double holds.
TEST_F(AgentObjectsTest, NumbersAreHandedOnAsWritten) {
  // The rows sit at the edges where a conversion would show: 2.50 would lose its zero as a double,
  // 2147483648 is one past a signed 32-bit integer, and 99999999999999999999 is past an unsigned
  // 64-bit one.
  struct Case {
    const char* number;
    const char* text;
  } cases[] = {
      {"2.5", "2.5"},
      {"2.50", "2.50"},
      {"7.0", "7.0"},
      {"1234.5", "1234.5"},
      {"-0.001", "-0.001"},
      {"1e3", "1e3"},
      {"2.5E-3", "2.5E-3"},
      {"2147483648", "2147483648"},
      {"-2147483649", "-2147483649"},
      {"9223372036854775807", "9223372036854775807"},
      {"18446744073709551615", "18446744073709551615"},
      {"99999999999999999999", "99999999999999999999"},
      {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // The number is pasted into the text as it stands, since building a json value would already
    // convert it. For 2.5 the text holds Age 2.5, then Zip 1, then Zip 2.5, so a nested number
    // must keep its own digits too. Age is an Integer attribute, yet 2.5 is taken: reading does
    // not check a number against the attribute's type.
    std::string text = std::string(R"({"name": "AgO_Contact", "values": {"Age": )") + c.number +
                       R"(, "Addresses": [{"values": {"Zip": 1}}, {"values": {"Zip": )" + c.number + "}}]}}";
    auto bo = AgentObjects::readText(text, "n.json");
    EXPECT_STREQ(static_cast<const char*>(bo->getAttrValue("Age")), c.text);
    auto* list = static_cast<BusObjContainer*>(bo->getAttrValue("Addresses"));
    ASSERT_EQ(list->getObjectCount(), 2);
    // The plain 1 between the two tested numbers shows up digits handed to the wrong attribute or
    // array element.
    EXPECT_STREQ(static_cast<const char*>(list->getObject(0)->getAttrValue("Zip")), "1");
    EXPECT_STREQ(static_cast<const char*>(list->getObject(1)->getAttrValue("Zip")), c.text);
  }
}

// The connector reads a text up to its first NUL: a text holding U+0000 would
// reach it cut, so it is refused, naming where it stands.
TEST_F(AgentObjectsTest, RefusesTextsHoldingNul) {
  struct Case {
    const char* text;
    const char* place;
  } cases[] = {
      {R"({"name": "AgO_Contact", "values": {"ObjId": "1\u0000 ignored"}})", "i.json.values.ObjId"},
      {R"({"name": "AgO_Contact", "values": {"ObjId": "1", "Name": "nul\u0000tail"}})", "i.json.values.Name"},
      {R"({"name": "AgO_Contact", "values": {"Name": "\u0000"}})", "i.json.values.Name"},
      {R"({"name": "AgO_Contact", "values": {"Addresses": [{"values": {"City": "a\u0000"}}]}})",
       "i.json.values.Addresses[0].values.City"},
      {R"({"name": "AgO_Contact", "values": {"Name\u0000x": "a"}})", "i.json.values"},
      {R"({"name": "AgO_Contact\u0000x"})", "i.json.name"},
      {R"({"name": "AgO_Contact", "verb": "Create\u0000x"})", "i.json.verb"},
      {R"({"name": "AgO_Contact", "appVerb": "Create\u0000x"})", "i.json.appVerb"},
  };
  for (const Case& c : cases)
    agent_test::expect_refused([&] { AgentObjects::readText(c.text, "i.json"); }, c.place, "U+0000", c.text);
}

}  // namespace
