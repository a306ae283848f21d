// The attribute map: parsing application texts into records, and moving
// values between CRM objects and business-object attributes.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "conn_fixture.h"
#include "client/cpi_utl.h"
#include "connector/conn_map.h"
#include "connector/conn_util.h"

namespace {

using conn_map_test = conn_test;

// A status as the connector's log lines print it.
std::string hex(long status) {
  // Room for "0x", the 16 digits of a 64-bit long and the closing zero, 19 characters in all.
  char text[24];
  snprintf(text, sizeof text, "0x%lx", status);
  return text;
}

// One application text and what each getter must give for its record. A null pointer means the
// getter returns null, which is not the same as an empty text: table and field are never null
// here, while the optional parts are.
struct parse_case {
  const char* text;
  const char* table;
  const char* field;
  const char* other_fields;
  const char* first_relation;
  const char* other_relations;
  const char* lookup_attr;
  int type_code;
  int parent_ind;
  const char* rel_to_obj_attr;
  const char* val_from_attr;
  const char* val_from_field;
};

// Makes a null pointer printable and comparable, since a std::string can't be built from one. A
// null and an empty text stay different.
std::string opt(const char* s) { return s ? s : "<null>"; }

TEST_F(conn_map_test, application_texts_of_every_form) {
  // The parts are separated by ':' in the order table, field, relations, type code, parent
  // indicator, relation-to-object attribute, value attribute and value field; anything after the
  // eighth is ignored. In the longest text "site2contact,site2addr,x" gives the first relation
  // site2contact and the rest "site2addr,x". Left out or empty, the type code is 3 and the parent
  // indicator 0. A name in brackets in the relation's place is the lookup attribute, also when the
  // closing bracket is lacking.
  const parse_case cases[] = {
      {"contact", "contact", "", nullptr, nullptr, nullptr, nullptr, 3, 0, nullptr, nullptr,
       nullptr},
      {"contact:first_name", "contact", "first_name", nullptr, nullptr, nullptr, nullptr, 3, 0,
       nullptr, nullptr, nullptr},
      {"contact:first_name,last_name,phone", "contact", "first_name", "last_name,phone", nullptr,
       nullptr, nullptr, 3, 0, nullptr, nullptr, nullptr},
      {"site:name:site2contact,site2addr,x:1:2:rel_attr:val_attr:val_field:more", "site", "name",
       nullptr, "site2contact", "site2addr,x", nullptr, 1, 2, "rel_attr", "val_attr",
       "val_field"},
      {"site:name:[LookupAttr]:5", "site", "name", nullptr, nullptr, nullptr, "LookupAttr", 5, 0,
       nullptr, nullptr, nullptr},
      {"site:name:[Lookup", "site", "name", nullptr, nullptr, nullptr, "Lookup", 3, 0, nullptr,
       nullptr, nullptr},
      {"site:id:rel,:", "site", "id", nullptr, "rel", nullptr, nullptr, 3, 0, nullptr, nullptr,
       nullptr},
      {"site:id::::", "site", "id", nullptr, nullptr, nullptr, nullptr, 3, 0, nullptr, nullptr,
       nullptr},
      {"site:id:::::::", "site", "id", nullptr, nullptr, nullptr, nullptr, 3, 0, nullptr, nullptr,
       nullptr},
      {"site:id,:r", "site", "id", nullptr, "r", nullptr, nullptr, 3, 0, nullptr, nullptr,
       nullptr},
      {"Bogus=1;noequals|site:id:r:4", "site", "id", nullptr, "r", nullptr, nullptr, 4, 0, nullptr,
       nullptr, nullptr},
  };
  for (const parse_case& c : cases) {
    SCOPED_TRACE(c.text);
    conn_define("T_Parse", "", {{"A", c.text}, {"Last", "x"}});
    BusinessObject bo("T_Parse");
    Map map(&bo);
    // Building a map makes it the object's context. It is declared after the object and so goes
    // away before it.
    EXPECT_EQ(bo.getContext(), &map);
    EXPECT_STREQ(map.getTable(0), c.table);
    EXPECT_STREQ(map.getField(0), c.field);
    EXPECT_EQ(opt(map.getOtherFields(0)), opt(c.other_fields));
    EXPECT_EQ(opt(map.getFirstRelation(0)), opt(c.first_relation));
    EXPECT_EQ(opt(map.getOtherRelation(0)), opt(c.other_relations));
    EXPECT_EQ(opt(map.getRelationLookupAttr(0)), opt(c.lookup_attr));
    EXPECT_EQ(map.getTypeCode(0), c.type_code);
    EXPECT_EQ(map.getParent_ind(0), c.parent_ind);
    EXPECT_EQ(opt(map.getRel_to_obj_attr(0)), opt(c.rel_to_obj_attr));
    EXPECT_EQ(opt(map.getVal_from_attr(0)), opt(c.val_from_attr));
    EXPECT_EQ(opt(map.getVal_from_field(0)), opt(c.val_from_field));
    // What a record holds when no pair sets it. The last row does have a pairs section before '|',
    // but with an unknown name and an entry without '=', so these values stay as they are and
    // nothing is logged.
    EXPECT_STREQ(map.getSchemeId(0), "");
    EXPECT_FALSE(map.getIsGenerateNum(0));
    EXPECT_EQ(map.getDataType(0), -1);
    EXPECT_EQ(map.getRetrieveFrom(0), nullptr);
    EXPECT_TRUE(logs().empty());
  }
}

TEST_F(conn_map_test, pairs_section_sets_scheme_view_data_type_and_lookup) {
  // Pairs stand before '|' and are separated by ';'. RBC is split at its ':' into view and view
  // field, while the PP value keeps its colons and comes back whole from getRetrieveFrom. A scheme
  // name also turns on the generate-number mark.
  conn_define("T_Pairs", "",
              {{"A", "SchemeName=Site ID;RBC=v_site:site_name;DT=1;PP=site:objid:Name:name|"
                     "site:site_id"},
               {"B", "RBC=v_site;schemename=X|site:id"},
               {"Last", "x"}});
  BusinessObject bo("T_Pairs");
  Map map(&bo);
  EXPECT_STREQ(map.getSchemeId(0), "Site ID");
  EXPECT_TRUE(map.getIsGenerateNum(0));
  EXPECT_STREQ(map.getView(0), "v_site");
  EXPECT_STREQ(map.getViewField(0), "site_name");
  EXPECT_EQ(map.getDataType(0), 1);
  EXPECT_STREQ(map.getRetrieveFrom(0), "site:objid:Name:name");
  EXPECT_STREQ(map.getTable(0), "site");
  EXPECT_STREQ(map.getField(0), "site_id");
  // "RBC" without ':' and a pair name in the wrong case change nothing.
  EXPECT_STREQ(map.getView(1), "");
  EXPECT_STREQ(map.getViewField(1), "");
  EXPECT_STREQ(map.getSchemeId(1), "");
  EXPECT_FALSE(map.getIsGenerateNum(1));
}

// A text that must be refused, the one message it causes, and the parts the record had taken
// before the parse stopped.
struct malformed_case {
  std::string text;
  std::string log;      // expected log line, "" for none
  const char* table;    // what the record keeps
  const char* field;
};

TEST_F(conn_map_test, malformed_texts_are_refused_per_attribute) {
  // A name of 32 characters is already too long for a table, a field or a scheme name.
  const std::string name32(32, 'n');
  // What the record keeps shows how far the parse got: "site:" leaves the table behind, a table
  // name that is too long leaves nothing. A scheme name that is too long stops the parse before
  // the table is read, as the pairs come first. A relation that is too long leaves neither table
  // nor field.
  const malformed_case cases[] = {
      {":field", "2 22054: T_Bad; A", "", ""},
      {"site:", "2 22055: T_Bad; A", "site", ""},
      {"site:,other:rel", "2 22055: T_Bad; A", "site", ""},
      {name32 + ":id", "2 Application text of attribute A of T_Bad exceeds its limits; "
                       "the attribute is not mapped.", "", ""},
      {"site:" + name32, "2 Application text of attribute A of T_Bad exceeds its limits; "
                         "the attribute is not mapped.", "site", ""},
      {"SchemeName=" + name32 + "|site:id", "2 Application text of attribute A of T_Bad exceeds "
                                            "its limits; the attribute is not mapped.", "", ""},
      {"site:id:" + std::string(250, 'r'), "2 Application text of attribute A of T_Bad exceeds "
                                           "its limits; the attribute is not mapped.", "", ""},
  };
  for (const malformed_case& c : cases) {
    SCOPED_TRACE(c.text);
    KlJournal::clear();
    // The second attribute is well formed, so that the checks below can tell a refusal of one
    // attribute from a refusal of the whole map.
    conn_define("T_Bad", "", {{"A", c.text.c_str()}, {"B", "site:ok:r"}});
    BusinessObject bo("T_Bad");
    Map map(&bo);
    EXPECT_EQ(logs(), std::vector<std::string>{c.log});
    EXPECT_STREQ(map.getTable(0), c.table);
    EXPECT_STREQ(map.getField(0), c.field);
    // A refused attribute must not offer a relation, or later code could follow it from a
    // half-filled record.
    EXPECT_EQ(map.getFirstRelation(0), nullptr);
    EXPECT_STREQ(map.getField(1), "ok");  // the next attribute is still parsed
  }
}

TEST_F(conn_map_test, attributes_without_text_are_traced_except_the_event_id) {
  KlProperties::set("AgentTraceLevel", "2");
  // Child has a text but is an object attribute, so it is traced as if it had none. ObjectEventId
  // is empty as well and is passed over without a trace.
  conn_define("T_Empty", "",
              {{"Name", ""}, {"ObjectEventId", ""}, {"Child", "site:id", 0, "T_Child"}});
  BusinessObject bo("T_Empty");
  Map map(&bo);
  const std::vector<std::string> expected = {"2 22106: Name; T_Empty", "2 22106: Child; T_Empty"};
  EXPECT_EQ(traces(), expected);
  EXPECT_STREQ(map.getTable(2), "");  // an object attribute's text is never parsed
  // An attribute without text still has its record, so a record's index stays equal to its
  // attribute's index.
  EXPECT_NE(map.record(1), nullptr);
}

// The parse of a type is kept between objects: each map still reports what
// was refused, starts from the parsed records whatever an earlier map of the
// type changed in its own, and follows the type when its texts change.
TEST_F(conn_map_test, kept_parse_of_a_type_follows_its_texts) {
  KlProperties::set("AgentTraceLevel", "2");
  BusObjSpec* spec =
      conn_define("T_Kept", "", {{"A", "site:id:rel1"}, {"B", ""}, {"C", ":id"}});
  // The first round parses the type and the second can use the kept parse. The second must report
  // the same trace and the same refusal, and must not see the relation, the in-memory mark or the
  // object id that the first round sets at its end.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    KlJournal::clear();
    BusinessObject bo("T_Kept");
    Map map(&bo);
    EXPECT_EQ(traces(), std::vector<std::string>{"2 22106: B; T_Kept"});
    EXPECT_EQ(logs(), std::vector<std::string>{"2 22054: T_Kept; C"});
    EXPECT_STREQ(map.getFirstRelation(0), "rel1");
    EXPECT_FALSE(map.getIsInMemory(0));
    EXPECT_FALSE(map.getIsObject(0));
    // Changes of this map's records are its own.
    map.setFirstRelation("site", "other");
    map.setIsInMemory(0, true);
    map.setObjid(0, cpi_ty_objid{3, 44, 0});
  }
  struct change_case {
    const char* what;
    std::vector<conn_attr_def> attrs;
    const char* table_a;
    const char* relation_a;
    int count;
    std::vector<std::string> traces;
  };
  const std::vector<std::string> b_traced = {"2 22106: B; T_Kept"};
  // The cases build on each other: each redefines the type that the one before it left, so each
  // differs from the kept parse in one particular way. The last two share the text "site:id" and
  // differ in A's type, so comparing texts alone would not notice that the attribute has become an
  // object.
  const change_case changes[] = {
      {"text changed", {{"A", "addr:id:rel2"}, {"B", ""}, {"C", ":id"}}, "addr", "rel2", 3,
       b_traced},
      {"attribute added",
       {{"A", "addr:id:rel2"}, {"B", ""}, {"C", ":id"}, {"D", "x:y"}}, "addr", "rel2", 4,
       b_traced},
      {"attribute renamed",
       {{"A", "addr:id:rel2"}, {"B2", ""}, {"C", ":id"}, {"D", "x:y"}}, "addr", "rel2", 4,
       {"2 22106: B2; T_Kept"}},
      {"attribute dropped", {{"A", "site:id"}}, "site", nullptr, 1, {}},
      {"object attribute", {{"A", "site:id", 0, "T_Child"}}, "", nullptr, 1,
       {"2 22106: A; T_Kept"}},
  };
  for (const change_case& c : changes) {
    SCOPED_TRACE(c.what);
    KlJournal::clear();
    // The type's address stays the same through a redefinition, so a kept parse can't be told to
    // be stale by the pointer.
    EXPECT_EQ(conn_define("T_Kept", "", c.attrs), spec);  // the same type, redefined
    BusinessObject bo("T_Kept");
    Map map(&bo);
    EXPECT_STREQ(map.getTable(0), c.table_a);
    EXPECT_EQ(opt(map.getFirstRelation(0)), opt(c.relation_a));
    // The index just past the last attribute has no record and the one before it has, which pins
    // the number of records to the number of attributes.
    EXPECT_EQ(map.getTable(c.count), nullptr);
    EXPECT_NE(map.getTable(c.count - 1), nullptr);
    EXPECT_EQ(traces(), c.traces);
  }
}

