// The object-state engine's message list "ost" (subsystem 32, ids 7200 to
// 7239; alert code 0x2000000 plus the index).
#pragma once

#include <string>

#include "store/dbs_oid.h"

constexpr long OST_SUBSYS = 32;
constexpr long OST_FIRST_ID = 7200;
constexpr long OST_LAST_ID = 7239;
constexpr long OST_NUM_MSGS = OST_LAST_ID - OST_FIRST_ID + 1;

constexpr long OST_BAD_APP_SIZE = 0x2000000;     // size
constexpr long OST_BAD_NAME = 0x2000001;         // state
constexpr long OST_BAD_OBJ_COL = 0x2000002;      // state
constexpr long OST_BAD_NUM_OBJS = 0x2000003;     // state
constexpr long OST_BAD_OBJ_ARRAY = 0x2000004;    // state
constexpr long OST_BAD_REL_COL = 0x2000005;      // state
constexpr long OST_BAD_NUM_RELS = 0x2000006;     // state
constexpr long OST_BAD_REL_ARRAY = 0x2000007;    // state
constexpr long OST_BAD_PARENT = 0x2000008;       // state
constexpr long OST_BAD_CHILD = 0x2000009;        // state
constexpr long OST_BAD_SIBLING = 0x200000a;      // state
constexpr long OST_BAD_NEXT = 0x200000b;         // state
constexpr long OST_BAD_APP_DATA = 0x200000c;     // state
constexpr long OST_RESET_NEW = 0x200000d;
constexpr long OST_REMOVE_CKPT = 0x200000e;
constexpr long OST_BAD_STATE = 0x200000f;
constexpr long OST_BAD_CALLBACK = 0x2000011;     // slot
constexpr long OST_ONLY_ALL_HNDLS = 0x2000013;
constexpr long OST_NULL_OBJID = 0x2000015;
constexpr long OST_DUP_OBJECT = 0x2000020;       // id word 0, id word 1, state
constexpr long OST_HELD_OBJECT = 0x2000021;      // type name, id, state
constexpr long OST_BAD_LEVEL_LIST = 0x2000022;   // "conditions" or "sort orders", level, count
constexpr long OST_NOT_RELATED = 0x2000023;      // from end, to end, relation
constexpr long OST_NOT_IN_STATE = 0x2000024;     // type name, id, state
constexpr long OST_RESULT_OBJECT = 0x2000025;    // object, query result
constexpr long OST_END_NO_ROW = 0x2000026;       // relation, from end, to end, the end without a row
constexpr long OST_INDEX_FAULT = 0x2000027;      // state, what was found

// Registers the list and its compiled-in texts.
long ost_str_init();
// An object as a message names it: "'asset' of id 191", or "new 'asset'"
// for an id without a number.
std::string ost_end_text(const obj_id& id);
// Pushes code with its arguments on the current alert stack; returns code.
long ost_alrt(const char* proc, long code, ...);
