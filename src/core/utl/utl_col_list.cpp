// List texts: parsing "(1, 'x y', \"z\")" into a typed collection and a
// normalised SQL list text, and printing a collection as a list text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cmn/cmn_alrt.h"
#include "core/cmn/cmn_dyn.h"
#include "core/cmn/cmn_meth.h"
#include "core/cmn/cmn_typ_conv.h"
#include "core/loc/loc_st.h"
#include "core/osl/osl_file.h"
#include "core/utl/utl_alrt.h"
#include "core/utl/utl_col_int.h"
#include "core/utl/utl_col_set.h"
#include "core/utl/utl_fmt.h"

namespace {

constexpr long kTextType = CMN_TYP_CHAR_P;

// A type of -1 means untyped text, so the alert names the text type for it. Returning the alert's
// status lets a caller refuse an item in one return statement.
long refuse(const std::string& item, long type) {
  return utl_alrt(UTL_LIST_ITEM, item.c_str(), type == -1 ? cmn_typ_name(kTextType) : cmn_typ_name(type));
}

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Types whose conversion cell holds a pointer to the value.
bool pointer_cell(long type) { return type == CMN_TYP_CHAR_P || type == CMN_TYP_CHAR || type == CMN_TYP_DECIMAL; }

// The text as a quoted SQL literal.
std::string sql_quoted(const std::string& text) {
  std::string out;
  utl_fmt_sql_literal(out, text.c_str());
  return out;
}

// One parsed item converted to the element type.
struct converted {
  // This points into area or text of the same object, or to storage the conversion allocated. A
  // converted must therefore stay where it was built: the slot of a copy would still point into
  // the original.
  void* slot = nullptr;  // the value's storage (or, for texts, the text)
  long allocated = 0;
  alignas(long double) char area[128] = {};
  std::string text;  // the item as given

  // Only storage that the conversion reported as allocated is released here; area and text go with
  // the object.
  ~converted() {
    if (allocated == 1) cmn_typ_dealloc("utl_col_convert_to_list", slot);
  }
};

// The text is stored before anything else because for a text type the slot points into that stored
// copy, which lives as long as out does.
long convert_item(const std::string& item, long type, converted* out) {
  out->text = item;
  if (type == -1 || type == kTextType) {
    out->slot = out->text.data();
    return 0;
  }
  // The source cell of a char pointer type is the address of the pointer, hence the local variable
  // whose address is passed.
  const char* src = item.c_str();
  out->slot = out->area;
  long rc = cmn_typ_convert(-1, kTextType, &src, type, &out->slot, sizeof out->area, &out->allocated);
  return rc;
}

// The value back as text for the result.
long value_text(converted& v, long type, std::string* text) {
  if (type == -1 || type == kTextType) {
    *text = v.text;
    return 0;
  }
  // Pointer-cell types are read through the address of slot, others straight from the storage slot
  // points to. Texts have already returned above.
  void* cell = pointer_cell(type) ? static_cast<void*>(&v.slot) : v.slot;
  char buf[256];
  char* slot = buf;
  long allocated = 0;
  long rc = cmn_typ_convert(-1, type, cell, kTextType, &slot, sizeof buf, &allocated);
  // The text is copied before the release below, because slot may be the allocated storage itself.
  if (rc == 0) *text = slot != nullptr ? slot : "";
  if (allocated == 1) cmn_typ_dealloc("utl_col_convert_to_list", slot);
  return rc;
}

}  // namespace

// With options 0 the quotes of quoted items are not kept in the collection.
long utl_col_convert_to_list(const char* text, long type, char* result, long result_size, utl_ty_col** col,
                             long* number) {
  return utl_col_convert_to_list_opt(text, type, 0, result, result_size, col, number);
}

