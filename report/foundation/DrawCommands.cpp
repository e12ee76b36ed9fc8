/*
 * Builds, copies, compares and streams the drawing commands of a page: texts, variable and
 * calculated values, shapes and lines. Assign and IsEqual run the inherited part first and then
 * their own fields, except that clock variables in TppDrawVar skip the inherited comparison.
 * Publish lists the properties that are streamed. Values known only later start with provisional
 * text: page counts are filled in by UpdateDeferredValue from the owning page, while a look-ahead
 * variable receives its text through events. The classes have to be registered before streamed
 * pages can create them by name.
 */
#include "report/foundation/DrawCommands.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/components/Reader.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ReportUtils.h"

TppDrawText::TppDrawText(TComponent* aOwner) : TppDrawCommand(aOwner) {}

// A source of another command kind passes on only the inherited part; the cast then fails and the
// text fields stay as they were. Font, tab stops and wrapped lines are copied by content, because
// each command owns its own objects.
void TppDrawText::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawText*>(Source);
  if (!source) return;
  alignment_ = source->alignment_;
  autoSize_ = source->autoSize_;
  color_ = source->color_;
  font_->Assign(source->font_.get());
  forceJustifyLastLine_ = source->forceJustifyLastLine_;
  isMemo_ = source->isMemo_;
  leading_ = source->leading_;
  tabStopPositions_->Assign(source->tabStopPositions_.get());
  text_ = source->text_;
  // Both alignment fields are copied directly and not through the setters, since going through
  // SetAlignment would reduce the text alignment to left, centre or right.
  textAlignment_ = source->textAlignment_;
  transparent_ = source->transparent_;
  wordWrap_ = source->wordWrap_;
  wrappedText_->Assign(source->wrappedText_.get());
  bandSave_ = source->bandSave_;
  bandSaveNo_ = source->bandSaveNo_;
  componentSave_ = source->componentSave_;
  componentSaveNo_ = source->componentSaveNo_;
  saveLength_ = source->saveLength_;
  // Only the pointer is copied, so both commands refer to the same producing component and neither
  // owns it.
  TextComponent = source->TextComponent;
  RenderedFontHeight = source->RenderedFontHeight;
  RenderedLineHeight = source->RenderedLineHeight;
  RenderedLineWidth = source->RenderedLineWidth;
}

// The save flags and numbers, the producing component and the rendered sizes take no part, so
// commands that differ only there are equal. SaveLength does count. Tab stops and wrapped lines
// are compared as whole texts, which makes their order matter.
bool TppDrawText::IsEqual(TppDrawCommand* aDrawCommand) {
  if (!inherited::IsEqual(aDrawCommand)) return false;
  auto* other = dynamic_cast<TppDrawText*>(aDrawCommand);
  return other && alignment_ == other->alignment_ && textAlignment_ == other->textAlignment_ &&
         forceJustifyLastLine_ == other->forceJustifyLastLine_ && autoSize_ == other->autoSize_ &&
         color_ == other->color_ && font_->Name() == other->font_->Name() && font_->Size() == other->font_->Size() &&
         font_->Style() == other->font_->Style() && isMemo_ == other->isMemo_ && leading_ == other->leading_ &&
         saveLength_ == other->saveLength_ && text_ == other->text_ && transparent_ == other->transparent_ &&
         tabStopPositions_->Text() == other->tabStopPositions_->Text() && wordWrap_ == other->wordWrap_ &&
         wrappedText_->Text() == other->wrappedText_->Text();
}

void TppDrawText::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // There is no writer and the has-data flag is false, so "Alignment" is read from older streams
  // but not written again. Going through SetAlignment also sets the text alignment.
  Filer->DefineProperty(
      "Alignment",
      [this](TReader& reader) {
        const String ident = reader.ReadIdent();
        // An identifier other than these three is consumed and leaves the alignment unchanged.
        if (SameText(ident, "taLeftJustify")) SetAlignment(taLeftJustify);
        else if (SameText(ident, "taCenter")) SetAlignment(taCenter);
        else if (SameText(ident, "taRightJustify")) SetAlignment(taRightJustify);
      },
      nullptr, false);
}

