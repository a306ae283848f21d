// The table of the statement the server refused: read from the statement's
// text in any of the forms a data service names it, matched with the CRM
// type whose table it is, kept until a unit of work begins.
#include <gtest/gtest.h>

#include "adapter/adp_fixture.h"
#include "adapter/adp_refused.h"

namespace {

using AdpRefused = adp_test;

TEST_F(AdpRefused, TheStatementsTableIsMatchedWithItsType) {
  connect("oracle", false);
  const struct {
    const char* statement;
    long events;  // the table of orbisan_events
  } cases[] = {
      {"DELETE FROM table_orbisan_events WHERE objid = :B0 /*10 */", 1},
      {"  delete from `table_orbisan_events`", 1},
      {"DELETE table_orbisan_events WHERE objid = 1", 1},
      {"UPDATE sa.table_orbisan_events SET event_status = '1'", 1},
      {"INSERT INTO \"TABLE_ORBISAN_EVENTS\"(objid) VALUES (1)", 1},
      {"UPDATE table_orbisan_archive SET event_status = 'Success'", 0},
      {"DELETE FROM table_orbisan_events_old", 0},
      {"SELECT objid FROM table_orbisan_events", 0},
      {"BEGIN\nDELETE FROM table_orbisan_events WHERE objid = ?;\nEND;", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    adp_refused_forget();
    adp_refused_note(c.statement);
    EXPECT_EQ(adp_refused_type_is("orbisan_events"), c.events) << c.statement;
  }
  // A later text that names no table written keeps the one noted; a unit
  // of work that begins forgets it.
  adp_refused_note("DELETE FROM table_orbisan_events");
  adp_refused_note("SET NAMES utf8mb4");
  adp_refused_note(nullptr);
  EXPECT_EQ(adp_refused_type_is("orbisan_events"), 1);
  EXPECT_EQ(adp_refused_type_is(nullptr), 0);
  adp_refused_forget();
  EXPECT_EQ(adp_refused_type_is("orbisan_events"), 0);
  // A block of writes names no one table; the refusal that tells it (a
  // unique key of that table) is noted, and an empty one changes nothing.
  adp_refused_note("BEGIN\n insert into table_orbisan_archive (objid) values(?);\n"
                   " insert into table_orbisan_events (objid) values(?);\nEND;");
  EXPECT_EQ(adp_refused_type_is("orbisan_events"), 0);
  adp_refused_table_note("table_orbisan_events");
  adp_refused_table_note(nullptr);
  adp_refused_table_note("");
  EXPECT_EQ(adp_refused_type_is("orbisan_events"), 1);
  EXPECT_EQ(adp_refused_type_is("orbisan_archive"), 0);
}

}  // namespace
