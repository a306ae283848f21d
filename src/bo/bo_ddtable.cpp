// The table's collections: adding, finding and removing its records, and
// the bookkeeping of ids and view arrays.
#include "bo/bo_dd.h"
#include "bo/bo_ddutil.h"
#include "kclassic/kc_rec.h"

namespace KCLASSIC {

namespace {

// Keeps fields and relations reachable through several containers that share the same pointers, so
// adding, renaming and deleting a record must touch them together. Name look-ups fold the name
// with lowerKey and go to the name map, while id look-ups and loops by position miss the records
// entered by name alone. Records are detached from the containers first and deleted last, because
// detaching reads their name and id. Joins, indexes and binary fields sit in one array each and
// are deleted from there. A rename must be followed by the matching Rekey call before the record
// is detached.
KZString lowerKey(const KZString& name) {
  KZString key(name);
  key.MakeLower();
  return key;
}

// Gives the public getters their bounds check: with three records, positions 0 to 2 return one,
// and -1 or 3 returns null.
template <class T>
T* at(const KArray<T*, T*>& array, int i) {
  return (i >= 0 && i < array.GetSize()) ? array.GetAt(i) : nullptr;
}

template <class T, class I>
int posOf(const KArray<T*, T*>& array, const I* item) {
  for (int i = 0; i < array.GetSize(); ++i)
    if (static_cast<const I*>(array.GetAt(i)) == item) return i;
  return -1;
}

// Removes key from an id map only when it maps to record.
template <class M, class T>
void dropId(M& map, long id, T* record) {
  // Another record may have taken the same id since, as AddField and AddRelation overwrite the id
  // entry; that newer entry has to survive.
  T* held = nullptr;
  if (map.Lookup((unsigned long)id, held) && held == record) map.RemoveKey((unsigned long)id);
}

template <class T>
void removeFrom(KArray<T*, T*>& array, T* record) {
  int pos = posOf<T, T>(array, record);
  if (pos >= 0) array.RemoveAt(pos);
}

// Leaves the map full of dangling pointers, so the caller must empty it before anyone looks a
// record up.
template <class V>
void deleteValues(const KTypedPtrMap<KUtlMapStrNoCase2Ob, KZString, V*>& map) {
  KPOSITION pos = map.GetStartPosition();
  while (pos) {
    KZString key;
    V* value = nullptr;
    // Moves pos on before the value is deleted; an empty map has a null start position and skips
    // the loop.
    map.GetNextAssoc(pos, key, value);
    delete value;
  }
}

} // namespace

KIMPLEMENT_RUNTIMECLASS(KDdTable, KObject, 1, KDdTable::CreateObject)

KObject* KDdTable::CreateObject() { return new KDdTable(); }

// A null table gives null too, so the result of a failed dictionary look-up can be passed straight
// in.
KDdTable* dd_table_of(IDdTable* table) { return dynamic_cast<KDdTable*>(table); }

KDdTable::KDdTable(const KZString& name, const KZString& comment, const KZString& objGroup, int id, int flags)
    : m_strName(name), m_strComment(comment), m_strObjGroup(objGroup), m_lId(id), m_lFlags(flags) {}

KDdTable::KDdTable(KMsg& msg) { Read(msg); }

KDdTable::~KDdTable() { DeleteContents(); }

// Fields and relations are deleted through their name maps because the arrays and id maps may lack
// some of them; deleting through m_arrFields as well would free a field twice. The other three
// kinds are in no name map, so their arrays are walked. The containers are emptied afterwards,
// which leaves the table ready to be filled again.
void KDdTable::DeleteContents() {
  deleteValues(m_mapFieldsByName);
  deleteValues(m_mapRelsByName);
  for (int i = 0; i < m_arrJoins.GetSize(); ++i) delete m_arrJoins[i];
  for (int i = 0; i < m_arrIndexes.GetSize(); ++i) delete m_arrIndexes[i];
  for (int i = 0; i < m_arrBinaryFields.GetSize(); ++i) delete m_arrBinaryFields[i];
  m_mapFieldsByName.RemoveAll();
  m_mapFieldsById.RemoveAll();
  m_mapRelsByName.RemoveAll();
  m_mapRelsById.RemoveAll();
  m_arrFields.RemoveAll();
  m_arrRelations.RemoveAll();
  m_arrJoins.RemoveAll();
  m_arrIndexes.RemoveAll();
  m_arrBinaryFields.RemoveAll();
  m_arrDependentViews.RemoveAll();
  m_arrViewArray.RemoveAll();
}

int KDdTable::operator==(const KDdTable& o) const {
  // Compare respects letter case here, unlike the name look-ups, so tables named "Order" and
  // "order" are different.
  return m_strName.Compare(o.m_strName) == 0 && m_strComment.Compare(o.m_strComment) == 0 &&
         m_strObjGroup.Compare(o.m_strObjGroup) == 0 && m_lId == o.m_lId && m_lFlags == o.m_lFlags;
}

IDdField* KDdTable::GetField(int i) const { return at(m_arrFields, i); }
IDdField* KDdTable::GetBinaryField(int i) const { return at(m_arrBinaryFields, i); }
IDdRelation* KDdTable::GetRelation(int i) const { return at(m_arrRelations, i); }
IDdJoin* KDdTable::GetJoin(int i) const { return at(m_arrJoins, i); }
IDdIndex* KDdTable::GetIndex(int i) const { return at(m_arrIndexes, i); }

int KDdTable::FieldPos(const IDdField* field) const { return posOf(m_arrFields, field); }
int KDdTable::RelationPos(const IDdRelation* relation) const { return posOf(m_arrRelations, relation); }
int KDdTable::IndexPos(const IDdIndex* index) const { return posOf(m_arrIndexes, index); }
int KDdTable::JoinPos(const IDdJoin* join) const { return posOf(m_arrJoins, join); }

IDdField* KDdTable::FindField(long id) {
  // Stays null when the id is unknown, which is also the outcome for a field that AddField entered
  // by name only.
  KDdField* field = nullptr;
  m_mapFieldsById.Lookup((unsigned long)id, field);
  return field;
}

IDdField* KDdTable::FindField(const KZString& name) { return LookupField(name); }

KDdField* KDdTable::LookupField(const KZString& name) const {
  KDdField* field = nullptr;
  m_mapFieldsByName.Lookup(lowerKey(name), field);
  return field;
}

KDdRelation* KDdTable::LookupRelation(const KZString& name) const {
  KDdRelation* relation = nullptr;
  m_mapRelsByName.Lookup(lowerKey(name), relation);
  return relation;
}

KDdRelation* KDdTable::RelationById(long id) const {
  KDdRelation* relation = nullptr;
  m_mapRelsById.Lookup((unsigned long)id, relation);
  return relation;
}

// Returns the first key field in position order, or null when no field in m_arrFields is one.
IDdField* KDdTable::FindKeyField() const {
  for (int i = 0; i < m_arrFields.GetSize(); ++i)
    if (m_arrFields[i]->IsKeyField()) return m_arrFields[i];
  return nullptr;
}

IDdRelation* KDdTable::FindRelation(IDdDataDict* dict, const KZString& name) {
  // View relations are built on demand, so they must exist before the map is asked. The look-up by
  // id below does not start a build; it finds them only once something else has.
  if (IsViewRelation(name)) BuildViewRelations(dict, 0);
  return LookupRelation(name);
}

IDdRelation* KDdTable::FindRelation(IDdDataDict*, long id) { return RelationById(id); }

// A field whose name equals its physical name gets a position and an id entry as well as a name
// entry. One named "Cust" with physical name "cust_id" is reachable by name only. Adding the same
// field twice is harmless: it is not its own predecessor, and FieldPos keeps it from getting a
// second position.
void KDdTable::AddField(KDdField* field) {
  field->SetOwner(this);
  KZString key = lowerKey(field->GetName());
  KDdField* earlier = nullptr;
  if (m_mapFieldsByName.Lookup(key, earlier) && earlier != field) {
    // The earlier field must leave the containers while its name and id can still be read.
    // Pointers to it held elsewhere are invalid after this.
    DetachField(earlier);
    delete earlier;
  }
  if (field->GetName().Compare(field->GetPhysicalName()) == 0 && FieldPos(field) < 0) {
    m_arrFields.Add(field);
    m_mapFieldsById[(unsigned long)field->GetId()] = field;
  }
  m_mapFieldsByName.SetAt(key, field);
}

// Takes the field out without deleting it, and ends with the field in none of the four containers.
// The name entry is found under the present name, so a renamed field has to go through RekeyField
// first or its old entry stays behind.
void KDdTable::DetachField(KDdField* field) {
  KZString key = lowerKey(field->GetName());
  KDdField* held = nullptr;
  if (m_mapFieldsByName.Lookup(key, held) && held == field) m_mapFieldsByName.RemoveKey(key);
  dropId(m_mapFieldsById, field->GetId(), field);
  removeFrom(m_arrFields, field);
  removeFrom(m_arrBinaryFields, field);
}

void KDdTable::DestroyField(KDdField* field) {
  DetachField(field);
  delete field;
}

void KDdTable::RemoveField(const KZString& name) {
  if (KDdField* field = LookupField(name)) DestroyField(field);
}

// Binary fields stay out of the name map and are deleted from their own array. A field must
// therefore not be given to AddField as well, or DeleteContents would delete it twice.
void KDdTable::AddBinaryField(KDdField* field) {
  field->SetOwner(this);
  m_arrBinaryFields.Add(field);
}

void KDdTable::RemoveBinaryField(const KZString& name) {
  for (int i = 0; i < m_arrBinaryFields.GetSize(); ++i) {
    KDdField* field = m_arrBinaryFields[i];
    // This match respects letter case, unlike LookupField, and only the first binary field of that
    // name is removed.
    if (field->GetName().Compare(name) == 0) {
      m_arrBinaryFields.RemoveAt(i);
      delete field;
      return;
    }
  }
}

// The table takes ownership without looking for a duplicate name; CheckIndexArg does that when an
// index is created.
void KDdTable::AddIndex(KDdIndex* index) {
  index->SetOwner(this);
  m_arrIndexes.Add(index);
}

void KDdTable::DefineJoin(KDdJoin* join) {
  join->SetOwner(this);
  m_arrJoins.Add(join);
}

void KDdTable::AddRelation(KDdRelation* relation, int byNameOnly) {
  KZString key = lowerKey(relation->GetName());
  KDdRelation* held = nullptr;
  // Thrown before the owner or any container changes, so the refused relation is untouched and
  // still belongs to the caller.
  if (m_mapRelsByName.Lookup(key, held))
    throw new KErr(KERR_DD_DUP_RELATIONSHIP, "KDdTable::AddRelation", dd_s(relation->GetName()));
  relation->SetOwner(this);
  // With byNameOnly 0 the relation always gets a position and an id entry; otherwise only when its
  // name equals its physical name, as for fields.
  if (!byNameOnly || relation->GetName().Compare(relation->GetPhysicalName()) == 0) {
    m_arrRelations.Add(relation);
    m_mapRelsById[(unsigned long)relation->GetId()] = relation;
  }
  m_mapRelsByName.SetAt(key, relation);
}

// For callers that hand over a new relation and keep no pointer to it: the relation is either held
// by the table or deleted, and the error still reaches them.
void KDdTable::AdoptRelation(KDdRelation* relation, int byNameOnly) {
  try {
    AddRelation(relation, byNameOnly);
  } catch (...) {
    delete relation;
    throw;
  }
}

// Call it after the field has its new name. Only the name map changes; position and id entry stay.
// The new name must be free, since SetAt replaces an entry without deleting the field it held.
void KDdTable::RekeyField(KDdField* field, const KZString& oldName) {
  KZString oldKey = lowerKey(oldName);
  KDdField* held = nullptr;
  if (!m_mapFieldsByName.Lookup(oldKey, held) || held != field) return;
  // Removal comes first because a change of letter case alone, "cust" to "CUST", gives the same
  // key; the other way round would drop the new entry.
  m_mapFieldsByName.RemoveKey(oldKey);
  m_mapFieldsByName.SetAt(lowerKey(field->GetName()), field);
}

void KDdTable::RekeyRelation(KDdRelation* relation, const KZString& oldName) {
  KZString oldKey = lowerKey(oldName);
  KDdRelation* held = nullptr;
  if (!m_mapRelsByName.Lookup(oldKey, held) || held != relation) return;
  m_mapRelsByName.RemoveKey(oldKey);
  m_mapRelsByName.SetAt(lowerKey(relation->GetName()), relation);
}

void KDdTable::DestroyRelation(IDdDataDict* dict, KDdRelation* relation) {
  // The inverse must not keep a pointer to the relation it outlives.
  KDdTable* inverseTable = dict ? dd_table_of(dict->FindTable(relation->GetInverseTableName(), 1)) : nullptr;
  if (KDdRelation* inverse = inverseTable ? inverseTable->LookupRelation(relation->GetInverseName()) : nullptr) {
    // Clears the cache only when it points at this relation. Without a dictionary the inverse
    // table cannot be found and this step is skipped.
    if (inverse->CachedInverse() == relation) inverse->ForgetCaches();
  }
  KZString key = lowerKey(relation->GetName());
  KDdRelation* held = nullptr;
  if (m_mapRelsByName.Lookup(key, held) && held == relation) m_mapRelsByName.RemoveKey(key);
  dropId(m_mapRelsById, relation->GetId(), relation);
  removeFrom(m_arrRelations, relation);
  delete relation;
}

// Marks the relations named in an index's key list as indexed. Names that match no relation, such
// as plain fields, are passed over, and a piece longer than 1023 characters is cut before the
// look-up.
void KDdTable::ProcessIndexFields(const char* keyList) {
  constexpr int kMaxPiece = 1023;
  for (KZString& piece : dd_split_list(keyList)) {
    KZString name = piece.GetLength() > kMaxPiece ? piece.Left(kMaxPiece) : piece;
    if (KDdRelation* relation = LookupRelation(name)) relation->AddFlags(DD_REL_INDEXED);
  }
}

// Counts ordinary and binary fields together: ids 3 and 7 with a binary field 9 give 9. A table
// with neither gives -1. Fields held by name only are not counted.
long KDdTable::MaxFieldId() const {
  long max = -1;
  for (int i = 0; i < m_arrFields.GetSize(); ++i)
    if (m_arrFields[i]->GetId() > max) max = m_arrFields[i]->GetId();
  for (int i = 0; i < m_arrBinaryFields.GetSize(); ++i)
    if (m_arrBinaryFields[i]->GetId() > max) max = m_arrBinaryFields[i]->GetId();
  return max;
}

long KDdTable::MaxRelId() const {
  long max = -1;
  for (int i = 0; i < m_arrRelations.GetSize(); ++i)
    if (m_arrRelations[i]->GetId() > max) max = m_arrRelations[i]->GetId();
  return max;
}

void KDdTable::AddViewArray(long viewId) {
  // A view keeps no view array, so the call does nothing for one. An id already listed is not
  // added again, which is why RemoveViewId can stop at its first match.
  if (IsView()) return;
  for (int i = 0; i < m_arrViewArray.GetSize(); ++i)
    if (long(m_arrViewArray[i]) == viewId) return;
  m_arrViewArray.Add(uint32_t(viewId));
}

void KDdTable::RemoveViewId(long viewId) {
  for (int i = 0; i < m_arrViewArray.GetSize(); ++i) {
    if (long(m_arrViewArray[i]) == viewId) {
      m_arrViewArray.RemoveAt(i);
      return;
    }
  }
}

// Tells whether this table's fields or joins still refer to tableId. A join counts through both
// ends of its relation, the owning table and the inverse table; a join whose relation cannot be
// found counts as no use.
int KDdTable::TableIdInUse(IDdDataDict* dict, long tableId) {
  if (FieldsUseTable(tableId)) return 1;
  for (int i = 0; i < m_arrJoins.GetSize(); ++i) {
    KDdRelation* relation = m_arrJoins[i]->FindRel(dict);
    if (!relation) continue;
    if (relation->GetOwner() && relation->GetOwner()->GetId() == tableId) return 1;
    IDdTable* inverse = relation->GetInverseTable(dict, 0);
    if (inverse && inverse->GetId() == tableId) return 1;
  }
  return 0;
}

int KDdTable::FieldsUseTable(long tableId) const {
  for (int i = 0; i < m_arrFields.GetSize(); ++i)
    if (m_arrFields[i]->GetOriginTableId() == tableId) return 1;
  return 0;
}


// The caller's pointer is overwritten, not deleted, so a table it pointed to before must be owned
// elsewhere.
KArchive& operator>>(KArchive& ar, KDdTable*& table) {
  table = static_cast<KDdTable*>(ar.ReadObject(KRUNTIME_CLASS(KDdTable)));
  return ar;
}

// The class library's records resolve their columns' fields through the
// table from start-up.
namespace {
KDdField* find_record_field(KDdTable* table, const char* name) {
  return dynamic_cast<KDdField*>(table->FindField(KZString(name)));
}
// The comma expression runs the registration during static initialization and yields true; the
// constant exists only to make that call happen.
[[maybe_unused]] const bool record_finder_installed = (KUtlRecordSetFieldFinder(find_record_field), true);
} // namespace

} // namespace KCLASSIC
