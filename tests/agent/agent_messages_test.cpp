// The message file and the texts the framework builds with it.
#include <gtest/gtest.h>

#include <cstdarg>
#include <regex>
#include <set>

#include "agent_demo.h"
#include "agent_error.h"
#include "agent_messages.h"
#include "agent_test_util.h"
#include "kl_globals.h"
#include "kl_msg.h"

namespace {

// Loading through an AgentMessages object fills a table shared by the whole process: the static
// AgentMessages::format, KlMessageTexts::get and the framework's generateMsg all find their texts
// there without being handed the object.
class AgentMessagesTest : public ::testing::Test {
 protected:
  // Empties the shared table after each test, also after a failed ASSERT, so that the 9000x texts
  // of one test can't be found by the next.
  void TearDown() override { KlMessageTexts::clear(); }
};

TEST_F(AgentMessagesTest, TextsArePutInWithTheirArguments) {
  AgentMessages m;
  // The comment and the blank line are skipped, so three texts remain. The last line ends in \r\n,
  // and its \r must not become part of the text.
  m.parse("# comment\n\n90001 event %4 delivered: %1 %2 %3\n90002 100%% of %1\n90003 no arguments\r\n", "m.txt");
  EXPECT_EQ(m.size(), 3u);
  // The digit after % picks the argument, not its place in the text: %4 comes first and takes
  // "12", the fourth argument.
  EXPECT_EQ(AgentMessages::format(90001, {"Contact", "ObjId=7", "Create", "12"}),
            "90001: event 12 delivered: Contact ObjId=7 Create");
  EXPECT_EQ(AgentMessages::format(90002, {"x"}), "90002: 100% of x");
  // A placeholder without an argument becomes empty; the space before it stays, hence the trailing
  // blank.
  EXPECT_EQ(AgentMessages::format(90002, {}), "90002: 100% of ");
  EXPECT_EQ(AgentMessages::format(90003, {}), "90003: no arguments");
  // A number without a text prints with its arguments.
  EXPECT_EQ(AgentMessages::format(90009, {"a", "b"}), "90009: a; b");
  EXPECT_EQ(AgentMessages::format(90009, {}), "90009");
  // The framework's own message building uses the loaded texts.
  struct Globals : GenGlobals {
    // The overrides are stubs needed only to have an object on which generateMsg can be called.
    BOHandlerCPP* getBOHandlerforBO(char*) override { return nullptr; }
    int init(KzVersion*) override { return 0; }
    int pollForEvents() override { return 0; }
    int terminate() override { return 0; }
    char* getVersion() override { return nullptr; }
  } g;
  // No table is passed in: the result matches format's because both use the texts parsed above.
  EXPECT_STREQ(g.generateMsg(90002, KzMsgFormat::ORB_INFO, nullptr, 1, "y"), "90002: 100% of y");
}

// The place in each refusal is the file name with the line counted from 1, blank lines included:
// the second 90001 of the last case stands after a blank line, so it is m.txt:3.
TEST_F(AgentMessagesTest, RefusesMalformedOrRepeatedLines) {
  struct Case {
    const char* text;
    const char* place;
  } cases[] = {{"90001 ok\nnot a number\n", "m.txt:2"},
               {"90001\n", "m.txt:1"},
               {"90001:text\n", "m.txt:1"},
               {"90001 a\n\n90001 b\n", "m.txt:3"}};
  for (const Case& c : cases) {
    // A new object for each case: 90001 recurs in all of them, and only a repeat within the same
    // text may be refused as one.
    AgentMessages m;
    agent_test::expect_refused([&] { m.parse(c.text, "m.txt"); }, c.place, "", c.text);
  }
}

TEST_F(AgentMessagesTest, TheShippedFileLoads) {
  AgentMessages m;
  m.load(agent_test::build_dir() + "/" + AgentMessages::kFileName);
  EXPECT_GT(m.size(), 0u);
  EXPECT_EQ(AgentMessages::format(20018, {"OrbisanConnector"}),
            "20018: OrbisanConnector: the connection to the CRM database is lost");
}

// The message numbers the connector logs and traces, as its header of
// message numbers defines them.
std::set<int> connector_message_numbers() {
  std::string header = agent_test::slurp(agent_test::source_dir() + "/src/connector/conn_msg.h");
  // Group 2 holds the digits. The pattern is strict about spacing and decimal notation, so a
  // constant written differently in the header is not collected.
  std::regex number(R"(constexpr int (CONN_MSG_\w+) = (\d+);)");
  std::set<int> numbers;
  // The iterator refers to both the header text and the regex, so both must be named variables
  // that outlive the loop.
  for (std::sregex_iterator it(header.begin(), header.end(), number), end; it != end; ++it)
    numbers.insert(std::stoi((*it)[2]));
  return numbers;
}

TEST_F(AgentMessagesTest, EveryConnectorMessageHasAText) {
  AgentMessages m;
  m.load(agent_test::build_dir() + "/" + AgentMessages::kFileName);
  std::set<int> numbers = connector_message_numbers();
  // Without this floor, a header that no longer matches the pattern would give an empty set and
  // the loop below would pass without checking anything.
  ASSERT_GT(numbers.size(), 60u) << "the connector's message numbers were not found";
  for (int n : numbers) EXPECT_NE(KlMessageTexts::get(n), nullptr) << "message " << n << " has no text";
  // And the file holds no number the connector does not log.
  EXPECT_EQ(m.size(), numbers.size());
}

// Several texts use their arguments out of order, which a swapped placeholder would break: 22115
// gets "Contact", "12", "7" and must begin with event 7. The wording is compared in full, so
// changing one of these texts in the message file means changing it here too.
TEST_F(AgentMessagesTest, ShippedTextsPutTheirArgumentsInPlace) {
  AgentMessages m;
  m.load(agent_test::build_dir() + "/" + AgentMessages::kFileName);
  struct Case {
    int number;
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {22002, {"nosuch_events", "event 7"}, "22002: table nosuch_events cannot be read (event 7)"},
      {22012,
       {"Orbisan_Contact", "Data too long for column 'first_name' at row 1 (0x600036)"},
       "22012: the changes to Orbisan_Contact could not be committed: Data too long for column 'first_name' at row 1 "
       "(0x600036)"},
      {22014, {"site", "site_id", "S-1"}, "22014: the search of site for site_id = \"S-1\" failed"},
      {22035, {"amount", "0x100065", "1e99"},
       "22035: field amount could not be written (status 0x100065): the value \"1e99\""},
      {22043, {"case", "title", "0x2c00018"}, "22043: field title of case could not be read (status 0x2c00018)"},
      {22046,
       {"Contact", "ObjId=7", "Update", "12"},
       "22046: event 12 could not be delivered: Contact ObjId=7 Update"},
      {22051,
       {"contact", "5", "site", "9", "contact2site"},
       "22051: the contact object 5 could not be related to the site object 9 by relation contact2site"},
      {22056,
       {"SiteObjId", "Orbisan_Employee"},
       "22056: no stored object matches foreign key SiteObjId of Orbisan_Employee (the object of a foreign key is "
       "never created)"},
      {22102, {"Orbisan_Address", "Orbisan_Site"}, "22102: Orbisan_Site has no attribute for its child object "
                                                    "Orbisan_Address"},
      {22115, {"Contact", "12", "7"}, "22115: event 7: event object Contact (key 12) could not be retrieved"},
      {22116, {}, "22116: the object to update does not exist"},
      {22130,
       {"Orbisan_Contact", "Create", "ObjId=101", "Injected failure 0x2c00002 of cpi_state_rollback."},
       "22130: request Orbisan_Contact Create (key ObjId=101) is done, its changes committed; the CRM reported: "
       "Injected failure 0x2c00002 of cpi_state_rollback."},
      {22131, {"Orbisan_Project", "Orbisan_Task", "990", "1000"},
       "22131: child Orbisan_Task[990] of Orbisan_Project failed (1000 children, counted from 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(AgentMessages::format(c.number, c.args), c.text);
}

}  // namespace
