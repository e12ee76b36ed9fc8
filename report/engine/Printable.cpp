/*
 * Implements the common base of report components that can be printed, bound to a data field and
 * shown in a designer. Bounds are kept as whole thousandths of a millimetre, and other units are
 * converted from them on demand. Setters store a value, then refresh the design control and tell
 * the report. Printing runs from PrintToPage through DrawCommandCreate, which fills a draw command
 * and hands it to the page. In the designer, CreateDesignControl hooks up a buffered paint that
 * redraws only after InvalidateDesignControl or a size change. The RTTI class at the end exposes
 * the properties and events to scripts by name.
 */
#include "report/engine/Printable.h"

#include <algorithm>
#include <cmath>

#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Control.h"
#include "platform/gui/TextDrawing.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReaderUtils.h"
#include "report/foundation/ResourceManager.h"

// The default size is 65 by 17 screen pixels. It is written straight to the fields, so no change
// notification leaves a half-built object.
TppPrintable::TppPrintable(TComponent* AOwner) : TppCacheable(AOwner), font_(std::make_unique<TppFont>()) {
  mmWidth_ = ppToMMThousandths(utScreenPixels, 0, nullptr, 65);
  mmHeight_ = ppToMMThousandths(utScreenPixels, 1, nullptr, 17);
  // The handler captures a raw this, so it must be cleared before the component goes away.
  // BeforeDestruction and the destructor both do that.
  font_->OnChange = [this](TObject*) { FontChanged(); };
}

// font_ is released after this body has run, so the handler must be gone by then even if
// BeforeDestruction was not called.
TppPrintable::~TppPrintable() {
  if (font_) font_->OnChange = nullptr;
}

void TppPrintable::BeforeDestruction() {
  // LinkPipeline is used instead of SetDataPipeline because it only drops the registration;
  // SetDataPipeline would also run PipelineChanged and ReportChanged on a component being torn
  // down.
  LinkPipeline(nullptr);
  FreeDesignControl();
  font_->OnChange = nullptr;
  inherited::BeforeDestruction();
}

// ---- geometry ----

Integer TppPrintable::ToMMThousandths(TppUnitType aUnits, Integer aAxis, Single aValue) const {
  // Only printer pixels depend on a particular printer, so the printer is fetched for that unit
  // alone and every other unit passes null.
  return ppToMMThousandths(aUnits, aAxis, aUnits == utPrinterPixels ? GetPrinter() : nullptr, aValue);
}

Single TppPrintable::FromMMThousandths(Integer aValue, TppUnitType aUnits, Integer aAxis) const {
  return ppFromMMThousandths(aValue, aUnits, aAxis, aUnits == utPrinterPixels ? GetPrinter() : nullptr);
}

// There is no test for an equal value here or in the three setters below: each call notifies both
// the designer and the report. Code that must stay silent, such as loading, writes the field
// directly.
void TppPrintable::SetmmLeft(Integer value) {
  mmLeft_ = value;
  BoundsChanged();
  ReportChanged();
}

void TppPrintable::SetmmTop(Integer value) {
  mmTop_ = value;
  BoundsChanged();
  ReportChanged();
}

void TppPrintable::SetmmWidth(Integer value) {
  mmWidth_ = value;
  BoundsChanged();
  ReportChanged();
}

void TppPrintable::SetmmHeight(Integer value) {
  mmHeight_ = value;
  BoundsChanged();
  ReportChanged();
}

namespace {

// lround rounds halves away from zero, so 12.5 gives 13 and -12.5 gives -13, where a plain cast
// would cut both to 12 and -12.
Integer RoundedRawLength(Single value) { return static_cast<Integer>(std::lround(value)); }

}  // namespace

// While reading, the number is stored as it stands, without conversion or notification, because
// its unit depends on the version of the layout. ConvertFromVersion later treats the field as
// screen pixels for old layouts. Outside reading, the value is in units_ and is converted at once.
// SetTop, SetWidth and SetHeight follow the same rule.
void TppPrintable::SetLeft(Single value) {
  if (IsReading()) mmLeft_ = RoundedRawLength(value);
  else SetmmLeft(ToMMThousandths(units_, 0, value));
}

void TppPrintable::SetTop(Single value) {
  if (IsReading()) mmTop_ = RoundedRawLength(value);
  else SetmmTop(ToMMThousandths(units_, 1, value));
}

void TppPrintable::SetWidth(Single value) {
  if (IsReading()) mmWidth_ = RoundedRawLength(value);
  else SetmmWidth(ToMMThousandths(units_, 0, value));
}

void TppPrintable::SetHeight(Single value) {
  if (IsReading()) mmHeight_ = RoundedRawLength(value);
  else SetmmHeight(ToMMThousandths(units_, 1, value));
}

// Pixel values are computed from the stored thousandths on each call and never kept, so there is
// no second copy to update when the bounds change. Axis 0 is horizontal and axis 1 vertical.
Integer TppPrintable::spLeft() const { return ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, mmLeft_); }
Integer TppPrintable::spTop() const { return ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, mmTop_); }
Integer TppPrintable::spWidth() const { return ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, mmWidth_); }
Integer TppPrintable::spHeight() const { return ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, mmHeight_); }

void TppPrintable::SetSpLeft(Integer value) { SetmmLeft(ppToMMThousandths(utScreenPixels, 0, nullptr, value)); }
void TppPrintable::SetSpTop(Integer value) { SetmmTop(ppToMMThousandths(utScreenPixels, 1, nullptr, value)); }
void TppPrintable::SetSpWidth(Integer value) { SetmmWidth(ppToMMThousandths(utScreenPixels, 0, nullptr, value)); }
void TppPrintable::SetSpHeight(Integer value) { SetmmHeight(ppToMMThousandths(utScreenPixels, 1, nullptr, value)); }

