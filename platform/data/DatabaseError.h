// The dataset framework's error: EDatabaseError, the raising helpers that prefix the
// component's name, and the framework's message texts.
#pragma once

#include "platform/runtime/Exceptions.h"

// A type of its own lets callers catch data errors apart from other exceptions.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Raises EDatabaseError; with a named component the text reads "Name: message".
[[noreturn]] void DatabaseError(const String& message, const String& componentName = String());

// Replaces each %s in order with the given arguments (the framework's messages use only %s).
String FormatMessage(const String& format, std::initializer_list<String> args);

namespace DBMessages {
// In all these texts the %s marks are filled by position, so rewording one must keep the order in
// which its callers pass the arguments. FieldByName raises this one; FindField returns null
// instead.
inline constexpr const char* FieldNotFound = "Field '%s' not found";
// Raised when a field is renamed, resized, given another kind or moved between datasets while the
// cursor is open.
inline constexpr const char* DataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* DataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* DataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* DataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* NotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* FieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* FieldRequired = "Field '%s' must have a value";
inline constexpr const char* RecordNotFound = "Record not found";
inline constexpr const char* BookmarkNotFound = "Bookmark not found";
// Field first, then type: AccessError passes the display name and the type's name.
inline constexpr const char* FieldAccessError = "Cannot access field '%s' as type %s";
inline constexpr const char* FieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char* FieldSizeMismatch = "Size mismatch for field '%s', expecting: %s actual: %s";
// Value first, then field, the order in which TField::RaiseFieldError passes them; a text used
// with that helper must keep to it.
inline constexpr const char* InvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline constexpr const char* InvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* InvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* InvalidDateTimeValue = "'%s' is not a valid date and time value for field '%s'";
// Four arguments: the value, the field, the lowest and the highest allowed value.
inline constexpr const char* FieldRangeError = "%s is not a valid value for field '%s'. The allowed range is %s to %s";
// Used both for a definition added twice and for a field whose name its dataset already has.
inline constexpr const char* DuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* FieldIndexError = "Field index out of range";
inline constexpr const char* FieldNameMissing = "Field name missing";
// Raised on reading or writing the data of a field that belongs to no dataset.
inline constexpr const char* DataSetMissing = "Field '%s' has no dataset";
inline constexpr const char* UnknownFieldType = "Field '%s' is of an unknown type";
inline constexpr const char* LookupInfoError = "Lookup information for field '%s' is incomplete";
// Raised by TDataSource::SetDataSet when the dataset's own data source is that same source.
inline constexpr const char* CircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* ParameterNotFound = "Parameter '%s' not found";
inline constexpr const char* UnknownParamType = "Parameter '%s' is of an unknown type";
inline constexpr const char* ParamBinaryNeedsSize = "Parameter '%s' needs its binary data with a size";
inline constexpr const char* IndexNotFound = "Index '%s' not found";
inline constexpr const char* NoIndexForFields = "No index for fields '%s'";
// For definitions, raised by TFieldDefs::Find; a missing field object gives FieldNotFound.
inline constexpr const char* FieldDefNotFound = "Field definition '%s' not found";
inline constexpr const char* NoBlobStream = "Dataset has no blob stream for field '%s'";
inline constexpr const char* NotBrowsing = "Dataset not in browse mode";
}  // namespace DBMessages
