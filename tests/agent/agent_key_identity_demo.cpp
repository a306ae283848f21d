// The key-identity tests' fixture (see agent_key_identity_demo.h).
#include "agent_key_identity_demo.h"

#include "agent_key_types.h"

namespace agent_test {

namespace {

// A float field (its column number, as the CRM writes one), a double field
// over a number(38,25) column, a national varying text, a double field over
// a double column, a national char(n), a number(5,2); three text fields
// whose schema rows declare the blank-padded fixed-text kind (6): over a
// varbinary, a varchar and a real char(10) column; and two declaring the
// varying kind (7): over a real char(10) and a varchar column.
std::string key_types() {
  return key_type(4470, "kflt", "514, 3, 1, -1, -1", "number") +
         key_type(4472, "kdbl", "613, 4, 1, -1, -1", "number(38,25)") +
         key_type(4474, "knat", "516, 7, 20, -1, -1", "nvarchar(20)") +
         key_type(4476, "kdd", "613, 4, 1, -1, -1", "double") +
         key_type(4490, "knch", "516, 6, 10, -1, -1", "nchar(10)") +
         key_type(4492, "kd52", "766, 11, 1, 5, 2", "number(5,2)") +
         key_type(4478, "kvb", "516, 6, 20, -1, -1", "varbinary(20)") +
         key_type(4480, "kvc", "516, 6, 20, -1, -1", "varchar(20)") +
         key_type(4482, "kch", "516, 6, 10, -1, -1", "char(10)") +
         key_type(4494, "kch7", "516, 7, 10, -1, -1", "char(10)") +
         key_type(4496, "kvc7", "516, 7, 20, -1, -1", "varchar(20)");
}

}  // namespace

void AgentKeyIdentityDemo::SetUp() {
  AgentKeyTableDemo::SetUp();
  if (HasFatalFailure()) return;
  db_.sql(key_types());
  add_object("kflt.bo.json", keyed_on_k("Orbisan_KFlt", "kflt", "Float", "2"));
  add_object("kfltv.bo.json", keyed_on_k("Orbisan_KFltV", "kflt", "Float", "2", false));
  add_object("kdbl.bo.json", keyed_on_k("Orbisan_KDbl", "kdbl", "Double", "5"));
  add_object("knat.bo.json", keyed_on_k("Orbisan_KNat", "knat", "String", ""));
  add_object("knch.bo.json", keyed_on_k("Orbisan_KNch", "knch", "String", ""));
  add_object("kd52.bo.json", keyed_on_k("Orbisan_KD52", "kd52", "String", ""));
  add_object("kfar.bo.json", keyed_on_id("Orbisan_KFar", "kflt", "Float", "foreignKey", "2"));
  add_object("kfltn.bo.json", keyed_on_id("Orbisan_KFltN", "kflt", "Integer", "", "1"));
  add_object("kddn.bo.json", keyed_on_id("Orbisan_KDdN", "kdd", "Integer", "", "1"));
  add_object("kvb.bo.json", keyed_on_k("Orbisan_KVb", "kvb", "String", ""));
  add_object("kvc.bo.json", keyed_on_k("Orbisan_KVc", "kvc", "String", ""));
  add_object("kch.bo.json", keyed_on_k("Orbisan_KCh", "kch", "String", ""));
  add_object("kch7.bo.json", keyed_on_k("Orbisan_KCh7", "kch7", "String", ""));
  add_object("kvc7.bo.json", keyed_on_k("Orbisan_KVc7", "kvc7", "String", ""));
}

}  // namespace agent_test
