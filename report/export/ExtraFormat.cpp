// The writer base's document and page protocol, item filter, row bands, scratch buffer and
// picture files. The drawing operations are in ItemDrawing.cpp.
#include "report/export/ExtraFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <functional>

#include "platform/gui/Canvas.h"
#include "platform/gui/Jpeg.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Paths.h"
#include "report/export/ExportRoutines.h"
#include "report/export/Md5.h"

namespace {

// Tops this close belong to one row.
constexpr Integer kRowTolerance = 2000;

}  // namespace

TExtraFormat::TExtraFormat() : globalOptions_(std::make_unique<TExtraGlobalOptions>()) {}

TExtraFormat::~TExtraFormat() {
  FreeItems();
  FreeDocumentState();
}

// --- Protocol ------------------------------------------------------------------------------

void TExtraFormat::WriteString(const String& Bytes) {
  if (Bytes.empty()) return;
  assert(Stream);
  Stream->WriteBuffer(Bytes.data(), static_cast<Integer>(Bytes.size()));
}

void TExtraFormat::WriteItems(TReportItemList& List) { (void)List; }

void TExtraFormat::BeginDocument() {
  buffer_ = std::make_unique<TMemoryStream>();
  MakeCRCTable();
  imageCRCs_ = std::make_unique<std::vector<TImageCRC>>();
  imageIndex_.clear();
  Row = 0;
  Column = 0;
  PageCount = 0;
  ImageCount = 0;
}

void TExtraFormat::EndDocument() { FreeDocumentState(); }

void TExtraFormat::BeginPage() { ++PageCount; }

void TExtraFormat::EndPage() {
  WritePage();
  FreeItems();
}

void TExtraFormat::AbandonDocument() {
  FreeItems();
  FreeDocumentState();
  Stream = nullptr;
}

void TExtraFormat::FreeItems() {
  for (int i = items_.Count() - 1; i >= 0; --i) delete items_.Item(i);
  items_.Clear();
}

void TExtraFormat::FreeDocumentState() {
  buffer_.reset();
  imageCRCs_.reset();
  imageIndex_.clear();
}

// --- Items ---------------------------------------------------------------------------------

void TExtraFormat::SetItemBounds(TReportItem& Item, Integer Top, Integer Left, Integer Height, Integer Width) {
  Item.Top = Top;
  Item.Left = Left;
  Item.Width = Width;
  Item.Height = Height;
}

template <class T>
T* TExtraFormat::AddItem(Byte kind, Integer Top, Integer Left, Integer Height, Integer Width) {
  auto item = std::make_unique<T>();
  item->Kind = kind;
  SetItemBounds(*item, Top, Left, Height, Width);
  items_.Add(item.get());
  return item.release();
}

TReportTextItem* TExtraFormat::AddTextItem(Integer Top, Integer Left, Integer Height, Integer Width) {
  return AddItem<TReportTextItem>(rkText, Top, Left, Height, Width);
}

TReportImageItem* TExtraFormat::AddImageItem(Integer Top, Integer Left, Integer Height, Integer Width) {
  return AddItem<TReportImageItem>(rkImage, Top, Left, Height, Width);
}

TReportLineItem* TExtraFormat::AddLineItem(Integer Top, Integer Left, Integer Height, Integer Width) {
  return AddItem<TReportLineItem>(rkLine, Top, Left, Height, Width);
}

TReportShapeItem* TExtraFormat::AddShapeItem(Integer Top, Integer Left, Integer Height, Integer Width) {
  return AddItem<TReportShapeItem>(rkShape, Top, Left, Height, Width);
}

TReportRichTextItem* TExtraFormat::AddRichTextItem(Integer Top, Integer Left, Integer Height, Integer Width) {
  return AddItem<TReportRichTextItem>(rkRichText, Top, Left, Height, Width);
}

// --- Page processing -----------------------------------------------------------------------

void TExtraFormat::WritePage() {
  FilterItems();
  if (!RowBands) {
    WriteItems(items_);
    return;
  }
  items_.Sort([](void* a, void* b) {
    return CompareItemPosition(static_cast<TReportItem*>(a), static_cast<TReportItem*>(b));
  });
  WriteRowBands();
}

