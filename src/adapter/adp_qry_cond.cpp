// WHERE conditions of simple and relation queries: one text per operator and
// field type, values as bound parameters, IN lists cut into groups, bit
// tests per server family and nested power queries.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/adp_batch.h"
#include "adapter/adp_msg.h"
#include "adapter/adp_pwr.h"
#include "adapter/adp_qry.h"
#include "adapter/adp_qry_rec.h"
#include "adapter/adp_qry_util.h"
#include "adapter/adp_sch_load.h"
#include "adapter/adp_sqlf.h"
#include "core/cmn/cmn_alrt.h"
#include "core/osl/osl_print.h"
#include "core/utl/utl_col.h"

using namespace adp_qry;

namespace {

// Indexed by the operator code, so the order has to follow adp_qry_opr from ADP_OPR_GT = 0 to
// ADP_OPR_RAW = 15. An empty entry marks an operator that general() cannot write from this table;
// ADP_OPR_NESTED = 16 lies past the end and is caught by the range check there.
constexpr const char* kOprText[] = {">", ">=", "<", "<=", "=", "!=", "LIKE", "NOT LIKE", "", "IN (", "", "", "", "",
                                    "",  ""};
constexpr long kNumOprText = sizeof(kOprText) / sizeof(kOprText[0]);
constexpr long kShortElements = ADP_VT_SHORT;
constexpr long kLowWord = 0xffffffffL;
// Added before a bit test's mod so that a negative column value is read as
// its 32-bit pattern.
constexpr const char* kUnsignedShift = "+4294967296";

KAdpSqlBatch* batch(void* stmt) { return static_cast<KAdpSqlBatch*>(stmt); }

// Pushes the alert with the given text as its one argument and hands back the same code, so that a
// caller can refuse and return in one statement.
long refuse(const char* what) {
  long rc = cmn_alrt_push(nullptr, nullptr, ADP_QRY_REFUSED, 1, what);
  (void)rc;
  return ADP_QRY_REFUSED;
}

// For types other than these two the value word of a condition is a pointer to the value, so it
// can be null.
bool pointer_type(long type) { return type != ADP_VT_LONG && type != ADP_VT_SHORT; }

// The id given here is a relation id, not a field id. The tested column is the one on this
// schema's side of the relation: pname for side 'p', otherwise fname.
long rel_is_set(KAdpConnId* con, KAdpSqlBatch* b, typ_sch_srec* schema, long rel, const char* join) {
  (void)con;
  long index = 0;
  if (long st = typ_sch_rel_map(schema, rel, &index)) return st;
  const typ_sch_rel_inst& e = schema->rels[index];
  if (e.rel == nullptr) return refuse("relation");
  b->AppendSqlf(" %s %I IS NOT NULL", join, e.side == 'p' ? e.rel->pname : e.rel->fname);
  return b->GetStatus();
}

// Oracle holds an empty text as null, so a comparison with '' would match no row there and the
// test becomes one for null. Equality and LIKE ask for an empty text; other operators that get
// here ask for a non-empty one.
long empty_string(KAdpConnId* con, KAdpSqlBatch* b, long op, const char* join, const std::string& col) {
  const bool equal = op == ADP_OPR_EQ || op == ADP_OPR_LIKE;
  *b << " " << join << " " << col.c_str();
  if (is_oracle(con)) *b << (equal ? " IS NULL " : " IS NOT NULL ");
  else *b << (equal ? " = '' " : " != '' ");
  return b->GetStatus();
}

// The value word points to a utl_ty_col. Five values in groups of two give "(col IN ( a,b) or col
// IN ( c,d) or col IN ( e))" after the join word. The outer bracket keeps the "or" between groups
// from mixing with the conditions around the list.
long in_list(KAdpConnId* con, KAdpSqlBatch* b, const typ_sch_frec* f, const char* join, const std::string& col,
             long value) {
  auto* values = reinterpret_cast<utl_ty_col*>(value);
  long elem = 0, n = 0, cap = 0, ext = 0, flags = 0;
  if (values == nullptr) return refuse("IN list");
  if (long st = utl_col_info(values, &elem, &n, &cap, &ext, nullptr, &flags)) return st;
  // Values kept in their slots (numbers, pointers) are read from the slot; a
  // pooled element (a text the list copied) is the element itself.
  const bool in_slot = (flags & UTL_COL_IN_SLOT) != 0;
  // An empty list matches nothing.
  if (n == 0) {
    b->AppendSqlf(" %s (1 = 0)", join);
    return b->GetStatus();
  }
  b->AppendSqlf("%s (", join);
  for (long i = 0; i < n; ++i) {
    long chunk = number(con, kNumberInChunk);
    // A limit of zero would make the modulo below divide by zero; anything under 1 becomes groups
    // of one value.
    if (chunk < 1) chunk = 1;
    if (i % chunk == 0) {
      if (i != 0) *b << ") or ";
      *b << col.c_str() << " " << "IN (" << " ";
    } else {
      *b << ",";
    }
    void* slot = nullptr;
    if (long st = utl_col_ith(values, i, &slot)) return st;
    // A short is read as 16 bits, since reading a long from its slot would take in bytes that are
    // not part of the value. For a pooled element the slot is already the address that the value
    // word has to carry.
    long word = !in_slot                 ? reinterpret_cast<long>(slot)
                : elem == kShortElements ? *static_cast<int16_t*>(slot)
                                         : *static_cast<long*>(slot);
    // The field's type, not the list's element type, decides how the word is bound. The list
    // therefore has to hold what that type expects: numbers for long and short fields, pointers
    // for the others.
    if (long st = adp_qry_just_one_value(con, b, f, ADP_OPR_IN, word)) return st;
  }
  *b << "))";
  return b->GetStatus();
}

long nested(KAdpConnId* con, KAdpSqlBatch* b, const char* join, const std::string& col, long value) {
  auto* query = reinterpret_cast<dbs_ty_pwr_list*>(value);
  if (query == nullptr) return refuse("nested query");
  typ_sch_srec* schema = nullptr;
  // The inner query selects from its own type, so its schema is looked up here and the outer one
  // is not used.
  if (long st = adp_sch_shandle_find(query->type_id, &schema)) return st;
  // The inner text is built whole in this buffer before anything of the condition is written to
  // the batch, so a failure returns without leaving half a condition there.
  std::vector<char> text(ADP_PWR_TEXT_SIZE, '\0');
  if (long st = adp_pwr_qry_construct(con, schema, query, nullptr, nullptr, text.data())) return st;
  *b << " " << join << " (" << col.c_str() << " in (" << text.data() << "))";
  return b->GetStatus();
}

long bit_tests(KAdpConnId* con, KAdpSqlBatch* b, long op, const char* join, const std::string& col, long value) {
  const long fam = family(con);
  const bool any = op == ADP_OPR_ANY_BIT;
  if (fam == kFamilyMssql) {
    *b << " " << join << " " << "( " << col.c_str() << " & " << KAdpBindParam(value) << (any ? " != " : " = ")
       << "0" << ") ";
    return b->GetStatus();
  }
  if (fam != kFamilyOracle && fam != kFamilyQuill) return 0;
  b->AppendSqlf(" %s ", join);
  // The mask keeps the 32-bit pattern of a sign-extended value: -1 becomes 0xffffffff and gives 32
  // tests, not 64.
  const unsigned long bits = static_cast<unsigned long>(value) & kLowWord;
  // No bit given: "any of none" is false, "none of none" true.
  if (bits == 0) {
    *b << (any ? "(1 = 0)" : "(1 = 1)");
    return b->GetStatus();
  }
  // Tests of several bits joined by "or" are one condition: grouped, so
  // that an "and" before them still holds for all of them.
  const bool grouped = any && (bits & (bits - 1)) != 0;
  if (grouped) *b << "(";
  bool first = true;
  // The remainder of a division by 2 * bit is at least bit exactly when that bit is set. Value 6
  // tests bits 2 and 4: a column of 5 gives 5 mod 4 = 1, below 2, so bit 2 is clear, and 5 mod 8 =
  // 5, at least 4, so bit 4 is set. The added 4294967296 is a multiple of each divisor and leaves
  // the remainders of non-negative values unchanged. The largest divisor is 4294967296 itself,
  // which needs a long of more than 32 bits.
  for (unsigned long bit = 1; bit <= bits && bit <= 0x80000000UL; bit <<= 1) {
    if ((bits & bit) == 0) continue;
    const char* link = first ? "" : (any ? "or " : "and ");
    b->AppendSqlf(" %s(mod(%s%s,%ld) %s %ld)", link, col, kUnsignedShift, static_cast<long>(2 * bit),
                  any ? ">=" : "<", static_cast<long>(bit));
    first = false;
  }
  if (grouped) *b << ")";
  return b->GetStatus();
}

// Writes the operators that compare the column with one value. The value goes through
// adp_qry_just_one_value between two pieces of text, so an error from it leaves the condition
// unfinished in the batch and has to be passed up.
long general(KAdpConnId* con, KAdpSqlBatch* b, const typ_sch_frec* f, long op, const char* join,
             const std::string& col, long value) {
  if (op == ADP_OPR_SOUNDEX) {
    *b << " " << join << " soundex(" << col.c_str() << ") = soundex(";
    if (long st = adp_qry_just_one_value(con, b, f, op, value)) return st;
    *b << ")";
    return b->GetStatus();
  }
  // In SQL a null compared with "!=" is neither true nor false, so rows without a value would drop
  // out. The added IS NULL test keeps them, and the brackets hold the OR together inside an AND
  // list.
  if (op == ADP_OPR_NE) {
    *b << " " << join << " (" << col.c_str() << " " << "!=" << " ";
    if (long st = adp_qry_just_one_value(con, b, f, op, value)) return st;
    *b << " OR " << col.c_str() << " IS NULL)";
    return b->GetStatus();
  }
  // Checked before anything is written. The range test has to come first, as the operator is used
  // as an index right after it.
  if (op < 0 || op >= kNumOprText || kOprText[op][0] == '\0') return refuse("operator");
  *b << " " << join << " " << col.c_str() << " " << kOprText[op] << " ";
  if (long st = adp_qry_just_one_value(con, b, f, op, value)) return st;
  return b->GetStatus();
}

// A null pointer counts as an empty text here, so both are written by empty_string and not as a
// bound value.
bool empty_text(const typ_sch_frec* f, long value) {
  if (f->data_type != ADP_VT_STRING) return false;
  const char* s = reinterpret_cast<const char*>(value);
  return s == nullptr || s[0] == '\0';
}

// An equality on a text of a WHERE whose conditions are all joined by AND
// becomes a row key of the statement (see KAdpUtlRecord::RowKeys): the
// CRM's database compares texts by their bytes (a fixed text without its
// trailing blanks), and so are the rows read, whatever the collation of a
// server standing in for it. A text searched in upper case is compared as
// the server does.
void note_row_key(KAdpConnId* con, void* stmt, typ_sch_srec* schema, long field, long op, long value) {
  if (op != ADP_OPR_EQ || !is_oracle(con)) return;
  typ_sch_frec* f = nullptr;
  if (field_of(schema, field, &f) != 0 || f == nullptr || f->name == nullptr || f->data_type != ADP_VT_STRING) return;
  const char* text = reinterpret_cast<const char*>(value);
  // An empty text is written as a null test on Oracle and not as a comparison, so it cannot serve
  // as a key.
  if (text == nullptr || text[0] == '\0' || searched_upper(con, f)) return;
  batch(stmt)->RowKeys().push_back({f->name, text});
}

// The row keys of a WHERE's conditions.
template <class C>
void note_row_keys(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const adp_ty_qry* desc) {
  const auto* conds = static_cast<const C*>(desc->conds);
  for (long i = 0; i < desc->count; ++i) note_row_key(con, stmt, schema, conds[i].field, conds[i].op, conds[i].value);
}

}  // namespace

