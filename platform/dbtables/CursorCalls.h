// The cursor-level calls callers make on a dataset's cursor, beside the dataset's own methods:
// a field read from a record buffer with its blank flag, a blob of a record buffer opened, read
// and released, the next record read without moving the dataset, a result's message text, and
// a table's validity-check list. Strings are in the native character set (Windows-1252, which
// is also the engine's, so no conversion happens).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dbtables/BDEDataSet.h"

// Reads field fieldNo (1-based, the dataset's field number) of a record buffer into data in
// the field's native form; blank tells whether it is empty (data is then left alone).
DBIResult ReadRecordField(TBDEDataSet& dataSet, UNSIGNED16 fieldNo, TRecordBuffer record, void* data, bool& blank);

// A blob of a record buffer opened for reading.
struct TRecordBlob {
  String contents;
  bool open = false;
};
DBIResult OpenRecordBlob(TBDEDataSet& dataSet, TRecordBuffer record, UNSIGNED16 fieldNo, TRecordBlob& blob);
// Reads up to length bytes from offset: EndOfBlob when fewer remained (read says how many),
// NothingRead when none did.
DBIResult ReadRecordBlob(const TRecordBlob& blob, UNSIGNED32 offset, UNSIGNED32 length, void* data, UNSIGNED32& read);
DBIResult FreeRecordBlob(TRecordBlob& blob);

// Reads the record after the cursor's position into record (the engine image) and leaves the
// cursor there; the dataset keeps its current record. EndOfTable past the last record.
DBIResult ReadNextRecord(TBDEDataSet& dataSet, TRecordBuffer record);

// A figure that changes whenever the engine changes the dataset's table file, through any handle
// (EngineGetWriteStamp); values read from the table stay current while it stays the same.
DBIResult ReadWriteStamp(TBDEDataSet& dataSet, std::uint64_t& stamp);

// The message of a result code in text, cut to 127 characters and a NUL (text holds 128).
DBIResult ReadErrorText(DBIResult code, char* text);

// One validity check of a table's field.
struct TValidityCheck {
  UNSIGNED16 fieldNo = 0;
  bool required = false;
  String minValue, maxValue, defaultValue, picture;
};
// The validity checks of a table given by name and driver type ("PARADOX"). The engine keeps
// none, so the list is empty unless a test supplies one.
DBIResult ReadValidityChecks(const String& tableName, const String& driverType, std::vector<TValidityCheck>& checks);
using TValidityCheckSource = std::function<std::vector<TValidityCheck>(const String& tableName)>;
void SetValidityCheckSourceForTest(TValidityCheckSource source);

// Cursor filters on a dataset's cursor (see TBDEDataSet::AddCursorFilter): an expression blob
// or a record callback, added inactive; 0 drops every filter of the cursor.
DBIResult AddFilter(TBDEDataSet& dataSet, std::intptr_t clientData, UNSIGNED16 priority, bool canAbort,
                    std::span<const Byte> expression, TRecordFilterCallback callback, TFilterHandle& handle);
DBIResult ActivateFilter(TBDEDataSet& dataSet, TFilterHandle handle);
DBIResult DeactivateFilter(TBDEDataSet& dataSet, TFilterHandle handle);
DBIResult DropFilter(TBDEDataSet& dataSet, TFilterHandle handle = 0);
