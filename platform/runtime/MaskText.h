// The class library's edit masks applied to a stored value: "mask;save;blank".
// Mask characters: L l (letter), A a (letter or digit), C c (any), 0 9 # (digit), upper case
// required and lower case optional; \ makes the next character literal; : and / are the
// settings' time and date separators; _ is a space; ! lays short values out from the right;
// > and < are case directives of the edit control and take no place. Any other character is
// a literal. The second field "0" says stored values hold no literals.
#pragma once

#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Types.h"

// Lays `value` into the mask. When the mask stores literals, the value's literals are matched
// and missing characters padded with blanks; otherwise the literals are inserted between the
// value's characters. Missing characters become spaces.
String FormatMaskText(const String& editMask, const String& value);
String FormatMaskText(const String& editMask, const String& value, const TFormatSettings& settings);

// Whether stored values keep the mask's literals (the second field is not "0").
bool MaskGetMaskSave(const String& editMask);
// The blank character of the mask (its third field), '_' when absent.
char MaskGetMaskBlank(const String& editMask);