// A row key has to hold for every row found. One OR in the WHERE would let rows through that lack
// the text, so such a WHERE gives no keys at all.
void adp_qry_row_keys(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const adp_ty_qry* desc, char parsed) {
  if (desc == nullptr || desc->count <= 0) return;
  if (parsed == 1) {
    const auto* conds = static_cast<const adp_ty_qry_pcond*>(desc->conds);
    // Starts at 1 because the join of the first condition has nothing in front of it and
    // adp_qry_where_parsed ignores it too.
    for (long i = 1; i < desc->count; ++i)
      if ((conds[i].join & ADP_QRY_JOIN_AND) == 0) return;
    note_row_keys<adp_ty_qry_pcond>(con, stmt, schema, desc);
    return;
  }
  const bool sub = (desc->join_flags & ADP_QRY_SUBOBJ) != 0;
  // A single condition has no join, so the flag does not matter for it.
  const bool all_and = desc->count == 1 || (desc->join_flags & ADP_QRY_JOIN_AND) != 0;
  if (!sub && all_and) note_row_keys<adp_ty_qry_cond>(con, stmt, schema, desc);
}

// Binds one value by the field's type; the operator is not used. A null pointer is refused for
// pointer types because the cases below read through it, except for a text, which is bound as an
// empty one.
long adp_qry_just_one_value(KAdpConnId* con, void* stmt, const typ_sch_frec* f, long, long value) {
  KAdpSqlBatch* b = batch(stmt);
  const void* p = reinterpret_cast<const void*>(value);
  if (pointer_type(f->data_type) && p == nullptr && f->data_type != ADP_VT_STRING) return refuse("null value");
  switch (f->data_type) {
    case ADP_VT_LONG: *b << KAdpBindParam(value); break;
    // Only the low 16 bits of the word are taken, so 65535 and -1 both bind as -1.
    case ADP_VT_SHORT: *b << KAdpBindParam(static_cast<short>(value & 0xffff)); break;
    case ADP_VT_FLOAT: *b << KAdpBindParam(*static_cast<const float*>(p)); break;
    case ADP_VT_STRING:
      *b << KAdpBindParam(p != nullptr ? static_cast<const char*>(p) : "", searched_upper(con, f) ? 1 : 0, 0);
      break;
    case ADP_VT_CLK: *b << KAdpBindParam(*static_cast<const clktime*>(p)); break;
    case ADP_VT_DOUBLE:
    case ADP_VT_MONEY: *b << KAdpBindParam(*static_cast<const double*>(p)); break;
    case ADP_VT_DECIMAL: *b << KAdpBindParam(*static_cast<const cmn_ty_decimal*>(p)); break;
    default: {
      long rc = cmn_alrt_push(nullptr, nullptr, ADP_BAD_VALUE_TYPE, 1, f->data_type);
      (void)rc;
      return ADP_BAD_VALUE_TYPE;
    }
  }
  return b->GetStatus();
}