// Padding to eight places lets a plain text sort follow the numbers: band 2 gives seven spaces and
// "2", which sorts before six spaces and "10", where unpadded "10" would come before "2". This
// holds for non-negative numbers of up to eight digits. The band decides first, the component
// within it second.
String TppDrawText::GetSaveOrderKey() const { return Format("%8d%8d", bandSaveNo_, componentSaveNo_); }

void TppDrawText::SetAlignment(TAlignment value) {
  // Returning early matters beyond speed: a text alignment that has no older equivalent is held as
  // taLeftJustify in alignment_, and setting taLeftJustify again must not overwrite it.
  if (value == alignment_) return;
  alignment_ = value;
  textAlignment_ = value == taRightJustify ? taRightJustified : value == taCenter ? taCentered : taLeftJustified;
}

// Anything other than right or centred becomes taLeftJustify in the older form, so alignment_ can
// say less than textAlignment_. The latter is the one that is published.
void TppDrawText::SetTextAlignment(TppTextAlignment value) {
  textAlignment_ = value;
  alignment_ = value == taRightJustified ? taRightJustify : value == taCentered ? taCenter : taLeftJustify;
}

// Copies the content and keeps the command's own font object; null is ignored, unlike in the two
// list setters below, where null empties the list.
void TppDrawText::SetFont(TppFont* value) {
  if (value) font_->Assign(value);
}

void TppDrawText::SetTabStopPositions(TStrings* value) {
  if (value) tabStopPositions_->Assign(value);
  else tabStopPositions_->Clear();
}

void TppDrawText::SetWrappedText(TStrings* value) {
  if (value) wrappedText_->Assign(value);
  else wrappedText_->Clear();
}

// Each default here has to equal the field's initial value in the class. A property at its default
// is left out of the stream, and on loading the object simply keeps what construction gave it.
void TppDrawText::Publish(TPublisher<TppDrawText>& p) {
  p.Property("AutoSize", &TppDrawText::AutoSize, &TppDrawText::SetAutoSize).Default(false);
  p.Property("Color", &TppDrawText::Color, &TppDrawText::SetColor).Type(TypeInfoColor()).Default(clWhite);
  p.Property("Font", &TppDrawText::Font, &TppDrawText::SetFont);
  p.Property("ForceJustifyLastLine", &TppDrawText::ForceJustifyLastLine, &TppDrawText::SetForceJustifyLastLine)
      .Default(false);
  p.Property("IsMemo", &TppDrawText::IsMemo, &TppDrawText::SetIsMemo).Default(false);
  p.Property("Leading", &TppDrawText::Leading, &TppDrawText::SetLeading).Default(0);
  p.Property("TabStopPositions", &TppDrawText::TabStopPositions, &TppDrawText::SetTabStopPositions);
  p.Property("Text", &TppDrawText::Text, &TppDrawText::SetText);
  p.Property("TextAlignment", &TppDrawText::TextAlignment, &TppDrawText::SetTextAlignment).Default(taLeftJustified);
  p.Property("Transparent", &TppDrawText::Transparent, &TppDrawText::SetTransparent).Default(false);
  p.Property("WordWrap", &TppDrawText::WordWrap, &TppDrawText::SetWordWrap).Default(false);
  p.Property("WrappedText", &TppDrawText::WrappedText, &TppDrawText::SetWrappedText);
  p.Property("BandSave", &TppDrawText::BandSave, &TppDrawText::SetBandSave).Default(false);
  p.Property("BandSaveNo", &TppDrawText::BandSaveNo, &TppDrawText::SetBandSaveNo).Default(0);
  p.Property("ComponentSave", &TppDrawText::ComponentSave, &TppDrawText::SetComponentSave).Default(false);
  p.Property("ComponentSaveNo", &TppDrawText::ComponentSaveNo, &TppDrawText::SetComponentSaveNo).Default(0);
  p.Property("SaveLength", &TppDrawText::SaveLength, &TppDrawText::SetSaveLength).Default(0);
}