TEST_F(conn_map_test, accessors_without_a_record_give_nothing) {
  conn_define("T_Acc", "", {{"A", "site:id:rel1,rel2"}, {"B", "addr:line"}});
  BusinessObject bo("T_Acc");
  Map map(&bo);
  // Below the first index, just past the last one of two attributes, and far outside. Getters
  // answer null, 0 or false for these, and the setter does nothing.
  for (int i : {-1, 2, 100}) {
    EXPECT_EQ(map.getTable(i), nullptr);
    EXPECT_EQ(map.getFirstRelation(i), nullptr);
    EXPECT_EQ(map.getParent_ind(i), 0);
    EXPECT_FALSE(map.getIsObject(i));
    EXPECT_EQ(map.getObj(i), nullptr);
    map.setIsEvaluated(i, true);  // ignored
  }
  // Relations can also be reached by table name. The setter tells through its result whether a
  // record of that table was found.
  EXPECT_STREQ(map.getFirstRelation("site"), "rel1");
  EXPECT_STREQ(map.getOtherRelation("site"), "rel2");
  EXPECT_EQ(map.getFirstRelation("none"), nullptr);
  EXPECT_TRUE(map.setFirstRelation("addr", "addr2site"));
  EXPECT_STREQ(map.getFirstRelation(1), "addr2site");
  EXPECT_FALSE(map.setFirstRelation("none", "x"));
  EXPECT_EQ(Map::getIndex("B", &bo), 1);
  // Attribute names are compared by exact case; -1 means there is no such attribute.
  EXPECT_EQ(Map::getIndex("b", &bo), -1);
}

