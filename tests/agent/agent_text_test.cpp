// Texts the agent prints and reads: invalid UTF-8 from the connector is
// repaired (U+FFFD) with a warning naming the event, object and attribute;
// a number out of range in an input file is refused naming the place; the
// broker's mark texts sent as values stay texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "agent_objects.h"
#include "agent_specs.h"
#include "agent_subscriber.h"
#include "agent_test_util.h"
#include "agent_text.h"
#include "kl_bo.h"

namespace {

using json = AgentObjects::json;

// The three bytes are U+FFFD in UTF-8, so a repaired text is itself valid UTF-8 and can go into
// JSON.
const std::string kFffd = "\xEF\xBF\xBD";

// The number of marks follows the ill-formed parts, not the bytes. E6 9D before "x" is a valid
// start cut short and gives one mark, while in E0 80 AF the 80 may not follow E0, so each of the
// three bytes gives its own.
TEST(AgentText, RepairsEachIllFormedPartOnce) {
  // Some inputs are split into two literals because a hex escape takes every hex digit after it:
  // "\xDFe" would be read as one escape, not as DF and then the letter e.
  struct Case {
    std::string in, out;
    bool repaired;
  } cases[] = {
      {"", "", false},
      {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e", false},            // Grüße
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC", false},        // 東京
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},                        // an emoji
      {"Gr\xFC\xDF" "e", "Gr" + kFffd + kFffd + "e", true},                 // Latin-1 bytes
      {"a\x80" "b", "a" + kFffd + "b", true},                                 // stray continuation
      {"\xC3", kFffd, true},                                                  // cut at the end
      {"\xE6\x9D" "x", kFffd + "x", true},                                    // cut three-byte form: one part
      {"\xF0\x9F\x98", kFffd, true},                                          // cut four-byte form
      {"\xC0\xAF", kFffd + kFffd, true},                                      // overlong '/'
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd, true},                          // overlong three-byte form
      {"\xED\xA0\x80", kFffd + kFffd + kFffd, true},                          // a surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd, true},              // past U+10FFFF
      {"\xFF\xFE", kFffd + kFffd, true},
      {std::string("a\0b", 3), std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so the check below fails if the function leaves
    // it unset, for clean texts as well as repaired ones.
    bool repaired = !c.repaired;
    // On failure the expected text is printed and not the input, since the input may not be valid
    // UTF-8.
    EXPECT_EQ(agent_utf8_repair(c.in, &repaired), c.out) << json(c.out).dump();
    EXPECT_EQ(repaired, c.repaired) << json(c.out).dump();
  }
}

// Tests that need object types registered first. AgX_Contact holds a list of AgX_Role children,
// and AgX_Node can hold another AgX_Node.
class AgentTextObjects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Keeps the types from being loaded again if the suite is set up twice in one process, as with
    // a repeated run. The tests use them after the local specs object is gone, through the
    // registry that BusObjSpec::find reads.
    static bool done = false;
    if (done) return;
    done = true;
    AgentSpecs specs;
    specs.loadTexts({{"t.bo.json", R"({"name": "AgX_Contact", "verbs": {"Update": ""}, "attributes": [
        {"name": "Name", "type": "String"}, {"name": "Notes", "type": "LongText"},
        {"name": "Roles", "type": "Object", "childType": "AgX_Role", "flags": ["multiple"]},
        {"name": "ObjectEventId", "type": "String"}]})"},
                     {"r.bo.json", R"({"name": "AgX_Role", "attributes": [{"name": "Title", "type": "String"}]})"},
                     {"n.bo.json", R"({"name": "AgX_Node", "attributes": [{"name": "Label", "type": "String"},
                        {"name": "Next", "type": "Object", "childType": "AgX_Node"}]})"}});
  }

  // A contact as the connector would fill it from the database.
  static std::unique_ptr<BusinessObject> contact(const std::string& name, const std::string& role) {
    auto bo = std::make_unique<BusinessObject>("AgX_Contact");
    bo->setVerb("Update");
    // Copies, because data() gives a writable pointer only on a string that is not const.
    std::string n = name, r = role, id = "Orbisan_7";
    bo->setAttrValue("Name", n.data(), BOAttrType::STRING);
    // This id is what the warnings name as the event. It is the same for every contact, so the
    // warnings of two deliveries differ only by attribute path.
    bo->setAttrValue("ObjectEventId", id.data(), BOAttrType::STRING);
    auto* child = bo->makeNewAttrObject("Roles");
    child->setAttrValue("Title", r.data(), BOAttrType::STRING);
    bo->setAttrValue("Roles", child, BOAttrType::OBJECT);
    return bo;
  }
};

