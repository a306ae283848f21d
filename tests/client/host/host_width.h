// Texts of as many characters as their columns hold, of characters of two
// to four bytes: each is written through the client, is in the table whole
// (plain SQL) and reads back whole, byte for byte, by a query of its type
// and by its id. The host programs of each locale run it (a column's width
// counts characters, a read buffer bytes).
#pragma once

#include <string>

#include "client/host/host_session.h"
#include "testdb/testdb_hex.h"

namespace host {

class TextsAtTheirWidth : public Session {
 protected:
  static std::string times(long n, const std::string& piece) {
    std::string out;
    for (long i = 0; i < n; ++i) out += piece;
    return out;
  }

  void expect_whole_at_width() {
    struct row {
      const char* what;
      const char* type;
      const char* field;
      const char* table;
      std::string text;  // UTF-8, as many characters as the column holds
    } rows[] = {
        {"two-byte letters in a title of 80", "ticket", "title", "table_ticket",
         "M\xC3\xBCller-L\xC3\xBC" "d" + times(80 - 10, "\xC3\xBC")},
        {"two-byte letters in a note of 80", "note", "text", "table_note", times(80, "\xC3\xBC")},
        {"three-byte signs in a label of 40", "tag", "label", "table_tag", times(40, "\xE2\x82\xAC")},
        {"four-byte signs in a label of 40", "tag", "label", "table_tag", times(40, "\xF0\x9F\x98\x80")},
    };
    for (const row& c : rows) {
      SCOPED_TRACE(c.what);
      const long state = new_state();
      void* o = create(state, c.type);
      ASSERT_NE(o, nullptr);
      set_text(o, c.field, c.text.c_str());
      ASSERT_EQ(cpi_state_commit(state), 0) << alerts();
      const long id = id_of(o);
      EXPECT_EQ(cpi_state_rollback(state), 0);
      const std::string where = std::string(" from ") + c.table + " where objid = " + std::to_string(id);
      EXPECT_EQ(sql(std::string("select hex(") + c.field + ")" + where), testdb::hex(c.text) + ";");
      const long reader = new_state();
      cpi_ty_qry_result* r = nullptr;
      void* read = fetch(reader, c.type, id, &r);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(testdb::hex(text_of(read, c.field)), testdb::hex(c.text));
      EXPECT_EQ(r != nullptr ? cpi_qry_free_results(r) : 0, 0);
      std::string found;
      for (void* t : find(reader, c.type, {cpi_ty_fcond{CPI_OP_EQUAL, c.field, c.text.c_str()}}, &r))
        found += testdb::hex(text_of(t, c.field)) + ";";
      EXPECT_EQ(found, testdb::hex(c.text) + ";");
      EXPECT_EQ(r != nullptr ? cpi_qry_free_results(r) : 0, 0);
      EXPECT_EQ(cpi_state_rollback(reader), 0);
    }
  }
};

}  // namespace host
