/*
 * Carries daylight-saving periods between memory, message text and an archive, and files them for
 * finding by zone and year. The record's GetKey and the find that takes a year both build the key
 * with bo_daylight_key, so a change of key form reaches filing and finding together. A find looks
 * in the local map first, then fetches and looks once more. The array and the map point to the
 * same records, which are deleted through the array.
 */
#include "bo/bo_daylight.h"

#include <ctime>

#include "bo/bo_bulkreq.h"
#include "kclassic/kc_err.h"
#include "kclassic/kc_odt.h"

namespace KCLASSIC {

namespace {

// Writing uses this pattern while reading goes through ParseDateTime, so a changed pattern must
// still be one that ParseDateTime can read.
constexpr const char* kWireDateFormat = "%Y-%m-%d %H:%M:%S";

// A date the writer could not give again (one before 1753 formats as
// "Invalid DateTime.") is refused as the text of an invalid date is.
KOleDateTime read_wire_date(KMsg& msg) {
  KZString text;
  msg.ReadString(text);
  KOleDateTime date;
  date.ParseDateTime(text);
  std::tm broken{};
  // The conversion is tried only to learn whether it succeeds; the broken-down fields are dropped.
  if (!KTmFromOleDate(date.m_dt, broken)) throw new KErr(KERR_ILLEGAL_ARGUMENT, "KDdDaylight::Read", "Invalid Date");
  return date;
}

} // namespace

KIMPLEMENT_RUNTIMECLASS(KDdDaylight, KObject, 1, KDdDaylight::CreateObject)

KObject* KDdDaylight::CreateObject() { return new KDdDaylight(); }

KDdDaylight::KDdDaylight(long id, const KZString& timezone, const KOleDateTime& dstStart, const KOleDateTime& dstEnd)
    : m_lId(int32_t(id)), m_strTimezone(timezone), m_dtStart(dstStart), m_dtEnd(dstEnd) {}

// A bad date throws out of the constructor, so no half-read record comes into being.
KDdDaylight::KDdDaylight(KMsg& msg) { Read(msg); }

// The copy constructor works through this operator, so a new member has to be copied here as well
// as compared, serialized, written and read.
KDdDaylight& KDdDaylight::operator=(const KDdDaylight& other) {
  m_lId = other.m_lId;
  m_strTimezone = other.m_strTimezone;
  m_dtStart = other.m_dtStart;
  m_dtEnd = other.m_dtEnd;
  return *this;
}

int KDdDaylight::operator==(const KDdDaylight& other) const {
  // The status counts too, so a null date and a valid date with the same m_dt number are
  // different.
  auto same = [](const KOleDateTime& a, const KOleDateTime& b) {
    return a.GetStatus() == b.GetStatus() && a.m_dt == b.m_dt;
  };
  return m_lId == other.m_lId && m_strTimezone.Compare(other.m_strTimezone) == 0 && same(m_dtStart, other.m_dtStart) &&
         same(m_dtEnd, other.m_dtEnd);
}

// Nothing separates the two parts: a zone "PST" with the year -1 gives "PST-1".
KZString bo_daylight_key(const KZString& timezone, long year) {
  KZString key;
  key.Format("%s%ld", static_cast<const char*>(timezone), year);
  return key;
}

KZString& KDdDaylight::GetKey(KZString& out) const {
  out = bo_daylight_key(m_strTimezone, m_dtStart.GetYear());
  return out;
}

// Loading goes by position, so both branches must keep one field order.
void KDdDaylight::Serialize(KArchive& ar) {
  if (ar.IsStoring())
    ar << m_lId << m_strTimezone << m_dtStart << m_dtEnd;
  else
    ar >> m_lId >> m_strTimezone >> m_dtStart >> m_dtEnd;
}

void KDdDaylight::Write(KMsg& msg) {
  msg.WriteLong(m_lId);
  msg.WriteString(m_strTimezone);
  msg.WriteString(m_dtStart.Format(kWireDateFormat));
  msg.WriteString(m_dtEnd.Format(kWireDateFormat));
}

// Takes the fields in the order Write sends them. They are assigned as they arrive, so a bad end
// date throws after the id, zone and start have already been replaced.
void KDdDaylight::Read(KMsg& msg) {
  long id = 0;
  msg.ReadLong(id);
  m_lId = int32_t(id);
  msg.ReadString(m_strTimezone);
  m_dtStart = read_wire_date(msg);
  m_dtEnd = read_wire_date(msg);
}

KArchive& operator>>(KArchive& ar, KDdDaylight*& daylight) {
  daylight = static_cast<KDdDaylight*>(ar.ReadObject(KRUNTIME_CLASS(KDdDaylight)));
  return ar;
}

KDdDaylightCompnt::KDdDaylightCompnt(long language, KSessionMgr* mgr)
    : KDdComponent(eDicDayLight, (unsigned long)language, mgr) {}

KDdDaylightCompnt::~KDdDaylightCompnt() { KDdDaylightCompnt::DeleteContents(); }

int KDdDaylightCompnt::GetDaylightCount() { return RecordCount(m_arrDaylights); }

IDdDaylight* KDdDaylightCompnt::GetDaylight(int index, int flags) {
  CheckLocalOnly(flags, "KDdDaylightCompnt::GetTable");
  return RecordAt(m_arrDaylights, index);
}

// The second look passes a null dict, which is fine because BO_DD_LOCAL_ONLY makes it return
// before dict is used; the same flag ends the recursion.
IDdDaylight* KDdDaylightCompnt::FindDaylight(KDdDict* dict, const KZString& key, int flags) {
  KDdDaylight* found = LookupByKey(m_mapByKey, key);
  if (found || (flags & BO_DD_LOCAL_ONLY)) return found;
  FetchMissing(dict, [&key](KDdBulkRequest& r) { r.AddDaylightRequest(key); });
  return FindDaylight(nullptr, key, BO_DD_LOCAL_ONLY);
}

IDdDaylight* KDdDaylightCompnt::FindDaylight(KDdDict* dict, const KZString& timezone, long year, int flags) {
  return FindDaylight(dict, bo_daylight_key(timezone, year), flags);
}

void KDdDaylightCompnt::AddDaylight(KDdDaylight* daylight) {
  KZString key;
  FileByKey(m_mapByKey, m_arrDaylights, daylight, daylight->GetKey(key));
}

// The map holds dangling pointers between the two steps, so the lock covers both.
void KDdDaylightCompnt::DeleteContents() {
  KUtlCrSync hold(m_csLock);
  DeleteRecords(m_arrDaylights);
  m_mapByKey.RemoveAll();
}

// Loaded records go through AddDaylight, which rebuilds the map; only the records themselves are
// handed over for storing.
void KDdDaylightCompnt::Serialize(KArchive& ar) {
  bo_compnt_serialize_records(ar, m_arrDaylights, [this](KDdDaylight* d) { AddDaylight(d); });
}

} // namespace KCLASSIC
