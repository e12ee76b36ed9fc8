// Call interface: field values, editing, record locks and filters.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineText.h"

#include <charconv>
#include <cstring>

namespace {

// Reads and writes field values, edits and locks records, and sets filters, mostly by resolving a
// handle to a cursor and passing the call on. Reads take bytes from the cursor's current row:
// fixed-size fields from the record image, blobs from a separate list. Writes have up to three
// destinations: a statement parameter, a segment of an index key while the order is being built,
// or the cursor's record. The setters that accept statement handles test for one before they
// resolve a table, because a statement's field argument names a parameter and not a column.
CursorTarget T(ADSHANDLE h) { return Engine::Target(h); }

int FieldIndex(const CursorTarget& t, const AdsFieldRef& ref) { return t.object->FieldIndex(ref); }

// The index is expected to come from FieldIndex. The result refers into the cursor's schema and is
// not a copy.
const FieldDef& Field(const CursorTarget& t, int index) {
  return t.cursor->Schema().Fields()[static_cast<std::size_t>(index)];
}

// Points into the row's own image, so the pointer is good only as long as that row is unchanged.
// Blob contents are not found here but in row.blobs.
const unsigned char* FieldBytes(const RowData& row, const FieldDef& f) {
  return reinterpret_cast<const unsigned char*>(row.image.data()) + f.offset;
}

// Text gets a terminating NUL when the buffer has room for it.
void Terminate(UNSIGNED8* buffer, std::size_t size, UNSIGNED32 capacity) {
  // The capacity is the buffer size the caller passed in. Ten bytes in a buffer of 10 get no
  // terminator; in a buffer of 11, buffer[10] becomes 0.
  if (capacity > size) buffer[size] = 0;
}

std::string Input(const UNSIGNED8* buffer, UNSIGNED32 len) {
  // A null buffer is accepted only with length 0, where it means an empty value. The text is built
  // from the length, so NUL bytes inside it are kept.
  if (buffer == nullptr && len > 0) RaiseEngineError(AE_INVALID_ARGUMENT, "No value was given.");
  return buffer ? std::string(reinterpret_cast<const char*>(buffer), len) : std::string();
}

}  // namespace

UNSIGNED32 AdsGetField(ADSHANDLE handle, AdsFieldRef field, UNSIGNED8* buffer, UNSIGNED32* len, UNSIGNED16) {
  return EngineCall(__func__, [&] {
    RequireOut(len);
    // The length serves both ways: buffer size on entry, value size on return. It is saved here
    // because PutBytes is handed the same pointer, and the terminator test needs the original
    // size.
    const UNSIGNED32 capacity = *len;
    auto t = T(handle);
    int i = FieldIndex(t, field);
    const FieldDef& f = Field(t, i);
    const RowData& row = t.cursor->Row();
    const unsigned char* at = FieldBytes(row, f);
    // The usual kinds go from the image straight into the caller's buffer.
    if (f.type == ADS_STRING) {
      const std::size_t length = f.length;
      // The whole field width is returned, trailing blanks included. Zeros are replaced in the
      // caller's copy and not in the row, so a field of 4 holding "ab" and two zeros reads as "ab"
      // and two blanks.
      PutBytes(reinterpret_cast<const char*>(at), length, buffer, len);
      // A field never written holds zeros, shown as blanks.
      if (std::memchr(at, 0, length) != nullptr)
        for (std::size_t k = 0; k < length; ++k)
          if (buffer[k] == '\0') buffer[k] = ' ';
      Terminate(buffer, length, capacity);
      return;
    }
    // A null number skips this branch and is left to TextFromImage below.
    if ((f.type == ADS_INTEGER || f.type == ADS_AUTOINC || f.type == ADS_SHORTINT) && !RecordImage::IsNull(f, at)) {
      // A 32-bit number needs at most 11 characters, as in -2147483648, so 16 leaves room to
      // spare.
      char digits[16];
      const long number = f.type == ADS_SHORTINT ? RecordImage::ReadInt16(at) : RecordImage::ReadInt32(at);
      // std::to_chars writes no terminator, so the size is the distance to the returned end
      // pointer: 3 for -45.
      const std::size_t size = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
      PutBytes(digits, size, buffer, len);
      Terminate(buffer, size, capacity);
      return;
    }
    // Kept between calls, so reading a field costs no allocation.
    thread_local std::string value;
    if (f.IsBlob()) {
      // A slot without a blob reads as empty text, the same as a blob of length 0.
      const auto& blob = row.blobs[static_cast<std::size_t>(f.blobSlot)];
      value = blob ? *blob : std::string();
    } else {
      TextFromImage(f, at, value);
    }
    PutBytes(value, buffer, len);
    // Binary, image and raw values get no terminator, since a zero byte can be part of their data
    // and only the returned length marks their end.
    if (capacity > value.size() && f.type != ADS_BINARY && f.type != ADS_IMAGE && f.type != ADS_RAW)
      buffer[value.size()] = 0;
  });
}