// Converts all four values first and stores them through one SetBounds, so the designer and the
// report are notified once rather than four times.
void TppPrintable::SetSpBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  SetBounds(ppToMMThousandths(utScreenPixels, 0, nullptr, aLeft), ppToMMThousandths(utScreenPixels, 1, nullptr, aTop),
            ppToMMThousandths(utScreenPixels, 0, nullptr, aWidth),
            ppToMMThousandths(utScreenPixels, 1, nullptr, aHeight));
}

// The rectangle starts at 0, 0 because painting uses the control's own coordinates, not the
// component's position on the page.
TRect TppPrintable::GetScreenRect() const { return ppRect(0, 0, spWidth(), spHeight()); }

// Only stores the values; SetBounds adds the notifications.
void TppPrintable::StoreBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  mmLeft_ = aLeft;
  mmTop_ = aTop;
  mmWidth_ = aWidth;
  mmHeight_ = aHeight;
}

void TppPrintable::SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  StoreBounds(aLeft, aTop, aWidth, aHeight);
  BoundsChanged();
  ReportChanged();
}

// Does nothing outside the designer or while printing, which is why the setters call ReportChanged
// themselves instead of relying on this method.
void TppPrintable::BoundsChanged() {
  // The design control follows the bounds; it exists only in the designer.
  if (!InDesigner() || IsPrinting()) return;
  UpdateDesignControlBounds();
  PropertyChanged();
  InvalidateDesignControl();
}

// ---- appearance ----

void TppPrintable::SetAlignment(TAlignment value) {
  // alignment_ and textAlignment_ describe the same setting in two types. Each setter writes both
  // fields directly, so they stay in step without the setters calling each other.
  if (alignment_ == value) return;
  alignment_ = value;
  textAlignment_ = value == taRightJustify ? taRightJustified : value == taCenter ? taCentered : taLeftJustified;
  InvalidateDesignControl();
  PropertyChanged();
}

void TppPrintable::SetTextAlignment(TppTextAlignment value) {
  if (textAlignment_ == value) return;
  // A component that does not support full justification ignores the request and keeps its old
  // alignment. Where it is accepted, alignment_ becomes taLeftJustify, the fallback of the mapping
  // below.
  if (value == taFullJustified && !AllowsFullJustification()) return;
  textAlignment_ = value;
  alignment_ = value == taRightJustified ? taRightJustify : value == taCentered ? taCenter : taLeftJustify;
  InvalidateDesignControl();
  PropertyChanged();
}

void TppPrintable::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  AdjustBounds();
}

void TppPrintable::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  AdjustBounds();
  ReportChanged();
}

// The caption and the text are set together. Bounds are adjusted before the repaint is requested,
// so an auto-sized component is painted at its new size. A data-aware component reports no
// property change, since SetDataField and GetCaption derive its caption from the field.
void TppPrintable::SetCaption(const String& value) {
  if (caption_ == value) return;
  caption_ = value;
  text_ = value;
  if (autoSize_) AdjustBounds();
  InvalidateDesignControl();
  if (!IsDataAware()) PropertyChanged();
}

void TppPrintable::SetColor(TColor value) {
  if (!HasColor() || color_ == value) return;
  color_ = value;
  InvalidateDesignControl();
  PropertyChanged();
}

void TppPrintable::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  PropertyChanged();
  ReportChanged();
}

// Copies the settings into the component's own font, so the caller keeps its object and font_
// never changes identity. Null and the component's own font are ignored.
void TppPrintable::SetFont(TFont* value) {
  if (!value || value == font_.get()) return;
  font_->Assign(value);
  PropertyChanged();
}

// Runs through the font's OnChange, so it also covers changes made directly on the font object,
// such as the colour set by SetForeColor. Text extent depends on the font, hence the new bounds.
void TppPrintable::FontChanged() {
  AdjustBounds();
  InvalidateDesignControl();
}

void TppPrintable::SetShiftWithParent(bool value) {
  if (shiftWithParent_ == value) return;
  shiftWithParent_ = value;
  // Shifting and stretching with the parent exclude each other. The other flag is cleared in its
  // field, so only one round of notifications goes out. Both may be off: clearing one does not set
  // the other.
  if (value) stretchWithParent_ = false;
  PropertyChanged();
  ReportChanged();
}

void TppPrintable::SetStretchWithParent(bool value) {
  if (stretchWithParent_ == value) return;
  stretchWithParent_ = value;
  if (value) shiftWithParent_ = false;
  PropertyChanged();
  ReportChanged();
}

void TppPrintable::SetReprintOnOverFlow(bool value) {
  if (reprintOnOverFlow_ == value) return;
  reprintOnOverFlow_ = value;
  PropertyChanged();
  ReportChanged();
}

void TppPrintable::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  PropertyChanged();
  ReportChanged();
}

// In the designer an empty caption is filled in on first use and then kept, so this getter changes
// state. The text comes first; if that is empty too and no data is available, the field's display
// name is used. With the data field "City", no text and no pipeline, the result is "City".
String TppPrintable::GetCaption() {
  if (InDesigner() && caption_.empty()) {
    caption_ = GetText();
    if (caption_.empty() && IsDataAware() && !IsDataAvailable()) {
      IppPipelineFields* fields = PipelineFields();
      caption_ = fields ? fields->GetFieldDisplayName(dataField_) : dataField_;
    }
  }
  return caption_;
}

String TppPrintable::GetDefaultPropHint() {
  if (IsDataAware()) return ppLoadStr(203);
  if (SameText(defaultPropName_, "Caption")) return ppLoadStr(154);
  return String();
}

void TppPrintable::SetText(const String& value) {
  text_ = value;
  if (!IsDataAware()) PropertyChanged();
}

