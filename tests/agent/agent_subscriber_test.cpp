// The subscriber and the standard error lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "agent_log.h"
#include "agent_objects.h"
#include "agent_specs.h"
#include "agent_subscriber.h"
#include "kl_bo.h"
#include "kl_msg.h"

namespace {

// Checks how a subscriber answers and writes deliveries, and how log lines reach standard error
// with their level. The subscriber tests share one set of definitions, built on first use and kept
// until the program ends, while each makes its own AgentSubscriber on a stream it picks, so the
// counts start fresh. The log tests capture standard error around the calls and match the text
// caught. The journal's sink and the held lines outlive a single call, so a test that sets them
// clears them before it ends.
AgentSpecs& specs() {
  static AgentSpecs s = [] {
    AgentSpecs x;
    x.loadTexts({{"s.bo.json", R"({"name": "AgS_Site", "verbs": {"Update": "", "Create": ""},
                   "attributes": [{"name": "ObjId", "type": "String"}]})"}});
    return x;
  }();
  return s;
}

TEST(AgentSubscriber, SubscribesToTheVerbsOfTheDefinition) {
  AgentSubscriber sub(specs(), stdout);
  EXPECT_EQ(sub.checkSubscription("AgS_Site", "Update"), 1);
  EXPECT_EQ(sub.checkSubscription("AgS_Site", "Delete"), 0);
  EXPECT_EQ(sub.checkSubscription("AgS_Other", "Update"), 0);
  EXPECT_EQ(sub.checkSubscription(nullptr, "Update"), 0);
  // Questions are counted whatever the answer: one yes and three refusals, the null name among
  // them, make 4.
  EXPECT_EQ(sub.asked(), 4);
}

TEST(AgentSubscriber, WritesEachDeliveryAsOneJsonLine) {
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  AgentSubscriber sub(specs(), out);
  auto bo = AgentObjects::readText(R"({"name": "AgS_Site", "verb": "Update", "values": {"ObjId": "7"}})", "x");
  EXPECT_EQ(sub.deliverEvent(bo.get()), 0);
  EXPECT_EQ(sub.deliverEvent(bo.get()), 0);
  // The stream was last written to; C requires a flush or a repositioning before it may be read,
  // and rewind does both.
  std::rewind(out);
  char line[256];
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  // The verb and values come from the text read above; appVerb, which that text does not give, is
  // written as null rather than left out.
  EXPECT_STREQ(line, "{\"name\":\"AgS_Site\",\"verb\":\"Update\",\"appVerb\":null,\"values\":{\"ObjId\":\"7\"}}\n");
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  // The same object delivered twice gives two lines, not one merged line, and nothing after them.
  EXPECT_EQ(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(sub.delivered(), 2);
  std::fclose(out);
}

TEST(AgentSubscriber, ADeliveryThatCannotBeWrittenIsRefused) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr) << "/dev/full is needed";
  AgentSubscriber sub(specs(), full);
  auto bo = AgentObjects::readText(R"({"name": "AgS_Site", "verb": "Update"})", "x");
  testing::internal::CaptureStderr();
  // Opening /dev/full works and stdio buffers a line this short, so the error shows only when the
  // buffer is flushed. A nonzero answer here therefore needs the delivery to flush before it
  // returns.
  EXPECT_NE(sub.deliverEvent(bo.get()), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR delivery of \"AgS_Site\" refused: standard output (/dev/full) cannot be written: "
                     "No space left on device"),
            std::string::npos)
      << err;
  EXPECT_EQ(sub.delivered(), 0);
  // The output stays broken: the poll loop stops on it.
  EXPECT_EQ(sub.broken(), "standard output (/dev/full) cannot be written: No space left on device");
  std::fclose(full);
}

