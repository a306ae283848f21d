// Copies of stored objects on the run's MariaDB server: the object store
// copies every predefined and user-defined field, so a copy of a row read
// from the CRM dictionary's types holds all its values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_ora_session.h"
#include "adapter/adp_time.h"
#include "core/clk/clk_time.h"
#include "core/cmn/cmn_dec.h"
#include "store/dbs_fld.h"
#include "store/dbs_obj.h"

namespace {

constexpr long kTicket = 40;
constexpr long kCreatedFlag = 2;

class AdpObjCopyE2e : public adp_ora_objects_test {
 protected:
  // Every field's value as text, by name, from the store's words.
  static std::vector<std::string> values(dbs_ty_lobj* o, const std::vector<const char*>& names) {
    std::vector<std::string> all;
    for (const char* name : names) {
      long v = 0, type = 0;
      EXPECT_EQ(dbs_fld_get_by_name(o, name, &v, &type), 0) << name;
      all.push_back(text(v, type));
    }
    return all;
  }
  static std::string text(long v, long type) {
    if (type == 512) return std::to_string(v);
    if (v == 0) return "<none>";
    switch (type) {
      case 516: return reinterpret_cast<const char*>(v);
      case 766: return reinterpret_cast<const cmn_ty_decimal*>(v)->text;
      case 613: return std::to_string(*reinterpret_cast<const double*>(v));
      case 609: {
        const auto* t = reinterpret_cast<const clktime*>(v);
        return std::to_string(t->day) + "/" + std::to_string(t->ticks);
      }
      default: return "?";
    }
  }
};

TEST_F(AdpObjCopyE2e, ACopyOfAReadTicketHoldsEveryValue) {
  KAdpConnId* cid = store_session(kCreatedFlag);
  ASSERT_NE(cid, nullptr);
  ASSERT_TRUE(db_.run("insert into table_ticket(objid, dev, title, notes, opened, amount, ratio, count) "
                      "values(77, 3, 'Printer jam', 'paper stuck', "
                      "TO_DATE('03/04/2021 10:20:30', 'MM/DD/YYYY HH24:MI:SS'), 12.5, 0.25, 42);"));
  obj_id id{kTicket, 77, 0};
  dbs_ty_lobj* read = nullptr;
  ASSERT_EQ(dbs_obj_get(cid, &id, 0, &read), 0);
  keep(read);
  const std::vector<const char*> names = {"objid", "dev",   "title", "notes",
                                          "opened", "amount", "ratio", "count"};
  const std::vector<std::string> stored = values(read, names);
  ASSERT_EQ(stored[2], "Printer jam");
  ASSERT_EQ(stored[7], "42");

  dbs_ty_lobj* copy = nullptr;
  ASSERT_EQ(dbs_obj_copy(read, &copy), 0);
  keep(copy);
  EXPECT_EQ(values(copy, names), stored);
  EXPECT_EQ(copy->flags, read->flags);
  // The copy's texts are its own.
  long a = 0, b = 0, type = 0;
  ASSERT_EQ(dbs_fld_get_by_name(read, "title", &a, &type), 0);
  ASSERT_EQ(dbs_fld_get_by_name(copy, "title", &b, &type), 0);
  EXPECT_NE(a, b);
}

}  // namespace
