/*
 * Reads fields, blobs and the following record beside the dataset's own navigation, and hands
 * filter calls on to the dataset. Where an argument is checked, a bad one is answered with
 * InvalidParameter rather than an exception. OpenRecordBlob copies a blob whole into a
 * TRecordBlob, ReadRecordBlob serves pieces of that copy, and FreeRecordBlob gives it up, so the
 * pieces need neither the dataset nor the cursor.
 */
#include "platform/dbtables/CursorCalls.h"

#include <cstring>

#include "platform/runtime/Strings.h"

namespace {

// Built at the first call and returned by reference, so the setter replaces the same object that
// ReadValidityChecks asks.
TValidityCheckSource& ValidityCheckSource() {
  static TValidityCheckSource source;
  return source;
}

TField* FieldOfNumber(TBDEDataSet& dataSet, UNSIGNED16 fieldNo) {
  for (TField* field : *dataSet.Fields())
    if (field->FieldNo() == static_cast<Integer>(fieldNo)) return field;
  return nullptr;
}

}  // namespace

DBIResult ReadRecordField(TBDEDataSet& dataSet, UNSIGNED16 fieldNo, TRecordBuffer record, void* data, bool& blank) {
  const TACEFieldDefs& fields = dataSet.EngineFields();
  // Zero is refused before the subtraction below: field 1 is item 0, and field 0 would become item
  // -1.
  if (!record || fieldNo == 0 || fieldNo > fields.Count()) return DBIResults::InvalidParameter;
  const TACEFieldDef& def = fields.GetItem(fieldNo - 1);
  const Byte* raw = record + def.Offset;
  // The record holds only a four-byte marker for a blob, zero meaning none. data is not written;
  // the contents come through OpenRecordBlob.
  if (IsAdsBlobType(def.FieldType)) {
    SIGNED32 marker = 0;
    std::memcpy(&marker, raw, sizeof marker);
    blank = marker == 0;
    return DBIResults::Success;
  }
  blank = detail::IsFieldEmpty(raw, def.Length, def.FieldType, ADS_ADT);
  // A value that cannot be decoded, such as numeric text that is no number, is reported as blank
  // with Success.
  if (!blank && !detail::DecodeField(def, AdsFieldTypeOf(def), raw, data)) blank = true;
  return DBIResults::Success;
}

DBIResult OpenRecordBlob(TBDEDataSet& dataSet, TRecordBuffer record, UNSIGNED16 fieldNo, TRecordBlob& blob) {
  TField* field = FieldOfNumber(dataSet, fieldNo);
  if (!record || !field) return DBIResults::InvalidParameter;
  std::optional<String> contents = dataSet.BlobContents(record, field);
  // A blob without contents still opens, as an empty one, and its first read answers NothingRead.
  blob.contents = contents ? *contents : String();
  blob.open = true;
  return DBIResults::Success;
}

DBIResult ReadRecordBlob(const TRecordBlob& blob, UNSIGNED32 offset, UNSIGNED32 length, void* data, UNSIGNED32& read) {
  read = 0;
  if (!blob.open) return DBIResults::InvalidParameter;
  // This test also keeps the subtraction below from wrapping. With 10 bytes of contents, offset 8
  // and length 5 read 2 bytes and answer EndOfBlob, while offset 10 answers NothingRead.
  if (offset >= blob.contents.size()) return DBIResults::NothingRead;
  read = std::min<UNSIGNED32>(length, static_cast<UNSIGNED32>(blob.contents.size() - offset));
  std::memcpy(data, blob.contents.data() + offset, read);
  return read < length ? DBIResults::EndOfBlob : DBIResults::Success;
}

DBIResult FreeRecordBlob(TRecordBlob& blob) {
  if (!blob.open) return DBIResults::InvalidParameter;
  blob.contents.clear();
  blob.contents.shrink_to_fit();
  blob.open = false;
  return DBIResults::Success;
}

DBIResult ReadNextRecord(TBDEDataSet& dataSet, TRecordBuffer record) {
  if (!dataSet.Handle() || !record) return DBIResults::InvalidParameter;
  // The dataset finds its own record again at its next move.
  dataSet.CursorPosChanged();
  const ADSHANDLE order = dataSet.OrderHandle();
  if (UNSIGNED32 result = AdsSkip(order, 1)) return result;
  // Stepping past the last record is told by the end-of-file flag, not by the skip's result, so it
  // is asked before the buffer is filled.
  UNSIGNED16 atEnd = 0;
  if (UNSIGNED32 result = AdsAtEOF(order, &atEnd)) return result;
  if (atEnd) return DBIResults::EndOfTable;
  UNSIGNED32 length = static_cast<UNSIGNED32>(dataSet.RecordSize());
  return AdsGetRecord(order, record, &length);
}

DBIResult ReadWriteStamp(TBDEDataSet& dataSet, std::uint64_t& stamp) {
  if (!dataSet.Handle()) return DBIResults::InvalidParameter;
  return EngineGetWriteStamp(dataSet.Handle(), &stamp);
}

DBIResult ReadErrorText(DBIResult code, char* text) {
  String message = EngineErrorText(code);
  size_t length = std::min<size_t>(message.size(), 127);
  std::memcpy(text, message.data(), length);
  text[length] = '\0';
  return DBIResults::Success;
}

DBIResult ReadValidityChecks(const String& tableName, const String& driverType, std::vector<TValidityCheck>& checks) {
  checks.clear();
  if (!SameText(driverType, "PARADOX")) return DBIResults::InvalidParameter;
  // An empty std::function throws when called, so it is tested first.
  if (ValidityCheckSource()) checks = ValidityCheckSource()(tableName);
  return DBIResults::Success;
}

void SetValidityCheckSourceForTest(TValidityCheckSource source) { ValidityCheckSource() = std::move(source); }

DBIResult AddFilter(TBDEDataSet& dataSet, std::intptr_t clientData, UNSIGNED16 priority, bool canAbort,
                    std::span<const Byte> expression, TRecordFilterCallback callback, TFilterHandle& handle) {
  return dataSet.AddCursorFilter(clientData, priority, canAbort, expression, callback, handle);
}

DBIResult ActivateFilter(TBDEDataSet& dataSet, TFilterHandle handle) { return dataSet.SetCursorFilterActive(handle, true); }

DBIResult DeactivateFilter(TBDEDataSet& dataSet, TFilterHandle handle) {
  return dataSet.SetCursorFilterActive(handle, false);
}

DBIResult DropFilter(TBDEDataSet& dataSet, TFilterHandle handle) { return dataSet.DropCursorFilter(handle); }
