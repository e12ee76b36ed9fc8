// A block of cells of one worksheet: it moves over the sheet by Address, reads and writes the
// block's text, formats what it points at and fills the sheet from a data model. Every setting is kept as a stored value; while
// the component is connected, setters also send it to the server's range and getters of the
// server-backed properties read it there.
#pragma once

#include <utility>

#include "office/DataSetModel.h"
#include "office/NestedCollection.h"
#include "platform/automation/Dispatch.h"
#include "platform/components/Sets.h"

KOVAR_DECLARE_EXCEPTION(ERangeException, Exception);

KOVAR_ENUM_TYPE(TOpXlFontAttributes, xlfaBold, xlfaItalic, xlfaUnderline, xlfaStrikethrough)
using TOpXlRangeFontAttributes = TSet<TOpXlFontAttributes>;
KOVAR_ENUM_TYPE(TOpXlCellOrientation, xlcoDownward, xlcoHorizontal, xlcoUpward, xlcoVertical, xlcoRotated)
KOVAR_ENUM_TYPE(TOpXlCellHorizAlign, xlchaGeneral, xlchaLeft, xlchaCenter, xlchaRight, xlchaFill, xlchaJustify,
                xlchaCenterAcrossSelection)
KOVAR_ENUM_TYPE(TOpXlCellVertAlign, xlcvaTop, xlcvaCenter, xlcvaBottom, xlcvaJustify, xlcvaDistributed)
KOVAR_ENUM_TYPE(TOpXlInteriorPatterns, xlipPatternAutomatic, xlipPatternChecker, xlipPatternCrissCross,
                xlipPatternDown, xlipPatternGray16, xlipPatternGray25, xlipPatternGray50, xlipPatternGray75,
                xlipPatternGray8, xlipPatternGrid, xlipPatternHorizontal, xlipPatternLightDown,
                xlipPatternLightHorizontal, xlipPatternLightUp, xlipPatternLightVertical, xlipPatternNone,
                xlipPatternSemiGray75, xlipPatternSolid, xlipPatternUp, xlipPatternVertical)
KOVAR_ENUM_TYPE(TOpXlBorderLineStyles, xlblsContinuous, xlblsDash, xlblsDashDot, xlblsDashDotDot, xlblsDot,
                xlblsDouble, xlblsLineStyleNone, xlblsSlantDashDot)
KOVAR_ENUM_TYPE(TOpXlBorders, xlbLeft, xlbRight, xlbTop, xlbBottom)
using TOpXlRangeBorders = TSet<TOpXlBorders>;
KOVAR_ENUM_TYPE(TOpXlBorderWeights, xlbwHairline, xlbwThin, xlbwMedium, xlbwThick)

using TColor = Integer;

class TOpExcelWorksheet;

// A block's address in A1 style without dollar signs ("B2:D4"), asked of the server.
String RelativeAddress(IDispatch* Block);

class TOpExcelRange : public TOpNestedCollectionItem {
  KOVAR_CLASS(TOpExcelRange, TOpNestedCollectionItem)
  // The defaults are stored values only: none of them is sent to the server.
  explicit TOpExcelRange(TCollection* Collection);

  // Binds to the stored address (A1, whose text is then read, when none is stored); a new
  // workbook gets the stored text written into it, an opened one gives its text.
  void Connect() override;
  void Activate() override;
  int GetVerbCount() const override { return 3; }
  String GetVerb(int Index) const override;
  // 0 Populate, 1 SelectRange, 2 SetFromSelection.
  void ExecuteVerb(int Index) override;

  // "You must be connected in order to access this property." while disconnected.
  ComPtr<IDispatch> GetRangeInterface() const;
  // Connected: the server's address of the block ("B2:D4"), which is kept; else the kept one.
  String Address();
  // Connected: moves the item to the block; an address the server refuses shows
  // "Invalid Range Address." and leaves the item where it was. Kept in every other case.
  void SetAddress(const String& Value);
  // The block's top-left cell ("B2"); raises while disconnected.
  String GetFirstCellAddress();
  // Connected: the text the block shows, "(N/A)" when its cells show different texts; kept.
  String SimpleText();
  // Connected: sent first and kept only when the server took it ("(N/A)" is only kept).
  void SetSimpleText(const String& Value);
  // Makes the block the server's selection; keeps the application visible when it was.
  void SelectRange();
  // Binds to the user's selection on the worksheet (the stored address stays).
  void SetFromSelection();

  // The data model Populate reads; the component clears it when the model is freed.
  TOpUnknownComponent* OfficeModel() const { return officeModel_; }
  void SetOfficeModel(TOpUnknownComponent* Value);
  // Fills the sheet from the item's first cell with the model's rows: a header row of the
  // column headers (bold, centred), then one row per model row at its outline level (summary
  // rows above), each column of the block fitted; the item ends bound to the whole block. The
  // model's read is ended, screen updating turned back on and the cursor restored on every
  // way out.
  void Populate();