// ---- TppDrawVariable ---------------------------------------------------------------------

TppDrawVariable::TppDrawVariable(TComponent* aOwner) : TppDrawText(aOwner) {}

void TppDrawVariable::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawVariable*>(Source);
  if (!source) return;
  // The key has to be in place before the listener is subscribed, because an event that arrives
  // under a different key ends the listening.
  lookAheadKey_ = source->lookAheadKey_;
  SetLookAhead(source->lookAhead_);
  // Without a listener on both sides there is nothing to subscribe. Otherwise the loop adds this
  // command's own listener to each sender the source listens to, so that both receive later values
  // independently.
  if (!listener_ || !source->listener_) return;
  for (int i = 0; i < source->listener_->NotifyCount(); ++i)
    if (TppCommunicator* sender = source->listener_->GetNotify(i)) sender->AddEventNotify(listener_);
}

// Keeps listener_ present exactly while look-ahead is on. Setting true again does not create a
// second listener, nor does it restore an event that LookAheadEvent has excluded; for that,
// look-ahead must be switched off and on, which also loses the subscriptions.
void TppDrawVariable::SetLookAhead(bool value) {
  lookAhead_ = value;
  if (value && !listener_) {
    listener_ = new TppCommunicator(this);
    listener_->EventNotifies().Include(ppEvent::LookAheadText);
    listener_->OnEventNotify = TppEventNotifyEvent(this, &TppDrawVariable::LookAheadEvent);
  } else if (!value && listener_) {
    // The member is cleared before the local owner destroys the listener at the end of the block,
    // so code that runs during destruction already finds null.
    std::unique_ptr<TppCommunicator> freed(listener_);
    listener_ = nullptr;
  }
  // Done last, because HasDeferredValue answers from lookAhead_ and the page should meet the new
  // state. It happens on every call for a command on a page, even when the value is unchanged.
  if (Page()) Page()->FileDrawCommand(this);
}

// Changes no text, since that arrives through LookAheadEvent. The result tells whether the command
// is still listening, and turns false once a foreign key has been seen.
bool TppDrawVariable::UpdateDeferredValue() {
  return lookAhead_ && listener_ && listener_->EventNotifies().Contains(ppEvent::LookAheadText);
}

void TppDrawVariable::LookAheadEvent(TObject*, TppCommunicator*, Integer aEventID, TraParamList* aParams) {
  if (aEventID != ppEvent::LookAheadText || !aParams || !listener_) return;
  String key;
  Integer sequence = 0;
  String text;
  // The parameters are read by position: key, sequence number, text. Senders have to keep this
  // order.
  aParams->ReadParamValue(0, &key);
  aParams->ReadParamValue(1, &sequence);
  aParams->ReadParamValue(2, &text);
  if (key != lookAheadKey_) {
    listener_->EventNotifies().Exclude(ppEvent::LookAheadText);  // stops listening for good
    return;
  }
  // Values may arrive out of order. With sequences 1, 3, 2 the text of 3 stays, as 2 is not above
  // 3. The count starts at 0, so the first accepted number must be at least 1.
  if (sequence <= lookAheadSequence_) return;
  SetText(text);
  lookAheadSequence_ = sequence;
}

// ---- TppDrawVar and TppDrawCalc ---------------------------------------------------------

namespace {

// Relies on the declaration order of TppVarType: every kind between vtPageCount and vtPageNoDesc
// counts as a page kind, so a value inserted there is deferred as well.
bool IsPageKind(TppVarType varType) { return varType >= vtPageCount && varType <= vtPageNoDesc; }

bool IsClockKind(TppVarType varType) {
  return varType == vtDate || varType == vtDateTime || varType == vtPrintDateTime || varType == vtTime;
}

// The page must not be null; both callers check this first.
String PageVarText(TppVarType varType, TppPage* page) {
  String text;
  ppMakeSystemVarText(varType, page->PageNo(), page->PageCount(), page->PrintDateTime(), true, text);
  return text;
}

// The producing component's display format, through its script description when it has one.
String DisplayFormatOf(TComponent* component) {
  // The script description is asked first; if there is none, or it cannot supply the property, the
  // published property is read instead.
  if (TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(component->ClassType())) {
    String format;
    if (rtti->GetPropValue(component, "DisplayFormat", &format)) return format;
  }
  return ppGetStrProp(component, "DisplayFormat");
}

}  // namespace

