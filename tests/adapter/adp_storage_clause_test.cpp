// The storage table's clauses at the end of Oracle's CREATE TABLE (the
// table definition and the batch's look-up) and CREATE VIEW texts: a
// clause goes in as it stands, so one holding a statement separator, a
// comment or an open literal is refused before anything is written or sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_conn.h"
#include "adapter/adp_fixture.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_script_answers.h"
#include "adapter/adp_tabdef_records.h"
#include "adapter/adp_view_model.h"
#include "adapter/dialects/adp_dbop.h"
#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_meth.h"
#include "core/core_fixture.h"
#include "core/utl/utl_col.h"
#include "core/utl/utl_estr.h"
#include "platform/dataservice/ds_script.h"
#include "schema/typ_stor.h"

namespace {

// One storage clause and the text expected from it. The same rows run through the table
// definition, the batch look-up and the view, so a new row must hold for all three.
struct clause_case {
  const char* clause;
  const char* written;  // nullptr: refused
};

const clause_case kClauses[] = {
    {"tablespace users storage (initial 64k)", "tablespace users storage (initial 64k)"},
    {"tablespace users storage (initial 64k) -- ';' \"#\"", nullptr},
    {"tablespace users; drop table table_user", nullptr},
    {"tablespace users -- rest", nullptr},
    {"tablespace users /* rest */", nullptr},
    {"tablespace users # rest", nullptr},
    {"tablespace users #rest", nullptr},
    {"tablespace 'users", nullptr},
    {"tablespace \"users", nullptr},
    {"tablespace \"a;b\" pctfree 10", "tablespace \"a;b\" pctfree 10"},  // inside a quoted name
    // "#" inside an Oracle name: the name quoted in capitals, as Oracle
    // reads it, so that the stand-in reads no comment from it.
    {"tablespace APP#DATA", "tablespace \"APP#DATA\""},
    {"tablespace app#data pctfree 10", "tablespace \"APP#DATA\" pctfree 10"},
    {"tablespace sa.Data#1$x# storage (initial 64k)", "tablespace sa.\"DATA#1$X#\" storage (initial 64k)"},
    {"tablespace \"App#Data\"", "tablespace \"App#Data\""},
    {"tablespace users pctfree 10#", nullptr},  // no name begins with a digit
    {"tablespace users storage (initial 64k#)", nullptr},
};

class AdpStorageClause : public adp_test {
 protected:
  void SetUp() override {
    adp_test::SetUp();
    ASSERT_EQ(cmn_meth_install_all(), 0);
    con_ = connect("oracle");
  }
  // The loaded storage table outlives a test, so it is freed here before the base fixture goes
  // down.
  void TearDown() override {
    typ_free_physical_storage_params();
    adp_test::TearDown();
  }
  // The storage table with one clause for the object.
  static void storage(const char* object, const char* clause) {
    // Dropped first, so that the clause of the row before cannot answer for this one.
    typ_free_physical_storage_params();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load reads it. A named stream could still hold the line in its buffer.
    std::ofstream("storage.def") << object << " ::" << clause << "\n";
    // A failed ASSERT leaves only this helper, not the test that called it: the row would go on
    // without its clause.
    ASSERT_EQ(typ_load_physical_storage_params(), 0);
  }
  // Wants the refusal to be the single alert raised, then clears it so that the next row starts
  // with none.
  static void expect_refused(long st) {
    EXPECT_EQ(st, ADP_QRY_REFUSED);
    EXPECT_EQ(core_alert_codes(), std::vector<long>{ADP_QRY_REFUSED});
    cmn_alrt_clear(nullptr);
  }

