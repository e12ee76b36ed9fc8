// The per-field setting lines kept in string-list properties: one line per field, items
// separated by ";" (ControlType, LookupFields, LookupLinks) or by a tab (PictureMasks,
// Selected), flags written "T" or "F". The first item always names the field.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

class TStrings;

inline constexpr char kListItemSeparator = ';';
inline constexpr char kTabItemSeparator = '\t';

// The items of a line; the piece after the last separator is always one (so "" is one item).
std::vector<String> SplitSettingLine(const String& Line, char Separator);
// Item Index (counting from 0), or empty when the line has fewer items.
String SettingItem(const std::vector<String>& Items, size_t Index);
// A ControlType line: FIELD;Type[;Parameters], for example "PAID;CheckBox;T;F" or
// "NOTES;CustomEdit;MemoEdit1".
struct TwwControlTypeLine {
  String FieldName;
  String ControlType;
  std::vector<String> Parameters;

  static TwwControlTypeLine Parse(const String& Line);
};

// The first line of Lines whose first item is FieldName (ignoring case unless CaseSensitive);
// -1 when none or Lines is nil.
Integer FindSettingLine(TStrings* Lines, const String& FieldName, char Separator, bool CaseSensitive = false);
