// A saved workbook's first sheet read back by a reader of its own (minizip and pugixml, none of
// the server's code): each cell by its reference, with its text (shared and inline strings
// resolved), whether that is a text, and its formula. The benchmarks compare both sides' files
// with it outside their timed loops.
#pragma once

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

struct TReadBackCell {
  std::string value;
  bool text = false;
  std::string formula;  // without its "="
};

// The part's bytes; empty when the archive lacks it.
inline std::string ReadBackPart(unzFile zip, const char* part) {
  std::string data;
  if (unzLocateFile(zip, part, 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return data;
  char buffer[65536];
  int n;
  while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  unzCloseCurrentFile(zip);
  return data;
}

// The cells of xl/worksheets/sheet1.xml; empty when the file cannot be read.
inline std::map<std::string, TReadBackCell> ReadBackSheetCells(const std::string& file) {
  std::map<std::string, TReadBackCell> cells;
  unzFile zip = unzOpen64(file.c_str());
  if (!zip) return cells;
  const std::string shared = ReadBackPart(zip, "xl/sharedStrings.xml"), sheet = ReadBackPart(zip, "xl/worksheets/sheet1.xml");
  unzClose(zip);
  std::vector<std::string> strings;
  pugi::xml_document sharedDoc, sheetDoc;
  if (!shared.empty() && sharedDoc.load_buffer(shared.data(), shared.size()))
    for (pugi::xml_node si : sharedDoc.child("sst").children("si")) {
      std::string text = si.child("t").text().get();
      for (pugi::xml_node run : si.children("r")) text += run.child("t").text().get();
      strings.push_back(text);
    }
  if (!sheetDoc.load_buffer(sheet.data(), sheet.size())) return cells;
  for (pugi::xml_node row : sheetDoc.child("worksheet").child("sheetData").children("row"))
    for (pugi::xml_node c : row.children("c")) {
      TReadBackCell cell;
      const std::string type = c.attribute("t").value();
      cell.formula = c.child("f").text().get();
      if (type == "s") {
        const long index = std::strtol(c.child("v").text().get(), nullptr, 10);
        cell.value = index >= 0 && static_cast<size_t>(index) < strings.size() ? strings[static_cast<size_t>(index)] : "?";
        cell.text = true;
      } else if (type == "inlineStr") {
        cell.value = c.child("is").child("t").text().get();
        cell.text = true;
      } else {
        cell.value = c.child("v").text().get();
        cell.text = type == "str";
      }
      cells[c.attribute("r").value()] = cell;
    }
  return cells;
}

// "A1"-style reference of a 1-based row and column (up to column ZZ).
inline std::string ReadBackReference(int row, int column) {
  std::string name;
  if (column > 26) name += static_cast<char>('A' + (column - 1) / 26 - 1);
  name += static_cast<char>('A' + (column - 1) % 26);
  return name + std::to_string(row);
}

// Whether a cell read back holds the number (to a millionth) or the text expected.
inline bool ReadBackMatches(const TReadBackCell& cell, const std::string& expected, bool number) {
  if (!number) return cell.text && cell.value == expected;
  if (cell.text || cell.value.empty()) return false;
  return std::fabs(std::strtod(cell.value.c_str(), nullptr) - std::strtod(expected.c_str(), nullptr)) < 1e-6;
}
