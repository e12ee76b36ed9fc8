#include "platform/automation/CellFormat.h"

#include "platform/runtime/NumberText.h"
#include "platform/runtime/SysUtils.h"

String CellFormat::Key() const {
  String key = numberFormat;
  key += '\x01';
  key += fontName;
  key += '\x01';
  auto add = [&key](Int64 v) {
    key += IntToStr(v);
    key += ',';
  };
  add(dateBuiltin);
  key += FloatToCText(fontSize, 17);
  key += ',';
  for (Int64 v : {Int64{fontColor}, Int64{bold}, Int64{italic}, Int64{underline}, Int64{strikethrough},
                  Int64{interiorColor}, Int64{pattern}, Int64{patternColor}, Int64{horizontalAlignment},
                  Int64{verticalAlignment}, Int64{indentLevel}, Int64{orientation}, Int64{shrinkToFit},
                  Int64{wrapText}}) {
    add(v);
  }
  for (const BorderEdge& e : edges) {
    add(e.lineStyle);
    add(e.weight);
  }
  return key;
}

FormatTable::FormatTable() { Intern(CellFormat()); }

int FormatTable::Intern(const CellFormat& format) {
  String key = format.Key();
  auto it = ids_.find(key);
  if (it != ids_.end()) return it->second;
  const int id = static_cast<int>(formats_.size());
  formats_.push_back(format);
  ids_.emplace(std::move(key), id);
  return id;
}