// Writes the join word and one condition. The order of the tests matters: the operators taken
// first give field or value another meaning, and the later steps would misread them.
long adp_qry_cond_build(KAdpConnId* con, void* stmt, typ_sch_srec* schema, long field, long op, const char* join,
                        long value, const char* alias, char) {
  KAdpSqlBatch* b = batch(stmt);
  // Has to come before field_of, since the field argument is a relation id for this operator.
  if (op == ADP_OPR_REL_SET) return rel_is_set(con, b, schema, field, join);
  if (op == ADP_OPR_RAW) {
    const char* sql = reinterpret_cast<const char*>(value);
    if (!adp_qry_sql_text_is_safe(sql)) return refuse(sql != nullptr ? sql : "");
    *b << " " << join << " " << sql;
    return b->GetStatus();
  }
  typ_sch_frec* f = nullptr;
  if (long st = field_of(schema, field, &f)) return st;
  std::string col;
  if (long st = column(con, f, alias, &col)) return st;
  if (op == ADP_OPR_ANY_BIT || op == ADP_OPR_NO_BIT) {
    // The plain column, qualified when the query names its tables.
    std::string bare;
    if (long st = alias != nullptr ? adp_sqlf(&bare, "%I.%I", alias, f->name) : adp_sqlf(&bare, "%I", f->name))
      return st;
    return bit_tests(con, b, op, join, bare, value);
  }
  if (op == ADP_OPR_NULL || op == ADP_OPR_NOT_NULL) {
    *b << " " << join << " " << col.c_str() << " " << (op == ADP_OPR_NULL ? "IS NULL " : "IS NOT NULL ");
    return b->GetStatus();
  }
  // For IN and nested queries the value points to a list or a query. Reading its first byte as a
  // character could turn the condition into a test for an empty text, so both are left out here.
  if (op != ADP_OPR_IN && op != ADP_OPR_NESTED && empty_text(f, value)) return empty_string(con, b, op, join, col);
  if (op == ADP_OPR_IN) return in_list(con, b, f, join, col, value);
  if (op == ADP_OPR_NESTED) return nested(con, b, join, col, value);
  return general(con, b, f, op, join, col, value);
}