  bool ClearOnMove() const { return clearOnMove_; }
  void SetClearOnMove(bool Value) { clearOnMove_ = Value; }
  const String& Name() const { return name_; }
  void SetName(const String& Value) { name_ = Value; }
  const String& FontName() const { return fontName_; }
  void SetFontName(const String& Value);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor Value);
  Integer FontSize() const { return fontSize_; }
  void SetFontSize(Integer Value);
  TOpXlRangeFontAttributes FontAttributes() const { return fontAttributes_; }
  void SetFontAttributes(TOpXlRangeFontAttributes Value);
  Integer IndentLevel() const { return indentLevel_; }
  void SetIndentLevel(Integer Value);
  TOpXlCellOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOpXlCellOrientation Value);
  bool ShrinkToFit() const { return shrinkToFit_; }
  void SetShrinkToFit(bool Value);
  Integer RotateDegrees() const { return rotateDegrees_; }
  void SetRotateDegrees(Integer Value);
  TOpXlCellHorizAlign HorizontalAlignment() const { return horizontalAlignment_; }
  void SetHorizontalAlignment(TOpXlCellHorizAlign Value);
  TOpXlCellVertAlign VerticalAlignment() const { return verticalAlignment_; }
  void SetVerticalAlignment(TOpXlCellVertAlign Value);
  Integer ColumnWidth() const { return columnWidth_; }
  void SetColumnWidth(Integer Value);
  Integer RowHeight() const { return rowHeight_; }
  void SetRowHeight(Integer Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TOpXlInteriorPatterns Pattern() const { return pattern_; }
  void SetPattern(TOpXlInteriorPatterns Value);
  TColor PatternColor() const { return patternColor_; }
  void SetPatternColor(TColor Value);
  TOpXlBorderLineStyles BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TOpXlBorderLineStyles Value);
  TOpXlRangeBorders Borders() const { return borders_; }
  void SetBorders(TOpXlRangeBorders Value);
  TOpXlBorderWeights BorderLineWeight() const { return borderLineWeight_; }
  void SetBorderLineWeight(TOpXlBorderWeights Value);
  bool WrapText() const { return wrapText_; }
  void SetWrapText(bool Value);

  static void Publish(TPublisher<TOpExcelRange>& p);

 private:
  TOpExcelWorksheet* WorksheetItem() const;
  bool SimpleTextStored() const { return simpleText_ != kNotApplicable; }
  // Put of `Value` on the range's member, or on the member of its Font or Interior.
  void PutOnRange(DISPID Member, const Variant& Value);
  void PutOnPart(DISPID Part, DISPID Member, const Variant& Value);
  // The stored weight on each edge in Borders, then the stored style (or none) on every edge.
  void SendBorderWeight();
  // One edge of the block (7 left, 10 right, 8 top, 9 bottom), through a fresh Borders.
  ComPtr<IDispatch> Edge(Integer Index) const;
  void SendBorderStyle();
  void SendOrientation();
  // The worksheet's Range with `Address` as both corners.
  ComPtr<IDispatch> SheetRange(const String& Address) const;
  // EModelException without a model, EInvalidCast for a component that is no data model.
  IOpDataModel* DataModel() const;
  // Writes the header and the model's rows below it; the number of rows written with the
  // header, and the widest row's column count.
  std::pair<Integer, Integer> WriteModelRows(IOpDataModel& Model, IDispatch* Block);
  void FitColumns(IDispatch* Block, Integer Count);

  static constexpr const char* kNotApplicable = "(N/A)";

  String fontName_;
  TColor fontColor_;
  Integer fontSize_ = 12;
  TOpXlRangeFontAttributes fontAttributes_;
  Integer indentLevel_ = 0;
  TOpXlCellOrientation orientation_ = xlcoHorizontal;
  bool shrinkToFit_ = false;
  Integer rotateDegrees_ = 0;
  TOpXlCellHorizAlign horizontalAlignment_ = xlchaLeft;
  TOpXlCellVertAlign verticalAlignment_ = xlcvaBottom;
  Integer columnWidth_ = 20;
  Integer rowHeight_ = 12;
  TColor color_;
  TOpXlInteriorPatterns pattern_ = xlipPatternNone;
  TColor patternColor_;
  TOpXlBorderLineStyles borderStyle_ = xlblsLineStyleNone;
  TOpXlBorderWeights borderLineWeight_ = xlbwHairline;
  TOpXlRangeBorders borders_;
  bool wrapText_ = false;
  String name_;
  TOpUnknownComponent* officeModel_ = nullptr;
  bool clearOnMove_ = false;
  bool connecting_ = false;
  String simpleText_;
  String address_;
};
