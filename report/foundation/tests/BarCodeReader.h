// Reading rendered barcodes back with an independent reader, zbar's zbarimg, and drawing a
// barcode command into a bitmap of its own at a chosen resolution for it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/Streams.h"
#include "report/foundation/DrawBarCode.h"

namespace barcodetest {

inline bool ZbarInstalled() { return !printtest::Run("command -v zbarimg").empty(); }

// The symbols zbarimg finds in a PNG file, one "TYPE:data" line each, sorted (its own order
// follows its scan, not the page). The add-on decoders are off unless switched on; UPC-A and
// UPC-E are reported as themselves (an EAN-13 beginning with 0 is a UPC-A).
inline std::vector<std::string> ZbarRead(const std::string& pngFile) {
  const std::string typed = printtest::Run(
      "zbarimg -q -Sean2.enable -Sean5.enable -Supca.enable -Supce.enable -Si25.min-length=2 "
      "-Scode39.min-length=1 -Scodabar.min-length=1 '" + pngFile + "' 2>/dev/null");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < typed.size()) {
    const size_t end = typed.find('\n', start);
    lines.push_back(typed.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The symbols of each of several PNG files, as ZbarRead gives them, read by one zbarimg run:
// the reader's start-up costs far more than a small picture's scan. A file without symbols
// has no source in the report and reads as none.
inline std::vector<std::vector<std::string>> ZbarReadEach(const std::vector<std::string>& pngFiles) {
  std::vector<std::vector<std::string>> symbols(pngFiles.size());
  if (pngFiles.empty()) return symbols;
  std::string command =
      "zbarimg -q --xml -Sean2.enable -Sean5.enable -Supca.enable -Supce.enable -Si25.min-length=2 "
      "-Scode39.min-length=1 -Scodabar.min-length=1";
  for (const std::string& file : pngFiles) command += " '" + file + "'";
  const std::string xml = printtest::Run(command + " 2>/dev/null");
  const std::string sourceTag = "<source href='", symbolTag = "<symbol type='", dataTag = "<data><![CDATA[";
  for (std::size_t at = xml.find(sourceTag); at != std::string::npos;) {
    const std::size_t hrefStart = at + sourceTag.size();
    const std::string href = xml.substr(hrefStart, xml.find('\'', hrefStart) - hrefStart);
    const std::size_t end = std::min(xml.find("</source>", hrefStart), xml.size());
    const auto file = std::find(pngFiles.begin(), pngFiles.end(), href);
    for (std::size_t s = xml.find(symbolTag, hrefStart); file != pngFiles.end() && s < end;
         s = xml.find(symbolTag, s + 1)) {
      const std::size_t typeStart = s + symbolTag.size();
      const std::string type = xml.substr(typeStart, xml.find('\'', typeStart) - typeStart);
      const std::size_t data = xml.find(dataTag, typeStart);
      if (data >= end) break;
      const std::size_t dataStart = data + dataTag.size();
      symbols[file - pngFiles.begin()].push_back(type + ":" + xml.substr(dataStart, xml.find("]]>", dataStart) - dataStart));
    }
    at = xml.find(sourceTag, end);
  }
  for (auto& found : symbols) std::sort(found.begin(), found.end());
  return symbols;
}

inline void SavePng(TBitmap& bitmap, const std::string& file) {
  TFileStream stream(file, fmCreate);
  bitmap.SaveToPng(stream);
}

// The command drawn at dpi with a white margin of a quarter inch round it.
inline std::unique_ptr<TBitmap> RenderBarCode(TppDrawBarCode& barCode, Integer dpi) {
  TBitmap probe(1, 1);
  barCode.PaintBarCode(probe.Canvas(), 0, 0, false, dpi, dpi);
  const bool vertical = barCode.Orientation() == orTopToBottom || barCode.Orientation() == orBottomToTop;
  const Integer w = vertical ? barCode.SymbolHeight() : barCode.SymbolLength();
  const Integer h = vertical ? barCode.SymbolLength() : barCode.SymbolHeight();
  const Integer margin = dpi / 4;
  auto bitmap = std::make_unique<TBitmap>(w + 2 * margin, h + 2 * margin);
  bitmap->Canvas()->Brush()->SetColor(clWhite);
  bitmap->Canvas()->FillRect(TRect{0, 0, bitmap->Width(), bitmap->Height()});
  barCode.PaintBarCode(bitmap->Canvas(), margin, margin, true, dpi, dpi);
  bitmap->Canvas()->ReleasePainter();
  return bitmap;
}

inline std::string TempPng(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / (name + ".png")).string();
}

}  // namespace barcodetest
