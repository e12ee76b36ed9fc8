// Picture masks kept as lines of a PictureMasks list: FIELD, tab, mask, tab, AutoFill, tab,
// Flag, the two switches "T" or "F" (only "T" is true, a missing item is false). Flag is a
// second switch carried with the mask for the controls that read it. Field names match
// ignoring case. Datasets check their fields' masks before a record is posted.
#pragma once

#include "controls/foundation/DataSetProps.h"

class TComponent;
class TDataSet;

// The field's mask, AutoFill and Flag from the component's lines: an empty mask with both
// switches true when it has no line (or no list). A table's own picture for the field, where
// the table keeps one, wins when UseTableMask.
void GetFieldPictureMask(TComponent* Component, const String& FieldName, bool UseTableMask, bool& Flag,
                         bool& AutoFill, String& Mask);
// Writes the field's line: the parts whose Set... is false keep the line's values; an empty
// mask then deletes the line, another replaces it, or adds one when there was none. Nothing
// when the component has no PictureMasks list.
void SetFieldPictureMask(TComponent* Component, const String& FieldName, const String& Mask, bool SetFlag,
                         bool SetAutoFill, bool SetMask, bool Flag, bool AutoFill);
// Checks each field's text against its mask, in field order, skipping read-only fields. The
// first field whose text is not a whole value of its mask gets the focus, OnInvalidValue
// hears of it and the post fails with the library's message naming the field.
void ValidatePictureMasks(TDataSet* DataSet, const TwwInvalidValueEvent& OnInvalidValue);
// An empty text, or a whole value of the mask (matched without auto-fill).
bool IsPictureTextComplete(const String& Mask, const String& Text);
// The table's own picture for the field: a library table's Paradox picture; empty for every
// other dataset.
void GetParadoxPictureFor(TDataSet* Table, const String& FieldName, String& Picture);

namespace PictureMaskWarnings {
inline constexpr const char* TablePictureDefined = "Picture mask already defined in Paradox table. ";
}  // namespace PictureMaskWarnings
// For an edit given a mask for a field: when the field's table defines its own picture, warns
// and answers true, and the edit keeps the mask it had.
bool RefuseMaskForTablePicture(TDataSet* DataSet, const String& FieldName);