// The description must not be null, unlike in the variants with a table name. With no conditions
// nothing is written, so the caller decides whether a "where" belongs in the statement.
long adp_qry_where(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const adp_ty_qry* desc, char subobj_ok,
                   char reserved) {
  const bool sub = (desc->join_flags & ADP_QRY_SUBOBJ) != 0;
  if (sub && subobj_ok == 0) {
    osl_print_mes("%s: subobject queries are not allowed using this query routine\n", "adp_qry_where");
    return 1;
  }
  if (desc->count <= 0) return 0;
  const auto* conds = static_cast<const adp_ty_qry_cond*>(desc->conds);
  // In a subobject query the first two conditions are joined by AND whatever the flag says, and
  // the rest form a group of their own. Four conditions with OR give "( c0 AND c1 AND ( c2 OR c3
  // ))". The closing text changes when that group is opened, so two conditions still end with one
  // bracket.
  const char* close = " ) ";
  for (long i = 0; i < desc->count; ++i) {
    const char* join = (desc->join_flags & ADP_QRY_JOIN_AND) != 0 ? " AND " : " OR ";
    if (i == 0) join = " ( ";
    else if (sub && i == 1) join = " AND ";
    else if (sub && i == 2) join = " AND (", close = " )) ";
    if (long st = adp_qry_cond_build(con, stmt, schema, conds[i].field, conds[i].op, join, conds[i].value, nullptr,
                                     reserved))
      return st;
  }
  *batch(stmt) << close;
  return batch(stmt)->GetStatus();
}