  KAdpConnId* con_ = nullptr;
};

// The text starts with an open column list and the type has no relations, so the call has only to
// close the list and add the clause: ")", a new line, then for example "tablespace APP#DATA" as
// tablespace "APP#DATA". The script file gets just this tail, since the head was put into the
// string alone.
TEST_F(AdpStorageClause, TheTableDefinitionWritesOnlyASafeClause) {
  const std::string head = "create table table_case\n (objid number";
  for (const clause_case& c : kClauses) {
    SCOPED_TRACE(c.clause);
    cmn_alrt_clear(nullptr);
    storage("table_case", c.clause);
    type_records type;
    type.schema.nrels = 0;
    utl_ty_estr* text = nullptr;
    ASSERT_EQ(utl_estr_create("test", head.c_str(), 64, 64, &text), 0);
    long count = 1;
    FILE* f = std::fopen("script.sql", "w");
    const long st = con_->GetDbOperation()->SchTableDef(&type.schema, 1, nullptr, text, &count, "table_case", f);
    // Closed before file_text reads the script, as the written text may still be in the stream's
    // buffer.
    std::fclose(f);
    // Copied out because the checks below run after the string is freed.
    const std::string made = utl_estr_get(text);
    utl_estr_free("test", text);
    if (c.written != nullptr) {
      EXPECT_EQ(st, 0) << core_top_alert_text();
      EXPECT_EQ(made, head + ")\n" + c.written);
      EXPECT_EQ(file_text("script.sql"), std::string(")\n\n") + c.written + "\n\n");
    } else {
      expect_refused(st);
      // Looks for the clause alone: a refusal may leave other text in the string and the file.
      EXPECT_EQ(made.find(c.clause), std::string::npos) << made;
      EXPECT_EQ(file_text("script.sql").find(c.clause), std::string::npos);
    }
  }
}

TEST_F(AdpStorageClause, TheBatchLookUpAppendsOnlyASafeClause) {
  for (const clause_case& c : kClauses) {
    SCOPED_TRACE(c.clause);
    cmn_alrt_clear(nullptr);
    storage("table_case", c.clause);
    // Forgets what earlier rows sent, so that adp_script_sent holds this row's statement and no
    // other.
    ds_script::reset();
    KAdpSqlBatch* b = con_->GetSqlBatch(1);
    // The look-up adds to this same batch, so the statement must be in it first. The clause
    // follows the bracket with no space between: "(objid number)tablespace users".
    ASSERT_EQ(b->AppendSqlFormat("create table table_case (objid number)"), 0);
    const long st = con_->GetDbOperation()->LookUpPhysicalStorageParams(const_cast<char*>("table_case"), nullptr);
    if (c.written != nullptr) {
      EXPECT_EQ(st, 0) << core_top_alert_text();
      EXPECT_EQ(b->ExecDdl(), 0) << core_top_alert_text();
      EXPECT_EQ(adp_script_sent(),
                std::vector<std::string>{std::string("create table table_case (objid number)") + c.written});
    } else {
      expect_refused(st);
    }
    // A refused row never runs its statement; left in the batch, it would stand in front of the
    // next row's CREATE TABLE.
    b->Reset();
  }
}

// The model is compiled once and asked for its text in each row. The storage table is keyed by the
// full name "table_contacts", while the model is asked for "contacts".
TEST_F(AdpStorageClause, TheOracleViewWritesOnlyASafeClause) {
  adp_view_model model;
  ASSERT_EQ(model.compile(kAdpViews), 0) << core_top_alert_text();
  adp_db_set_conn(con_);
  for (const clause_case& c : kClauses) {
    SCOPED_TRACE(c.clause);
    cmn_alrt_clear(nullptr);
    storage("table_contacts", c.clause);
    // Starts as a failure, so a 0 below can only have been set by the call.
    long st = -1;
    const std::string text = model.sql(con_, "contacts", &st);
    if (c.written != nullptr) {
      EXPECT_EQ(st, 0) << core_top_alert_text();
      // In a view the clause stands between "as select" and the first column, not at the end of
      // the statement.
      EXPECT_EQ(text, std::string("create view table_contacts\n (first, last)\n as select ") + c.written +
                          " table_contact.first_name, table_contact.last_name\n from table_contact");
    } else {
      expect_refused(st);
      EXPECT_EQ(text, "");
    }
  }
}

}  // namespace
