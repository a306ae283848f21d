// The dictionary as schema text: golden texts of tables, exclusive sets,
// indexes and views, the separators between written items, the failures,
// and written files compiled by the schema compiler.
#include <fstream>
#include <sstream>
#include <string>

#include "bld_fixture.h"
#include "bo/bo_ddschema.h"
#include "bo/bo_dict.h"
#include "bo_compnt_fixture.h"
#include "kclassic/kc_testdir.h"
#include "kclassic/kc_testloc.h"
#include "schema/typ_bld.h"

using namespace KCLASSIC;

namespace {

// Builds a dictionary through its editing calls, writes it as schema text and compares that text
// or hands it to the compiler of the base fixture. Set-up runs base, locales, configuration,
// manager, dictionary, each needing the one before. Tear-down goes the other way: the dictionary
// points to the manager and must be gone before Terminate.
class SchemaTextTest : public bld_test {
 protected:
  void SetUp() override {
    bld_test::SetUp();
    kctest::startLocales();
    config.m_lDefaultLang = 1033;
    config.m_strCacheDir = dir.path().c_str();
    // 1200 and "Cust-9.1" are the two values that come back in the revision lines at the head of
    // each written file.
    mgr.SetIdentity(7, 1200, 3, "Cust-9.1", "prod", "host", "orbis");
    mgr.m_lModeType = BO_MODE_PRODUCT;
    mgr.Initialize();
    std::vector<unsigned long> langs(8, 1033);
    // InitializeComponents gets a bare pointer without a count, so the vector must be long enough
    // for what it reads.
    dict = std::make_unique<KDdDict>(&mgr);
    dict->InitializeComponents("schema", langs.data());
  }
  void TearDown() override {
    dict.reset();
    mgr.Terminate();
    bld_test::TearDown();
  }

