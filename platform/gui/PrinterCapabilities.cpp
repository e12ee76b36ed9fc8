/*
 * Answers questions about what a print queue offers, from its kept record, as a number or as a
 * packed array in the caller's buffer. A caller can ask twice: first with a null output for the
 * count, then with a buffer for that many entries. Codes, names and sizes are read from the same
 * list in the same order, so entry i in each speaks of the same paper or bin.
 */
#include "platform/gui/PrinterCapabilities.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/Geometry.h"

namespace {

// Cuts the name to length - 1 bytes, so that the slot ends in a zero: at most 63 of 64 for a
// paper, 23 of 24 for a bin.
void CopyName(char* slot, const String& name, Integer length) {
  std::memset(slot, 0, length);
  std::memcpy(slot, name.data(), std::min<std::size_t>(name.size(), length - 1));
}

// The count comes back whether or not output is given. Five papers as 16-bit codes fill 10 bytes.
template <typename T, typename Item, typename Fn>
Integer Fill(void* output, const std::vector<Item>& items, Fn value) {
  if (output) {
    T* out = static_cast<T*>(output);
    for (const Item& item : items) *out++ = value(item);
  }
  return static_cast<Integer>(items.size());
}

template <typename Item, typename Fn>
Integer FillNames(void* output, const std::vector<Item>& items, Integer length, Fn name) {
  if (output) {
    char* out = static_cast<char*>(output);
    for (const Item& item : items) {
      CopyName(out, name(item), length);
      // Slots have a fixed width, so the third paper name starts at byte 128.
      out += length;
    }
  }
  return static_cast<Integer>(items.size());
}

}  // namespace

Integer DeviceCapabilities(const String& device, const String& port, Word capability, void* output,
                           const TDeviceMode* mode) {
  (void)port;
  (void)mode;
  const auto printer = KeptPrinterQueueInfo(device);
  if (!printer) return -1;
  const auto& papers = printer->Papers;
  const auto& bins = printer->Bins;
  switch (capability) {
    case DC_FIELDS:
      // The same answer for each queue; whether a queue prints on both sides, say, is asked with
      // DC_DUPLEX.
      return DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
             DM_PRINTQUALITY | DM_YRESOLUTION | DM_DUPLEX | DM_COLLATE | DM_FORMNAME;
    case DC_PAPERS: return Fill<Word>(output, papers, [](const TPrinterPaper& p) { return p.Code; });
    case DC_PAPERNAMES:
      return FillNames(output, papers, PaperNameLength, [](const TPrinterPaper& p) { return p.Name; });
    case DC_PAPERSIZE:
      return Fill<TPoint>(output, papers, [](const TPrinterPaper& p) { return TPoint{p.Width, p.Height}; });
    case DC_BINS: return Fill<Word>(output, bins, [](const TPrinterBin& b) { return b.Code; });
    case DC_BINNAMES: return FillNames(output, bins, BinNameLength, [](const TPrinterBin& b) { return b.Name; });
    case DC_ENUMRESOLUTIONS:
      return Fill<TPoint>(output, printer->Resolutions, [](const TPoint& r) { return r; });
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      const TSize extent = capability == DC_MINEXTENT ? printer->CustomMin : printer->CustomMax;
      if (output) *static_cast<TPoint*>(output) = {extent.cx, extent.cy};
      // Width in the low 16 bits, height in the high: 2100 by 2970 gives 2970 * 65536 + 2100 =
      // 194644020.
      return (extent.cx & 0xFFFF) | (extent.cy << 16);
    }
    case DC_COPIES: return printer->MaxCopies;
    case DC_COLLATE: return printer->Collate ? 1 : 0;
    case DC_DUPLEX: return printer->Duplex ? 1 : 0;
    // Landscape is the portrait page turned a quarter counter-clockwise.
    case DC_ORIENTATION: return 90;
    case DC_COLORDEVICE: return printer->Color ? 1 : 0;
    case DC_TRUETYPE: return 1;
    case DC_VERSION: return 0x400;
    case DC_DRIVER: return 0x400;
    case DC_SIZE: return static_cast<Integer>(sizeof(TDeviceMode));
    case DC_EXTRA: return 0;
    case DC_FILEDEPENDENCIES: return 0;
    default: return -1;
  }
}