// When the component has no colour, aColor is left untouched and only aTransparent is set, so
// callers must look at aTransparent before using the colour. GetForeColor works the same way.
void TppPrintable::GetFillColor(TColor& aColor, bool& aTransparent) {
  if (HasColor()) {
    aColor = color_;
    aTransparent = transparent_;
  } else {
    aTransparent = true;
  }
}

void TppPrintable::GetForeColor(TColor& aColor, bool& aTransparent) {
  if (HasFontColor()) {
    aColor = font_->Color();
    aTransparent = transparent_;
  } else {
    aTransparent = true;
  }
}

void TppPrintable::SetFillColor(TColor aColor, bool aTransparent) {
  SetTransparent(aTransparent);
  // A transparent fill keeps the previous colour in color_, ready for when the component becomes
  // opaque again.
  if (!aTransparent) SetColor(aColor);
}

void TppPrintable::SetForeColor(TColor aColor, bool aClear) {
  (void)aClear;
  if (HasFontColor()) font_->SetColor(aColor);
}

// ---- data link ----

IppPipelineFields* TppPrintable::PipelineFields() const { return QueryInterface<IppPipelineFields>(dataPipeline_); }

// Moves the notification registration along with the pointer. Being registered is what lets Notify
// clear dataPipeline_ when the pipeline is removed; without it the pointer would dangle. Null just
// unlinks.
void TppPrintable::LinkPipeline(TppCommunicator* aPipeline) {
  if (dataPipeline_) RemoveNotify(dataPipeline_);
  dataPipeline_ = aPipeline;
  if (dataPipeline_) AddNotify(dataPipeline_);
}

void TppPrintable::SetDataPipeline(TppCommunicator* aPipeline) {
  if (dataPipeline_ == aPipeline) return;
  LinkPipeline(aPipeline);
  PipelineChanged();
  // PipelineChanged runs even while loading, but the report is not told then, because reading a
  // layout is not an edit.
  if (!IsReadingOrLoading()) ReportChanged();
}

// An empty field name resets the caption to the component's name. With a name but no available
// data, the caption shows the field's display name, or the raw name if there is no pipeline to
// ask. When data is available the caption is left alone.
void TppPrintable::SetDataField(const String& value) {
  if (!IsDataAware()) return;
  // Stored before the test below, because IsDataAvailable looks at dataField_ and would otherwise
  // judge the old field.
  dataField_ = value;
  if (value.empty()) {
    caption_ = Name();
  } else if (!IsDataAvailable()) {
    IppPipelineFields* fields = PipelineFields();
    caption_ = fields ? fields->GetFieldDisplayName(value) : value;
  }
  ReportChanged();
}

// True only if the component is data-aware, has both a field name and a pipeline, and the pipeline
// says it can supply data. A standard exception raised while asking counts as no data, so callers
// need no handling of their own.
bool TppPrintable::IsDataAvailable() {
  if (!IsDataAware() || dataField_.empty() || !dataPipeline_) return false;
  IppPipelineFields* fields = PipelineFields();
  if (!fields) return false;
  try {
    if (!fields->CanSupplyData()) return false;
    // The field name is checked only while designing; at other times a rejected name does not stop
    // the data here.
    if (IsDesigning() && fields->RejectsFieldName(dataField_)) return false;
  } catch (const std::exception&) {
    // The designer shows the field names instead of data.
    return false;
  }
  // Inside the designer a working pipeline is not enough: live data must be switched on or the
  // report must be printing. Otherwise the captions derived from field names are shown.
  return !InDesigner() || (Flags() & ppcfLiveData) != 0 || IsPrinting();
}

// Follows a field rename. Only components bound to this very pipeline object react, and the old
// name is compared without regard to case.
void TppPrintable::ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName) {
  if (IsDataAware() && dataPipeline_ == aPipeline && SameText(dataField_, aOldName)) SetDataField(aNewName);
}

// The current pipeline is matched by its user name, not by pointer, so aPipeline can be a
// different object that takes its place. The names are compared with == and not with SameText.
void TppPrintable::ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName) {
  if (IsDataAware() && dataPipeline_ && dataPipeline_->UserName() == aUserName) SetDataPipeline(aPipeline);
}

void TppPrintable::GetDataPipelines(std::vector<TppCommunicator*>& aList) {
  if (!IsDataAware() || !dataPipeline_) return;
  // The list is shared by several callers and is only added to. The search keeps a pipeline used
  // by many components down to one entry.
  if (std::find(aList.begin(), aList.end(), dataPipeline_) == aList.end()) aList.push_back(dataPipeline_);
}

// Turns the name remembered while reading into a real link, once the pipelines exist. An existing
// link wins, null entries are skipped and the first name match is taken. The name is not cleared
// here, so a later call can link again if the pipeline has been removed meanwhile.
void TppPrintable::ResolveDataPipeline(const std::vector<TppCommunicator*>& aPipelines) {
  if (!IsDataAware() || dataPipeline_ || pendingPipelineName_.empty()) return;
  for (TppCommunicator* pipeline : aPipelines)
    if (pipeline && SameText(pipeline->Name(), pendingPipelineName_)) {
      SetDataPipeline(pipeline);
      break;
    }
}

void TppPrintable::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator == dataPipeline_) {
    // The pointer is cleared directly instead of through LinkPipeline, because the pipeline is
    // going away and there is no need to unregister from it.
    dataPipeline_ = nullptr;
    ReportChanged();
  }
}

// ---- generation ----

void TppPrintable::StartGeneration() {
  // Resets the progress of one generation pass. overFlow_ is not touched here; Init clears it.
  generationComplete_ = false;
  outOfSpace_ = false;
  spaceUsed_ = 0;
}