TEST_F(conn_map_test, object_marks) {
  conn_define("T_Obj", "", {{"A", "site:id"}, {"B", "addr:id"}});
  BusinessObject bo("T_Obj");
  Map map(&bo);
  // A null handle does not mark the record as an object, while a real one does. Any address will
  // do here, since only the pointer is compared.
  map.setObj(0, nullptr);
  EXPECT_FALSE(map.getIsObject(0));
  int handle = 0;
  map.setObj(0, &handle);
  EXPECT_TRUE(map.getIsObject(0));
  EXPECT_EQ(map.getObj(0), &handle);
  // The mark can be taken back; the handle stays.
  map.setIsObject(0, false);
  EXPECT_FALSE(map.getIsObject(0));
  EXPECT_EQ(map.getObj(0), &handle);
  // Setting an object id marks the record as an object too, without a handle.
  map.setObjid(1, cpi_ty_objid{3, 44, 0});
  EXPECT_TRUE(map.getIsObject(1));
  EXPECT_EQ(map.getObjid(1)->id_number, 44);
  map.setIsInMemory(1, true);
  map.setIsGenerateNum(1, true);
  EXPECT_TRUE(map.getIsInMemory(1));
  EXPECT_TRUE(map.getIsGenerateNum(1));
}

TEST_F(conn_map_test, get_value_and_set_field_by_index_or_by_table_and_field) {
  conn_define("T_Val", "", {{"A", "site:id"}, {"B", "site:name"}, {"C", "addr:line"}});
  BusinessObject bo("T_Val");
  Map map(&bo);
  // An index of -1 asks for a search by table and field and receives the place that was found,
  // here 1 for site and name.
  int index = -1;
  EXPECT_EQ(map.set_field("North", "site", "name", nullptr, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(1)), "North");
  // With an index from 0 up the attribute is taken directly, and the table and field names are not
  // looked at.
  index = 2;
  map.set_field("Main St", "ignored", "ignored", nullptr, &index);
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(2)), "Main St");
  // A null value sets the attribute to the ignore value. The index pointer may be null as well;
  // the search then runs without reporting the place.
  map.set_field(nullptr, "site", "id", nullptr, nullptr);
  EXPECT_TRUE(BusinessObject::isIgnoreValue(bo.getAttrValue(0)));

  const char* value = nullptr;
  index = -1;
  map.get_value(&value, "site", "name", nullptr, &index);
  EXPECT_STREQ(value, "North");
  EXPECT_EQ(index, 1);
  // When nothing is found, the value and the index are left as they came in, so the caller has to
  // set both before the call.
  value = nullptr;
  index = -1;
  map.get_value(&value, "site", "nothing", nullptr, &index);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(index, -1);
}