void TExtraFormat::FilterItems() {
  for (int i = 0; i < items_.Count(); ++i) {
    TReportItem& item = *items_.Item(i);
    if (item.Kind == rkText) MeasureTextItem(static_cast<TReportTextItem&>(item));
    else if (item.Kind == rkLine) FitLineItem(static_cast<TReportLineItem&>(item));
    if (item.Width <= 0 || item.Height <= 0) item.Kind = rkDropped;
    if (item.Kind == rkShape) {
      auto& shape = static_cast<TReportShapeItem&>(item);
      if (shape.Pen()->Style() == psClear && shape.Brush()->Style() == bsClear) item.Kind = rkDropped;
    }
    if (item.Kind >= rkText && item.Kind <= rkCheckBox &&
        !ItemsToExport.Contains(static_cast<TReportExportType>(item.Kind - 1)))
      item.Kind = rkDropped;
  }
}

int TExtraFormat::CompareItemPosition(TReportItem* Item1, TReportItem* Item2) {
  if (std::abs(Item1->Top - Item2->Top) > kRowTolerance) return Item1->Top > Item2->Top ? 1 : -1;
  if (Item1->Left == Item2->Left) return 0;
  return Item1->Left > Item2->Left ? 1 : -1;
}

void TExtraFormat::WriteRowBands() {
  int first = 0;
  while (first < items_.Count()) {
    const Integer top = items_.Item(first)->Top;
    TReportItemList band;
    int next = first;
    while (next < items_.Count() && std::abs(items_.Item(next)->Top - top) <= kRowTolerance)
      band.Add(items_.Item(next++));
    WriteItems(band);
    first = next;
  }
}

TCanvas* TExtraFormat::MeasureCanvas() {
  if (!measureBitmap_) measureBitmap_ = std::make_unique<TBitmap>(1, 1);
  return measureBitmap_->Canvas();
}

std::size_t TExtraFormat::TMeasuredFontHash::operator()(const TMeasuredFont& Font) const {
  std::size_t hash = std::hash<String>()(Font.Name);
  for (const Integer part : {Font.Height, Font.PixelsPerInch, Integer(Font.Pitch), Integer(Font.Style)})
    hash = hash * 31 + static_cast<std::size_t>(part);
  return hash;
}

TSize TExtraFormat::MeasureText(TFont& Font, const String& Text) {
  TMeasuredFont key{Font.Name(), Font.Height(), Font.PixelsPerInch(), Font.Pitch(), Font.Style().Bits()};
  auto found = advances_.find(key);
  if (found == advances_.end()) {
    MeasureCanvas()->SetFont(&Font);
    found = advances_.emplace(std::move(key), std::make_unique<TTextAdvances>(*MeasureCanvas())).first;
  }
  const TTextAdvances& advances = *found->second;
  if (const Integer width = advances.Width(Text); width >= 0) return {width, advances.Height()};
  TCanvas* canvas = MeasureCanvas();
  canvas->SetFont(&Font);
  return canvas->TextExtent(Text);
}

void TExtraFormat::MeasureTextItem(TReportTextItem& Item) {
  const Integer a = Item.Left;
  const Integer b = Item.Width;
  Integer d = b;
  Integer c = Item.Height;
  if (!Item.IsMemo) {
    const TSize extent = MeasureText(*Item.Font(), Item.Text);
    d = ScreenPixelsToMicrons(extent.cx);
    c = ScreenPixelsToMicrons(extent.cy);
  }
  Integer f = a;
  if (Item.Alignment == 1) f = a + b / 2 - d / 2;
  else if (Item.Alignment == 2) f = a + b - d;
  if (Item.AutoSize) {
    Item.Left = f;
    Item.Width = d;
    Item.Height = c;
  } else if (Item.IsMemo || Item.Width >= d) {
    Item.AutoSize = true;  // the text fits its box
  }
  Item.TextOffset = f - Item.Left;
  Item.TextWidth = d;
}

void TExtraFormat::FitLineItem(TReportLineItem& Item) {
  if (Item.Pen()->Style() == psClear) {
    Item.Kind = rkDropped;
    return;
  }
  const Integer penWidth = Item.Pen()->Width() > 0 ? Item.Pen()->Width() : 1;
  Integer thickness = ScreenPixelsToMicrons(penWidth) + 3;
  if (Item.DoubleLine) thickness *= 3;
  switch (Item.Position) {
    case lpTopEdge: Item.Height = thickness; break;
    case lpLeftEdge: Item.Width = thickness; break;
    case lpBottomEdge:
      Item.Top = Item.Top + Item.Height - thickness;
      Item.Height = thickness;
      break;
    case lpRightEdge:
      Item.Left = Item.Left + Item.Width - thickness;
      Item.Width = thickness;
      break;
    default: break;
  }
}

