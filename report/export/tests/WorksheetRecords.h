// Reading a written worksheet file as its records, typing expected bytes as hex, and the page
// texts the worksheet writer's tests place.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "report/export/ExtraFormat.h"

namespace sheettest {

// "09 04 0A 00" as bytes: pairs of hex digits; blanks anywhere are ignored.
inline String Hex(const String& pairs) {
  String digits;
  for (char c : pairs)
    if (c != ' ') digits += c;
  String bytes;
  for (std::size_t at = 0; at + 1 < digits.size(); at += 2)
    bytes += static_cast<char>(std::strtol(digits.substr(at, 2).c_str(), nullptr, 16));
  return bytes;
}

inline String Repeat(const String& bytes, int times) {
  String result;
  for (int i = 0; i < times; ++i) result += bytes;
  return result;
}

struct SheetRecord {
  int Id;
  String Body;
};

inline int WordAt(const String& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The file's records in order; a record running past the end fails the test.
inline std::vector<SheetRecord> Records(const String& file) {
  std::vector<SheetRecord> records;
  std::size_t at = 0;
  while (at + 4 <= file.size()) {
    const int id = WordAt(file, at), length = WordAt(file, at + 2);
    EXPECT_LE(at + 4 + static_cast<std::size_t>(length), file.size()) << "record " << id << " at " << at;
    records.push_back({id, file.substr(at + 4, static_cast<std::size_t>(length))});
    at += 4 + static_cast<std::size_t>(length);
  }
  EXPECT_EQ(at, file.size());
  return records;
}

inline std::vector<SheetRecord> RecordsWithId(const String& file, int id) {
  std::vector<SheetRecord> found;
  for (SheetRecord& record : Records(file))
    if (record.Id == id) found.push_back(std::move(record));
  return found;
}

// A text item in Arial 10 black (font index 0), 15 mm wide and 4 mm high.
inline TReportTextItem* AddText(TExtraFormat& writer, Integer top, Integer left, const String& text,
                                Byte dataKind = 0, Byte alignment = 0) {
  TReportTextItem* item = writer.AddTextItem(top, left, 4000, 15000);
  item->Text = text;
  item->DataKind = dataKind;
  item->Alignment = alignment;
  item->Font()->SetName("Arial");
  item->Font()->SetSize(10);
  item->Font()->SetColor(clBlack);
  return item;
}

}  // namespace sheettest