TEST_F(conn_map_test, write_obj_new_converts_by_type_code) {
  std::string long_text(12000, 'L');
  // Five of the nine attributes are written: Qty, Price, Amount, Note and Name. Id stays out
  // because its field is objid, Unset because it has no value, Other because it belongs to another
  // table, and Table because its text names no field.
  conn_define("T_Write", "",
              {{"Id", "ord:objid::1"},
               {"Qty", "ord:qty::1"},
               {"Price", "ord:price::2"},
               {"Amount", "ord:amount::5"},
               {"Note", "ord:note::4"},
               {"Name", "ord:name"},
               {"Unset", "ord:unset"},
               {"Other", "cust:name"},
               {"Table", "ord"}});
  BusinessObject bo("T_Write");
  const char* values[][2] = {{"Id", "9"},         {"Qty", "12"},    {"Price", "2.5"},
                             {"Amount", "1e3"},   {"Name", "Bolt"}, {"Other", "Acme"},
                             {"Table", "t"}};
  for (auto& v : values) bo.setAttrValue(v[0], const_cast<char*>(v[1]), BOAttrType::STRING);
  bo.setAttrValue("Note", long_text.data(), BOAttrType::STRING);
  Map map(&bo);
  cpi_double_obj* o = cpi_double::make("ord");
  // The fields are given their kinds beforehand, because the value is converted to the kind the
  // field has. The "0" only has to differ from what is written.
  o->set("qty", "0", 'l');
  o->set("price", "0", 'f');
  o->set("amount", "0", 'd');
  EXPECT_EQ(map.write_obj_new(o, "ord", nullptr), 0);
  EXPECT_EQ(cpi_double::count_of("cpi_obj_set_field"), 5);
  EXPECT_EQ(o->get("qty"), "12");
  EXPECT_EQ(o->get("price"), "2.5");
  // The text "1e3" is read as a number, and so the double field holds 1000.
  EXPECT_EQ(o->get("amount"), "1000");
  // A long text must arrive whole: 12000 characters go through without being cut.
  EXPECT_EQ(o->get("note"), long_text);
  EXPECT_EQ(o->get("name"), "Bolt");
  EXPECT_EQ(o->fields.count("objid"), 0u);
  EXPECT_EQ(o->fields.count("unset"), 0u);
}

