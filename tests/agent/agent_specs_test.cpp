// Business-object definitions: registered with the framework, or refused
// with the place named and nothing registered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "agent_error.h"
#include "agent_specs.h"
#include "agent_test_util.h"
#include "kl_bo.h"

namespace {

// Exercises the loading of definitions in three ways: a good folder whose registered types are
// read back, folders that cannot be read, and texts that break one rule or another. Definitions go
// in through an AgentSpecs, from disk with loadDir or from memory with loadTexts, and the
// registered types are looked up with BusObjSpec::find, which is called without that object. The
// refusal tests hand the load to expect_refused with the place and the reason expected. Because
// the lookup does not go through the AgentSpecs, the tests that register types use type names of
// their own.
const char* kOrder = R"({"name": "AgT_Order", "appText": "tbl=order",
  "verbs": {"Create": "", "Retrieve": "RetrieveAll=False"},
  "attributes": [
    {"name": "Id", "type": "String", "flags": ["key"], "appText": "col=id"},
    {"name": "Qty", "type": "Integer", "flags": ["required"]},
    {"name": "Line", "type": "Object", "childType": "AgT_Line", "flags": ["multiple", "foreignKey"]}]})";
// Has neither verbs nor appText, so loading it shows that both may be left out. It must be loaded
// together with kOrder, whose Line attribute names it as childType: a child type defined nowhere
// is refused.
const char* kLine = R"({"name": "AgT_Line", "attributes": [{"name": "Sku", "type": "String"}]})";

// Qty has no appText and Create has an empty one, so the definition also covers optional and blank
// texts.
TEST(AgentSpecs, RegistersTypesAttributesAndVerbs) {
  agent_test::TempDir dir;
  dir.write("order.bo.json", kOrder);
  dir.write("line.bo.json", kLine);
  // This text is not JSON, so the load would fail if the file were taken for a definition. The
  // size of 2 below shows that it was passed over by its name, which lacks the .bo.json ending.
  dir.write("notes.json", "not a definition");
  AgentSpecs specs;
  specs.loadDir(dir.path());
  EXPECT_EQ(specs.size(), 2u);
  BusObjSpec* order = BusObjSpec::find("AgT_Order");
  // Stops the test here, since the lines below dereference the pointer.
  ASSERT_NE(order, nullptr);
  EXPECT_STREQ(order->getAppText(), "tbl=order");
  EXPECT_STREQ(order->getVerbAppText("Retrieve"), "RetrieveAll=False");
  ASSERT_EQ(order->getAttributeCount(), 3);
  EXPECT_TRUE(order->getAttribute("Id")->isKey());
  EXPECT_STREQ(order->getAttribute("Id")->getAppText(), "col=id");
  EXPECT_EQ(order->getAttribute("Qty")->getType(), BOAttrType::INTEGER);
  EXPECT_TRUE(order->getAttribute("Qty")->isRequired());
  BOAttrType* line = order->getAttribute("Line");
  EXPECT_TRUE(line->isObjectType() && line->isMultipleCard() && line->isForeignKey());
  EXPECT_STREQ(line->getTypeName(), "AgT_Line");
  // Create counts as subscribed although its text is empty: being listed under verbs is what
  // matters. A verb not listed, a type without verbs and an unknown type all answer false.
  EXPECT_TRUE(specs.subscribed("AgT_Order", "Create"));
  EXPECT_FALSE(specs.subscribed("AgT_Order", "Update"));
  EXPECT_FALSE(specs.subscribed("AgT_Line", "Create"));
  EXPECT_FALSE(specs.subscribed("Nobody", "Create"));
}

// A definitions folder that cannot be read is named with the system's
// reason, and so is a folder inside it whose name ends in .bo.json: a
// folder, never taken for malformed JSON.
TEST(AgentSpecs, AFolderThatCannotBeReadIsNamedWithTheSystemsReason) {
  agent_test::TempDir dir;
  const std::string file = dir.write("order.bo.json", kOrder);
  // A second folder, so that the unreadable entry sits beside a good definition and does not
  // disturb the cases built on the first one.
  agent_test::TempDir holder;
  holder.write("line.bo.json", kLine);
  const std::string inner = holder.path() + "/x.bo.json";
  ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
  const struct {
    std::string folder, place;
    // In the third case the folder itself opens, so the place expected is the inner entry and not
    // the folder passed to loadDir.
    const char* why;
  } cases[] = {
      {dir.path() + "/nothere", dir.path() + "/nothere", "the objects folder cannot be read (No such file or directory)"},
      {file, file, "the objects folder cannot be read (Not a directory)"},
      {holder.path(), inner, "cannot be read (Is a directory): it is a folder, not a file"},
  };
  for (const auto& c : cases) {
    AgentSpecs specs;
    agent_test::expect_refused([&] { specs.loadDir(c.folder); }, c.place, c.why, c.folder);
  }
}