TEST_F(AgentTextObjects, ADeliveryWithInvalidBytesIsRepairedAndWarned) {
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  AgentSpecs none;
  AgentSubscriber sub(none, out);
  auto bad = contact("Zo\xEB Wei\xDF", "Chef");             // Latin-1 bytes
  auto good = contact("Zo\xC3\xAB Wei\xC3\x9F", "Ch\xFF");  // UTF-8, and one bad byte in the child
  // Only the two deliveries run under the capture, so the searches below see nothing printed by
  // the setup.
  testing::internal::CaptureStderr();
  EXPECT_EQ(sub.deliverEvent(bad.get()), 0);
  EXPECT_EQ(sub.deliverEvent(good.get()), 0);
  std::string err = testing::internal::GetCapturedStderr();
  // Needed between writing and reading the same stream; it also takes the reader back to the first
  // event.
  std::rewind(out);
  char line[512];
  // Each event is one line of JSON, so one fgets reads one event.
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  json first = json::parse(line);
  EXPECT_EQ(first["values"]["Name"], "Zo" + kFffd + " Wei" + kFffd);
  EXPECT_EQ(first["values"]["Roles"][0]["values"]["Title"], "Chef");
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  json second = json::parse(line);
  EXPECT_EQ(second["values"]["Name"], "Zo\xC3\xAB Wei\xC3\x9F");
  EXPECT_EQ(second["values"]["Roles"][0]["values"]["Title"], "Ch" + kFffd);
  std::fclose(out);
  // A repaired event still counts as delivered.
  EXPECT_EQ(sub.delivered(), 2);
  EXPECT_NE(err.find("WARNING event Orbisan_7: \"AgX_Contact\" attribute Name: a text that is not valid UTF-8"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("WARNING event Orbisan_7: \"AgX_Contact\" attribute Roles[0].Title:"), std::string::npos) << err;
  // Searches again from one past the first match. If there were no match at all, npos + 1 would
  // wrap to 0 and this would pass, so the check above has to prove the first one.
  EXPECT_EQ(err.find("attribute Roles[0].Title", err.find("attribute Roles[0].Title") + 1), std::string::npos)
      << "one warning per repaired text\n" << err;
}

// Blank and ignore have their own forms in the JSON, a null and a missing attribute, so the mark
// texts are free to be plain values. The checks go both ways, reading and writing.
TEST_F(AgentTextObjects, MarkTextsSentAsValuesStayTexts) {
  auto bo = AgentObjects::readText(
      R"({"name": "AgX_Contact", "verb": "Update", "values": {"Name": "KlBlank", "Notes": "KlIgnore",
          "Roles": [{"values": {"Title": null}}]}})",
      "m.json");
  EXPECT_STREQ(static_cast<const char*>(bo->getAttrValue("Name")), "KlBlank");
  EXPECT_STREQ(static_cast<const char*>(bo->getAttrValue("Notes")), "KlIgnore");
  auto* roles = static_cast<BusObjContainer*>(bo->getAttrValue("Roles"));
  EXPECT_TRUE(BusinessObject::isBlankValue(roles->getObject(0)->getAttrValue("Title")));
  // The input never mentions ObjectEventId, so it reads as ignored, and the written object leaves
  // it out instead of writing null.
  EXPECT_TRUE(BusinessObject::isIgnoreValue(bo->getAttrValue("ObjectEventId")));
  json out = AgentObjects::write(*bo);
  EXPECT_EQ(out["values"]["Name"], "KlBlank");
  EXPECT_EQ(out["values"]["Notes"], "KlIgnore");
  EXPECT_TRUE(out["values"]["Roles"][0]["values"]["Title"].is_null());
  EXPECT_FALSE(out["values"].contains("ObjectEventId"));
}

TEST_F(AgentTextObjects, NumbersOutOfRangeAreRefusedNamingThePlace) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"{\"name\": \"AgX_Contact\",\n \"values\": {\"Name\": 1e400}}", "the number 1e400 at line 2, column 21"},
      {"{\"name\": \"AgX_Contact\", \"values\": {\"Name\": -2.5E+999}}", "the number -2.5E+999 at line 1, column"},
  };
  for (const Case& c : cases)
    agent_test::expect_refused([&] { AgentObjects::readText(c.text, "big.json"); }, "big.json", c.why, c.text);
  AgentSpecs specs;
  // The bad number sits under "x", apart from the name, attributes and verbs, yet the whole
  // definition is refused and the type is not registered.
  const char* definition = R"({"name": "AgX_Big", "attributes": [], "verbs": {"Create": ""}, "x": 1e400})";
  agent_test::expect_refused([&] { specs.loadTexts({{"big.bo.json", definition}}); }, "big.bo.json",
                             "the number 1e400 at line 1, column", definition);
  EXPECT_EQ(BusObjSpec::find("AgX_Big"), nullptr);
}

// A type that holds itself: children nested past the limit are refused as
// input, however deep, instead of exhausting the stack.
TEST_F(AgentTextObjects, DeeplyNestedChildrenAreRefused) {
  // Builds a top object with the given number of children, each inside the one before. A child
  // opens two braces, its own and that of its values, so each level is closed by "}}", and the
  // last pair closes the top.
  auto nested = [](int levels) {
    std::string text = R"({"name": "AgX_Node", "values": {"Label": "top")";
    for (int i = 0; i < levels; ++i) text += R"(, "Next": {"values": {"Label": "x")";
    for (int i = 0; i < levels; ++i) text += "}}";
    return text + "}}";
  };
  // Exactly 32 levels is still accepted; the loop below starts at 33, the first depth refused.
  auto bo = AgentObjects::readText(nested(32), "deep.json");
  EXPECT_STREQ(bo->getName(), "AgX_Node");
  // The refusal names the first child past the limit, however deep the rest.
  std::string place = "deep.json";
  // One ".values.Next" for each child down to the 33rd. The same place is expected for 100000
  // levels, so the reader must stop at the limit and not at the deepest child.
  for (int i = 0; i < 33; ++i) place += ".values.Next";
  for (int levels : {33, 100000}) {
    std::string text = nested(levels);
    agent_test::expect_refused([&] { AgentObjects::readText(text, "deep.json"); }, place,
                               "children are nested deeper than 32 levels", std::to_string(levels) + " levels");
  }
}

}  // namespace
