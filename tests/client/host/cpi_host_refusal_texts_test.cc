// A refusal says what the host did: relating to an object of a type the
// schema does not know keeps the host's own alerts and names the type by
// its number; a decimal that is no number is quoted as the host wrote it
// (not as the user's number form reads it); a date text the region's form
// does not read says so with the form, naming no month or day that is not
// in the text. Nothing refused is written.
#include <cstring>
#include <string>

#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kBadRelation = 0x2c0001e;
constexpr long kNotANumber = 0x100064;
constexpr long kDateNotValid = 0x2200007;
constexpr long kNoCoreType = 777;  // a core type's number, no type of the schema's

class ClientRefusalTextsOnMariaDb : public Session {
 protected:
  std::string table(const char* query) { return sql(query); }
};

TEST_F(ClientRefusalTextsOnMariaDb, AFarEndOfAnUnknownTypeKeepsTheHostsAlertsAndIsNamedByNumber) {
  const long state = new_state();
  void* note = create(state, "note");
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(cpi_alert_push_message("the host's own alert"), 0);
  const cpi_ty_objid far{kNoCoreType, 5, 0};
  EXPECT_EQ(cpi_rel_toid(state, note, &far, "note2ticket", host::kRelate), kBadRelation);
  const std::string stack = alerts();
  EXPECT_NE(stack.find("(3 entries)"), std::string::npos) << stack;
  EXPECT_NE(stack.find("#0) the host's own alert (0x2c00019)"), std::string::npos) << stack;
  EXPECT_NE(stack.find("Input TYPE_CODE is 777 and expecting TYPE_CODE is 40."), std::string::npos) << stack;
  EXPECT_NE(stack.find("#2) The relation 'note2ticket' is not a valid relation for the given object type '777'. "
                       "(0x2c0001e)"),
            std::string::npos)
      << stack;
  EXPECT_EQ(stack.find("OCX"), std::string::npos) << stack;
  EXPECT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(table("select count(*) from table_note where note2ticket = 5"), "0;");
}

TEST_F(ClientRefusalTextsOnMariaDb, ADecimalThatIsNoNumberIsQuotedAsGiven) {
  const long state = new_state();
  void* ticket = create(state, "ticket");
  ASSERT_NE(ticket, nullptr);
  set_text(ticket, "title", "Quoted as given");
  cmn_ty_decimal taken;
  std::memset(&taken, 0, sizeof taken);
  std::strcpy(taken.text, host::user_number("42.75").c_str());
  taken.precision = 4;
  taken.scale = 2;
  ASSERT_EQ(cpi_obj_set_field(ticket, "amount", &taken, 0), 0) << alerts();
  for (const char* given : {"7.5x", "+3.25", "7,5x", "1.2.3x"}) {
    SCOPED_TRACE(given);
    cmn_ty_decimal d;
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.text, given);
    EXPECT_EQ(cpi_obj_set_field(ticket, "amount", &d, 0), kNotANumber);
    EXPECT_EQ(top_alert(), "The value '" + std::string(given) + "' is not a valid decimal number.");
  }
  EXPECT_EQ(cpi_state_commit(state), 0) << alerts();
  EXPECT_EQ(table("select amount from table_ticket where title = 'Quoted as given'"), "42.75;");
}

// The region's form reads a day of "06 Mai 2024" but no month: the text is
// refused as not in the form, naming no placeholder month ("(16)") or day.
TEST_F(ClientRefusalTextsOnMariaDb, ADateTextTheFormDoesNotReadNamesTheFormAndNothingElse) {
  const long state = new_state();
  void* ticket = create(state, "ticket");
  ASSERT_NE(ticket, nullptr);
  for (const char* given : {"06 Mai 2024", "Mai 2024", "06 2024"}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(cpi_obj_set_field(ticket, "opened", given, 0), kDateNotValid);
    const std::string stack = alerts();
    EXPECT_NE(stack.find("(2 entries)"), std::string::npos) << stack;
    EXPECT_NE(stack.find("#0) Clock time '" + std::string(given) + "' is not valid: the region reads the form '"),
              std::string::npos)
        << stack;
    EXPECT_EQ(stack.find("month specified"), std::string::npos) << stack;
    EXPECT_EQ(stack.find("day specified"), std::string::npos) << stack;
  }
  EXPECT_EQ(cpi_state_rollback(state), 0) << alerts();
}

}  // namespace
