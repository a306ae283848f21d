// The application services' message list on the real stack: with the "oab"
// texts in the database, the services' alerts read them while a session is
// open, and the list's own texts once it is closed.
#include <string>

#include "client/oab/oab_rel.h"
#include "client/svc/svc_session.h"

namespace {

constexpr long kSite = 52;
constexpr long kBadGeneric = 1;  // generic relation ids run from -102 to 0

class MessagesOnMariaDb : public svc::Services {
 protected:
  // The text of the alert a generic relation id out of range gives.
  static std::string bad_generic_alert() {
    long sp = 0;
    if (oab_rel_map_gen_to_sp(kSite, kBadGeneric, kSite, &sp) != 0xE00003) return "<no alert>";
    return top_alert();
  }
};

TEST_F(MessagesOnMariaDb, TheListsTextsComeFromTheDatabaseWhileLoggedIn) {
  EXPECT_EQ(bad_generic_alert(), "The generic relation ID is invalid.");
  // The "oab" list, ids 3600 to 3970, in the database.
  ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  con_ = 0;
  ASSERT_TRUE(db().load("crm_texts.sql"));
  exec(
      "insert into table_string_db select 1000 + seq, 3600 + seq, 'Database text ' || (3600 + seq), 1033, 0 "
      "from seq_0_to_370");
  ASSERT_EQ(login(), 0) << alerts();
  EXPECT_EQ(bad_generic_alert(), "Database text 3603");
  ASSERT_EQ(cpi_sess_logout(con_), 0) << alerts();
  con_ = 0;
  EXPECT_EQ(bad_generic_alert(), "The generic relation ID is invalid.");
}

}  // namespace