TppDrawVar::TppDrawVar(TComponent* aOwner) : TppDrawText(aOwner) {}

void TppDrawVar::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  if (auto* source = dynamic_cast<TppDrawVar*>(Source)) varType_ = source->varType_;
}

bool TppDrawVar::IsEqual(TppDrawCommand* aDrawCommand) {
  auto* other = dynamic_cast<TppDrawVar*>(aDrawCommand);
  // Any clock kind equals any other, so vtDate matches vtTime, and neither text nor position is
  // looked at. Pages produced at different moments therefore do not differ through their clock
  // values.
  if (IsClockKind(varType_)) return other && IsClockKind(other->varType_);
  return inherited::IsEqual(aDrawCommand) && other && varType_ == other->varType_;
}

bool TppDrawVar::HasDeferredValue() { return IsPageKind(varType_); }

bool TppDrawVar::UpdateDeferredValue() {
  TppPage* page = Page();
  if (!page || !IsPageKind(varType_)) return false;
  // Plain page number and count follow the producing component's display format, as long as that
  // component is known. Without it, as after loading from a stream, and for the other page kinds,
  // the standard system text is used. On page 3 of 12, vtPageCount formats 12 and vtPageNo formats
  // 3.
  if (TextComponent && (varType_ == vtPageCount || varType_ == vtPageNo)) {
    const Integer value = varType_ == vtPageCount ? page->PageCount() : page->PageNo();
    SetText(ppFormatValue(DisplayFormatOf(TextComponent), dtInteger, Variant(value)));
    return true;
  }
  SetText(PageVarText(varType_, page));
  return true;
}

void TppDrawVar::Publish(TPublisher<TppDrawVar>& p) {
  p.Property("VarType", &TppDrawVar::VarType, &TppDrawVar::SetVarType).Default(vtDate);
}

TppDrawCalc::TppDrawCalc(TComponent* aOwner) : TppDrawText(aOwner) {}

void TppDrawCalc::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  if (auto* source = dynamic_cast<TppDrawCalc*>(Source)) calcType_ = source->calcType_;
}

bool TppDrawCalc::UpdateDeferredValue() {
  TppPage* page = Page();
  // HasDeferredValue is true for every calculation, so the other kinds are turned away here: they
  // keep their text and report false.
  if (!page || (calcType_ != ctPageCount && calcType_ != ctPageSet && calcType_ != ctPageSetDesc)) return false;
  SetText(PageVarText(ppCalcTypeToVarType(calcType_), page));
  return true;
}

void TppDrawCalc::Publish(TPublisher<TppDrawCalc>& p) {
  p.Property("CalcType", &TppDrawCalc::CalcType, &TppDrawCalc::SetCalcType).Default(ctDate);
}

// ---- TppDrawShape and TppDrawLine --------------------------------------------------------

namespace {

// Two pens match when colour, style and width agree, whichever objects they are. Neither pointer
// may be null.
bool SamePen(const TPen* a, const TPen* b) {
  return a->Color() == b->Color() && a->Style() == b->Style() && a->Width() == b->Width();
}

}  // namespace

// The same value is the published default of DataType below; the two must change together, or
// streams that omit the property would load with another type.
TppDrawShape::TppDrawShape(TComponent* aOwner) : TppDrawCommand(aOwner) { SetDataType(dtGraphic); }

