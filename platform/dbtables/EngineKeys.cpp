/*
 * Builds the engine's raw search keys from a record image and turns a cursor's indexes into index
 * definitions. BuildRawKey goes through the index's segments, finds the engine field behind each
 * name, hands the given values to the index handle and then asks for the finished key. The two
 * segment helpers reduce a failed call to 0 or empty text, whereas BuildRawKey and
 * ReadEngineIndexDefs return the first failing result of their own engine calls.
 */
#include "platform/dbtables/EngineKeys.h"

#include "platform/engine/TableDefinition.h"
#include "platform/runtime/Strings.h"

UNSIGNED16 IndexSegmentCount(ADSHANDLE index) {
  UNSIGNED16 count = 0;
  if (AdsGetNumSegments(index, &count) != AE_SUCCESS) return 0;
  return count;
}

String IndexSegmentFieldName(ADSHANDLE index, UNSIGNED16 segment) {
  char name[130] = {};
  UNSIGNED16 len = 129;
  if (AdsGetSegmentFieldname(index, segment, name, &len) != AE_SUCCESS) return String();
  return String(name, len);
}

UNSIGNED32 BuildRawKey(ADSHANDLE index, const TACEFieldDefs& defs, const Byte* image,
                       const std::vector<UNSIGNED16>& given, bool partial, std::vector<Byte>& key) {
  // The values are collected in the index handle itself, so it is reset first; otherwise parts of
  // an earlier key could remain in this one.
  if (UNSIGNED32 result = AdsInitRawKey(index)) return result;
  const UNSIGNED16 segments = IndexSegmentCount(index);
  for (UNSIGNED16 segment = 0; segment < segments; ++segment) {
    String name = IndexSegmentFieldName(index, segment);
    if (name.empty()) break;
    Integer position = defs.IndexOfName(name);
    // A segment that matches no engine field is passed over, as is one whose field was not given;
    // neither counts as an error.
    if (position < 0) continue;
    // The list runs parallel to defs, so it needs an entry for each engine field, not just for the
    // key fields.
    UNSIGNED16 count = given[static_cast<size_t>(position)];
    if (count == KeyFieldNotGiven) continue;
    const TACEFieldDef& def = defs.GetItem(position);
    const UNSIGNED8* bytes = image + def.Offset;
    // With 3 characters given in a 20-character field, a partial key passes 3 bytes and a full key
    // all 20. Other types go in raw at full length.
    UNSIGNED32 result = def.FieldType == ADS_STRING
                            ? AdsSetField(index, def.FieldNumber, bytes, partial ? count : def.Length)
                            : AdsSetFieldRaw(index, def.FieldNumber, bytes, def.Length);
    if (result) return result;
  }
  key.assign(ADS_MAX_KEY_LENGTH + 1, 0);
  UNSIGNED16 len = static_cast<UNSIGNED16>(key.size());
  if (UNSIGNED32 result = AdsBuildRawKey(index, key.data(), &len)) return result;
  key.resize(len);
  return AE_SUCCESS;
}

std::vector<String> SplitFieldList(const String& list) {
  std::vector<String> names;
  size_t start = 0;
  while (start <= list.size()) {
    // " A; ;B" gives "A" and "B". Without a further separator, end becomes the list's size and
    // start moves past it, which ends the loop.
    size_t end = list.find(';', start);
    if (end == String::npos) end = list.size();
    String name = Trim(list.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

namespace {

String ReadText(UNSIGNED32 (*call)(ADSHANDLE, char*, UNSIGNED16*), ADSHANDLE handle, UNSIGNED16 room) {
  std::vector<char> text(room + 1u, '\0');
  UNSIGNED16 len = static_cast<UNSIGNED16>(room);
  if (call(handle, text.data(), &len) != AE_SUCCESS) return String();
  return String(text.data(), len);
}

}  // namespace

UNSIGNED32 ReadEngineIndexDefs(ADSHANDLE cursor, TIndexDefs& defs) {
  TDefCollection::TInternalUpdate internal(defs);
  // The old definitions go before the engine is asked, so a failure leaves defs empty or holding
  // just the indexes read so far.
  defs.Clear();
  ADSHANDLE indexes[ADS_MAX_INDEXES] = {};
  UNSIGNED16 count = ADS_MAX_INDEXES;
  if (UNSIGNED32 result = AdsGetAllIndexes(cursor, indexes, &count)) return result;
  for (UNSIGNED16 i = 0; i < count; ++i) {
    ADSHANDLE index = indexes[i];
    String name = ReadText(AdsGetIndexName, index, 260);
    UNSIGNED16 segments = 0;
    if (UNSIGNED32 result = AdsGetNumSegments(index, &segments)) return result;
    String fields;
    for (UNSIGNED16 s = 0; s < segments; ++s) {
      char segment[511] = {};
      UNSIGNED16 len = 510;
      if (UNSIGNED32 result = AdsGetSegmentFieldname(index, s, segment, &len)) return result;
      if (!fields.empty()) fields += ";";
      fields += UpperCase(String(segment, len));
    }
    UNSIGNED16 descending = 0, unique = 0, caseInsensitive = 0;
    if (UNSIGNED32 result = AdsIsIndexDescending(index, &descending)) return result;
    if (UNSIGNED32 result = AdsIsIndexUnique(index, &unique)) return result;
    if (UNSIGNED32 result = EngineIsIndexCaseInsensitive(index, &caseInsensitive)) return result;
    TIndexOptions options;
    if (caseInsensitive == 1) options.Include(ixCaseInsensitive);
    if (descending == 1) options.Include(ixDescending);
    if (unique == 1) options.Include(ixUnique);
    defs.Add(name, fields, options);
  }
  return AE_SUCCESS;
}
