// Schema text of the records inside a block: fields, binary fields, view
// fields, relations, indexes and joins.
#include <cstdarg>

#include "bo/bo_dd.h"
#include "bo/bo_ddschema.h"
#include "bo/bo_ddtable.h"
#include "core/utl/utl_fmt.h"
#include "kclassic/kc_mb.h"

namespace KCLASSIC {

namespace {

// The schema text's name of a field's cmn type; null for one it has none for.
const char* cmn_type_text(long cmnType) {
  // A type missing from this table makes WriteSchemaTableField leave the field out of the schema
  // text altogether.
  static const struct {
    long type;
    const char* text;
  } kTypes[] = {{512, "long integer"}, {514, "float"}, {516, "char pointer"}, {609, "clk_ty_time"}, {766, "decimal"}};
  for (const auto& t : kTypes)
    if (t.type == cmnType) return t.text;
  return nullptr;
}

// The keywords of a field's set flags, in their order, each after a blank.
KZString flag_words(long flags) {
  // The order of this table is the order of the words in the text: flags 0x500 give " SEARCHABLE
  // CHANGE_DATE". The leading blank lets the result follow the previous keyword directly, and be
  // empty when no bit matches.
  static const struct {
    long bit;
    const char* word;
  } kWords[] = {{0x100, " SEARCHABLE"},          {0x200, " CHANGE_FIELD"},          {0x400, " CHANGE_DATE"},
                {0x800, " DONT_DISTR_TO_CLIENT"}, {0x1000, " DONT_DISTR_TO_SERVER"}, {DD_FLD_ALLOW_NULL, " ALLOW_NULL"},
                {DD_FLD_CURRENCY, " CURRENCY"}};
  KZString words;
  for (const auto& w : kWords)
    if (flags & w.bit) words += w.word;
  return words;
}

const char* rel_type_word(long relType) {
  switch (relType) {
    case IDdRelation::OTM: return "OTM";
    case IDdRelation::MTO: return "MTO";
    case IDdRelation::OTOP: return "OTOP";
    case IDdRelation::OTOF: return "OTOF";
    // Every value not listed above, 0 included, is written as MTM.
    default: return "MTM";
  }
}

// Since this does not return, callers can use the pointer they tested without a further branch.
[[noreturn]] void missing_origin(const KZString& field) {
  throw new KErr(KERR_ILLEGAL_ARGUMENT, "KDdField::WriteSchemaViewField", field);
}

} // namespace

void bo_schema_put(KFile& file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  const bool written = utl_fmt_vwrite(&text, format, args);
  // Comes before the test, because the throw would otherwise skip it and va_start must be paired
  // with va_end.
  va_end(args);
  if (!written) throw new KErr(KERR_INVALID_FORMAT, "bo_schema_put", format);
  if (!text.empty()) file.Write(text.c_str(), unsigned(text.size()));
}

KZString bo_schema_quoted(const KZString& text) {
  // Works on a copy, leaving the record's text alone: say "hi" becomes say \"hi\".
  KZString quoted(text);
  quoted.Replace("\"", "\\\"");
  return quoted;
}

int CompareAlias(const void* a, const void* b) {
  // qsort passes the addresses of the array elements, which are themselves pointers, hence the
  // extra dereference.
  return kstrcmp(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}

// The view form takes no first argument, because WriteSchemaView puts the commas between its
// fields itself.
int KDdField::OutputSchema(IDdDataDict* dict, KFile& file, int first) {
  if (m_pTable && m_pTable->IsView()) return WriteSchemaViewField(dict, file);
  return WriteSchemaTableField(file, first);
}

// Returns 1 if text was written and 0 if the field was skipped; the caller uses this to decide
// whether the next field needs a separator.
int KDdField::WriteSchemaTableField(KFile& file, int first) {
  if (m_pTable && m_pTable->IsView()) return 0;
  if (m_lFlags & DD_FLD_BINARY) return WriteSchemaBinaryField(file, first);
  const char* type = cmn_type_text(m_lCmnType);
  // Has to leave before the separator is written, or a skipped field would leave a comma behind.
  if (!type) return 0;
  // The separator goes before a field, not after it, since it is not known here whether another
  // one will follow.
  if (!first) bo_schema_put(file, "\n,\n");
  const KZString& name = GetName();
  bo_schema_put(file, "    %s  CMN_DATA_TYPE=\"%s\" DB_DATA_TYPE=%ld\n", static_cast<const char*>(name), type,
                GetOrigDBType());
  bo_schema_put(file, "     %s %s%s", (m_lFlags & DD_FLD_MANDATORY) ? "MANDATORY" : "OPTIONAL",
                (m_lFlags & DD_FLD_PREDEFINED) ? "PREDEFINED" : "USER_DEFINED",
                static_cast<const char*>(flag_words(m_lFlags)));
  // Optional parts are written only when they say something: DD_NO_ID, a zero size and empty texts
  // are left out.
  if (m_lGenericId != DD_NO_ID) bo_schema_put(file, "\n     GEN_FIELD_ID=%ld", m_lGenericId);
  if (m_lArraySize > 0) bo_schema_put(file, "\n     ARRAY_SIZE=%ld", m_lArraySize);
  // The scale depends on the precision: without a precision above 0 it is not written, even if it
  // is set.
  if (m_lDecPrecision > 0)
    bo_schema_put(file, "\n     DEC_PRECISION=%ld\n     DEC_SCALE=%ld", m_lDecPrecision, m_lDecScale);
  if (!m_strDefaultValue.IsEmpty())
    bo_schema_put(file, "\n     DEFAULT=\"%s\"", static_cast<const char*>(bo_schema_quoted(m_strDefaultValue)));
  // An old name is written only when there is one (an empty one would
  // take the next keyword as the name).
  if (!m_strOldName.IsEmpty() && name.Compare(m_strOldName) != 0)
    bo_schema_put(file, "\n     OLD_NAME=%s", static_cast<const char*>(m_strOldName));
  if (!m_strComment.IsEmpty())
    bo_schema_put(file, "\n     COMMENT=\"%s\"", static_cast<const char*>(bo_schema_quoted(m_strComment)));
  return 1;
}

// Reached both from a field with the binary flag and directly from the table's list of binary
// fields. Type and keywords are fixed, and the text ends without a line break because the next
// separator or FIELDS_END brings one.
int KDdField::WriteSchemaBinaryField(KFile& file, int first) {
  if (!first) bo_schema_put(file, ",\n");
  bo_schema_put(file, "    %s CMN_DATA_TYPE=\"array\" DB_DATA_TYPE=0\n     GEN_FIELD_ID=%ld\n     MANDATORY PREDEFINED",
                static_cast<const char*>(GetName()), m_lGenericId);
  if (!m_strComment.IsEmpty())
    bo_schema_put(file, "\n     COMMENT=\"%s\"", static_cast<const char*>(bo_schema_quoted(m_strComment)));
  return 1;
}

// Writes the field's name and, after FROM, the table or alias and the name of the field it comes
// from. A field whose origin cannot be found stops the export with an error.
int KDdField::WriteSchemaViewField(IDdDataDict* dict, KFile& file) {
  IDdField* origin = GetOriginField(dict, 0);
  if (!origin) missing_origin(GetName());
  KZString source = m_strSrcAlias;
  // An alias wins over the table name; it is the one listed in the view's ALIAS lines, so the two
  // must stay alike.
  if (source.IsEmpty()) {
    IDdTable* table = dict ? dict->FindTable(m_lOriginTableId, 0) : nullptr;
    if (!table) missing_origin(GetName());
    source = table->GetName();
  }
  KZString suffix;
  // The generic id of a view key is written as the word UNIQUE instead of its number, and DD_NO_ID
  // writes nothing.
  if (m_lGenericId == DD_GENID_VIEW_KEY)
    suffix = "\tUNIQUE";
  else if (m_lGenericId != DD_NO_ID)
    suffix.Format("\tGEN_FIELD_ID=%ld", m_lGenericId);
  // Names are padded to ten, never cut: a cut name would name another field.
  bo_schema_put(file, "   %-10s\tFROM\t%s.%-10s%s\n     COMMENT=\"%s\"", static_cast<const char*>(GetName()),
                static_cast<const char*>(source), static_cast<const char*>(origin->GetName()),
                static_cast<const char*>(suffix), static_cast<const char*>(bo_schema_quoted(m_strComment)));
  return 1;
}

// prefix only indents: a member of an exclusive set gets four more blanks, so its name starts
// after eight instead of four.
void KDdRelation::OutputSchema(KFile& file, const KZString& prefix) {
  const char* p = prefix;
  bo_schema_put(file, "    %s%s %s %s\n", p, static_cast<const char*>(GetName()), rel_type_word(GetRelType()),
                static_cast<const char*>(m_strInverseTable));
  if (m_lFlags & DD_REL_USER_DEFINED) bo_schema_put(file, "     %sUSER_DEFINED\n", p);
  if (m_lFlags & DD_REL_REQUIRED) bo_schema_put(file, "     %sREQUIRED\n", p);
  if (m_lGenericId != DD_NO_ID) bo_schema_put(file, "     %sGEN_REL_ID=%ld\n", p, m_lGenericId);
  bo_schema_put(file, "     %sINV_REL=%s", p, static_cast<const char*>(m_strInverseName));
  bo_schema_put(file, "     %sCOMMENT=\"%s\"\n", p, static_cast<const char*>(bo_schema_quoted(m_strComment)));
}

void KDdIndex::OutputSchema(KFile& file) {
  bo_schema_put(file, "\t%s\t", static_cast<const char*>(m_strName));
  // The number of parts is not asked for; the first empty name ends the list.
  for (long i = 0;; ++i) {
    KZString part = GetFieldNameAt(i);
    if (part.IsEmpty()) break;
    IDdField* field = m_pTable ? m_pTable->FindField(part) : nullptr;
    // An implicit foreign key is named after its relation, so a part that finds such a field, or
    // no field at all, is written as a RELATION.
    const bool isField = field && !field->IsForeignKey(nullptr, nullptr);
    bo_schema_put(file, isField ? "FIELD=%s " : "RELATION=%s ", static_cast<const char*>(part));
  }
  if (m_lFlags & DD_IDX_UNIQUE) bo_schema_put(file, " UNIQUE");
}

void KDdJoin::OutputSchema(IDdDataDict* dict, KFile& file) {
  IDdRelation* rel = GetRel(dict);
  // Without an alias each side falls back to the table name from the relation: the inverse table
  // for the primary side, the from table for the foreign side.
  const KZString& primary = m_strPrimaryAlias.IsEmpty() ? rel->GetInverseTableName() : m_strPrimaryAlias;
  const KZString& foreign = m_strForeignAlias.IsEmpty() ? rel->GetFromTableName() : m_strForeignAlias;
  const bool outerPrimary = (m_lJoinFlags & DD_JOIN_OUTER_PRIMARY) != 0;
  // At most one side is written as OUTER; if both bits are set, the primary side wins.
  const bool outerForeign = !outerPrimary && (m_lJoinFlags & DD_JOIN_OUTER_FOREIGN) != 0;
  bo_schema_put(file, "   %s %s.%s = %s %s.%s\n     COMMENT=\"%s\"", outerPrimary ? "OUTER" : "",
                static_cast<const char*>(primary), static_cast<const char*>(rel->GetInverseName()),
                outerForeign ? "OUTER" : "", static_cast<const char*>(foreign),
                static_cast<const char*>(rel->GetName()), static_cast<const char*>(bo_schema_quoted(m_strComment)));
}

} // namespace KCLASSIC