// --- Scratch buffer ------------------------------------------------------------------------

void TExtraFormat::WriteToBuffer(const String& Bytes) {
  if (Bytes.empty()) return;
  assert(buffer_);
  buffer_->WriteBuffer(Bytes.data(), static_cast<Integer>(Bytes.size()));
}

void TExtraFormat::CopyBufferToStream() {
  assert(buffer_ && Stream);
  Stream->CopyFrom(*buffer_, 0);
}

// --- Pictures ------------------------------------------------------------------------------

void TExtraFormat::MakeCRCTable() {
  for (Cardinal i = 0; i < 256; ++i) {
    Cardinal entry = i;
    for (int bit = 0; bit < 8; ++bit) entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
    crcTable_[i] = entry;
  }
}

namespace {

// The register starts at 0, not at all ones, and ends complemented: zlib complements on entry,
// so it is handed all ones.
Cardinal BytesCRC(const String& Bytes) {
  uLong crc = 0xFFFFFFFFu;
  const auto* at = reinterpret_cast<const Bytef*>(Bytes.data());
  for (std::size_t left = Bytes.size(); left > 0;) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc = crc32(crc, at, piece);
    at += piece;
    left -= piece;
  }
  return static_cast<Cardinal>(crc);
}

}  // namespace

Cardinal TExtraFormat::StreamCRC(TStream& Stream) { return BytesCRC(StreamBytes(Stream)); }

int TExtraFormat::FindImageCRC(TGraphic& Graphic, const String& FileName, bool AsBitmap) {
  TMemoryStream data;
  if (!AsBitmap) {
    Graphic.SaveToStream(data);
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(&Graphic)) {
    bitmap->SaveToStream(data);
  } else {
    TBitmap converted;
    converted.Assign(&Graphic);
    converted.SaveToStream(data);
  }
  if (!imageCRCs_) imageCRCs_ = std::make_unique<std::vector<TImageCRC>>();
  const String bytes = StreamBytes(data);
  TImageCRC image{FileName, BytesCRC(bytes), data.Size(), Md5Digest(bytes)};
  // The first earlier picture that agrees in all three.
  std::size_t first = imageCRCs_->size();
  const auto [from, to] = imageIndex_.equal_range(image.CRC);
  for (auto it = from; it != to; ++it) {
    const TImageCRC& earlier = (*imageCRCs_)[it->second];
    if (it->second < first && earlier.Size == image.Size && earlier.Digest == image.Digest) first = it->second;
  }
  if (first < imageCRCs_->size()) return static_cast<int>(first);
  imageIndex_.emplace(image.CRC, imageCRCs_->size());
  imageCRCs_->push_back(std::move(image));
  return -1;
}

void TExtraFormat::ForgetLastImage() {
  const std::size_t last = imageCRCs_->size() - 1;
  const auto [from, to] = imageIndex_.equal_range(imageCRCs_->back().CRC);
  for (auto it = from; it != to; ++it)
    if (it->second == last) {
      imageIndex_.erase(it);
      break;
    }
  imageCRCs_->pop_back();
}

String TExtraFormat::SaveImageAsJPEG(TBitmap& Bitmap, bool UseTextFileName) {
  String name = UseTextFileName ? NumberedFileName(ChangeFileExt(FileName, ".JPG"), ImageCount, false)
                                : "IMG" + FormatFloat("0000", ImageCount) + ".JPG";
  TJPEGImage jpeg;
  jpeg.Assign(&Bitmap);
  const int earlier = FindImageCRC(jpeg, name, false);
  if (earlier >= 0) return (*imageCRCs_)[static_cast<std::size_t>(earlier)].FileName;

  const String path = ExtractFilePath(FileName) + name;
  try {
    std::unique_ptr<TFileStream> file;
    try {
      file = std::make_unique<TFileStream>(path, fmCreate);
      jpeg.SaveToStream(*file);
    } catch (...) {
      if (file) {
        file.reset();
        DeleteFile(path);
      }
      throw;
    }
  } catch (const Exception&) {
    ForgetLastImage();  // nothing was written under the name
    throw Exception("File Error: " + name);
  }
  ++ImageCount;
  return name;
}