// The length is in bytes without a terminator, so a caller who wants AdsGetField to end a 5-byte
// memo with NUL must pass a buffer of 6. A missing blob counts as 0, while a column that is not a
// blob is an error.
UNSIGNED32 AdsGetMemoLength(ADSHANDLE handle, AdsFieldRef field, UNSIGNED32* length) {
  return EngineCall(__func__, [&] {
    RequireOut(length);
    auto t = T(handle);
    const FieldDef& f = Field(t, FieldIndex(t, field));
    const RowData& row = t.cursor->Row();
    if (!f.IsBlob()) RaiseEngineError(AE_COLUMN_TYPE, "The column \"" + f.name + "\" is not a memo or blob.");
    const auto& blob = row.blobs[static_cast<std::size_t>(f.blobSlot)];
    *length = blob ? static_cast<UNSIGNED32>(blob->size()) : 0;
  });
}

UNSIGNED32 AdsGetBinaryLength(ADSHANDLE handle, AdsFieldRef field, UNSIGNED32* length) {
  return AdsGetMemoLength(handle, field, length);
}

// A varchar column is reported as a memo; every other type comes back as it is, without an error
// for columns that are not memos.
UNSIGNED32 AdsGetMemoDataType(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16* type) {
  return EngineCall(__func__, [&] {
    RequireOut(type);
    auto t = T(handle);
    const FieldDef& f = Field(t, FieldIndex(t, field));
    *type = f.type == ADS_MEMO || f.type == ADS_VARCHAR ? ADS_MEMO : f.type;
  });
}

// What counts as empty depends on the type: a blob that is missing or has no bytes, a string made
// up only of zeros and blanks, or, for the rest, an image that IsNull recognises.
UNSIGNED32 AdsIsEmpty(ADSHANDLE handle, AdsFieldRef field, UNSIGNED16* empty) {
  return EngineCall(__func__, [&] {
    RequireOut(empty);
    auto t = T(handle);
    const FieldDef& f = Field(t, FieldIndex(t, field));
    const RowData& row = t.cursor->Row();
    const unsigned char* at = FieldBytes(row, f);
    if (f.IsBlob()) {
      const auto& blob = row.blobs[static_cast<std::size_t>(f.blobSlot)];
      *empty = !blob || blob->empty();
    } else if (f.type == ADS_STRING) {
      bool blank = true;
      for (UNSIGNED32 k = 0; k < f.length; ++k)
        if (at[k] != 0 && at[k] != ' ') blank = false;
      *empty = blank;
    } else {
      *empty = RecordImage::IsNull(f, at);
    }
  });
}

UNSIGNED32 AdsSetField(ADSHANDLE handle, AdsFieldRef field, const UNSIGNED8* buffer, UNSIGNED32 len) {
  return EngineCall(__func__, [&] {
    auto t = T(handle);
    int i = FieldIndex(t, field);
    const FieldDef& f = Field(t, i);
    std::string value = Input(buffer, len);
    // While a key is being built, the value becomes a segment of that key and the record is left
    // untouched.
    if (t.order && t.order->Building()) {
      if (f.type == ADS_STRING) {
        // Only the part before the first NUL is the key text; without a NUL, find returns npos and
        // substr keeps everything. The length check comes after the cut, so NUL padding beyond the
        // field width does no harm.
        std::string text = value.substr(0, value.find('\0'));
        if (text.size() > f.length) RaiseEngineError(AE_COLUMN_VALUE, "The value is too long for column \"" + f.name + "\".");
        // A value given at the field's full length is the whole value, even when a NUL ends its
        // text early (an empty text): only a shorter value is a leading part.
        t.order->SetSegment(i, text, value.size() < f.length && text.size() < f.length);
        return;
      }
      // Other types are converted to their full record image, so they are never a leading part.
      std::string image(f.length, '\0');
      ImageFromText(f, value, reinterpret_cast<unsigned char*>(image.data()));
      t.order->SetSegment(i, image, false);
      return;
    }
    t.cursor->SetFieldText(i, value);
  });
}

