// Selected lines: the layout a grid or a dialog exchanges with a dataset's fields, one line
// per shown field: FIELD, tab, display width, tab, title, and items of the control after it.
#pragma once

#include "platform/runtime/Types.h"

class TDataSet;
class TStrings;

// Shows the fields the lines name, in line order (line i puts its field at index i, even when
// earlier lines named missing fields), with the lines' widths and titles, and hides the rest.
// A width that is not a number raises the conversion error before any field changes.
void ApplySelectedToFields(TDataSet* DataSet, TStrings* Selected);
// One line per visible field, in field order.
void GetSelectedFromFields(TDataSet* DataSet, TStrings* Strings);
// The first line naming the field, ignoring case; false when none or Strings is nil.
bool FindFieldInSelected(TStrings* Strings, const String& FieldName, Integer& Index);
// The field whose DisplayLabel is the text, ignoring case and reading "~" as a blank on either
// side; empty when none.
void FieldNameFromDisplayLabel(TDataSet* DataSet, const String& DisplayLabel, String& FieldName);