void TppPrintable::Init() {
  overFlow_ = false;
  if (GetSuppressRepeatedValues()) Reset();
}

void TppPrintable::DoOnPrint() {
  // The component's own handler runs before the event is sent on to its listeners.
  OnPrint.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::ComponentPrint, nullptr);
}

void TppPrintable::PrintToPage(TppPage* aPage) {
  if (drawComponent_ && visible_) DrawCommandCreate(aPage);
}

// The data type is set only when data is available, so without data the command keeps the type it
// was created with.
void TppPrintable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  aDrawCommand->SetTag(Tag());
  if (IsDataAvailable())
    if (IppPipelineFields* fields = PipelineFields()) aDrawCommand->SetDataType(fields->GetFieldDataType(dataField_));
}

namespace {

// The single parameter must keep the name, type and position that TraTppPrintableRTTI::GetParams
// describes for both draw command events. SetParamValue is given the address of the pointer, not
// the pointer itself.
void SendDrawCommandEvent(TppCommunicator* aSender, Integer aEventID, TObject* aDrawCommand) {
  TraParamList params;
  params.AddParam("aDrawCommand", daClass, TObject::StaticClass(), String(), false, false);
  params.SetParamValue(0, &aDrawCommand);
  aSender->SendEventNotify(aSender, aEventID, &params);
}

}  // namespace

// Order matters here. Properties, clickability and the draw rectangle are set first, so an
// OnDrawCommandCreate handler can still override them; only then does the command go to the page,
// and the event follows. The class test makes the static_cast below valid and quietly skips
// components without a suitable command class.
void TppPrintable::DrawCommandCreate(TppPage* aPage) {
  if (!drawCommandClass_ || !drawCommandClass_->InheritsFrom(TppDrawCommand::StaticClass())) return;
  std::unique_ptr<TppDrawCommand> command(static_cast<TppDrawCommand*>(drawCommandClass_->NewInstance(nullptr)));
  PropertiesToDrawCommand(command.get());
  command->SetClickable(OnDrawCommandClick.Assigned() ||
                        LinkedObjectHandlesEvent(ppEvent::ComponentDrawCommandClick));
  command->OnClick = TNotifyEvent(this, &TppPrintable::DrawCommandClick);
  if (aPage) command->SetDrawRect(aPage->PageDef()->GetPrintableRect());
  OnDrawCommandCreate.CallIfAssigned(this, command.get());
  // Kept because release() empties the smart pointer, while the event still needs the object.
  // Without a page nothing is released: the command lives until the end of this method, so
  // listeners must not hold on to it.
  TppDrawCommand* placed = command.get();
  if (aPage) command.release()->SetPage(aPage);
  SendDrawCommandEvent(this, ppEvent::ComponentDrawCommandCreate, placed);
}

void TppPrintable::DrawCommandClick(TObject* aDrawCommand) {
  // Anything other than a draw command is ignored, so handlers can count on the type.
  if (!dynamic_cast<TppDrawCommand*>(aDrawCommand)) return;
  OnDrawCommandClick.CallIfAssigned(this, aDrawCommand);
  SendDrawCommandEvent(this, ppEvent::ComponentDrawCommandClick, aDrawCommand);
}

// Takes back the ppcfInDesigner flag that CreateDesignControl sets and ends live data.
// FreeDesignControl alone leaves the flags as they are.
void TppPrintable::DestroyDesignControl() {
  RemoveFlags(ppcfInDesigner | ppcfLiveData);
  FreeDesignControl();
}

void TppPrintable::FreeDesignControl() {
  TControl* control = designControl_;
  // Detached before the delete: this drops the free notification and clears designControl_, so
  // nothing reaches a half-destroyed control through this component. Deleting null is harmless
  // when there was no control.
  SetDesignControl(nullptr);
  delete control;
  designBitmap_.reset();
}

void TppPrintable::CreateDesignControl() {
  if (IsPrinting() || designControl_) return;
  // The flag comes first because BoundsChanged and InvalidateDesignControl below return at once
  // when InDesigner() is false.
  AddFlags(ppcfInDesigner);
  NotifyDesigner(ppDesignerMsg::CreateDesignControl);
  // The control is looked for right after the message, so whoever handles the message must have
  // set it through SetDesignControl by then. A control of another class stays in place but is not
  // connected to the buffered painting.
  if (auto* control = dynamic_cast<TppDesignControl*>(designControl_)) {
    control->SetComponent(this);
    control->OnPaint = TppDesignControlPaintEvent(this, &TppPrintable::PaintDesignBitmap);
  }
  if (IsDataAware()) PipelineChanged();
  // Gives the new control its position and size, since changes made before it existed could not
  // reach it.
  BoundsChanged();
  ReportChanged();
  InvalidateDesignControl();
}

void TppPrintable::InvalidateDesignControl() {
  if (!designControl_ || !InDesigner() || IsPrinting()) return;
  // The flag is what forces a redraw. Invalidating the control on its own would only copy the old
  // bitmap again, which is right for an uncovered window but not for a changed property.
  designBitmapStale_ = true;
  designControl_->Invalidate();
}

// Draws a plain default view: background unless transparent, the caption on one line, and a black
// frame. Everything is relative to 0, 0, so the same code can paint on the screen or on the
// bitmap.
void TppPrintable::PaintDesignControl(TCanvas* aCanvas) {
  const TRect rect = GetScreenRect();
  const TColor oldBrushColor = aCanvas->Brush()->Color();
  if (!Transparent()) {
    aCanvas->Brush()->SetColor(Color());
    aCanvas->FillRect(rect);
  }
  aCanvas->Font()->Assign(Font());
  // A clear brush keeps the text from painting its own background. DT_NOPREFIX shows an ampersand
  // as it is, so "R&D" is not turned into an underlined D.
  aCanvas->Brush()->SetStyle(bsClear);
  TRect textRect = rect;
  DrawText(aCanvas->Handle(), GetCaption(), -1, &textRect, DT_NOPREFIX | DT_SINGLELINE);
  // FrameRect draws with the brush, not the pen, so the brush must be solid and black here. The
  // caller's brush colour is put back afterwards.
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(clBlack);
  aCanvas->FrameRect(rect);
  aCanvas->Brush()->SetColor(oldBrushColor);
}