// Where a text breaks two rules, the expected reason fixes which is reported: {"attributes": []}
// lacks a name and has no attributes, and the missing name is named. Attribute places count from
// 0, so a bad flag on the second attribute is at attributes[1], while an undefined child type is
// placed by attribute name. A key given twice is placed at the file, with its path inside the
// reason.
TEST(AgentSpecs, RefusesBadDefinitionsNamingThePlace) {
  struct Case {
    const char* text;
    const char* place;
    const char* why;
  } cases[] = {
      {"{\"name\": ", "bad.bo.json", "malformed JSON"},
      {"[]", "bad.bo.json", "must be a JSON object"},
      {R"({"attributes": []})", "bad.bo.json", "\"name\" is missing"},
      {R"({"name": "AgT_X"})", "bad.bo.json", "\"attributes\" must be an array"},
      {R"({"name": "AgT_X", "colour": 1, "attributes": []})", "bad.bo.json", "unknown key \"colour\""},
      {R"({"name": "AgT_X", "attributes": [{"name": "A", "type": "Text"}]})", "bad.bo.json: attributes[0]",
       "unknown attribute type \"Text\""},
      {R"({"name": "AgT_X", "attributes": [{"name": "A", "type": "String"}, {"name": "B", "type": "String",
         "flags": ["primary"]}]})",
       "bad.bo.json: attributes[1]", "unknown flag \"primary\""},
      {R"({"name": "AgT_X", "attributes": [{"name": "A", "type": "Object"}]})", "bad.bo.json: attributes[0]",
       "\"childType\""},
      {R"({"name": "AgT_X", "attributes": [{"name": "A", "type": "Object", "childType": "AgT_Nowhere"}]})",
       "bad.bo.json: A", "child type \"AgT_Nowhere\" is defined nowhere"},
      {R"({"name": "AgT_X", "verbs": {"Create": 1}, "attributes": []})", "bad.bo.json: verbs.Create",
       "must be a text"},
      {R"({"name": "AgT_X", "attributes": []})", "bad.bo.json", "a definition needs at least one attribute"},
      {R"({"name": "AgT_X", "attributes": [{"name": "A", "type": "String"}, {"name": "B", "type": "Integer"},
         {"name": "A", "type": "Integer"}]})",
       "bad.bo.json: attributes[2]", "attribute \"A\" is defined twice"},
      {R"({"name": "AgT_X", "verbs": {"Create": "", "Upsert": ""}, "attributes": [{"name": "A", "type": "String"}]})",
       "bad.bo.json: verbs.Upsert", "unknown verb \"Upsert\""},
      {R"({"name": "AgT_X", "verbs": {"create": ""}, "attributes": [{"name": "A", "type": "String"}]})",
       "bad.bo.json: verbs.create", "unknown verb \"create\""},
      // A name nothing can be found by.
      {R"({"name": "", "attributes": [{"name": "A", "type": "String"}]})", "bad.bo.json", "\"name\" is empty"},
      {R"({"name": "AgT_X", "attributes": [{"name": "A", "type": "String"}, {"name": "", "type": "String"}]})",
       "bad.bo.json: attributes[1]", "\"name\" is empty"},
      // A key given twice, wherever it stands: never the last one silently.
      {R"({"name": "AgT_X", "name": "AgT_Y", "attributes": [{"name": "A", "type": "String"}]})", "bad.bo.json",
       "key \"name\" is given twice"},
      {R"({"name": "AgT_X", "attributes": [{"name": "A", "type": "String", "appText": "a:b", "appText": "a:c"}]})",
       "bad.bo.json", "key \"appText\" is given twice in /attributes/0"},
      {R"({"name": "AgT_X", "verbs": {"Create": "", "Create": "SubsequentRetrieve=True"},
         "attributes": [{"name": "A", "type": "String"}]})",
       "bad.bo.json", "key \"Create\" is given twice in /verbs"},
  };
  for (const Case& c : cases) {
    // A new object for each case, so no case starts with definitions held from the one before.
    AgentSpecs specs;
    agent_test::expect_refused([&] { specs.loadTexts({{"bad.bo.json", c.text}}); }, c.place, c.why, c.text);
    // Nearly all the cases name their type AgT_X, so one lookup serves them; it also shows that
    // the next case starts with that name free.
    EXPECT_EQ(BusObjSpec::find("AgT_X"), nullptr) << "registered despite the error: " << c.text;
    // For the case whose type name is empty: it must not be registered under that empty name.
    EXPECT_EQ(BusObjSpec::find(""), nullptr) << "registered despite the error: " << c.text;
  }
}

// The refusal names both files: the one read first and the one that
// defines the type again, also when the first was loaded before.
TEST(AgentSpecs, ATypeDefinedTwiceIsRefusedNamingBothFilesAndNothingIsRegistered) {
  // One object serves both halves, because the second needs it to remember which file an earlier
  // load took a type from.
  AgentSpecs specs;
  const char* twice = R"({"name": "AgT_Twice", "attributes": [{"name": "A", "type": "String"}]})";
  // The two texts are identical and are still refused, so a repeat is judged by type name and not
  // by content. The place is the later file in the list.
  agent_test::expect_refused([&] { specs.loadTexts({{"./a.bo.json", twice}, {"./b.bo.json", twice}}); },
                             "./b.bo.json",
                             "business-object type \"AgT_Twice\" is defined twice: in ./a.bo.json and in ./b.bo.json",
                             twice);
  EXPECT_EQ(BusObjSpec::find("AgT_Twice"), nullptr);
  // The first of the two files was good by itself, yet it is not kept: a refused load adds
  // nothing.
  EXPECT_EQ(specs.size(), 0u);

  // A new type name, so this half does not depend on what the refused load above left behind.
  const char* again = R"({"name": "AgT_Again", "attributes": [{"name": "A", "type": "String"}]})";
  specs.loadTexts({{"first.bo.json", again}});
  agent_test::expect_refused([&] { specs.loadTexts({{"second.bo.json", again}}); }, "second.bo.json",
                             "business-object type \"AgT_Again\" is defined twice: in first.bo.json and in "
                             "second.bo.json",
                             again);
  // Still 1: the refused second load neither adds its type nor drops the one loaded before.
  EXPECT_EQ(specs.size(), 1u);
}

}  // namespace