void TppDrawShape::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawShape*>(Source);
  if (!source) return;
  brush_->Assign(source->brush_.get());
  pen_->Assign(source->pen_.get());
  shapeType_ = source->shapeType_;
  xCornerRound_ = source->xCornerRound_;
  yCornerRound_ = source->yCornerRound_;
}

// Brushes and pens are compared by their settings, because every shape owns separate objects. The
// corner sizes count for all shape types, including those without rounded corners.
bool TppDrawShape::IsEqual(TppDrawCommand* aDrawCommand) {
  if (!inherited::IsEqual(aDrawCommand)) return false;
  auto* other = dynamic_cast<TppDrawShape*>(aDrawCommand);
  return other && brush_->Color() == other->brush_->Color() && brush_->Style() == other->brush_->Style() &&
         SamePen(pen_.get(), other->pen_.get()) && shapeType_ == other->shapeType_ &&
         xCornerRound_ == other->xCornerRound_ && yCornerRound_ == other->yCornerRound_;
}

void TppDrawShape::Publish(TPublisher<TppDrawShape>& p) {
  p.Property("DataType", &TppDrawShape::DataType, &TppDrawShape::SetDataType).Default(dtGraphic);
  p.Property("Brush", &TppDrawShape::Brush, &TppDrawShape::SetBrush);
  p.Property("Pen", &TppDrawShape::Pen, &TppDrawShape::SetPen);
  p.Property("ShapeType", &TppDrawShape::ShapeType, &TppDrawShape::SetShapeType).Default(stRectangle);
  p.Property("XCornerRound", &TppDrawShape::XCornerRound, &TppDrawShape::SetXCornerRound).Default(0);
  p.Property("YCornerRound", &TppDrawShape::YCornerRound, &TppDrawShape::SetYCornerRound).Default(0);
}

TppDrawLine::TppDrawLine(TComponent* aOwner) : TppDrawCommand(aOwner) { SetDataType(dtGraphic); }

// Weight is copied here although IsEqual leaves it out, so a copy keeps its thickness.
void TppDrawLine::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawLine*>(Source);
  if (!source) return;
  linePosition_ = source->linePosition_;
  lineStyle_ = source->lineStyle_;
  pen_->Assign(source->pen_.get());
  weight_ = source->weight_;
}

bool TppDrawLine::IsEqual(TppDrawCommand* aDrawCommand) {
  if (!inherited::IsEqual(aDrawCommand)) return false;
  auto* other = dynamic_cast<TppDrawLine*>(aDrawCommand);
  return other && linePosition_ == other->linePosition_ && lineStyle_ == other->lineStyle_ &&
         SamePen(pen_.get(), other->pen_.get());
}

void TppDrawLine::Publish(TPublisher<TppDrawLine>& p) {
  p.Property("DataType", &TppDrawLine::DataType, &TppDrawLine::SetDataType).Default(dtGraphic);
  p.Property("LinePosition", &TppDrawLine::LinePosition, &TppDrawLine::SetLinePosition).Default(lpTop);
  p.Property("LineStyle", &TppDrawLine::LineStyle, &TppDrawLine::SetLineStyle).Default(lsSingle);
  p.Property("Pen", &TppDrawLine::Pen, &TppDrawLine::SetPen);
  p.Property("Weight", &TppDrawLine::Weight, &TppDrawLine::SetWeight).NoDefault();
}

// Streaming finds a class by its registered name, so this has to run before pages holding these
// commands are read. The second call makes text commands known to scripts.
void RegisterDrawCommandClasses() {
  RegisterClassesOf<TppDrawText, TppDrawVariable, TppDrawVar, TppDrawCalc, TppDrawShape, TppDrawLine>();
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDrawTextRTTI>());
}

// The list has to name the same classes as the registration above; a new command class belongs in
// both.
void UnregisterDrawCommandClasses() {
  for (TClass cls : {TppDrawText::StaticClass(), TppDrawVariable::StaticClass(), TppDrawVar::StaticClass(),
                     TppDrawCalc::StaticClass(), TppDrawShape::StaticClass(), TppDrawLine::StaticClass()})
    UnRegisterClass(cls);
}