namespace {

// The part of a design control the windows holding it can show, from its top left corner: a
// component far larger than the workspace costs no more to paint than the workspace.
TSize ShownDesignSize(const TControl* aControl, Integer aWidth, Integer aHeight) {
  Integer right = aWidth, bottom = aHeight;
  if (aControl) {
    Integer x = aControl->Left(), y = aControl->Top();
    // x and y hold the control's corner in the client coordinates of the current parent. A control
    // 5000 wide at 100 in a parent 800 wide is cut to 700. If that parent sits at -50 with no
    // client offset in a window 600 wide, x becomes 50 and the width 550.
    for (const TWinControl* parent = aControl->Parent(); parent; parent = parent->Parent()) {
      right = std::min(right, parent->ClientWidth() - x);
      bottom = std::min(bottom, parent->ClientHeight() - y);
      const TPoint offset = parent->ClientOffset();
      x += parent->Left() + offset.X;
      y += parent->Top() + offset.Y;
    }
  }
  // A control beyond the edge gives zero or less: at 900 in a window 800 wide the result is -100.
  // It is raised to 1 so that the bitmap always has a valid size.
  return TSize{std::max<Integer>(right, 1), std::max<Integer>(bottom, 1)};
}

}  // namespace

// Paints through a bitmap that survives between paints. It is redrawn only when stale or resized;
// otherwise the requested part is just copied. Components that do not buffer paint straight onto
// the canvas every time.
void TppPrintable::PaintDesignBitmap(TCanvas* aCanvas) {
  if (!PaintBuffered()) {
    PaintDesignControl(aCanvas);
    return;
  }
  // The windows above may not have taken their new size yet when a grown window asks for the
  // newly shown part (maximising): the bitmap covers what the paint asks for as well.
  const TSize shown = ShownDesignSize(designControl_, spWidth(), spHeight());
  const TRect asked = aCanvas->ClipRect();
  // With 700 shown, a component 1000 wide and a clip reaching 900, the bitmap becomes 900 wide. A
  // clip reaching 1200 is capped at the component's 1000.
  const Integer width = std::max(shown.cx, std::min<Integer>(spWidth(), asked.Right));
  const Integer height = std::max(shown.cy, std::min<Integer>(spHeight(), asked.Bottom));
  if (!designBitmap_) designBitmap_ = std::make_unique<TBitmap>();
  if (designBitmap_->Width() != width || designBitmap_->Height() != height) {
    designBitmap_->SetSize(width, height);
    // A resized bitmap has no valid content for its new area, so it has to be drawn afresh.
    designBitmapStale_ = true;
  }
  if (designBitmapStale_) {
    TCanvas* canvas = designBitmap_->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    // White is required, not just neutral: a transparent component paints no background, and white
    // is the colour that leaves the target unchanged in the SRCAND copy below.
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, width, height));
    PaintDesignControl(canvas);
    // Cleared only after painting has finished, so if painting throws, the next paint tries again.
    designBitmapStale_ = false;
  }
  TRect clip = aCanvas->ClipRect();
  // The clip may reach past the component. Limiting it keeps the copy within the bitmap, and an
  // empty remainder is skipped.
  clip.Right = std::min(clip.Right, width);
  clip.Bottom = std::min(clip.Bottom, height);
  if (clip.Right <= clip.Left || clip.Bottom <= clip.Top) return;
  const TCopyMode oldMode = aCanvas->CopyMode();
  // SRCAND combines the bits of source and target: white has all bits set and keeps what lies
  // beneath, black turns it black. An opaque component simply replaces the target. The canvas
  // belongs to the caller, so its old copy mode is restored.
  aCanvas->SetCopyMode(Transparent() ? SRCAND : SRCCOPY);
  aCanvas->CopyRect(clip, designBitmap_->Canvas(), clip);
  aCanvas->SetCopyMode(oldMode);
}

// Does not free the previous control; that is left to FreeDesignControl. The free notification is
// moved to the new control so that Notification hears of its destruction.
void TppPrintable::SetDesignControl(TControl* aControl) {
  if (designControl_ == aControl) return;
  if (designControl_) designControl_->RemoveFreeNotification(this);
  designControl_ = aControl;
  if (designControl_) designControl_->FreeNotification(this);
}

void TppPrintable::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Something else, such as the parent window, may destroy the control first. Without this the
  // pointer would dangle and FreeDesignControl would delete the control a second time.
  if (Operation == opRemove && AComponent == designControl_) designControl_ = nullptr;
}

// ---- names, reading, versions ----

void TppPrintable::SetUserName(const String& aUserName) {
  // The names are compared after the inherited call, so the designer hears only of a change that
  // really took effect.
  const String old = UserName();
  inherited::SetUserName(aUserName);
  InvalidateDesignControl();
  // Sent, not posted: the designer must not meet the component after it was freed.
  if (UserName() != old) NotifyDesigner(ppDesignerMsg::NameChanged);
}

void TppPrintable::ReadState(TReader* Reader) {
  // Taken before the inherited call reads the properties from the stream. Only the name is kept,
  // and ResolveDataPipeline matches it once the pipelines are known.
  if (IsDataAware()) TppHReaderUtils::GetIdentPropValue(*Reader, "DataPipeline", pendingPipelineName_);
  inherited::ReadState(Reader);
}

