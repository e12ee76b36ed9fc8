/*
 * Cuts setting lines into items at a separator and finds the line whose first item names a field;
 * a missing item reads as empty text.
 */
#include "controls/foundation/SettingLines.h"

#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

std::vector<String> SplitSettingLine(const String& Line, char Separator) {
  std::vector<String> items;
  size_t start = 0;
  for (;;) {
    const size_t end = Line.find(Separator, start);
    // The rest of the line is the last item, so "A;;B" gives "A", "" and "B", and "A;" gives "A"
    // and "".
    if (end == String::npos) {
      items.push_back(Line.substr(start));
      return items;
    }
    items.push_back(Line.substr(start, end - start));
    start = end + 1;
  }
}

String SettingItem(const std::vector<String>& Items, size_t Index) {
  return Index < Items.size() ? Items[Index] : String();
}

TwwControlTypeLine TwwControlTypeLine::Parse(const String& Line) {
  std::vector<String> items = SplitSettingLine(Line, kListItemSeparator);
  TwwControlTypeLine line;
  line.FieldName = SettingItem(items, 0);
  line.ControlType = SettingItem(items, 1);
  // Guarded because begin() + 2 would pass the end of the items when the line holds only a field
  // name.
  if (items.size() > 2) line.Parameters.assign(items.begin() + 2, items.end());
  return line;
}

namespace {

// The first item of a line, without splitting the rest.
String FirstItem(const String& line, char separator) { return line.substr(0, line.find(separator)); }

}  // namespace

Integer FindSettingLine(TStrings* Lines, const String& FieldName, char Separator, bool CaseSensitive) {
  if (!Lines) return -1;
  for (int i = 0; i < Lines->Count(); ++i) {
    const String first = FirstItem(Lines->Strings(i), Separator);
    if (CaseSensitive ? first == FieldName : SameText(first, FieldName)) return i;
  }
  return -1;
}