long adp_qry_where_parsed(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const adp_ty_qry* desc) {
  if (desc->count <= 0) return 0;
  const auto* conds = static_cast<const adp_ty_qry_pcond*>(desc->conds);
  for (long i = 0; i < desc->count; ++i) {
    // The join stands in the condition it precedes. The list is written flat, so mixed joins
    // follow SQL's precedence: c0 OR c1 AND c2 reads as c0 OR (c1 AND c2).
    const char* join = i == 0 ? " ( " : ((conds[i].join & ADP_QRY_JOIN_AND) != 0 ? " AND " : " OR ");
    if (long st =
            adp_qry_cond_build(con, stmt, schema, conds[i].field, conds[i].op, join, conds[i].value, nullptr, 0))
      return st;
  }
  *batch(stmt) << " ) ";
  return batch(stmt)->GetStatus();
}

namespace {

// Opens with " AND (", so the statement must already hold a condition after its WHERE. A null or
// empty description adds nothing and leaves that condition complete.
template <class C, class J>
long where_alias(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const char* alias, const adp_ty_qry* desc,
                 J join_and) {
  if (desc == nullptr || desc->count <= 0) return 0;
  const auto* conds = static_cast<const C*>(desc->conds);
  for (long i = 0; i < desc->count; ++i) {
    const char* join = i == 0 ? " AND (" : (join_and(conds[i]) ? " AND " : " OR ");
    if (long st = adp_qry_cond_build(con, stmt, schema, conds[i].field, conds[i].op, join, conds[i].value, alias, 0))
      return st;
  }
  *batch(stmt) << ")";
  return batch(stmt)->GetStatus();
}

}  // namespace

long adp_qry_where_with_tbl_name(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const char* alias,
                                 const adp_ty_qry* desc) {
  // The null test is needed here because the flag is read before where_alias makes its own check.
  const bool all_and = (desc != nullptr && (desc->join_flags & ADP_QRY_JOIN_AND) != 0);
  return where_alias<adp_ty_qry_cond>(con, stmt, schema, alias, desc, [&](const adp_ty_qry_cond&) { return all_and; });
}

long adp_qry_where_wtbl_name_parsed(KAdpConnId* con, void* stmt, typ_sch_srec* schema, const char* alias,
                                    const adp_ty_qry* desc) {
  return where_alias<adp_ty_qry_pcond>(con, stmt, schema, alias, desc, [](const adp_ty_qry_pcond& c) {
    return (c.join & ADP_QRY_JOIN_AND) != 0;
  });
}
