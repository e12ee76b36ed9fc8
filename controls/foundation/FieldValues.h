// Field values and field types as the library's controls and datasets test them: a field's
// value in the engine's native form for a parameter, the texts a field type accepts, and the
// small questions about fields and datasets the controls ask everywhere.
#pragma once

#include <vector>

#include "platform/components/Events.h"
#include "platform/data/DataSetTypes.h"

class TDataSet;
class TField;
class TParam;

// Writes the field's value into Buffer in the engine's native form and gives it to Param:
// text (at most 32,767 characters) with its NUL for string and memo fields, 16 bits for
// smallint and word, 32 for integer and autoinc, 16-bit -1 or 0 for boolean, a double for
// float and currency, the 34-byte packed decimal of precision 32 with 4 places for BCD, the
// day number (1 January of year 1 is day 1) for a date, milliseconds since midnight for a
// time, and day number x 86,400,000 plus milliseconds as a double for a date-time. Buffer is
// sized for the value, so nothing is written past it. Other types leave Buffer empty and
// Param unchanged; no field gives an empty text.
void FieldValueToParam(TField* Field, TParam* Param, std::vector<Byte>& Buffer);

bool IsCalcOrLookupField(TField* Field);
// A calculated or lookup field, or one of a dataset outside the engine-table family that
// the library's filters run on (every dataset of ours is outside it).
bool IsCalcLookupOrNonBDEField(TField* Field);
// Whether Text reads as a value of the type: integer texts for the integer types, float
// texts for float, currency and BCD, date, time and date-time texts; anything for the rest.
bool IsValidTextForFieldType(TFieldType FieldType, const String& Text);
bool IsValidFieldText(TField* Field, const String& Text);
// As IsValidFieldText, but no field, or an empty text for a number, date or time, is invalid.
bool IsValidFieldValueText(TField* Field, const String& Text);
// Smallint, integer, word, float, currency and autoinc (not BCD).
bool IsNumericFieldType(TFieldType FieldType);
// False for bytes, varbytes, blob and graphic.
bool IsNonBinaryFieldType(TFieldType FieldType);
// A dataset is given and has the field, whatever the case of the name.
bool DataSetHasField(TDataSet* DataSet, const String& FieldName);
bool IsDataSetAssigned(TDataSet* DataSet);
Integer CompareDataSetBookmarks(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2);

// Gives a field's value in a record that need not be the current one (the record being
// filtered), as a parameter owned by the one who answers.
using TwwGetFieldValueFunc = TMethodRef<TParam*(const String& FieldName)>;
// The getter's answer; nil without a getter.
TParam* CallValueGetter(const TwwGetFieldValueFunc& Getter, const String& FieldName);