UNSIGNED32 AdsSetTimeStampRaw(ADSHANDLE handle, AdsFieldRef field, const UNSIGNED8* buffer, UNSIGNED32 len) {
  return EngineCall(__func__, [&] {
    if (buffer == nullptr || len != 8) RaiseEngineError(AE_INVALID_ARGUMENT, "A date and time needs 8 bytes.");
    // The first four bytes hold the Julian day and the next four the milliseconds since midnight.
    // Day 0 stands for no value, and the milliseconds are then neither checked nor used.
    std::int32_t julian = RecordImage::ReadInt32(buffer), ms = RecordImage::ReadInt32(buffer + 4);
    if (julian != 0) {
      // Years 1 to 9999: the ISO texts that SQLite compares must keep four digits.
      if (julian < detail::JulianFromYmd(1, 1, 1) || julian > detail::JulianFromYmd(9999, 12, 31))
        RaiseEngineError(AE_INVALID_ARGUMENT, "Julian day " + std::to_string(julian) + " is outside years 1 to 9999.");
      // A day has 86400000 milliseconds, so 86399999 is the last one accepted.
      if (ms < 0 || ms >= 86400000)
        RaiseEngineError(AE_INVALID_ARGUMENT, std::to_string(ms) + " milliseconds are not a time of day.");
    }
    if (Statement* s = StatementOf(handle)) {
      // A parameter receives ISO text, while a table column below receives the eight bytes
      // unchanged.
      s->SetParameter(field, julian == 0 ? SqlValue::Null() : SqlValue::OfText(detail::IsoTimestamp(julian, ms)));
      return;
    }
    auto t = T(handle);
    int i = FieldIndex(t, field);
    const FieldDef& f = Field(t, i);
    if (f.type != ADS_TIMESTAMP) RaiseEngineError(AE_COLUMN_TYPE, "Column \"" + f.name + "\" is not a date and time.");
    if (julian == 0) t.cursor->SetFieldEmpty(i);
    else t.cursor->SetFieldImage(i, std::string(reinterpret_cast<const char*>(buffer), len));
  });
}

UNSIGNED32 AdsSetFieldRaw(ADSHANDLE handle, AdsFieldRef field, const UNSIGNED8* buffer, UNSIGNED32 len) {
  return EngineCall(__func__, [&] {
    // For a statement this call takes only the 8-byte date and time form; values of other lengths
    // are refused.
    if (Statement* s = StatementOf(handle)) {
      // A date-and-time parameter: (Julian day, milliseconds) as in the record image.
      if (buffer == nullptr || len != 8) RaiseEngineError(AE_INVALID_ARGUMENT, "A date and time needs 8 bytes.");
      std::int32_t julian = RecordImage::ReadInt32(buffer), ms = RecordImage::ReadInt32(buffer + 4);
      s->SetParameter(field, julian == 0 ? SqlValue::Null() : SqlValue::OfText(detail::IsoTimestamp(julian, ms < 0 ? 0 : ms)));
      return;
    }
    auto t = T(handle);
    int i = FieldIndex(t, field);
    const FieldDef& f = Field(t, i);
    std::string value = Input(buffer, len);
    if (value.size() > f.length) RaiseEngineError(AE_COLUMN_VALUE, "The value is too long for column \"" + f.name + "\".");
    if (t.order && t.order->Building()) {
      // Only a string may be shorter than its column, and it then serves as a leading part of the
      // key. Three bytes for a 4-byte integer are refused, because part of a number's image is not
      // a usable value.
      bool partial = f.type == ADS_STRING && value.size() < f.length;
      if (!partial && value.size() < f.length) RaiseEngineError(AE_COLUMN_VALUE, "Column \"" + f.name + "\" needs " + std::to_string(f.length) + " bytes.");
      t.order->SetSegment(i, value, partial);
      return;
    }
    t.cursor->SetFieldImage(i, value);
  });
}

// Empties whichever target the handle stands for: a parameter becomes SQL null, a key segment gets
// the null image of its type, and otherwise the record's field is emptied.
UNSIGNED32 AdsSetEmpty(ADSHANDLE handle, AdsFieldRef field) {
  return EngineCall(__func__, [&] {
    if (Statement* s = StatementOf(handle)) {
      s->SetParameter(field, SqlValue::Null());
      return;
    }
    auto t = T(handle);
    int i = FieldIndex(t, field);
    if (t.order && t.order->Building()) {
      std::string image(Field(t, i).length, '\0');
      RecordImage::WriteNull(Field(t, i), reinterpret_cast<unsigned char*>(image.data()));
      // The null image fills the whole field width, so it is passed as a complete segment.
      t.order->SetSegment(i, image, false);
      return;
    }
    t.cursor->SetFieldEmpty(i);
  });
}