TEST(AgentLog, FrameworkLinesGoToStandardErrorByLevel) {
  EXPECT_STREQ(agent_log_level(KzMsgFormat::ORB_FATAL), "FATAL");
  EXPECT_STREQ(agent_log_level(KzMsgFormat::ORB_ERROR), "ERROR");
  EXPECT_STREQ(agent_log_level(KzMsgFormat::ORB_WARNING), "WARNING");
  EXPECT_STREQ(agent_log_level(KzMsgFormat::ORB_INFO), "INFO");
  // A number that is no known message type falls back to INFO.
  EXPECT_STREQ(agent_log_level(-1), "INFO");
  // The 2 is the deepest trace level let through: below, the level 2 trace is printed and the
  // level 3 one dropped.
  agent_log_journal(2);
  testing::internal::CaptureStderr();
  KlJournal::write(KlJournalEntry::LOG, KzMsgFormat::ORB_ERROR, "it failed");
  KlJournal::write(KlJournalEntry::LOG, -1, "plain");
  KlJournal::write(KlJournalEntry::TRACE, 2, "shown");
  KlJournal::write(KlJournalEntry::TRACE, 3, "too deep");
  std::string err = testing::internal::GetCapturedStderr();
  // The sink is set for the whole process; left in place, it would print the journal lines of
  // later tests too.
  KlJournal::setSink(nullptr);
  KlJournal::clear();
  const std::string t = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
  // regex_match must cover the whole captured text, so an extra line such as "too deep" would fail
  // the test as surely as a missing one.
  EXPECT_TRUE(std::regex_match(err, std::regex(t + "ERROR it failed\n" + t + "INFO plain\n" + t + "TRACE2 shown\n")))
      << err;
}

// Lines the library printed wait for the agent's next line and go under it
// with its level; nothing following, they go on their own once held long
// enough.
TEST(AgentLog, PrintedLinesGoUnderTheNextLineOrOnTheirOwn) {
  testing::internal::CaptureStderr();
  agent_log_hold("  (1 entries):");
  agent_log_hold("    #0) Object type 'x' is not valid. (0x2c00001)");
  agent_log("ERROR", "22002: table x cannot be read");
  agent_log_hold("late");
  // "late" has been held far less than 60000 ms, so it stays held, and the call returns the
  // milliseconds still to wait, which is why left lies between 1 and 60000.
  long left = agent_log_release_held(60000, "INFO");
  std::string before_release = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  // With a limit of 0 the line is due at once: it goes out at the level passed here, and -1 says
  // that nothing is held.
  long after = agent_log_release_held(0, "INFO");
  std::string released = testing::internal::GetCapturedStderr();
  const std::string t = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
  // The held lines come after the ERROR line though they were handed in first, each with its own
  // time stamp and their indentation kept after the level.
  EXPECT_TRUE(std::regex_match(before_release, std::regex(t + "ERROR 22002: table x cannot be read\n" + t +
                                                          "ERROR   \\(1 entries\\):\n" + t +
                                                          "ERROR     #0\\) Object type 'x' is not valid\\. "
                                                          "\\(0x2c00001\\)\n")))
      << before_release;
  EXPECT_GT(left, 0);
  EXPECT_LE(left, 60000);
  EXPECT_EQ(after, -1);
  EXPECT_TRUE(std::regex_match(released, std::regex(t + "INFO late\n"))) << released;
  EXPECT_EQ(agent_log_release_held(0, "INFO"), -1);  // nothing held any more
}

// Only the agent gives up: what the library logs as fatal is an error, and
// its lost connection a warning (the agent starts the connector again).
TEST(AgentLog, LibraryLinesAreNeverFatal) {
  // The message type decides the level, with FATAL lowered to ERROR, unless the text begins with
  // the number 20018, which gives WARNING for a fatal, error or info type alike. The number must
  // match whole: "20018" alone counts, "200180" does not.
  struct Case {
    int type;
    const char* text;
    const char* level;
  } cases[] = {{KzMsgFormat::ORB_FATAL, "20018: OrbisanConnector: the connection to the CRM database is lost",
                "WARNING"},
               {KzMsgFormat::ORB_ERROR, "20018: OrbisanConnector", "WARNING"},
               {KzMsgFormat::ORB_INFO, "20018", "WARNING"},
               {KzMsgFormat::ORB_FATAL, "22012: the changes to X could not be committed", "ERROR"},
               {KzMsgFormat::ORB_FATAL, "200180: another number", "ERROR"},
               {KzMsgFormat::ORB_ERROR, "22035: field a could not be written (status 0x2c00018)", "ERROR"},
               {KzMsgFormat::ORB_WARNING, "22026: x", "WARNING"},
               {KzMsgFormat::ORB_INFO, "22045: x", "INFO"}};
  for (const Case& c : cases) EXPECT_STREQ(agent_log_journal_level(c.type, c.text), c.level) << c.text;
}

}  // namespace