// The value handed to a field is what the field holds, whatever the
// attribute's type code: a double field never gets a float's four bytes, a
// text field never a number's, a number field never a text's pointer.
TEST_F(conn_map_test, write_obj_new_converts_to_the_fields_own_type) {
  struct Case {
    const char* code;
    char kind;  // the field's: 'l' long, 'f' float, 'd' double, 't' text
    const char* text;
    const char* stored;
  } cases[] = {
      {"2", 'd', "2.5", "2.5"},
      {"2", 'd', "3.14159265358979", "3.14159265358979"},
      {"1", 'd', "7", "7"},
      {"3", 'd', "-1234.5", "-1234.5"},
      {"5", 'l', "12", "12"},
      {"5", 'l', "1e3", "1000"},
      {"3", 'l', "-2147483648", "-2147483648"},
      {"1", 'l', " 2147483647 ", "2147483647"},
      {"2", 'l', "7.0", "7"},
      {"1", 'l', "", "0"},
      {"5", 'f', "0.5", "0.5"},
      {"5", 'f', "3.4028235e38", "3.40282e+38"},
      {"1", 'l', "900240.000", "900240"},
      {"1", 't', "12abc", "12abc"},
      {"5", 't', "2,5", "2,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code ") + c.code + ", field " + c.kind + ", " + c.text);
    const std::string type = std::string("T_Own_") + c.code;
    conn_define(type.c_str(), "", {{"V", (std::string("ord:v::") + c.code).c_str()}, {"Tail", "x"}});
    BusinessObject bo(type.c_str());
    bo.setAttrValue("V", const_cast<char*>(c.text), BOAttrType::STRING);
    Map map(&bo);
    cpi_double_obj* o = cpi_double::make("ord");
    // The last argument fixes the kind of the target field for this row; the type code comes from
    // the attribute's text.
    o->set("v", "0", c.kind);
    EXPECT_EQ(map.write_obj_new(o, "ord", nullptr), 0);
    EXPECT_EQ(o->get("v"), c.stored);
  }
}

// A text its field cannot hold is refused: the status, a message naming the
// attribute, the object, the value and the field, and nothing written.
TEST_F(conn_map_test, write_obj_new_refuses_what_the_field_cannot_hold) {
  struct Case {
    const char* code;
    char kind;
    const char* text;
    long status;
    const char* why;
  } cases[] = {
      {"1", 'l', "2147483648", 0x10001f, "is out of range"},
      {"1", 'l', "-2147483649", 0x10001f, "is out of range"},
      {"1", 'l', "9223372036854775807", 0x10001f, "is out of range"},
      {"1", 'l', "99999999999999999999", 0x10001f, "is out of range"},
      {"3", 'l', "1e10", 0x10001f, "is out of range"},
      {"1", 'l', "2.5", 0x100015, "is not a whole number"},
      {"1", 'l', "12abc", 0x100015, "is not a number"},
      {"1", 'l', "0x10", 0x100015, "is not a number"},
      {"2", 'd', "2,5", 0x100016, "is not a number"},
      {"5", 'd', "1e400", 0x10001f, "is out of range"},
      {"5", 'd', "nan", 0x100016, "is not a number"},
      {"5", 'd', "inf", 0x100016, "is not a number"},
      {"2", 'f', "1e39", 0x10001f, "is out of range"},
      {"2", 'f', "3.4028236e38", 0x10001f, "is out of range"},
      {"1", 'l', "900239.99999999999999999", 0x100015, "is not a whole number"},
      {"1", 'l', "1.0000000000000001", 0x100015, "is not a whole number"},
      {"3", 'm', "100000000000000000000000000000000000000000000.5", 0x100065, "is out of range"},
      {"3", 'm', "1.2.3", 0x100016, "is not a number"},
      {"3", 'm', "1.234,5", 0x100016, "is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code ") + c.code + ", field " + c.kind + ", " + c.text);
    KlJournal::clear();
    const std::string type = std::string("T_Refuse_") + c.code;
    conn_define(type.c_str(), "", {{"V", (std::string("ord:v::") + c.code).c_str()}, {"Tail", "x"}});
    BusinessObject bo(type.c_str());
    bo.setAttrValue("V", const_cast<char*>(c.text), BOAttrType::STRING);
    Map map(&bo);
    cpi_double_obj* o = cpi_double::make("ord");
    o->set("v", "untouched", c.kind);
    EXPECT_EQ(map.write_obj_new(o, "ord", nullptr), c.status);
    // The refusal comes before the field is touched: no call to set it is made, and the old value
    // stays.
    EXPECT_EQ(cpi_double::count_of("cpi_obj_set_field"), 0);
    EXPECT_EQ(o->get("v"), "untouched");
    // Two messages in this order: the first gives the reason in words, the second the field with
    // the status.
    const std::vector<std::string> expected = {
        "2 22036: V; " + type + "; " + c.text + "; " + c.why + "; v",
        "2 22035: v; " + hex(c.status) + "; " + c.text};
    EXPECT_EQ(logs(), expected);
  }
}

