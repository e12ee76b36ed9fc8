// Small Windows metafiles written record by record for tests: a red filled rectangle with a
// blue border from (10, 10) to (50, 40) and a blue line three units wide from (60, 25) to
// (95, 25), in a window of 100 × 50 units; and the RTF picture groups that hold them, shown
// 1500 × 750 twips (one unit a pixel at 96 dots per inch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace metafile_samples {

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

}  // namespace metafile_samples
