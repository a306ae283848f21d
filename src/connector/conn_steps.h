// Helpers shared by the verb steps of GenBOHandler.
#pragma once

#include <string>

#include "client/cpi_qry.h"
#include "connector/conn_handler.h"
#include "connector/conn_map.h"

// The field of every CRM object's id number.
constexpr const char* CONN_OBJID_FIELD = "objid";

// Frees a query result when it goes out of scope.
struct conn_result_guard {
  cpi_ty_qry_result* result = nullptr;
  ~conn_result_guard() { cpi_qry_free_results(result); }
};

// An attribute's value as text; null when it holds nothing (null, the ignore
// or the blank value, or the empty text).
const char* conn_step_value(const void* value);
// Whether attribute i carries a relation: a first relation or a relation
// lookup attribute.
bool conn_step_carries(Map* map, int i);
// Whether a text begins with "KzMissingId".
bool conn_step_missing_id(const char* value);
// A new child of object attribute i, set as its value: a single child, or
// a new container whose one object it is. Returns the child.
BusinessObject* conn_step_new_child(BusinessObject& bo, int i);
// The ancestor named by a reference that begins with "..": each dot after
// the first goes one business object further up. Null when there is none;
// `name` receives the rest of the reference.
BusinessObject* conn_step_ancestor(BusinessObject& bo, const std::string& ref, std::string* name);
// The attribute whose object stands for attribute k of an object mapped by
// `map`: k when the request found or made an object for it; attribute 0
// when k holds the object's own id (the objid field of attribute 0's type,
// naming no relation) and attribute 0 has its object; else -1.
int conn_step_object_attr(Map* map, int k);
// The id number of that object as text; false when there is none (or the
// object, made by this request, has no number yet).
bool conn_step_object_id(Map* map, int k, std::string* text);
std::string conn_step_long_text(long value);
// The key values an object carries, "name=value" joined by ", ".
std::string conn_step_key_text(BusinessObject& bo);
// The value a condition on `field` of CRM type `type` hands the client for
// the text of attribute `attr` (`type_code` its type code): a number in the
// client's form (conn_cond.h), kept by the handler until the request ends; a
// null text and "KzMissingId" as they are. Null after message 22036 when the
// field cannot hold it.
const char* conn_step_cond_value(GenBOHandler& h, BusinessObject& bo, const char* attr, int type_code,
                                 const char* type, const char* field, const char* text);
// The same for attribute i of an object mapped by `map`.
const char* conn_step_cond_value(GenBOHandler& h, BusinessObject& bo, Map* map, int i, const char* type,
                                 const char* field, const char* text);
// A key text as the column of `field` (of type `field_type`) holds it, in
// *held: a decimal past its column's scale rounded to it (conn_num_past_scale);
// a text in a blank-padded char(n) column (column kind 6) without its
// trailing blanks, which the column does not keep as part of its value
// ("pad  " is "pad"; a varying text's blanks are its own). False when the
// column holds the text as it stands.
bool conn_step_as_held(long field_type, const char* type, const char* field, const char* text, std::string* held);
// Whether `text` is blanks alone over a blank-padded char(n) column (column
// kind 6) of a text field: such a column holds it as the empty text, which
// is no key (an empty text is NULL, as on Oracle), and no key finds it.
bool conn_step_blank_char(long field_type, const char* type, const char* field, const char* text);
// Each key attribute of an object mapped by `map` is given its value as its
// column holds it (conn_step_as_held), so that the request looks it up,
// compares it, writes it and answers it as that value. False after message
// 22036 when a key of a top-level request's own row is the empty text (not
// in a search by content; not its objid, nor a number a numbering scheme
// fills in), which its column holds as NULL and no key finds again, when a
// key is blanks alone over a char(n) column (conn_step_blank_char), or a
// decimal whose rounding to the column's scale
// has more digits before its point than the column holds (named as sent,
// with its rounding): the request is refused before anything is read or
// written.
bool conn_step_keys_as_held(GenBOHandler& h, BusinessObject& bo, Map* map);