// A decimal text longer than the record holds is rounded to the field's
// scale (the double's decimal fields keep 2 places) when it then fits; a
// shorter one goes as it is, for the column to round.
TEST_F(conn_map_test, write_obj_new_rounds_a_long_decimal_to_its_fields_scale) {
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {
      {"0.12345678901234567890123456789012345678901234", "0.12 (3,2)"},
      {"0.12500000000000000000000000000000000000000000001", "0.13 (3,2)"},
      {"-9.9999999999999999999999999999999999999999999", "-10.00 (4,2)"},
      {"1.2345678901234567890123456789012345678901234e3", "1234.57 (6,2)"},
      {"12.345", "12.345 (5,3)"},
  };
  // The field is declared as a decimal of the table, which gives it the scale that the rounding
  // goes by.
  cpi_double::define("ord", {{"v", 'm'}});
  conn_define("T_Round", "", {{"V", "ord:v"}, {"Tail", "x"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BusinessObject bo("T_Round");
    bo.setAttrValue("V", const_cast<char*>(c.text), BOAttrType::STRING);
    Map map(&bo);
    cpi_double_obj* o = cpi_double::make("ord");
    o->set("v", "0", 'm');
    EXPECT_EQ(map.write_obj_new(o, "ord", nullptr), 0);
    EXPECT_EQ(o->get("v"), c.stored);
  }
}

TEST_F(conn_map_test, write_obj_new_stops_at_the_first_failure) {
  // Both A and B have a value and belong to the table, so a second write would show in the count
  // if the first failure did not end the loop.
  conn_define("T_WriteFail", "", {{"A", "ord:a"}, {"B", "ord:b"}, {"C", "x"}});
  BusinessObject bo("T_WriteFail");
  bo.setAttrValue(0, const_cast<char*>("1"), BOAttrType::STRING);
  bo.setAttrValue(1, const_cast<char*>("2"), BOAttrType::STRING);
  Map map(&bo);
  cpi_double::fail("cpi_obj_set_field", 0x2c00018);
  testing::internal::CaptureStdout();
  EXPECT_EQ(map.write_obj_new(cpi_double::make("ord"), "ord", nullptr), 0x2c00018);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Injected failure"), std::string::npos);
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22035: a; 0x2c00018; 1"});
  EXPECT_EQ(cpi_double::count_of("cpi_obj_set_field"), 1);
  // The alerts were printed and must be gone from the stack, or a later call would report them as
  // its own.
  EXPECT_TRUE(cpi_double::alerts().empty());
}

TEST_F(conn_map_test, load_field_writes_text_by_type_code) {
  // Three significant digits for floats: 3.14159 is read as "3.14". The property has to be set
  // before init, which is where it is taken over.
  KlProperties::set("FloatPrecision", "3");
  KlProperties::set("PollFrequency", "no");
  globals->init(nullptr);
  KlJournal::clear();  // the start names the definitions earlier tests left; only the reads count here
  conn_define("T_Load", "", {{"A", "x"}});
  BusinessObject bo("T_Load");
  Map map(&bo);
  cpi_double_obj* o = cpi_double::make("ord");
  o->set("n", "42", 'l');
  o->set("f", "3.14159", 'f');
  o->set("twelve", "12", 'f');
  o->set("d", "2.718281828459045", 'd');
  o->set("t", "text");
  std::string v = "stale";
  // An empty field name is no error: it answers 0 and empties the target, so the stale text must
  // not survive.
  EXPECT_EQ(map.load_field(o, "", 1, v), 0);
  EXPECT_EQ(v, "");
  map.load_field(o, "n", 1, v);
  EXPECT_EQ(v, "42");
  map.load_field(o, "f", 2, v);
  EXPECT_EQ(v, "3.14");
  char expected[64];
  // The library may write 12 with three digits as "12" or as "12.", depending on the platform. The
  // expected text is built with the same call, and a trailing point gets a "0", so the comparison
  // holds for both forms.
  std::string twelve = gcvt(12.0, 3, expected);
  if (twelve.back() == '.') twelve += "0";
  map.load_field(o, "twelve", 2, v);
  EXPECT_EQ(v, twelve);
  map.load_field(o, "d", 5, v);
  // The float precision does not apply to a double, which comes out with 15 significant digits:
  // 2.718281828459045 is read as 2.71828182845905.
  EXPECT_EQ(v, "2.71828182845905");
  map.load_field(o, "t", 3, v);
  EXPECT_EQ(v, "text");
  testing::internal::CaptureStdout();
  EXPECT_NE(map.load_field(o, "missing", 3, v), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(cpi_double::alerts().empty());
}

// A field of another type than the code names, read as the code's number:
// a number the code can give exactly (a whole value for a long), a decimal's
// or a text's number read in the broker's form (a blank text as 0).
TEST_F(conn_map_test, load_field_gives_a_number_of_another_type_that_the_code_holds) {
  globals->init(nullptr);
  KlJournal::clear();  // the start names the definitions earlier tests left; only the reads count here
  struct Case {
    char kind;  // the field's: 'l' long, 'f' float, 'd' double, 't' text, 'm' decimal
    const char* held;
    int code;
    const char* read;
  } cases[] = {
      {'l', "42", 2, "42"},
      {'l', "2147483647", 5, "2147483647"},
      {'d', "2.5", 2, "2.5"},
      {'d', "3", 1, "3"},
      {'d', "-2147483648", 1, "-2147483648"},
      {'f', "12", 1, "12"},
      {'f', "0.75", 5, "0.75"},
      {'f', "0.1", 5, "0.1"},
      {'t', "12", 1, "12"},
      {'t', " 7 ", 1, "7"},
      {'t', "1234.50", 5, "1234.5"},
      {'t', "-2.5e3", 2, "-2500"},
      {'t', "", 5, "0"},
      {'m', "99.0000", 1, "99"},
      {'m', "2.5000", 5, "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field ") + c.kind + " holding \"" + c.held + "\", code " + std::to_string(c.code));
    conn_define("T_Other", "", {{"A", "x"}});
    BusinessObject bo("T_Other");
    Map map(&bo);
    cpi_double_obj* o = cpi_double::make("ord");
    o->set("v", c.held, c.kind);
    // The old content makes sure that a read which sets nothing can't pass as a good one.
    std::string v = "stale";
    EXPECT_EQ(map.load_field(o, "v", c.code, v), 0);
    EXPECT_EQ(v, c.read);
  }
  // Checked once after the loop, for all rows together: a conversion that succeeds leaves no
  // message.
  EXPECT_TRUE(logs().empty());
}

// A value the code cannot give is refused, never handed on as another
// number: the status, nothing set, and a message naming the attribute, the
// object, the value as the field holds it and the field.
TEST_F(conn_map_test, load_record_refuses_what_the_code_cannot_give) {
  globals->init(nullptr);
  KlJournal::clear();  // the start names the definitions earlier tests left; only the reads count here
  struct Case {
    char kind;
    const char* held;
    const char* code;
    long status;
    const char* shown;  // the value as the message names it
    const char* why;
  } cases[] = {
      {'d', "2.75", "1", 0x100015, "2.75", "is not a whole number"},
      {'f', "-0.5", "1", 0x100015, "-0.5", "is not a whole number"},
      {'d', "1e20", "1", 0x10001f, "1e+20", "is out of range"},
      {'t', "1,234.50", "5", 0x100016, "1,234.50", "is not a number"},
      {'t', "1,234.50", "1", 0x100015, "1,234.50", "is not a number"},
      {'t', "12,50", "2", 0x100016, "12,50", "is not a number"},
      {'t', "N/A", "5", 0x100016, "N/A", "is not a number"},
      {'t', "N/A", "1", 0x100015, "N/A", "is not a number"},
      {'t', "12.5", "1", 0x100015, "12.5", "is not a whole number"},
      {'t', "99999999999999999999", "1", 0x10001f, "99999999999999999999", "is out of range"},
      {'t', "9223372036854775808.0", "1", 0x10001f, "9223372036854775808.0", "is out of range"},
      {'t', "1e400", "5", 0x10001f, "1e400", "is out of range"},
      {'m', "2.7500", "1", 0x100015, "2.7500", "is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field ") + c.kind + " holding \"" + c.held + "\", code " + c.code);
    KlJournal::clear();
    const std::string type = std::string("T_ReadRefused_") + c.code;
    conn_define(type.c_str(), "", {{"V", (std::string("ord:v::") + c.code).c_str()}, {"Tail", "x"}});
    BusinessObject bo(type.c_str());
    // A value set beforehand shows that a refused read leaves the attribute alone instead of
    // emptying it.
    bo.setAttrValue("V", const_cast<char*>("untouched"), BOAttrType::STRING);
    Map map(&bo);
    cpi_double_obj* o = cpi_double::make("ord");
    o->set("v", c.held, c.kind);
    EXPECT_EQ(map.load_record(o, "ord", nullptr, false), c.status);
    EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(0)), "untouched");
    // The first message names the attribute, the value and the reason, the second the table, the
    // field and the status.
    const std::vector<std::string> expected = {
        "2 22037: V; " + type + "; " + c.shown + "; " + c.why + "; v",
        "2 22043: ord; v; " + hex(c.status)};
    EXPECT_EQ(logs(), expected);
  }
}