void TppPrintable::Loaded() {
  inherited::Loaded();
  if (Flags() & ppcfLoading) RemoveFlags(ppcfLoading);
}

// Upgrades values read from older layouts. The steps add up: version 1200 can pass through all
// three, 2096 through the last two, and 3000 only through the last.
void TppPrintable::ConvertFromVersion(Integer aVersion) {
  if (aVersion < 1270 && !legacyReportField_.empty()) SetDataField(legacyReportField_);
  // Up to this version the four fields hold raw screen pixels. If a pixel is 1/96 inch, 96 becomes
  // 25400. This must run once per load, as a second run would take thousandths for pixels.
  if (aVersion <= 2096) {
    mmLeft_ = ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(mmLeft_));
    mmTop_ = ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(mmTop_));
    mmWidth_ = ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(mmWidth_));
    mmHeight_ = ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(mmHeight_));
  }
  if (aVersion < 3530 && UserName().empty()) SetUserName(Name());
}

// Stores values that go beyond the published properties. With an ancestor, only differences from
// it are written, so an inherited layout stores just its own changes.
void TppPrintable::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* ancestor = dynamic_cast<TppPrintable*>(Filer->Ancestor());
  const String pipelineName = dataPipeline_ ? dataPipeline_->Name() : String();
  const String ancestorPipelineName =
      ancestor && ancestor->dataPipeline_ ? ancestor->dataPipeline_->Name() : String();
  // The pipeline is stored by name, and reading only fills pendingPipelineName_. If the ancestor
  // has a pipeline and this component has none, an empty name is written to record the difference.
  Filer->DefineProperty(
      "DataPipelineName", [this](TReader& reader) { pendingPipelineName_ = reader.ReadString(); },
      [pipelineName](TWriter& writer) { writer.WriteString(pipelineName); },
      ancestor ? pipelineName != ancestorPipelineName : dataPipeline_ != nullptr);
  struct Length {
    const char* Name;
    Integer TppPrintable::*Field;
  };
  static const Length lengths[] = {{"mmHeight", &TppPrintable::mmHeight_},
                                   {"mmLeft", &TppPrintable::mmLeft_},
                                   {"mmTop", &TppPrintable::mmTop_},
                                   {"mmWidth", &TppPrintable::mmWidth_}};
  // Reading writes straight to the field, without the setters' notifications and without unit
  // conversion. Without an ancestor all four lengths are always written.
  for (const Length& length : lengths) {
    // Copied into a local so that the lambdas capture the member pointer by value and do not
    // depend on the loop variable.
    Integer TppPrintable::*field = length.Field;
    Filer->DefineProperty(
        length.Name, [this, field](TReader& reader) { this->*field = reader.ReadInteger(); },
        [this, field](TWriter& writer) { writer.WriteInteger(this->*field); },
        !ancestor || this->*field != ancestor->*field);
  }
  // Older layouts.
  Filer->DefineProperty("DataSource", [this](TReader& reader) { pendingDataSourceName_ = reader.ReadIdent(); },
                        nullptr, false);
  // The value is read and dropped: skipping the read would leave the reader in the middle of the
  // property. The read call must fit the stored type, hence ReadBoolean for ParentDataSource. With
  // no writer and a false condition, these properties are never written again.
  Filer->DefineProperty("OnFormatText", [](TReader& reader) { reader.ReadIdent(); }, nullptr, false);
  Filer->DefineProperty("Region", [](TReader& reader) { reader.ReadIdent(); }, nullptr, false);
  Filer->DefineProperty("ReportField", [this](TReader& reader) { legacyReportField_ = reader.ReadString(); },
                        nullptr, false);
  Filer->DefineProperty("ParentDataSource", [](TReader& reader) { reader.ReadBoolean(); }, nullptr, false);
  Filer->DefineProperty(
      "Alignment",
      [this](TReader& reader) {
        // Read by identifier and passed through SetAlignment, so textAlignment_ follows as well.
        // An unknown identifier leaves the alignment unchanged.
        const String ident = reader.ReadIdent();
        if (SameText(ident, "taLeftJustify")) SetAlignment(taLeftJustify);
        else if (SameText(ident, "taCenter")) SetAlignment(taCenter);
        else if (SameText(ident, "taRightJustify")) SetAlignment(taRightJustify);
      },
      nullptr, false);
}

void TppPrintable::Publish(TPublisher<TppPrintable>& p) { p.Property("OnPrint", &TppPrintable::OnPrint); }

// ---- scripting description -------------------------------------------------------------

