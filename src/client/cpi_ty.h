// Records of the client interface: object ids, traversal-map levels with
// their conditions and sort orders, query results and session options.
//
// Handles: a connection id and a state are longs (0 = none); an object is an
// opaque pointer of the object store.
//
// Null arguments: a call refuses a null pointer (or a state of 0) with the
// alert "Parameter number 'n', 'name' is invalid." (0x2c00009), unless the
// null has a meaning: an optional output (cpi_obj_id's outputs, the type of
// cpi_obj_get_field, the flags of the field reads, the connection id of a
// login, the answer of cpi_sess_validate_user, the name of
// cpi_sess_revert_user), no stream (the client's standard output), no state
// for a query or for cpi_state_install_callback (every state), no procedure
// for a state callback (the slot emptied) or for the field walk of
// cpi_qry_object_apply, no root for a query without a root level, no type
// name for a state's counts (every type), no field name for
// cpi_obj_check_dirty (the whole object), no time text (now), no collection
// (an empty one), nothing to free. Refused with codes of their own:
// cpi_sess_login's four names (0x2c0000c), cpi_obj_copy's output
// (0x2c00000), cpi_state_get_dbid's state (0x2c0001c).
//
// C and C++ hosts alike include these headers: records are plain structs with
// a typedef of the same name, constants are macros.
#pragma once

#include <stdint.h>

typedef struct cpi_ty_objid cpi_ty_objid;
typedef struct cpi_ty_fcond cpi_ty_fcond;
typedef struct cpi_ty_forder cpi_ty_forder;
typedef struct cpi_ty_level_entry cpi_ty_level_entry;
typedef struct cpi_ty_trav_map cpi_ty_trav_map;
typedef struct cpi_ty_qry_result cpi_ty_qry_result;
typedef struct cpi_ty_opt_value cpi_ty_opt_value;

// An object id, laid out as the object store's id record (three longs):
// word 0 holds the object type id in its low 17 bits, word 1 the database id
// number (0 = never saved), word 2 a further id part.
struct cpi_ty_objid {
  long type_word;
  long id_number;
  long id_ext;
};

#define CPI_OBJID_TYPE_MASK 0x1ffff

// Query operators of a condition: the core runtime's 26 query operators
// (0 to 25). A query hands the store the comparisons 0 to 5 and "is in" (9)
// as they are, the wildcard forms as LIKE / NOT LIKE patterns and "sounds
// like" as the store's sound-alike test; every other operator is refused.
#define CPI_OP_GREATER 0
#define CPI_OP_GREATER_EQUAL 1
#define CPI_OP_LESS 2
#define CPI_OP_LESS_EQUAL 3
#define CPI_OP_EQUAL 4
#define CPI_OP_NOT_EQUAL 5
#define CPI_OP_STARTS_WITH 6
#define CPI_OP_ENDS_WITH 7
#define CPI_OP_CONTAINS 8
#define CPI_OP_IN 9
#define CPI_OP_BETWEEN 10
#define CPI_OP_NOT_STARTS_WITH 11
#define CPI_OP_NOT_ENDS_WITH 12
#define CPI_OP_NOT_CONTAINS 13
#define CPI_OP_NOT_BETWEEN 14
#define CPI_OP_NOT_IN 15
#define CPI_OP_SOUNDS_LIKE 16
#define CPI_OP_COUNT 26

// One condition of a level: operator, field name or dotted field path of the
// level's type, value as text (an in-list for CPI_OP_IN).
struct cpi_ty_fcond {
  int32_t op;
  const char* field;
  const char* value;
};

// One sort order: field name or dotted path, and a direction byte.
struct cpi_ty_forder {
  const char* field;
  char direction;
};

// Level kinds.
#define CPI_KIND_RELATED 0    // related to its parent level's objects through rel_name
#define CPI_KIND_ROOT_REL 1   // related to the root through the relation
#define CPI_KIND_TYPE 4       // all objects of the named type
#define CPI_KIND_OPTION 32    // extra option handed down

// One level of a traversal map; the pointers stay the caller's.
struct cpi_ty_trav_map {
  const char* rel_name;         // kind 1 or parent-related levels
  const char* type_name;        // kind 4: the type queried
  int32_t parent;               // -1 = none
  int32_t kind;
  int32_t cond_count;
  cpi_ty_fcond* conds;
  char flag;                    // set by callers; not read by the query
  int32_t order_count;
  cpi_ty_forder* orders;
  cpi_ty_level_entry* result;   // output: this level's entry in the result
};

// A level of a query result, laid out as the community fetch's level record:
// object count, index of the level's first object in the result collection,
// done flag, the array of object handles.
struct cpi_ty_level_entry {
  long count;
  long fetch_word1;  // first index
  long fetch_word2;  // done flag
  void** objects;
};

// The result handle of a traversal-map query (freed by cpi_qry_free_results).
struct cpi_ty_qry_result {
  void* objects_col;            // the object collection of the whole query
  long levels;
  cpi_ty_level_entry* entries;
  char no_state;                // 1: the collection belongs to the community fetch
};

// Session options: 1 SQL log to a file, 2 SQL log to standard output,
// 3 message mode.
#define CPI_OPT_SQL_LOG_FILE 1L
#define CPI_OPT_SQL_LOG_STDOUT 2L
#define CPI_OPT_MSG_MODE 3L
#define CPI_OPT_FILE_NAME_SIZE 100

struct cpi_ty_opt_value {
  int32_t word;
  int16_t short_word;
  char flag;
  char file_name[CPI_OPT_FILE_NAME_SIZE];  // zero-ended
};