TEST_F(conn_map_test, load_record_sets_attributes_with_the_date_rule) {
  // Start and Viewed have a view as well as a table. Which of the two applies is chosen by the
  // last argument of load_record: false reads by table and field, true by view and view field.
  conn_define("T_Rec", "",
              {{"Start", "RBC=v:vs|case:start_date"},
               {"End", "case:end_date"},
               {"Title", "case:title"},
               {"Viewed", "RBC=v_case:v_title|case:other"},
               {"Last", "case:never"}});
  BusinessObject bo("T_Rec");
  Map map(&bo);
  cpi_double_obj* o = cpi_double::make("case");
  // A date of question marks is read as the earliest date, 01/01/1753, and one of asterisks as the
  // latest, 12/31/4712. Other texts such as the title pass unchanged.
  o->set("start_date", "?/?/? ?:?:?");
  o->set("end_date", "*/*/* *:*:*");
  o->set("title", "Broken");
  o->set("other", "o");
  o->set("never", "n");
  o->set("v_title", "from view");
  EXPECT_EQ(map.load_record(o, "case", nullptr, false), 0);
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(0)), "01/01/1753 00:00:00");
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(1)), "12/31/4712 00:00:00");
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(2)), "Broken");
  // The type's last attribute is loaded as well, unlike the last attribute in the dispatch of
  // children.
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(4)), "n");
  // The same object is now read as the view v_case. Only Viewed names that view, and its value
  // comes from v_title instead of the field other.
  EXPECT_EQ(map.load_record(o, "v_case", nullptr, true), 0);
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(3)), "from view");
}

