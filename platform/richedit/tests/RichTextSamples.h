// Documents for rich-text tests. Small Windows metafiles written record by record: a red
// filled rectangle with a blue border from (10, 10) to (50, 40) and a blue line three units
// wide from (60, 25) to (95, 25), in a window of 100 × 50 units; the RTF picture groups that
// hold them, shown 1500 × 750 twips (one unit a pixel at 96 dots per inch); and a bordered
// table with merged cells and a nested table.
#pragma once

#include <QtGui/QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace richtext_samples {

class Bytes {
 public:
  std::vector<std::uint8_t> data;
  Bytes& U16(std::uint32_t v) {
    data.push_back(static_cast<std::uint8_t>(v));
    data.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Bytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Add(const Bytes& more) {
    data.insert(data.end(), more.data.begin(), more.data.end());
    return *this;
  }
  std::string Hex() const {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : data) {
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    return out;
  }
};

constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;  // COLORREF: 0x00BBGGRR

// A WMF record: its size in 16-bit words, its function, its parameter words.
inline Bytes WmfRecord(std::uint16_t function, std::vector<std::uint16_t> words) {
  Bytes r;
  r.U32(static_cast<std::uint32_t>(3 + words.size())).U16(function);
  for (std::uint16_t w : words) r.U16(w);
  return r;
}

// A WMF without the placeable header, as RTF's \wmetafile holds it.
inline Bytes SampleWmf() {
  Bytes records;
  records.Add(WmfRecord(0x020B, {0, 0}))                                     // window origin (y, x)
      .Add(WmfRecord(0x020C, {50, 100}))                                     // window extent (y, x)
      .Add(WmfRecord(0x02FC, {0, kRed & 0xFFFF, kRed >> 16, 0}))             // solid red brush: object 0
      .Add(WmfRecord(0x012D, {0}))                                           // selected
      .Add(WmfRecord(0x02FA, {0, 3, 0, kBlue & 0xFFFF, kBlue >> 16}))        // solid blue pen 3 wide: object 1
      .Add(WmfRecord(0x012D, {1}))                                           // selected
      .Add(WmfRecord(0x041B, {40, 50, 10, 10}))                              // rectangle (bottom, right, top, left)
      .Add(WmfRecord(0x0214, {25, 60}))                                      // move to (y, x)
      .Add(WmfRecord(0x0213, {25, 95}))                                      // line to (y, x)
      .Add(WmfRecord(0x0000, {}));                                           // end
  Bytes wmf;
  const auto words = static_cast<std::uint32_t>((18 + records.data.size()) / 2);
  wmf.U16(1).U16(9).U16(0x0300).U32(words).U16(2).U32(8).U16(0).Add(records);
  return wmf;
}

inline Bytes EmfRecord(std::uint32_t type, std::vector<std::uint32_t> values) {
  Bytes r;
  r.U32(type).U32(static_cast<std::uint32_t>(8 + 4 * values.size()));
  for (std::uint32_t v : values) r.U32(v);
  return r;
}

inline Bytes SampleEmf() {
  Bytes records;
  records.Add(EmfRecord(39, {1, 0, kRed, 0}))      // brush 1: solid red
      .Add(EmfRecord(37, {1}))
      .Add(EmfRecord(38, {2, 0, 3, 0, kBlue}))     // pen 2: solid, 3 wide, blue
      .Add(EmfRecord(37, {2}))
      .Add(EmfRecord(43, {10, 10, 50, 40}))        // rectangle (left, top, right, bottom)
      .Add(EmfRecord(27, {60, 25}))                // move to
      .Add(EmfRecord(54, {95, 25}))                // line to
      .Add(EmfRecord(14, {0, 16, 20}));            // end
  const auto total = static_cast<std::uint32_t>(88 + records.data.size());
  Bytes emf;
  emf.U32(1).U32(88)
      .U32(0).U32(0).U32(99).U32(49)               // bounds in device units, inclusive
      .U32(0).U32(0).U32(2645).U32(1322)           // frame in hundredths of a millimetre
      .U32(0x464D4520).U32(0x10000).U32(total).U32(9)
      .U16(3).U16(0).U32(0).U32(0).U32(0)
      .U32(1024).U32(768).U32(271).U32(203);       // reference device: pixels and millimetres
  return emf.Add(records);
}

inline std::string WmfPicture() {
  return "{\\pict\\wmetafile8\\picw2646\\pich1323\\picwgoal1500\\pichgoal750 " + SampleWmf().Hex() + "}";
}
inline std::string EmfPicture() {
  return "{\\pict\\emfblip\\picw2646\\pich1323\\picwgoal1500\\pichgoal750 " + SampleEmf().Hex() + "}";
}

// Three rows over edges at 2000, 4500 and 7000 twips, every cell with 30-twip borders: C1
// merged down into row 2, row 2's first two cells merged, and a table of two cells (800 and
// 1000 twips) nested in row 3's middle cell, written the way word processors write nested rows.
inline std::string TableRtf() {
  const std::string b = "\\clbrdrt\\brdrs\\brdrw30\\clbrdrl\\brdrs\\brdrw30\\clbrdrb\\brdrs\\brdrw30\\clbrdrr\\brdrs\\brdrw30";
  return "\\trowd\\trgaph108" + b + "\\cellx2000" + b + "\\cellx4500" + b + "\\clvmgf\\cellx7000"
         "\\pard\\intbl A1\\cell\\pard\\intbl B1\\cell\\pard\\intbl C1\\cell\\row"
         "\\trowd\\trgaph108" + b + "\\clmgf\\cellx2000" + b + "\\clmrg\\cellx4500" + b + "\\clvmrg\\cellx7000"
         "\\pard\\intbl A2\\cell\\pard\\intbl\\cell\\pard\\intbl\\cell\\row"
         "\\trowd\\trgaph108" + b + "\\cellx2000" + b + "\\cellx4500" + b + "\\cellx7000"
         "\\pard\\intbl A3\\cell\\pard\\intbl B3\\par"
         "\\pard\\intbl\\itap2 n1\\nestcell n2\\nestcell{\\*\\nesttableprops\\trowd\\trgaph60\\trleft2108" + b + "\\cellx2908" + b +
         "\\cellx3908\\nestrow}{\\nonesttables\\par}"
         "\\pard\\intbl\\itap1\\cell\\pard\\intbl C3\\cell\\row";
}

// What is wrong with a drawing of TableRtf() at 96 dots per inch, wherever it stands on the
// image: ink along every cell border, none across the merged cells, each cell's text inside
// its cell and nothing to the table's right. Empty when all holds.
inline std::string TableInkFaults(const QImage& image) {
  const auto dark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
  };
  // The table's left border: the first long run of ink down a column.
  int left = -1, top = 0, bottom = 0;
  for (int x = 0; x < image.width() && left < 0; ++x)
    for (int y = 0, run = 0; y < image.height(); ++y) {
      run = dark(x, y) ? run + 1 : 0;
      if (run >= 60 && !dark(x, y + 1)) {
        left = x;
        bottom = y;
        top = y - run + 1;
        break;
      }
    }
  if (left < 0) return "no table border found";
  std::vector<int> rows;  // the horizontal borders, seen inside the first column
  for (int y = top; y <= bottom; ++y)
    if (dark(left + 100, y) && !dark(left + 100, y - 1)) rows.push_back(y);
  if (rows.size() != 4) return "expected four horizontal borders, found " + std::to_string(rows.size());
  const auto inkDown = [&](int x, int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y) n += dark(x, y) || dark(x - 1, y) || dark(x + 1, y);
    return n;
  };
  const auto inkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += dark(left + x, y);
    return n;
  };
  std::string faults;
  // Cell edges at 2000, 4500 and 7000 twips: 133, 300 and 467 pixels from the left border.
  for (const int x : {300, 466})
    if (inkDown(left + x, top, bottom) < bottom - top - 2) faults += "no border down at " + std::to_string(x) + "; ";
  if (inkDown(left + 133, rows[0], rows[1]) < rows[1] - rows[0] - 2) faults += "no border between A1 and B1; ";
  if (inkDown(left + 133, rows[2], rows[3]) < rows[3] - rows[2] - 2) faults += "no border between A3 and B3; ";
  if (inkDown(left + 133, rows[1] + 3, rows[2] - 2) != 0) faults += "a border inside the cell merged across; ";
  for (int y = rows[0] + 3; y < rows[2] - 2; ++y)
    if (dark(left + 400, y)) {
      faults += "a border inside the cell merged down; ";
      break;
    }
  const struct {
    const char* name;
    int x0, y0, x1, y1;
  } cells[] = {{"A1", 4, rows[0] + 3, 130, rows[1] - 2},   {"B1", 136, rows[0] + 3, 297, rows[1] - 2},
               {"C1", 303, rows[0] + 3, 463, rows[1] - 2}, {"A2", 4, rows[1] + 3, 297, rows[2] - 2},
               {"A3", 4, rows[2] + 3, 130, rows[3] - 2},   {"B3", 136, rows[2] + 3, 297, rows[3] - 2},
               {"C3", 303, rows[2] + 3, 463, rows[3] - 2}};
  for (const auto& c : cells)
    if (inkIn(c.x0, c.y0, c.x1, c.y1) < 10) faults += std::string("no text in ") + c.name + "; ";
  if (inkIn(470, top, 600, bottom) != 0) faults += "ink right of the table; ";
  return faults;
}

}  // namespace richtext_samples