namespace {

// One row per scripting property. The table supplies the name list, the type records and the
// read-only test, but not the values: a new row also needs a branch in GetPropValue and, if
// writable, one in SetPropValue.
struct PrintableProp {
  const char* Name;
  TraDataType DataType;
  bool ReadOnly;
  const char* EnumType;  // enumerations and classes: the type's name
};

const PrintableProp kPrintableProps[] = {
    {"Alignment", daEnum, false, "TAlignment"},
    {"AutoSize", daBoolean, false, nullptr},
    {"ParentHeight", daBoolean, false, nullptr},
    {"ParentWidth", daBoolean, false, nullptr},
    {"ReprintOnOverFlow", daBoolean, false, nullptr},
    {"ShiftWithParent", daBoolean, false, nullptr},
    {"StretchWithParent", daBoolean, false, nullptr},
    {"Visible", daBoolean, false, nullptr},
    {"WordWrap", daBoolean, false, nullptr},
    {"Caption", daString, false, nullptr},
    {"DataField", daString, false, nullptr},
    {"Text", daString, false, nullptr},
    {"DataPipeline", daClass, false, "TppDataPipeline"},
    {"DefaultPropHint", daString, true, nullptr},
    {"DefaultPropName", daString, true, nullptr},
    {"Description", daString, true, nullptr},
    {"DefaultPropEditType", daEnum, true, "TppPropEditType"},
    {"DesignControl", daClass, false, "TppDesignControl"},
    {"DrawComponent", daBoolean, true, nullptr},
    {"GenerationComplete", daBoolean, true, nullptr},
    {"LookupPipeline", daBoolean, true, nullptr},
    {"OutOfSpace", daBoolean, true, nullptr},
    {"OverFlow", daBoolean, true, nullptr},
    {"ResetOnCompute", daBoolean, true, nullptr},
    {"Font", daClass, false, "TFont"},
    {"Left", daSingle, false, nullptr},
    {"Top", daSingle, false, nullptr},
    {"Width", daSingle, false, nullptr},
    {"Height", daSingle, false, nullptr},
    {"mmLeft", daInteger, true, nullptr},
    {"mmTop", daInteger, true, nullptr},
    {"mmWidth", daInteger, true, nullptr},
    {"mmHeight", daInteger, true, nullptr},
    {"SpaceUsed", daInteger, true, nullptr},
    {"ZOrder", daInteger, true, nullptr},
    {"SelectionObject", daClass, true, "TComponent"},
    {"spLeft", daInteger, false, nullptr},
    {"spTop", daInteger, false, nullptr},
    {"spWidth", daInteger, false, nullptr},
    {"spHeight", daInteger, false, nullptr},
    {"Units", daEnum, false, "TppUnitType"},
};

// Ignores case. The result points into the static table, so it stays valid and must not be freed;
// null means the name is not in the table.
const PrintableProp* FindPrintableProp(const String& name) {
  for (const PrintableProp& prop : kPrintableProps)
    if (SameText(name, prop.Name)) return &prop;
  return nullptr;
}

// WithParams must agree with GetParams below, which describes parameters for the two draw command
// events but leaves OnPrint to the base class.
struct PrintableEvent {
  const char* Name;
  Integer EventID;
  bool WithParams;
};

const PrintableEvent kPrintableEvents[] = {{"OnPrint", ppEvent::ComponentPrint, false},
                                           {"OnDrawCommandCreate", ppEvent::ComponentDrawCommandCreate, true},
                                           {"OnDrawCommandClick", ppEvent::ComponentDrawCommandClick, true}};

}  // namespace

void TraTppPrintableRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  // Names the base class has already listed are skipped, so no property appears twice.
  for (const PrintableProp& prop : kPrintableProps)
    if (list->IndexOf(prop.Name) < 0) list->AddProp(prop.Name);
}

void TraTppPrintableRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  if (!list) return;
  for (const PrintableEvent& event : kPrintableEvents)
    if (list->IndexOf(event.Name) < 0) list->AddProp(event.Name);
}

// Events are tried first, then the table, and only then the base class, so an entry here takes
// precedence over an inherited one of the same name.
bool TraTppPrintableRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  for (const PrintableEvent& event : kPrintableEvents)
    if (SameText(name, event.Name)) {
      EventToRec(event.Name, event.EventID, event.WithParams, rec);
      return true;
    }
  const PrintableProp* prop = FindPrintableProp(name);
  if (!prop) return inherited::GetPropRec(aClass, name, rec);
  if (prop->DataType == daEnum) {
    EnumPropToRec(prop->Name, prop->EnumType, prop->ReadOnly, rec);
  } else if (prop->DataType == daClass) {
    TClass cls = TraRTTIClassRegistry::GetClass(prop->EnumType);
    // If the class is not registered, the property is described as a plain TObject instead of
    // failing.
    ClassPropToRec(prop->Name, cls ? cls : TObject::StaticClass(), prop->ReadOnly, rec);
  } else {
    PropToRec(prop->Name, prop->DataType, prop->ReadOnly, rec);
  }
  return true;
}

std::unique_ptr<TraParamList> TraTppPrintableRTTI::GetParams(const String& name) const {
  if (SameText(name, "OnDrawCommandCreate") || SameText(name, "OnDrawCommandClick")) {
    auto params = std::make_unique<TraParamList>();
    params->AddParam("aDrawCommand", daClass, TObject::StaticClass(), String(), false, false);
    return params;
  }
  return inherited::GetParams(name);
}