long utl_col_convert_to_list_opt(const char* text, long type, long options, char* result, long result_size,
                                 utl_ty_col** col, long* number) {
  // Outputs are cleared before anything can fail. On a later refusal number stays 0 and result
  // stays empty, as both are filled only at the very end; a collection already made stays in *col
  // for the caller to free.
  if (number != nullptr) *number = 0;
  if (result != nullptr && result_size > 0) result[0] = '\0';
  if (col != nullptr) {
    *col = nullptr;
    if (long st = utl_col_make("utl_col_convert_to_list", type == -1 ? kTextType : type, 10, 10, 0, 0, col)) {
      return st;
    }
  }
  // A null text parses like an empty one: "()" with no items.
  std::string inner = text != nullptr ? text : "";
  if (!inner.empty() && inner[0] == '(') {
    // The closing parenthesis is taken off only when an opening one was there.
    inner.erase(0, 1);
    if (!inner.empty() && inner.back() == ')') inner.pop_back();
  }
  // The limit applies to the text without its outer parentheses.
  if (static_cast<long>(inner.size()) > UTL_LIST_TEXT_MAX) return refuse(inner, type);
  std::string out = "(";
  long accepted = 0;
  size_t p = 0;
  while (p < inner.size()) {
    while (p < inner.size() && space(inner[p])) ++p;
    if (p >= inner.size()) break;
    bool quoted = inner[p] == '"' || inner[p] == '\'';
    char quote = quoted ? inner[p] : '\0';
    size_t start = quoted ? p + 1 : p;
    // A quoted item runs to the next quote of the same kind, so the other kind may stand inside
    // it; an unquoted one ends at a space or comma. Without a closing quote the item takes the
    // rest of the text.
    size_t end = quoted ? inner.find(quote, start) : inner.find_first_of(" ,", start);
    if (end == std::string::npos) end = inner.size();
    std::string item = inner.substr(start, end - start);
    // For (1, 'x y') the inner text is 1, 'x y'. The first item ends at the comma at 1, so p
    // becomes 2; the second starts after the quote at 3, ends at 7, and p becomes 8, the end.
    p = end + 1;  // the character that ends the item is skipped
    if (static_cast<long>(item.size()) > UTL_LIST_ITEM_MAX) return refuse(item, type);
    // In 'a','b' the comma after the first closing quote reads as an empty unquoted item, so empty
    // items are passed over. An item given as '' is dropped and not counted in the same way.
    if (item.empty()) continue;
    // For clock times the word AND, in either case, only separates items, so "a AND b" gives two.
    if (type == CMN_TYP_CLK_TIME && loc_st_strcmpi(item.c_str(), "AND") == 0) continue;
    converted v;
    if (convert_item(item, type, &v) != 0) return refuse(item, type);
    if (col != nullptr) {
      long st = 0;
      // Only the stored element keeps its quotes; the result text below is made from v, which has
      // none.
      if (quoted && (options & UTL_LIST_KEEP_QUOTES) != 0 && (type == -1 || type == kTextType)) {
        std::string kept = std::string(1, quote) + item + std::string(1, quote);
        st = utl_col_insert(*col, kept.c_str(), nullptr);
      } else {
        st = utl_col_insert(*col, v.slot, nullptr);
      }
      if (st != 0) return st;
    }
    if (result != nullptr) {
      std::string t;
      if (value_text(v, type, &t) != 0) return refuse(item, type);
      if (accepted > 0) out += ",";
      // With type -1 an item is quoted only if it was quoted in the input: (1, 'x y') gives (1,'x
      // y'). With the text type each item is quoted, giving ('1','x y').
      out += quoted || type == CMN_TYP_CLK_TIME || type == kTextType ? sql_quoted(t) : t;
    }
    ++accepted;
  }
  out += ")";
  if (result != nullptr) {
    // The comparison leaves room for the terminator: a list text of 10 characters needs a
    // result_size of 11.
    if (static_cast<long>(out.size()) >= result_size) return refuse(out, type);
    std::memcpy(result, out.c_str(), out.size() + 1);
  }
  if (number != nullptr) *number = accepted;
  return 0;
}

long utl_col_dump_list(FILE* stream, utl_ty_estr* estr, utl_ty_col* col, long) {
  if (long st = utl_col_check(col)) return st;
  std::string out = "(";
  for (long i = 0; i < col->count; ++i) {
    // Runtime types are dumped into a memory stream and appended as they come, with no comma
    // between them.
    if (col->type >= CMN_TYP_FIRST_RUNTIME) {
      char* data = nullptr;
      size_t size = 0;
      FILE* mem = open_memstream(&data, &size);
      if (mem == nullptr) return cmn_alrt_push_no_memory(1, "utl_col_dump_list");
      cmn_dyn_dump_obj(mem, 0, utl_col_elem(col, i), col->type, i);
      // The stream must be closed before data and size are read, since closing flushes it and
      // brings both up to date. The buffer is then ours to free.
      std::fclose(mem);
      out.append(data, size);
      std::free(data);
      continue;
    }
    // The slot's address: the element itself, or the address of its pointer.
    out += i == 0 ? "" : ",";
    out += cmn_typ_val(utl_col_slot(col, i), col->type, 0);
  }
  out += ")";
  // The string takes precedence: when estr is given, nothing is written to the stream.
  if (estr != nullptr) return utl_estr_append(estr, out.c_str());
  FILE* target = stream != nullptr ? stream : osl_file_stdout();
  if (target == nullptr) return 0;
  std::fputs(out.c_str(), target);
  return 0;
}
