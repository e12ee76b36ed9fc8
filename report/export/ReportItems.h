// Device-neutral page items: what an export device makes of one report page and hands to a
// format writer. Lengths are mm thousandths from the page's top-left corner. Each item owns
// its font, pens, brush, picture, string lists and rich-text object; the writer frees the
// items at the end of each page.
#pragma once

#include <memory>

#include "platform/gui/Picture.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/StringList.h"
#include "report/export/ExtraRichEdit.h"

// Item kinds; kind k (1..7) is bit k - 1 of TReportExportItems.
constexpr Byte rkDropped = 0, rkText = 1, rkImage = 2, rkLine = 3, rkShape = 4, rkRichText = 5,
               rkBarCode = 6, rkCheckBox = 7;

class TReportItem : public TObject {
  KOVAR_CLASS(TReportItem, TObject)

  TReportItem() = default;

  Byte Kind = rkDropped;
  Integer Top = 0;
  Integer Left = 0;
  Integer Width = 0;
  Integer Height = 0;
  Integer TextOffset = 0;
  bool Transparent = true;
  TColor Color = clWhite;
};

class TReportTextItem : public TReportItem {
  KOVAR_CLASS(TReportTextItem, TReportItem)

  TReportTextItem() = default;

  bool AutoSize = false;
  Byte Alignment = 0;  // 0 left, 1 centre, 2 right
  TFont* Font() const { return &font_; }
  String Text;
  Byte DataKind = 0;  // 0 text, 1 date or time, 3 integer, 4 floating or currency
  bool WordWrap = false;
  Integer TextWidth = 0;
  Integer Leading = 0;
  TStringList* TabStopPositions() const { return &tabStopPositions_; }
  TStringList* WrappedText() const { return &wrappedText_; }
  bool IsMemo = false;

 private:
  // Held in the item, not beside it: a page makes and frees hundreds of text items.
  mutable TFont font_;
  mutable TStringList tabStopPositions_;
  mutable TStringList wrappedText_;
};

class TReportShapeItem : public TReportItem {
  KOVAR_CLASS(TReportShapeItem, TReportItem)

  TReportShapeItem() = default;

  TBrush* Brush() const { return brush_.get(); }
  TPen* Pen() const { return pen_.get(); }
  // 0 circle, 1 ellipse, 2 rectangle, 3 square, 4 rounded square, 5 rounded rectangle.
  Byte Shape = 2;
  Integer XCornerRound = 0;
  Integer YCornerRound = 0;

 private:
  std::unique_ptr<TBrush> brush_ = std::make_unique<TBrush>();
  std::unique_ptr<TPen> pen_ = std::make_unique<TPen>();
};

class TReportLineItem : public TReportItem {
  KOVAR_CLASS(TReportLineItem, TReportItem)

  TReportLineItem() = default;

  TPen* Pen() const { return pen_.get(); }
  bool DoubleLine = false;
  Byte Position = 1;  // 0 top, 1 left, 2 bottom, 3 right
  Integer Weight = 0;

 private:
  std::unique_ptr<TPen> pen_ = std::make_unique<TPen>();
};

constexpr Byte lpTopEdge = 0, lpLeftEdge = 1, lpBottomEdge = 2, lpRightEdge = 3;

class TReportImageItem : public TReportItem {
  KOVAR_CLASS(TReportImageItem, TReportItem)

  TReportImageItem() = default;

  TPicture* Picture() const { return picture_.get(); }
  bool Stretch = false;
  bool MaintainAspectRatio = false;
  bool Center = false;
  bool Scale = false;

 private:
  std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
};

class TReportRichTextItem : public TReportItem {
  KOVAR_CLASS(TReportRichTextItem, TReportItem)

  TReportRichTextItem() = default;

  // The item's rich text; owned once set.
  TExtraCustomRichEdit* RichEdit() const { return richEdit_.get(); }
  void SetRichEdit(std::unique_ptr<TExtraCustomRichEdit> value) { richEdit_ = std::move(value); }

 private:
  std::unique_ptr<TExtraCustomRichEdit> richEdit_;
};

// The items of one page, in page order. A plain list: the writer frees the items.
class TReportItemList : public TList {
 public:
  TReportItem* Item(int index) const { return static_cast<TReportItem*>(Items(index)); }
};

// The page geometry the device fills before each page; a Letter page by default.
struct TPageInfo {
  Integer PageWidth = 215900;
  Integer PageHeight = 279400;
  bool Landscape = false;
  Integer MarginTop = 6350;
  Integer MarginLeft = 6350;
  Integer MarginBottom = 6350;
  Integer MarginRight = 6350;
  bool LastPage = false;
  String DocumentName;
};

// A picture already written in this document. Two pictures are the same only when their CRC,
// their length and their MD5 digest all agree: a 32-bit CRC alone lets different pictures
// collide.
struct TImageCRC {
  String FileName;  // empty for writers that keep pictures inside the document
  Cardinal CRC = 0;
  Int64 Size = 0;
  String Digest;  // 16 bytes
};

// A font table entry of the RTF and PDF writers.
struct TFontInfo {
  String ObjectNumber;
  String BaseFont;
  String FontKey;
  String FaceName;
  Integer Charset = 0;
  bool TrueType = false;
  bool Embeddable = false;
  TFontStyles Style;
  Integer DescriptorFlags = 0;
};