// value is an untyped buffer that must fit the property: a Byte for booleans and enumerations, an
// Integer, a Single, a TObject pointer, or an already constructed String, since text is assigned
// to it. Names without a branch go to the base class.
bool TraTppPrintableRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* printable = dynamic_cast<TppPrintable*>(object);
  if (!printable || !value) return inherited::GetPropValue(object, name, value);
  auto boolean = [value](bool v) { *static_cast<Byte*>(value) = v ? 1 : 0; };
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  auto single = [value](Single v) { *static_cast<Single*>(value) = v; };
  auto text = [value](const String& v) { *static_cast<String*>(value) = v; };
  auto enumeration = [value](int v) { *static_cast<Byte*>(value) = static_cast<Byte>(v); };
  auto object_ = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  if (SameText(name, "Alignment")) enumeration(printable->Alignment());
  else if (SameText(name, "AutoSize")) boolean(printable->AutoSize());
  else if (SameText(name, "ParentHeight")) boolean(printable->ParentHeight());
  else if (SameText(name, "ParentWidth")) boolean(printable->ParentWidth());
  else if (SameText(name, "ReprintOnOverFlow")) boolean(printable->ReprintOnOverFlow());
  else if (SameText(name, "ShiftWithParent")) boolean(printable->ShiftWithParent());
  else if (SameText(name, "StretchWithParent")) boolean(printable->StretchWithParent());
  else if (SameText(name, "Visible")) boolean(printable->Visible());
  else if (SameText(name, "WordWrap")) boolean(printable->WordWrap());
  else if (SameText(name, "Caption")) text(printable->Caption());
  else if (SameText(name, "DataField")) text(printable->DataField());
  else if (SameText(name, "Text")) text(printable->GetText());
  else if (SameText(name, "DataPipeline")) object_(printable->GetDataPipeline());
  else if (SameText(name, "DefaultPropHint")) text(printable->GetDefaultPropHint());
  else if (SameText(name, "DefaultPropName")) text(printable->DefaultPropName());
  else if (SameText(name, "Description")) text(printable->GetDescription());
  else if (SameText(name, "DefaultPropEditType")) enumeration(printable->DefaultPropEditType());
  else if (SameText(name, "DesignControl") || SameText(name, "SelectionObject")) object_(nullptr);
  else if (SameText(name, "DrawComponent")) boolean(printable->DrawComponent());
  else if (SameText(name, "GenerationComplete")) boolean(printable->GenerationComplete());
  else if (SameText(name, "LookupPipeline")) boolean(printable->LookupPipeline());
  else if (SameText(name, "OutOfSpace")) boolean(printable->OutOfSpace());
  else if (SameText(name, "OverFlow")) boolean(printable->OverFlow());
  else if (SameText(name, "ResetOnCompute")) boolean(printable->ResetOnCompute());
  else if (SameText(name, "Font")) object_(printable->Font());
  else if (SameText(name, "Left")) single(printable->Left());
  else if (SameText(name, "Top")) single(printable->Top());
  else if (SameText(name, "Width")) single(printable->Width());
  else if (SameText(name, "Height")) single(printable->Height());
  else if (SameText(name, "mmLeft")) integer(printable->mmLeft());
  else if (SameText(name, "mmTop")) integer(printable->mmTop());
  else if (SameText(name, "mmWidth")) integer(printable->mmWidth());
  else if (SameText(name, "mmHeight")) integer(printable->mmHeight());
  else if (SameText(name, "SpaceUsed")) integer(printable->SpaceUsed());
  else if (SameText(name, "ZOrder")) integer(printable->ZOrder());
  else if (SameText(name, "spLeft")) integer(printable->spLeft());
  else if (SameText(name, "spTop")) integer(printable->spTop());
  else if (SameText(name, "spWidth")) integer(printable->spWidth());
  else if (SameText(name, "spHeight")) integer(printable->spHeight());
  else if (SameText(name, "Units")) enumeration(printable->Units());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppPrintableRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* printable = dynamic_cast<TppPrintable*>(object);
  // A foreign object or a null buffer goes to the base class, as does a name missing from the
  // table. A read-only property is refused with false and is not passed on.
  if (!printable || !value) return inherited::SetPropValue(object, name, value);
  const PrintableProp* prop = FindPrintableProp(name);
  if (!prop) return inherited::SetPropValue(object, name, value);
  if (prop->ReadOnly) return false;
  // The first byte is read before the type is known, so flag and ordinal mean something only in
  // the boolean and enumeration branches. The other branches read value again with their own type.
  const bool flag = *static_cast<const Byte*>(value) != 0;
  const Byte ordinal = *static_cast<const Byte*>(value);
  if (SameText(name, "Alignment")) printable->SetAlignment(static_cast<TAlignment>(ordinal));
  else if (SameText(name, "AutoSize")) printable->SetAutoSize(flag);
  else if (SameText(name, "ParentHeight")) printable->SetParentHeight(flag);
  else if (SameText(name, "ParentWidth")) printable->SetParentWidth(flag);
  else if (SameText(name, "ReprintOnOverFlow")) printable->SetReprintOnOverFlow(flag);
  else if (SameText(name, "ShiftWithParent")) printable->SetShiftWithParent(flag);
  else if (SameText(name, "StretchWithParent")) printable->SetStretchWithParent(flag);
  else if (SameText(name, "Visible")) printable->SetVisible(flag);
  else if (SameText(name, "WordWrap")) printable->SetWordWrap(flag);
  else if (SameText(name, "Caption")) printable->SetCaption(*static_cast<const String*>(value));
  else if (SameText(name, "DataField")) printable->SetDataField(*static_cast<const String*>(value));
  else if (SameText(name, "Text")) printable->SetText(*static_cast<const String*>(value));
  else if (SameText(name, "DataPipeline"))
    printable->SetDataPipeline(dynamic_cast<TppCommunicator*>(*static_cast<TObject* const*>(value)));
  else if (SameText(name, "Font")) printable->SetFont(dynamic_cast<TFont*>(*static_cast<TObject* const*>(value)));
  else if (SameText(name, "Left")) printable->SetLeft(*static_cast<const Single*>(value));
  else if (SameText(name, "Top")) printable->SetTop(*static_cast<const Single*>(value));
  else if (SameText(name, "Width")) printable->SetWidth(*static_cast<const Single*>(value));
  else if (SameText(name, "Height")) printable->SetHeight(*static_cast<const Single*>(value));
  else if (SameText(name, "spLeft")) printable->SetSpLeft(*static_cast<const Integer*>(value));
  else if (SameText(name, "spTop")) printable->SetSpTop(*static_cast<const Integer*>(value));
  else if (SameText(name, "spWidth")) printable->SetSpWidth(*static_cast<const Integer*>(value));
  else if (SameText(name, "spHeight")) printable->SetSpHeight(*static_cast<const Integer*>(value));
  else if (SameText(name, "Units")) printable->SetUnits(static_cast<TppUnitType>(ordinal));
  else return false;  // the design control is the designer's to set
  return true;
}

void RegisterPrintableRtti() {
  // Registers the class itself, not an instance, so the call needs no printable to exist.
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppPrintableRTTI>());
}
