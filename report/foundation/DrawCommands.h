// The draw commands of a page that the foundation knows: texts for now. Their published
// properties are what archived and cached pages hold, so names, order and defaults are a
// stored format.
#pragma once

#include <memory>

#include "platform/gui/Edit.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Shapes.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ScriptRtti.h"

class TppDrawText : public TppDrawCommand {
  KOVAR_CLASS(TppDrawText, TppDrawCommand)
  TppDrawKind DrawKind() const override { return TppDrawKind::Text; }

  explicit TppDrawText(TComponent* aOwner);

  // The base part, then the text part when the source is a text too.
  void Assign(TPersistent* Source) override;
  // The base test, then alignment, font name, size and style, and the text in all its forms.
  bool IsEqual(TppDrawCommand* aDrawCommand) override;
  // Reads the alignment of older pages ("Alignment" as taLeftJustify, taCenter, taRightJustify).
  void DefineProperties(TFiler* Filer) override;
  // BandSaveNo and ComponentSaveNo as Format("%8d") texts, for text-file output order.
  String GetSaveOrderKey() const;

  // The older form of the alignment, kept in step with TextAlignment both ways.
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value) { autoSize_ = value; }
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  TppFont* Font() const { return font_.get(); }
  void SetFont(TppFont* value);
  bool ForceJustifyLastLine() const { return forceJustifyLastLine_; }
  void SetForceJustifyLastLine(bool value) { forceJustifyLastLine_ = value; }
  bool IsMemo() const { return isMemo_; }
  void SetIsMemo(bool value) { isMemo_ = value; }
  Integer Leading() const { return leading_; }
  void SetLeading(Integer value) { leading_ = value; }
  TStrings* TabStopPositions() const { return tabStopPositions_.get(); }
  void SetTabStopPositions(TStrings* value);
  const String& Text() const { return text_; }
  void SetText(const String& value) { text_ = value; }
  TppTextAlignment TextAlignment() const { return textAlignment_; }
  void SetTextAlignment(TppTextAlignment value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  TStrings* WrappedText() const { return wrappedText_.get(); }
  void SetWrappedText(TStrings* value);
  bool BandSave() const { return bandSave_; }
  void SetBandSave(bool value) { bandSave_ = value; }
  Integer BandSaveNo() const { return bandSaveNo_; }
  void SetBandSaveNo(Integer value) { bandSaveNo_ = value; }
  bool ComponentSave() const { return componentSave_; }
  void SetComponentSave(bool value) { componentSave_ = value; }
  Integer ComponentSaveNo() const { return componentSaveNo_; }
  void SetComponentSaveNo(Integer value) { componentSaveNo_ = value; }
  Integer SaveLength() const { return saveLength_; }
  void SetSaveLength(Integer value) { saveLength_ = value; }

  // The component that produced the command; not owned, not streamed.
  TComponent* TextComponent = nullptr;
  // Written by the screen device each time it renders the command.
  Integer RenderedFontHeight = 0;
  Integer RenderedLineHeight = 0;
  Integer RenderedLineWidth = 0;

  static void Publish(TPublisher<TppDrawText>& p);

 private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = false;
  TColor color_ = clWhite;
  std::unique_ptr<TppFont> font_ = std::make_unique<TppFont>();
  bool forceJustifyLastLine_ = false;
  bool isMemo_ = false;
  Integer leading_ = 0;
  std::unique_ptr<TStringList> tabStopPositions_ = std::make_unique<TStringList>();
  String text_;
  TppTextAlignment textAlignment_ = taLeftJustified;
  bool transparent_ = false;
  bool wordWrap_ = false;
  std::unique_ptr<TStringList> wrappedText_ = std::make_unique<TStringList>();
  bool bandSave_ = false;
  Integer bandSaveNo_ = 0;
  bool componentSave_ = false;
  Integer componentSaveNo_ = 0;
  Integer saveLength_ = 0;
};

// The value of a report variable. A look-ahead value (a total known only later) listens for
// the variable's later values: the highest sequence number wins, and a value under another
// key stops the listening for good.
class TppDrawVariable : public TppDrawText {
  KOVAR_CLASS(TppDrawVariable, TppDrawText)

  explicit TppDrawVariable(TComponent* aOwner);

  // Also the look-ahead key and switch, with a listener of its own subscribed wherever the
  // source's listens; the sequence number starts afresh.
  void Assign(TPersistent* Source) override;
  bool HasDeferredValue() override { return lookAhead_; }
  bool UpdateDeferredValue() override;

  bool LookAhead() const { return lookAhead_; }
  void SetLookAhead(bool value);
  const String& LookAheadKey() const { return lookAheadKey_; }
  void SetLookAheadKey(const String& value) { lookAheadKey_ = value; }
  Integer LookAheadSequence() const { return lookAheadSequence_; }
  // Listens for event 67 while LookAhead is on; null otherwise.
  TppCommunicator* LookAheadListener() const { return listener_; }