TEST_F(conn_map_test, load_record_failure_is_logged_with_the_field) {
  conn_define("T_RecFail", "", {{"Title", "case:title"}, {"Last", "x"}});
  BusinessObject bo("T_RecFail");
  Map map(&bo);
  testing::internal::CaptureStdout();
  long status = map.load_record(cpi_double::make("case"), "case", nullptr, false);
  testing::internal::GetCapturedStdout();
  // The object has no title field, so the read fails with the library's base status plus 24. As 24
  // is 0x18, the message shows it as 0x2c00018.
  EXPECT_EQ(status, CPI_ALRT_BASE + 24);
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22043: case; title; 0x2c00018"});
}

TEST_F(conn_map_test, load_data_loads_each_levels_first_hit) {
  conn_define("T_Data", "", {{"Name", "site:name"}, {"Line", "addr:line"}, {"Last", "x"}});
  BusinessObject bo("T_Data");
  Map map(&bo);
  cpi_double_obj* site = cpi_double::make("site");
  site->set("name", "North");
  cpi_double_obj* addr = cpi_double::make("addr");
  addr->set("line", "1 Main St");
  // One list of hits for each step of the traversal: the site first, then the address reached from
  // it. Each level's object fills the attributes of its own table.
  cpi_double::answer_levels("site", {{site}, {addr}});
  // The entries are zeroed first, so that the members not set below are empty when the traversal
  // reads them.
  cpi_ty_trav_map maps[2] = {};
  maps[0].type_name = "site";
  maps[1].type_name = "addr";
  maps[1].rel_name = "site2addr";
  EXPECT_EQ(map.load_data(7, 101, maps, 2), 0);
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(0)), "North");
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue(1)), "1 Main St");
  // The results of the query have to be given back after a hit and also when nothing is found.
  EXPECT_EQ(cpi_double::open_results(), 0);

  // The prepared answer was used up by the first call, so this one finds nothing. That has its own
  // result, CONN_NOT_FOUND, and differs from the -1 of a query that failed.
  EXPECT_EQ(map.load_data(7, 101, maps, 2), CONN_NOT_FOUND);
  EXPECT_EQ(cpi_double::open_results(), 0);
  cpi_double::fail("cpi_qry_traverse_map", 0x2c00013);
  testing::internal::CaptureStdout();
  EXPECT_EQ(map.load_data(7, 101, maps, 2), -1);
  testing::internal::GetCapturedStdout();
}

TEST_F(conn_map_test, load_referenced_object_fills_keys_and_values_from_other_attributes) {
  // An empty key of the referenced table, SiteId, is filled, while SetKey already has a value and
  // keeps it. Borrowed names Ref as its value attribute; Ref belongs to site, so the field zone of
  // the site object gives "Z9". Region names a value field but no value attribute and stays unset.
  conn_define("T_Ref", "",
              {{"SiteId", "site:site_id", BOAttrType::KEY},
               {"SetKey", "site:name", BOAttrType::KEY},
               {"Region", "addr:region::3::::site_region"},
               {"Ref", "site:x"},
               {"Borrowed", "addr:zone::3:::Ref:zone"},
               {"Dangling", "addr:zone::3:::Nope:zone"}});
  BusinessObject bo("T_Ref");
  bo.setAttrValue("SetKey", const_cast<char*>("given"), BOAttrType::STRING);
  Map map(&bo);
  cpi_double_obj* site = cpi_double::make("site");
  site->set("site_id", "S-1");
  site->set("name", "fetched");
  site->set("zone", "Z9");
  EXPECT_EQ(map.load_referenced_object(site, "site"), 0);
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue("SiteId")), "S-1");
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue("SetKey")), "given");
  EXPECT_STREQ(static_cast<const char*>(bo.getAttrValue("Borrowed")), "Z9");
  EXPECT_TRUE(BusinessObject::isIgnoreValue(bo.getAttrValue("Region")));
  // Dangling names an attribute the type does not have. That is logged once, but the load goes on
  // and still answers 0.
  EXPECT_EQ(logs(), std::vector<std::string>{"2 22044"});
}

}  // namespace