UNSIGNED32 AdsSetRecord(ADSHANDLE handle, const UNSIGNED8* image, UNSIGNED32 len) {
  return EngineCall(__func__, [&] {
    if (image == nullptr) RaiseEngineError(AE_INVALID_ARGUMENT, "No record image.");
    T(handle).cursor->SetRecordImage(image, len);
  });
}

UNSIGNED32 AdsAppendRecord(ADSHANDLE handle) {
  return EngineCall(__func__, [&] { T(handle).cursor->Append(); });
}

UNSIGNED32 AdsWriteRecord(ADSHANDLE handle) {
  return EngineCall(__func__, [&] { T(handle).cursor->Write(); });
}

UNSIGNED32 AdsDeleteRecord(ADSHANDLE handle) {
  return EngineCall(__func__, [&] { T(handle).cursor->Delete(); });
}

UNSIGNED32 AdsCancelUpdate(ADSHANDLE handle) {
  return EngineCall(__func__, [&] { T(handle).cursor->Cancel(); });
}

UNSIGNED32 AdsLockRecord(ADSHANDLE handle, UNSIGNED32 recordNumber) {
  return EngineCall(__func__, [&] { T(handle).cursor->Lock(recordNumber); });
}

UNSIGNED32 AdsUnlockRecord(ADSHANDLE handle, UNSIGNED32 recordNumber) {
  return EngineCall(__func__, [&] { T(handle).cursor->Unlock(recordNumber); });
}

UNSIGNED32 AdsLockTable(ADSHANDLE handle) {
  return EngineCall(__func__, [&] { T(handle).cursor->LockTable(); });
}

UNSIGNED32 AdsUnlockTable(ADSHANDLE handle) {
  return EngineCall(__func__, [&] { T(handle).cursor->UnlockTable(); });
}

// A statement keeps its own last autoincrement value, so its handle is answered before any cursor
// is looked up.
UNSIGNED32 AdsGetLastAutoinc(ADSHANDLE handle, UNSIGNED32* value) {
  return EngineCall(__func__, [&] {
    RequireOut(value);
    if (Statement* s = StatementOf(handle)) {
      *value = s->LastAutoinc();
      return;
    }
    *value = T(handle).cursor->LastAutoinc();
  });
}

// ---- filters ----

UNSIGNED32 AdsSetFilter(ADSHANDLE table, const char* expression) {
  // A null expression is passed on as empty text.
  return EngineCall(__func__, [&] { T(table).cursor->SetFilter(expression ? expression : ""); });
}

UNSIGNED32 AdsGetFilter(ADSHANDLE table, char* expression, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    const Expression* filter = T(table).cursor->Filter();
    // Having no filter is reported as an error, so a caller can tell it from a filter whose text
    // is returned.
    if (!filter) RaiseEngineError(AE_NO_FILTER);
    PutText(filter->Text(), expression, len);
  });
}

UNSIGNED32 AdsClearFilter(ADSHANDLE table) {
  return EngineCall(__func__, [&] { T(table).cursor->ClearFilter(); });
}

UNSIGNED32 AdsSetAOF(ADSHANDLE table, const char* expression, UNSIGNED16) {
  return EngineCall(__func__, [&] { T(table).cursor->SetAof(expression ? expression : ""); });
}

// The AOF is held apart from the filter, so each has its own text, but a missing one raises the
// same AE_NO_FILTER.
UNSIGNED32 AdsGetAOF(ADSHANDLE table, char* expression, UNSIGNED16* len) {
  return EngineCall(__func__, [&] {
    const Expression* aof = T(table).cursor->Aof();
    if (!aof) RaiseEngineError(AE_NO_FILTER);
    PutText(aof->Text(), expression, len);
  });
}

UNSIGNED32 AdsClearAOF(ADSHANDLE table) {
  return EngineCall(__func__, [&] { T(table).cursor->ClearAof(); });
}

UNSIGNED32 AdsSetExact22(ADSHANDLE table, UNSIGNED16 exact) {
  // Any nonzero number switches exact comparison on.
  return EngineCall(__func__, [&] { T(table).cursor->SetExact(exact != 0); });
}

UNSIGNED32 AdsGetExact22(ADSHANDLE table, UNSIGNED16* exact) {
  return EngineCall(__func__, [&] {
    RequireOut(exact);
    *exact = T(table).cursor->Exact();
  });
}
