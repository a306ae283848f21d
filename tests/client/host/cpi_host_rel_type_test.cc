// The far end of a relation is of the type the relation leads to: each of
// the four relating calls refuses another type's object (by handle or by
// id) with the relation's alert and the two type codes, and a null relation
// name relates nothing; the commit then writes only what was accepted.
#include <functional>
#include <string>

#include "client/host/host_session.h"

namespace {

using host::Session;

constexpr long kTicketType = 40;
constexpr long kNoteType = 41;
constexpr long kTagType = 42;
constexpr long kBadRelation = 0x2c0001e;

class ClientRelationEndsOnMariaDb : public Session {};

TEST_F(ClientRelationEndsOnMariaDb, AFarEndOfAnotherTypeIsRefusedAndNothingOfItIsWritten) {
  const long state = new_state();
  void* note = create(state, "note");
  void* tag = create(state, "tag");
  ASSERT_NE(note, nullptr);
  ASSERT_NE(tag, nullptr);
  set_text(note, "text", "far ends checked");
  set_text(tag, "label", "far ends checked");
  cpi_ty_qry_result* r = nullptr;
  void* ticket2 = fetch(state, "ticket", 2, &r);
  ASSERT_NE(ticket2, nullptr);
  const cpi_ty_objid ticket2_id{kTicketType, 2, 0};
  const cpi_ty_objid ticket3_id{kTicketType, 3, 0};
  const cpi_ty_objid tag1_id{kTagType, 1, 0};
  const cpi_ty_objid note1_id{kNoteType, 1, 0};
  struct row {
    const char* what;
    std::function<long()> call;
    const char* relation;
    const char* given_type;
    long given, expected;
  } rows[] = {
      {"by handles: a tag as a note's ticket",
       [&] { return cpi_rel_objs(state, note, tag, "note2ticket", host::kRelate); }, "note2ticket", "tag",
       kTagType, kTicketType},
      {"to an id: a tag's id as a note's ticket",
       [&] { return cpi_rel_toid(state, note, &tag1_id, "note2ticket", host::kRelate); }, "note2ticket", "tag",
       kTagType, kTicketType},
      {"from an id: a ticket as a ticket's tag",
       [&] { return cpi_rel_fromid(state, &ticket3_id, ticket2, "ticket2tag", host::kRelate); }, "ticket2tag",
       "ticket", kTicketType, kTagType},
      {"by ids: a note as a ticket's tag",
       [&] { return cpi_rel_ids(state, &ticket3_id, &note1_id, "ticket2tag", host::kRelate); }, "ticket2tag",
       "note", kNoteType, kTagType},
      {"unrelating is checked alike",
       [&] { return cpi_rel_toid(state, note, &tag1_id, "note2ticket", host::kUnrelate); }, "note2ticket", "tag",
       kTagType, kTicketType},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), kBadRelation);
    // On top the relation and the far end's type, under it both type codes.
    EXPECT_EQ(alerts(), std::string("  (2 entries):\n   #1) The relation '") + c.relation +
                            "' is not a valid relation for the given object type '" + c.given_type +
                            "'. (0x2c0001e)\n   #0) Input TYPE_CODE is " + std::to_string(c.given) +
                            " and expecting TYPE_CODE is " + std::to_string(c.expected) + ". (0x2c0000f)\n");
  }
  // A null name picks no relation by itself.
  EXPECT_NE(cpi_rel_objs(state, note, ticket2, nullptr, host::kRelate), 0);
  EXPECT_NE(cpi_rel_toid(state, note, &ticket2_id, nullptr, host::kRelate), 0);
  EXPECT_NE(cpi_rel_ids(state, &ticket3_id, &tag1_id, nullptr, host::kRelate), 0);
  cpi_alert_clear();
  // A far end of the right type is related as before.
  ASSERT_EQ(cpi_rel_objs(state, ticket2, tag, "ticket2tag", host::kRelate), 0) << alerts();
  ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
  const long tag_id = id_of(tag);
  EXPECT_EQ(sql("select coalesce(note2ticket, 0) from table_note where text = 'far ends checked'"), "0;");
  EXPECT_EQ(sql("select ticket2tag from mtm_ticket2_tag0 where tag2ticket = " + std::to_string(tag_id)), "2;");
  EXPECT_EQ(sql("select count(*) from mtm_ticket2_tag0 where ticket2tag = 3"), "0;");
  EXPECT_EQ(cpi_qry_free_results(r), 0);
  EXPECT_EQ(cpi_state_rollback(state), 0);
}

}  // namespace