 private:
  void LookAheadEvent(TObject* Sender, TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams);

  bool lookAhead_ = false;
  String lookAheadKey_;
  Integer lookAheadSequence_ = 0;
  TppCommunicator* listener_ = nullptr;  // owned as a component
};

// A system variable: dates, times and page numbers, the page texts filled in once the page
// count is known.
class TppDrawVar : public TppDrawText {
  KOVAR_CLASS(TppDrawVar, TppDrawText)

  explicit TppDrawVar(TComponent* aOwner);
  void Assign(TPersistent* Source) override;
  // Two date or time variables are equal wherever they stand.
  bool IsEqual(TppDrawCommand* aDrawCommand) override;
  bool HasDeferredValue() override;
  bool UpdateDeferredValue() override;

  TppVarType VarType() const { return varType_; }
  void SetVarType(TppVarType value) { varType_ = value; }

  static void Publish(TPublisher<TppDrawVar>& p);

 private:
  TppVarType varType_ = vtDate;
};

// The older calculated value; its page-count kinds are filled in like those of TppDrawVar.
class TppDrawCalc : public TppDrawText {
  KOVAR_CLASS(TppDrawCalc, TppDrawText)

  explicit TppDrawCalc(TComponent* aOwner);
  void Assign(TPersistent* Source) override;
  bool HasDeferredValue() override { return true; }
  bool UpdateDeferredValue() override;

  TppCalcType CalcType() const { return calcType_; }
  void SetCalcType(TppCalcType value) { calcType_ = value; }

  static void Publish(TPublisher<TppDrawCalc>& p);

 private:
  TppCalcType calcType_ = ctDate;
};

// A rectangle, rounded rectangle, ellipse or their square forms.
class TppDrawShape : public TppDrawCommand {
  KOVAR_CLASS(TppDrawShape, TppDrawCommand)
  TppDrawKind DrawKind() const override { return TppDrawKind::Shape; }

  explicit TppDrawShape(TComponent* aOwner);
  void Assign(TPersistent* Source) override;
  // The base test, then brush, pen, shape and corners.
  bool IsEqual(TppDrawCommand* aDrawCommand) override;

  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* value) {
    if (value) brush_->Assign(value);
  }
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* value) {
    if (value) pen_->Assign(value);
  }
  TShapeType ShapeType() const { return shapeType_; }
  void SetShapeType(TShapeType value) { shapeType_ = value; }
  Integer XCornerRound() const { return xCornerRound_; }
  void SetXCornerRound(Integer value) { xCornerRound_ = value; }
  Integer YCornerRound() const { return yCornerRound_; }
  void SetYCornerRound(Integer value) { yCornerRound_ = value; }

  static void Publish(TPublisher<TppDrawShape>& p);

 private:
  std::unique_ptr<TBrush> brush_ = std::make_unique<TBrush>();
  std::unique_ptr<TPen> pen_ = std::make_unique<TPen>();
  TShapeType shapeType_ = stRectangle;
  Integer xCornerRound_ = 0;
  Integer yCornerRound_ = 0;
};

// A line along one edge of its rectangle, single or double, its thickness in points.
class TppDrawLine : public TppDrawCommand {
  KOVAR_CLASS(TppDrawLine, TppDrawCommand)
  TppDrawKind DrawKind() const override { return TppDrawKind::Line; }

  explicit TppDrawLine(TComponent* aOwner);
  void Assign(TPersistent* Source) override;
  // The base test, then edge, style and pen; the weight is not compared.
  bool IsEqual(TppDrawCommand* aDrawCommand) override;

  TppLinePositionType LinePosition() const { return linePosition_; }
  void SetLinePosition(TppLinePositionType value) { linePosition_ = value; }
  TppLineStyleType LineStyle() const { return lineStyle_; }
  void SetLineStyle(TppLineStyleType value) { lineStyle_ = value; }
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* value) {
    if (value) pen_->Assign(value);
  }
  Single Weight() const { return weight_; }
  void SetWeight(Single value) { weight_ = value; }

  static void Publish(TPublisher<TppDrawLine>& p);

 private:
  TppLinePositionType linePosition_ = lpTop;
  TppLineStyleType lineStyle_ = lsSingle;
  std::unique_ptr<TPen> pen_ = std::make_unique<TPen>();
  Single weight_ = 0;
};

// Describes text draw commands to scripts, which reach them from the page events.
class TraTppDrawTextRTTI : public TraTppDrawCommandRTTI {
  KOVAR_CLASS(TraTppDrawTextRTTI, TraTppDrawCommandRTTI)

  TraTppDrawTextRTTI() = default;

  TClass RefClass() const override { return TppDrawText::StaticClass(); }
};
