// Several fields of a hit read as value words: the one-level query helper's
// mode 1 and the event reader.
#include "conn_fixture.h"
#include "client/cpi_qry.h"
#include "connector/conn_poll.h"
#include "connector/conn_util.h"

namespace {

using conn_words_test = conn_test;

TEST_F(conn_words_test, mode_one_reads_the_first_hits_fields_as_value_words) {
  OrbisanUtilityFn u;
  cpi_double_obj* hit = cpi_double::make("site");
  hit->set("name", "North");
  hit->set("objid", "42", 'l');
  // The 'd' kind decides how the value crosses: the double hands it out as the address of a boxed
  // number, not in the word itself.
  hit->set("rate", "2.5", 'd');
  cpi_ty_trav_map map{};
  map.type_name = "site";
  map.kind = CPI_KIND_TYPE;
  cpi_ty_qry_result* result = nullptr;
  void** objects = nullptr;
  long count = 0;
  const char* fields[] = {"objid", "name", "rate"};
  long words[3] = {};
  void* values[] = {words};
  // No type "site" is defined, so this queued answer, not a stored row, supplies the hit that the
  // query finds.
  cpi_double::answer("site", {hit});
  ASSERT_EQ(u.run_query(7, 1, &map, &result, &objects, &count, fields, values, 3, 1, 0), 0);
  EXPECT_EQ(words[0], 42);
  EXPECT_STREQ(reinterpret_cast<const char*>(words[1]), "North");
  // This word is an address and is read through it, while objid above is the number itself.
  EXPECT_DOUBLE_EQ(*reinterpret_cast<const double*>(words[2]), 2.5);
  EXPECT_EQ(result, nullptr);
}

TEST_F(conn_words_test, an_event_row_is_read_from_its_words) {
  cpi_double_obj* row = cpi_double::make("orbisan_event");
  row->set("objid", "17", 'l');
  row->set("object_name", "contact");
  row->set("object_verb", "update");
  row->set("object_key", "C-9");
  row->set("event_time", "01/02/2024 00:00:00");
  conn_ty_event event;
  // The row's objid is kept as the text "17" and must come back as the number 17.
  ASSERT_EQ(conn_event_read(row, event), 0);
  EXPECT_EQ(event.objid, 17);
  EXPECT_EQ(event.name, "contact");
  EXPECT_EQ(event.verb, "update");
  EXPECT_EQ(event.key, "C-9");
}

}  // namespace
