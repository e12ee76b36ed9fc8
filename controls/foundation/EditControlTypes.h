// Finding the control that edits a field, from the ControlType lines of the field's dataset or
// of the control, and recognising rich-text blob fields and their plain text.
#pragma once

#include <memory>

#include "platform/components/Component.h"

class TCustomRichEdit;
class TField;
class TMemoryStream;
class TWinControl;

// "CustomEdit", "LookupCombo" or "Combo", ignoring case.
bool IsEditControlTypeName(const String& TypeName);
// The edit control named by the first ControlType line of Field whose type is an edit type or
// exactly "RichEdit", found among Owner's components. False, Control untouched, when there is
// no such line or the name is not an edit of Owner.
bool FindCustomEditControl(TComponent* Component, TComponent* Owner, TField* Field, TWinControl*& Control);
// A blob field that its dataset's ControlType lines mark "FIELD;RichEdit", or, with
// ReadContent, whose contents begin "{\rtf".
bool IsRichTextField(TField* Field, bool ReadContent);
// The plain text of RichText, read by a hidden rich edit. Stream and RichEdit are made on the
// first call (the rich edit owned by Owner, and shown inside it when it is a window control)
// and reused on later ones; without an Owner the caller frees RichEdit.
String RichTextToPlainText(TComponent* Owner, const String& RichText, std::unique_ptr<TMemoryStream>& Stream,
                           TCustomRichEdit*& RichEdit);