  // The file OutputSchemaFile writes (its result in *result).
  std::string Written(int* result = nullptr) {
    KZString name(dir.file("out.schema").c_str());
    int done = dict->OutputSchemaFile(name);
    // A caller that passes result wants to judge the outcome itself, as for a write meant to fail.
    // Without it, anything but 1 fails the test here.
    if (result) *result = done;
    else EXPECT_EQ(done, 1);
    std::ifstream in(dir.file("out.schema"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The text of one table's block (without the revision lines).
  std::string Block(KDdTable* table) {
    std::string all = Written();
    std::string name = std::string(table->IsView() ? "VIEW " : "OBJECT ") + static_cast<const char*>(table->GetName());
    // The space after the name keeps "ta" from matching a longer name that begins with it. The
    // block runs to the first semicolon followed by two line ends, and 3 is added to include them.
    // A table that was not written gives an empty string.
    size_t at = all.find(name + " ");
    return at == std::string::npos ? "" : all.substr(at, all.find(";\n\n", at) + 3 - at);
  }

  // Runs an editing call; a KErr it throws fails the test with its details.
  template <class F>
  auto Must(F f) -> decltype(f()) {
    // The error is thrown as a pointer, so it is deleted here once its number, method and
    // parameters are in the text. ADD_FAILURE does not stop the test: the caller goes on with a
    // null pointer, and f must therefore return a pointer type.
    try {
      return f();
    } catch (KErr* e) {
      std::string what = std::to_string(e->GetErrorNum()) + " " + static_cast<const char*>(e->GetMethodName());
      for (int i = 0; i < e->GetParamCount(); ++i) what += std::string(" <") + static_cast<const char*>(e->GetParam(i)) + ">";
      delete e;
      ADD_FAILURE() << what;
      return nullptr;
    }
  }

  KDdTable* Table(const char* name, int id, const char* group = "grp", const char* comment = "") {
    return Must([&] { return dd_table_of(dict->CreateTable(name, id, group, comment)); });
  }
  KDdTable* View(const char* name, int id) {
    return Must([&] { return dd_table_of(dict->CreateView(name, id, "vg", "")); });
  }
  // The default flags 0x9 are 0x8 and 0x1, written as MANDATORY and PREDEFINED; without them the
  // text says OPTIONAL and USER_DEFINED. Precision and scale are fixed at -1, so decimals need a
  // direct call.
  IDdField* Field(KDdTable* t, const char* name, long cmn, long genId = -1, long flags = 0x9, long db = 0,
                  long size = 0, const char* def = "", const char* comment = "") {
    return Must([&] { return t->CreateTableField(dict.get(), name, none, db, size, -1, -1, flags, cmn, genId, def, comment); });
  }
  IDdRelation* Relate(KDdTable* t, const char* name, long type, const char* inverseTable, const char* inverseName,
                      long low = 0, long high = 0x20000, const char* focus = "", const char* objid = "",
                      const char* set = "") {
    return Must([&] {
      return t->CreateRelation(dict.get(), name, none, type, -1, low, high, inverseTable, inverseName, focus, objid,
                               set, none);
    });
  }

  const KZString none;
  kctest::TempDir dir;
  KUtlQboConfig config;
  // Members are built in this order: the manager takes the address of config, and the dictionary
  // is created from the manager. Moving config below it would hand over an object not yet built.
  botest::MgrDouble mgr{&config};
  std::unique_ptr<KDdDict> dict;
};

} // namespace

TEST_F(SchemaTextTest, AnEmptyDictionaryWritesTheTwoRevisionLines) {
  EXPECT_EQ(Written(), "SCHEMA_REVISION 1200\n\nLOCAL_SCHEMA_REVISION \"Cust-9.1\"\n\n");
}

TEST_F(SchemaTextTest, TableBlockWithEveryFieldKeyword) {
  KDdTable* t = Table("acct", 100, "Sales", "the \"main\" one");
  t->SetFlag(int(DD_TBL_CACHE_OBJIDS));
  Field(t, "objid", 512, 3);
  // The size 30 becomes ARRAY_SIZE, and the quotes inside the default and the comment come out
  // with a backslash before them. A size of 0 or -1, as in the other fields, writes no such line.
  Field(t, "name", 516, -1, 0x8 | 0x1 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x80, 7, 30, "say \"hi\"",
        "a \"quoted\" comment");
  Must([&] { return t->CreateTableField(dict.get(), "amount", none, 11, -1, 10, 2, 0x2000, 766, -1, none, none); });
  Field(t, "rate", 514, 12, 0, 3, -1);
  Field(t, "seen", 609, -1, 0x1, 9, -1);
  // Flag 0x20 makes this a binary field, which has a layout of its own. It follows the ordinary
  // fields, shows DB_DATA_TYPE=0 although 8 was passed, and writes GEN_FIELD_ID even for -1. The
  // comma before it also stands directly behind the previous text, not on its own line.
  Must([&] { return t->CreateTableField(dict.get(), "photo", none, 8, -1, -1, -1, 0x20, 516, -1, none, "the picture"); });
  EXPECT_EQ(Block(t),
            "OBJECT acct 100\n"
            " CACHEOBJIDS\n"
            " SUBJECT=\"Sales\"\n"
            " COMMENT=\"the \\\"main\\\" one\"\n"
            "  FIELDS\n"
            "    objid  CMN_DATA_TYPE=\"long integer\" DB_DATA_TYPE=0\n"
            "     MANDATORY PREDEFINED\n"
            "     GEN_FIELD_ID=3"
            "\n,\n"
            "    name  CMN_DATA_TYPE=\"char pointer\" DB_DATA_TYPE=7\n"
            "     MANDATORY PREDEFINED SEARCHABLE CHANGE_FIELD CHANGE_DATE DONT_DISTR_TO_CLIENT"
            " DONT_DISTR_TO_SERVER ALLOW_NULL\n"
            "     ARRAY_SIZE=30\n"
            "     DEFAULT=\"say \\\"hi\\\"\"\n"
            "     COMMENT=\"a \\\"quoted\\\" comment\""
            "\n,\n"
            "    amount  CMN_DATA_TYPE=\"decimal\" DB_DATA_TYPE=11\n"
            "     OPTIONAL USER_DEFINED CURRENCY\n"
            "     DEC_PRECISION=10\n"
            "     DEC_SCALE=2"
            "\n,\n"
            "    rate  CMN_DATA_TYPE=\"float\" DB_DATA_TYPE=3\n"
            "     OPTIONAL USER_DEFINED\n"
            "     GEN_FIELD_ID=12"
            "\n,\n"
            "    seen  CMN_DATA_TYPE=\"clk_ty_time\" DB_DATA_TYPE=9\n"
            "     OPTIONAL PREDEFINED"
            ",\n"
            "    photo CMN_DATA_TYPE=\"array\" DB_DATA_TYPE=0\n"
            "     GEN_FIELD_ID=-1\n"
            "     MANDATORY PREDEFINED\n"
            "     COMMENT=\"the picture\""
            "\n  FIELDS_END\n"
            "OBJECT_END;\n\n");
}

TEST_F(SchemaTextTest, SeparatorsStandOnlyBetweenWrittenItems) {
  // Fields added as records: ids with gaps, an unknown type, a relation's
  // implicit key and a first field of id 3.
  KDdTable* t = Table("gaps", 101);
  // Adding records directly leaves id and type free to choose, which CreateTableField would not
  // allow in this form: its arguments hold no field id. The table takes over each record.
  auto add = [&](const char* name, long cmn, long flags, long id) {
    t->AddField(new KDdField(name, "", 101, 0, 0, -1, -1, flags, cmn, -1, id, "", "", t));
  };
  add("third", 512, 0x9, 3);
  // Type 520 has no text in the schema, so the field is left out without failing the write.
  add("odd", 520, 0x9, 4);
  // A foreign key is left out because its relation implies it. The next field has the same flag
  // together with DD_FLD_OBJID, and that one is written.
  add("owner", 512, DD_FLD_FOREIGN_KEY, 5);
  add("objkey", 512, DD_FLD_FOREIGN_KEY | DD_FLD_OBJID, 6);
  add("last", 512, 0x9, 7);
  std::string block = Block(t);
  // The first written field has id 3 and still gets no comma before it. The separator must depend
  // on what was written, not on the id. The two fields skipped after it likewise leave one comma,
  // not three.
  EXPECT_NE(block.find("  FIELDS\n    third  CMN_DATA_TYPE"), std::string::npos) << block;
  EXPECT_NE(block.find("MANDATORY PREDEFINED\n,\n    objkey  CMN"), std::string::npos) << block;
  EXPECT_NE(block.find("OPTIONAL USER_DEFINED\n,\n    last  CMN"), std::string::npos) << block;
  EXPECT_EQ(block.find("odd"), std::string::npos);
  EXPECT_EQ(block.find("owner"), std::string::npos);
  EXPECT_EQ(block.find(",\n,"), std::string::npos);
  // A binary field alone: no separator before it.
  KDdTable* b = Table("blobs", 102);
  Must([&] { return b->CreateTableField(dict.get(), "photo", none, 8, -1, -1, -1, 0x20, 516, -1, none, none); });
  EXPECT_NE(Block(b).find("  FIELDS\n    photo CMN_DATA_TYPE=\"array\""), std::string::npos);
}

TEST_F(SchemaTextTest, RelationsAndExclusiveSetsAndIndexes) {
  KDdTable* a = Table("ta", 110);
  KDdTable* b = Table("tb", 111);
  Field(a, "objid", 512, 3);
  Field(b, "objid", 512, 3);
  Field(a, "code", 512);
  Field(a, "obj_type", 512);
  Field(a, "obj_id", 512);
  Relate(b, "many", 1, "ta", "owner_b");              // ta gets owner_b MTO id 0
  // The low flag 1 and the set name put this relation into set1. Two more members follow after
  // "plain", so the set is not entered in one run.
  Relate(a, "first", 2, "tb", "back1", 1, 0x20000, "obj_type", "obj_id", "set1");
  // The high part 0x60000 is user-defined 0x20000 plus required 0x40000, hence the REQUIRED line
  // below.
  Relate(a, "plain", 1, "tb", "plain_b", 0, 0x60000);
  Relate(a, "second", 2, "tb", "back2", 1, 0x20000, "obj_type", "obj_id", "set1");
  Relate(a, "third", 2, "tb", "back3", 1, 0x20000, "obj_type", "obj_id", "set1");
  // The key text lists its parts with colons between them. A part naming a field is written as
  // FIELD, one naming a relation as RELATION.
  Must([&] { return a->CreateIndex(dict.get(), "ix_code", 1, "code:owner_b"); });
  Must([&] { return a->CreateIndex(dict.get(), "ix_plain", 0, "code"); });
  std::string block = Block(a);
  size_t rels = block.find("  RELATIONS\n");
  ASSERT_NE(rels, std::string::npos) << block;
  // The whole set is written where its first member stands and draws in the later ones. So "plain"
  // comes after "third", although it was created before "second". Type 2 is written as MTO and
  // type 1 as OTM.
  EXPECT_EQ(block.substr(rels),
            "  RELATIONS\n"
            "    owner_b MTO tb\n"
            "     USER_DEFINED\n"
            "     INV_REL=many     COMMENT=\"\"\n"
            ",\n"
            "    EXCLUSIVE_SET set1\n"
            "        TYPE_FIELD = obj_type\n"
            "        OBJID_FIELD = obj_id\n"
            "        first MTO tb\n"
            "         USER_DEFINED\n"
            "         INV_REL=back1         COMMENT=\"\"\n"
            ",\n"
            "        second MTO tb\n"
            "         USER_DEFINED\n"
            "         INV_REL=back2         COMMENT=\"\"\n"
            ",\n"
            "        third MTO tb\n"
            "         USER_DEFINED\n"
            "         INV_REL=back3         COMMENT=\"\"\n"
            "    EXCLUSIVE_SET_END\n"
            ",\n"
            "    plain OTM tb\n"
            "     USER_DEFINED\n"
            "     REQUIRED\n"
            "     INV_REL=plain_b     COMMENT=\"\"\n"
            "\n  RELATIONS_END\n"
            "  INDEXES\n"
            "\tix_code\tFIELD=code RELATION=owner_b  UNIQUE,\n"
            "\tix_plain\tFIELD=code \n"
            "  INDEXES_END\n"
            "OBJECT_END;\n\n");
}

TEST_F(SchemaTextTest, ViewBlockWithSortedAliasesAndJoins) {
  KDdTable* a = Table("ta", 110);
  KDdTable* b = Table("tb", 111);
  Field(a, "objid", 512, 3);
  Field(b, "objid", 512, 3);
  Field(a, "code", 512);
  // This name has 40 characters, while the columns are padded to 10. Longer names must come out
  // whole, with no padding and no cut.
  Field(b, "a_very_long_field_name_beyond_thirty_two", 512);
  Relate(b, "many", 1, "ta", "owner_b");
  KDdTable* v = View("vw", 120);
  // Entered out of order: the aliases come out sorted.
  Must([&] { return v->CreateViewField(dict.get(), "a_very_long_view_field_name_of_forty_chars", none, -1, "tb",
                     "a_very_long_field_name_beyond_thirty_two", "Bb", none); });
  // Generic id 3 is written as UNIQUE, 7 in the next field as GEN_FIELD_ID=7, and -1 in the field
  // before as nothing. The alias list follows the tables, ta before tb; ordered by alias, Bb would
  // precede za.
  Must([&] { return v->CreateViewField(dict.get(), "key", none, 3, "ta", "objid", "za", "the key"); });
  // With an empty alias the origin is written under the table's own name, ta.code, and adds
  // nothing to the alias list.
  Must([&] { return v->CreateViewField(dict.get(), "code", none, 7, "ta", "code", "", none); });
  // The join is given from tb through "many", but the text starts from the other end: za.owner_b,
  // the inverse, then Bb.many. Both relation names must therefore be found for the line to be
  // written.
  Must([&] { return v->CreateJoin(dict.get(), "tb", "many", "za", "Bb", 3, "j \"one\""); });
  EXPECT_EQ(Block(v),
            "VIEW vw 120\n"
            " SUBJECT=\"vg\"\n"
            " COMMENT=\"\"\n"
            "  ALIAS ta za\n"
            "      , tb Bb\n"
            "  FIELDS\n"
            "   a_very_long_view_field_name_of_forty_chars\tFROM\tBb.a_very_long_field_name_beyond_thirty_two\n"
            "     COMMENT=\"\",\n"
            "   key       \tFROM\tza.objid     \tUNIQUE\n"
            "     COMMENT=\"the key\",\n"
            "   code      \tFROM\tta.code      \tGEN_FIELD_ID=7\n"
            "     COMMENT=\"\"\n"
            "  FIELDS_END\n"
            "  JOINS\n"
            "   OUTER za.owner_b =  Bb.many\n"
            "     COMMENT=\"j \\\"one\\\"\"\n"
            "  JOINS_END\n"
            "VIEW_END;\n\n");
}

TEST_F(SchemaTextTest, AViewFieldWithoutItsOriginFailsTheWrite) {
  KDdTable* a = Table("ta", 110);
  Field(a, "objid", 512, 3);
  Field(a, "code", 512);
  KDdTable* v = View("vw", 120);
  Must([&] { return v->CreateViewField(dict.get(), "code", none, -1, "ta", "code", "", none); });
  // A view field whose origin field the table no longer has.
  auto* ghost = new KDdField("ghost", "", 120, 0, 0, -1, -1, 0, 512, -1, 1, "", "", v);
  // The origin is table 110, which exists, and field id 99, which it does not hold. The look-up
  // fails at the field and not at the table.
  ghost->SetViewInfo(110, 99, "", "");
  v->AddField(ghost);
  // Starting at -1 shows that the 0 below was really returned by the write.
  int result = -1;
  std::string text = Written(&result);
  EXPECT_EQ(result, 0);
  // What was written before the failure stays.
  EXPECT_NE(text.find("OBJECT ta 110"), std::string::npos);
  EXPECT_NE(text.find("VIEW vw 120"), std::string::npos);
  EXPECT_EQ(text.find("VIEW_END"), std::string::npos);
  EXPECT_EQ(text.find("ghost"), std::string::npos);
}

// A piece the C library cannot write (a wide character no locale has bytes
// for) throws KERR_INVALID_FORMAT naming the format and writes nothing of
// itself: never an empty piece taken for the text.
TEST_F(SchemaTextTest, APieceThatCannotBeWrittenThrowsAndWritesNothingOfItself) {
  // Half of a surrogate pair stands for no character, so converting it for %ls fails whatever the
  // locale.
  const wchar_t kLoneSurrogate[] = {0xD800, 0};
  KFile file;
  KZString name(dir.file("piece.schema").c_str());
  ASSERT_TRUE(file.Open(name, KFILE_WRITE | KFILE_CREATE | KFILE_TEXT, nullptr));
  bo_schema_put(file, "OBJECT %s %ld\n", "ta", 110L);
  KErr* err = nullptr;
  try {
    // The first argument, "code", could be written. The piece must still be left out as a whole,
    // so the text has to be formatted completely before any of it goes to the file.
    bo_schema_put(file, "    %s COMMENT=\"%ls\"\n", "code", kLoneSurrogate);
  } catch (KErr* e) {
    err = e;
  }
  // The file stays usable after the error: this piece must land directly behind the first one.
  // Close comes before the read so that the text is on disk.
  bo_schema_put(file, "OBJECT_END;\n");
  file.Close();
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->GetErrorNum(), KERR_INVALID_FORMAT);
  EXPECT_STREQ(err->GetMethodName(), "bo_schema_put");
  ASSERT_EQ(err->GetParamCount(), 1);
  EXPECT_STREQ(err->GetParam(0), "    %s COMMENT=\"%ls\"\n");
  delete err;
  std::ifstream in(dir.file("piece.schema"));
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "OBJECT ta 110\nOBJECT_END;\n");
}

TEST_F(SchemaTextTest, AFileThatCannotBeOpenedGivesZero) {
  KZString name(dir.file("missing/dir/out.schema").c_str());
  EXPECT_EQ(dict->OutputSchemaFile(name), 0);
}

TEST_F(SchemaTextTest, WrittenFilesCompile) {
  KDdTable* a = Table("acct", 110, "Sales", "accounts \"all\"");
  KDdTable* b = Table("site", 111, "Sales", "");
  Field(a, "objid", 512, 3);
  Field(b, "objid", 512, 3);
  Field(a, "name", 516, -1, 0x9 | 0x100, 7, 30, "none", "the \"name\"");
  Field(a, "rate", 514, -1, 0, 3, -1);
  Field(a, "obj_type", 512);
  Field(a, "obj_id", 512);
  Relate(b, "accounts", 1, "acct", "site");
  Relate(a, "first", 2, "site", "back1", 1, 0x20000, "obj_type", "obj_id", "set1");
  // The second member of set1 points to another table than the first, so the compiler meets a set
  // whose members differ in their target.
  KDdTable* home = Table("home", 112, "Sales", "");
  Field(home, "objid", 512, 3);
  Relate(a, "second", 2, "home", "back2", 1, 0x20000, "obj_type", "obj_id", "set1");
  Must([&] { return a->CreateIndex(dict.get(), "ix_name", 1, "name:site"); });
  KDdTable* v = View("acct_view", 120);
  Must([&] { return v->CreateViewField(dict.get(), "key", none, 3, "acct", "objid", "ac", none); });
  Must([&] { return v->CreateViewField(dict.get(), "name", none, -1, "acct", "name", "ac", none); });
  Must([&] { return v->CreateViewField(dict.get(), "site_key", none, -1, "site", "objid", "st", none); });
  Must([&] { return v->CreateJoin(dict.get(), "site", "accounts", "ac", "st", 1, none); });
  std::string text = Written();
  std::string printed;
  // Status 0 means the text compiled. The printed output, the alerts and the text itself are
  // collected for the failure message, since the status alone would not tell which line was
  // refused.
  long status = compile(text, 0, &printed);
  std::string alerts;
  for (const auto& alert : core_alert_texts()) alerts += alert + "\n";
  EXPECT_EQ(status, 0) << printed << alerts << "\n" << text;
  EXPECT_NE(sch("acct"), nullptr);
  EXPECT_NE(sch("acct_view"), nullptr);
}
