#include "platform/automation/CellFormat.h"

#include "platform/runtime/NumberText.h"
#include "platform/runtime/SysUtils.h"

// The fields' bytes as they are: the key only tells formats apart, and is made at every
// format edit, so it is built without any number-to-text conversion.
String CellFormat::Key() const {
  String key;
  key.reserve(numberFormat.size() + fontName.size() + 2 + sizeof(Int64) * (16 + 2 * edges.size()));
  key += numberFormat;
  key += '\x01';
  key += fontName;
  key += '\x01';
  auto add = [&key](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  add(Int64{dateBuiltin});
  add(Double{fontSize});
  for (Int64 v : {Int64{fontColor}, Int64{bold}, Int64{italic}, Int64{underline}, Int64{strikethrough},
                  Int64{interiorColor}, Int64{pattern}, Int64{patternColor}, Int64{horizontalAlignment},
                  Int64{verticalAlignment}, Int64{indentLevel}, Int64{orientation}, Int64{shrinkToFit},
                  Int64{wrapText}}) {
    add(v);
  }
  for (const BorderEdge& e : edges) {
    add(Int64{e.lineStyle});
    add(Int64{e.weight});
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
