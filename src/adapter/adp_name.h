// KAdpNameMapper: the fixed rules that turn the schema's logical names of
// object types, fields, relations and indexes into the physical names of
// tables, columns and indexes, and the pairs recorded from the dictionary.
// Each connection owns one and offers it as KAdpConnId::GetPhys.
//
// Threads: a mapper is used by the thread that drives its connection.
#pragma once

#include "kclassic/kc_map.h"
#include "kclassic/kc_zstr.h"
#include "orb_api.h"

struct typ_sch_srec;

class ORB_API KAdpNameMapper {
 public:
  // What is named: a number from 0 to 10, named in adp_name below.
  enum convert_type : long {};
  static constexpr short kMaxIndexLength = 18;

  KAdpNameMapper();

  // The physical name (empty when the type or server has no rule). number is
  // read by type 6 only, the type record (its name) by types 1 and 2 only.
  KCLASSIC::KZString GetPhys(KCLASSIC::KZString logical, convert_type type, long number,
                             typ_sch_srec* type_record) const;
  // Records logical under physical for types 0, 1, 3 and 5.
  void AddLogPhysPair(KCLASSIC::KZString logical, KCLASSIC::KZString physical, convert_type type);
  // The logical name recorded for physical, or the empty string.
  KCLASSIC::KZString GetLog(KCLASSIC::KZString physical, convert_type type) const;

 private:
  KCLASSIC::KMapStringToString* map_of(convert_type type);
  const KCLASSIC::KMapStringToString* map_of(convert_type type) const;

  KCLASSIC::KMapStringToString m_tables{10};
  KCLASSIC::KMapStringToString m_indexes{10};
  KCLASSIC::KMapStringToString m_columns{10};
  short m_maxIndexLength = kMaxIndexLength;
};

// The mapper's conversion kinds, as every caller of GetPhys and
// AddLogPhysPair passes them.
namespace adp_name {

constexpr KAdpNameMapper::convert_type kTable{0};         // the table of an object type
constexpr KAdpNameMapper::convert_type kIndex{1};         // an index on one field
constexpr KAdpNameMapper::convert_type kSearchIndex{2};   // the Oracle index on a field's search column
constexpr KAdpNameMapper::convert_type kColumn{3};        // a field's column
constexpr KAdpNameMapper::convert_type kSearchColumn{4};  // a field's search column
constexpr KAdpNameMapper::convert_type kRelColumn{5};     // a relation's column
constexpr KAdpNameMapper::convert_type kArrayTable{6};    // one binary-array table (number: the array)
constexpr KAdpNameMapper::convert_type kTempTable{7};     // the temporary copy of a table
constexpr KAdpNameMapper::convert_type kShortIndex{8};    // a short index name
constexpr KAdpNameMapper::convert_type kArrayIndex{9};    // the index of a binary-array table
constexpr KAdpNameMapper::convert_type kLinkIndex{10};    // an index of a link (many-to-many) table

}  // namespace adp_name
