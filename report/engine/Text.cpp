/*
 * Implements the report's text components: their sizing, their design-time painting, and the draw
 * command that carries text to output. For output, GetText takes the value and lets the event
 * handler and then scripts change it, and PropertiesToDrawCommand copies the result into the
 * command and wraps it. Sizing and design painting work from the caption instead. An installed
 * measurer, when there is one, replaces the canvases for both measuring and wrapping. The
 * component also keeps the band's save list and its break groups in step with its own changes, but
 * holds back such side effects while a layout is being read. The last part describes text
 * components to scripts.
 */
#include "report/engine/Text.h"

#include <algorithm>
#include <limits>

#include "platform/components/Reader.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Threads.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Group.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Not owned: whoever installs a measurer must keep it alive until another, or null, is set. It is
// looked up at each measure, so a change applies from the next one; null selects the canvases.
IppTextMeasurer* installedTextMeasurer = nullptr;

// The screen canvas on which the main thread measures texts that are in no report, kept for the
// process (never freed, so it outlives the application object); nil on other threads, which
// make one for each measure.
TCanvas* LooseTextMeasuringCanvas() {
  if (!IsMainThread()) return nullptr;
  static TBitmap* bitmap = new TBitmap(1, 1);
  return bitmap->Canvas();
}

// An alignment other than right or centre counts as left.
UINT AlignmentFlags(TAlignment alignment) {
  if (alignment == taRightJustify) return DT_RIGHT;
  if (alignment == taCenter) return DT_CENTER;
  return DT_LEFT;
}

// The lines a text breaks into at its line breaks (CR LF, CR or LF).
std::vector<String> TextLines(const String& aText) {
  // Starts with one line, so an empty text still has one and measures one line high.
  std::vector<String> lines(1);
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair so that it breaks once: "A\r\nB" gives two lines, while
      // "A\n\nB" gives three with an empty one between.
      if (c == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

void ppSetTextMeasurer(IppTextMeasurer* aMeasurer) { installedTextMeasurer = aMeasurer; }
IppTextMeasurer* ppTextMeasurer() { return installedTextMeasurer; }

TppCustomText::TppCustomText(TComponent* AOwner) : TppCustomComponent(AOwner) {
  // A new text has nothing to size to yet.
  SetAutoSizeQuietly(true);
  SetColor(clWhite);
  // PropertiesToDrawCommand fills in the text only for a TppDrawText or a class derived from it.
  SetDrawCommandClass(TppDrawText::StaticClass());
}

void TppCustomText::BeforeDestruction() {
  Destroying();
  // Works on a copy with the member already emptied, so a group that calls back into
  // RemoveBreakGroup finds nothing to erase and cannot disturb the loop.
  const std::vector<TppGroup*> groups = breakGroups_;
  breakGroups_.clear();
  for (TppGroup* group : groups) {
    RemoveFreeNotification(group);
    // Clears the group's break name, so it does not go on naming a component that is gone.
    group->SetBreakName(String());
  }
  inherited::BeforeDestruction();
}

// Switches AutoSize without measuring, because AdjustBounds returns at once while the flag is set.
// The flag is a plain bool and not a count, so a nested call would end the outer suspension early.
void TppCustomText::SetAutoSizeQuietly(bool value) {
  sizingSuspended_ = true;
  SetAutoSize(value);
  sizingSuspended_ = false;
}

// ---- switches ----

void TppCustomText::SetCharWrap(bool value) {
  if (IsPrinting()) return;
  charWrap_ = value;
  InvalidateDesignControl();
  PropertyChanged();
  ReportChanged();
}

void TppCustomText::SetSaveLength(Integer value) {
  if (saveLength_ == value) return;
  saveLength_ = value;
  ReportChanged();
}

void TppCustomText::SetDisplayFormat(const String& value) {
  if (displayFormat_ == value) return;
  displayFormat_ = value;
  PropertyChanged();
}

// ---- the band's Saves list ----

void TppCustomText::SetSave(bool value) {
  if (save_ == value) return;
  save_ = value;
  // While reading, only the flag is kept; the position read from the stream waits in
  // storedSaveOrder_.
  if (!IsReading() && Band()) {
    if (value) Band()->AddSave(this);
    else Band()->RemoveSave(this);
  }
  if (InDesigner()) PropertyChanged();
  ReportChanged();
}

// The position is asked of the band each time; -1 stands for no band.
Integer TppCustomText::GetSaveOrder() const { return Band() ? Band()->IndexOfSave(this) : -1; }

// Until loading is over the value from the stream answers, since the band's list need not be
// complete yet.
Integer TppCustomText::SaveOrder() { return IsReadingOrLoading() ? storedSaveOrder_ : GetSaveOrder(); }

void TppCustomText::SetSaveOrder(Integer value) {
  // The value is clamped before the cast, so 40000 is kept as 32767 and does not wrap to -25536.
  if (IsReading()) {
    // The save order is a 16-bit value in layouts.
    storedSaveOrder_ = static_cast<SmallInt>(std::clamp<Integer>(value, std::numeric_limits<SmallInt>::min(),
                                                                 std::numeric_limits<SmallInt>::max()));
    return;
  }
  MoveInSaveList(value);
  ReportChanged();
}

// Does nothing for a text that is not saved or has no band. Out-of-range positions are pulled in:
// with three entries, -1 becomes 0 and 5 becomes 2.
void TppCustomText::MoveInSaveList(Integer aIndex) {
  TppBand* band = Band();
  if (!save_ || !band) return;
  if (aIndex < 0) aIndex = 0;
  const Integer count = band->GetSaveCount();
  if (count > 0 && aIndex >= count) aIndex = count - 1;
  if (aIndex == GetSaveOrder()) return;
  // The limit was taken from the count before removal and still fits: three entries leave two, and
  // inserting at 2 appends.
  band->RemoveSave(this);
  band->InsertSave(aIndex, this);
}

// ---- break groups ----

void TppCustomText::AddBreakGroup(TppGroup* aGroup) {
  // Null and repeated groups are ignored, so one erase is enough wherever a group leaves the list.
  if (!aGroup || std::find(breakGroups_.begin(), breakGroups_.end(), aGroup) != breakGroups_.end()) return;
  breakGroups_.push_back(aGroup);
  // Asks to be told when the group is destroyed; Notification then drops the pointer.
  FreeNotification(aGroup);
}

void TppCustomText::RemoveBreakGroup(TppGroup* aGroup) {
  auto it = std::find(breakGroups_.begin(), breakGroups_.end(), aGroup);
  if (it == breakGroups_.end()) return;
  breakGroups_.erase(it);
  RemoveFreeNotification(aGroup);
}

void TppCustomText::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Compares plain component pointers, so a component being destroyed need not be cast to
  // TppGroup. Components that are not in the list fall through.
  auto it = std::find(breakGroups_.begin(), breakGroups_.end(), AComponent);
  if (it != breakGroups_.end()) breakGroups_.erase(it);
}

void TppCustomText::SetName(const String& NewName) {
  const String oldName = Name();
  inherited::SetName(NewName);
  // Names are compared after the base call, so a rename that left the name as it was tells nobody.
  // During loading the groups keep the names they were read with. The loop walks a copy, so a
  // group may change the list meanwhile.
  if (IsReadingOrLoading() || oldName == Name()) return;
  // The groups know their break component by name.
  for (TppGroup* group : std::vector<TppGroup*>(breakGroups_))
    group->RenameBreakComponent(oldName, Name());
}

// ---- text ----

void TppCustomText::GetValueText(String& aText) { aText = inherited::GetText(); }

// Takes the raw value, then lets OnGetText and after it the scripts change it, so scripts see the
// handler's result.
String TppCustomText::GetText() {
  String text;
  GetValueText(text);
  // Handlers do not run during loading or on the design surface; there the raw value is returned.
  // Printing from the designer does run them.
  if (IsReadingOrLoading() || (InDesigner() && !IsPrinting())) return text;
  OnGetText.CallIfAssigned(this, text);
  // Scripts change the text through the parameter.
  if (EventNotifyCount() > 0) {
    TraParamList params;
    // Must match the parameter that GetParams declares for OnGetText in name, type and order.
    params.AddParam("Text", daString, nullptr, String(), false, true);
    params.SetParamValue(0, &text);
    SendEventNotify(this, ppEvent::ComponentGetText, &params);
  }
  return text;
}

String TppCustomText::GetDescription() { return UserName() + ": " + GetCaption(); }

// ---- sizing ----

void TppCustomText::MeasureCaption(Integer& aWidth, Integer& aHeight) {
  const String caption = GetCaption();
  // An installed measurer takes and returns thousandths of a millimetre, so its results need no
  // conversion.
  if (IppTextMeasurer* measurer = installedTextMeasurer) {
    std::vector<String> lines;
    if (WordWrap()) {
      TStringList wrapped;
      Integer position = 0;
      // The height is practically unlimited so that no line is dropped, and half the Integer
      // maximum leaves headroom for adding to it.
      const TppTextRect rect{0, 0, mmWidth(), std::numeric_limits<Integer>::max() / 2};
      TppPlainText::WordWrap(*measurer, caption, rect, &wrapped, position, 0, false, true, TextAlignment());
      for (int i = 0; i < wrapped.Count(); ++i) lines.push_back(wrapped.Strings(i));
      // An empty caption still takes the height of one line.
      if (lines.empty()) lines.emplace_back();
    } else {
      lines = TextLines(caption);
    }
    aWidth = 0;
    for (const String& line : lines) aWidth = std::max(aWidth, measurer->TextWidth(line));
    // The width is that of the widest line and the height is lines times line height: three lines
    // of 4000 give 12000.
    aHeight = static_cast<Integer>(lines.size()) * measurer->LineHeight();
    return;
  }
  // The printer's canvas in printer pixels when there is one, else a kept screen bitmap's: the
  // report's own, or the one for texts in no report.
  IppDeviceResolution* resolution = GetPrinter();
  auto* printer = dynamic_cast<TppCustomPrinter*>(resolution);
  TCanvas* canvas = printer ? printer->GetCanvas() : nullptr;
  std::unique_ptr<TBitmap> work;
  if (!canvas) {
    TppCustomReport* report = GetReport();
    canvas = report ? report->ScreenMeasuringCanvas() : LooseTextMeasuringCanvas();
    // A text without a report on another thread gets its own bitmap, which must live until the
    // measuring is done; hence the pointer declared outside this block.
    if (!canvas) {
      work = std::make_unique<TBitmap>(1, 1);
      canvas = work->Canvas();
    }
    // Clearing the resolution makes the conversions below use screen pixels, matching the canvas.
    // Keeping the printer's would mix its pixels with the screen's.
    resolution = nullptr;
  }
  const TppUnitType unit = resolution ? utPrinterPixels : utScreenPixels;
  canvas->Font()->Assign(Font());
  TRect rect = ppRect(0, 0, ppFromMMThousandths(mmWidth(), unit, 0, resolution),
                      ppFromMMThousandths(mmHeight(), unit, 1, resolution));
  // DT_CALCRECT only computes the rectangle and draws nothing. DT_NOPREFIX keeps an ampersand as
  // an ordinary character instead of an underline mark.
  UINT flags = AlignmentFlags(Alignment()) | DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP;
  // With wrapping, the current width limits the lines and the height follows; without it, lines
  // end only at the text's own breaks.
  if (WordWrap()) flags |= DT_WORDBREAK;
  DrawText(canvas->Handle(), caption, -1, &rect, flags);
  aWidth = ppToMMThousandths(unit, 0, resolution, static_cast<Single>(rect.Right - rect.Left));
  aHeight = ppToMMThousandths(unit, 1, resolution, static_cast<Single>(rect.Bottom - rect.Top));
}

void TppCustomText::AdjustBounds() {
  // A wrapped text of fixed size keeps the bounds it was given. Printing and reading must not
  // resize anything either.
  if (sizingSuspended_ || IsReading() || IsPrinting() || (!AutoSize() && WordWrap())) return;
  Integer width = 0;
  Integer height = 0;
  MeasureCaption(width, height);
  // Only an unwrapped text gets here, since the guard has turned away the wrapped one; its width
  // stays and its height follows the font and lines.
  if (!AutoSize()) {
    SetBounds(mmLeft(), mmTop(), mmWidth(), height);
    return;
  }
  Integer left = mmLeft();
  // Positive when the text shrinks. From 10000 to 8000 the change is 2000: right-justified text
  // moves its left edge by 2000 and keeps its right edge, centred text moves by 1000 and keeps its
  // middle.
  const Integer change = mmWidth() - width;
  switch (Alignment()) {
    case taLeftJustify:
      break;
    case taRightJustify:
      left += change;
      break;
    case taCenter:
      // Integer division rounds toward zero, as the layouts expect.
      left += change / 2;
      break;
    default:
      throw EDesignError("TppCustomText.AdjustBounds: Unknown alignment type.");
  }
  SetBounds(left, mmTop(), width, height);
}

void TppCustomText::SetCaption(const String& value) {
  // Compared before the base call overwrites the stored caption.
  const bool changed = StoredCaption() != value;
  inherited::SetCaption(value);
  // With AutoSize off, AdjustBounds can change only the height, and with word wrap on it does
  // nothing.
  if (changed && !AutoSize()) AdjustBounds();
}

// ---- the draw command ----

void TppCustomText::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawText*>(aDrawCommand);
  // A command of another class gets the base properties only.
  if (!command) return;
  command->SetAlignment(Alignment());
  command->SetAutoSize(AutoSize());
  command->SetColor(Color());
  command->SetForceJustifyLastLine(ForceJustifyLastLine());
  const TRect& r = PrintRect();
  command->SetBoundsRect(r);
  // GetText runs the handlers, so it is called once here; the wrapping below reads the text back
  // from the command instead of raising the events again.
  command->SetText(GetText());
  command->SetTextAlignment(TextAlignment());
  command->SetTransparent(Transparent());
  command->SetWordWrap(WordWrap());
  command->SetFont(Font());
  // Must follow the setters above, because the wrapping takes text, AutoSize and alignment from
  // the command. The lines go straight into the command's WrappedText, starting at text position
  // 0.
  if (WordWrap()) {
    const TppTextRect rect{r.Left, r.Top, r.Right, r.Bottom};
    Integer position = 0;
    if (IppTextMeasurer* measurer = installedTextMeasurer) {
      TppPlainText::WordWrap(*measurer, command->Text(), rect, command->WrappedText(), position, 0, charWrap_,
                             command->AutoSize(), command->TextAlignment());
    } else {
      TppCustomReport* report = GetReport();
      // Without a report the printer is null, and that is passed on to the wrapping.
      TppCustomPrinter* printer = report ? report->GetPrinter() : nullptr;
      TppPlainText::WordWrap(command->Text(), rect, command->WrappedText(), position, printer, nullptr, 0, charWrap_,
                             Font(), command->AutoSize(), command->TextAlignment());
    }
  }
  TppBand* band = Band();
  command->SetBandSave(band && band->Save());
  TppCustomReport* report = GetReport();
  // Records the engine's band count at the moment this command is made, or 0 without a report.
  command->SetBandSaveNo(report ? report->Engine()->PageBandCount() : 0);
  command->TextComponent = this;
  command->SetComponentSave(save_);
  command->SetComponentSaveNo(GetSaveOrder());
  command->SetSaveLength(saveLength_);
}

// ---- design time ----

void TppCustomText::PaintDesignControl(TCanvas* aCanvas) {
  // Draws on the design surface only; output goes through the draw command.
  if (!aCanvas || !InDesigner() || IsPrinting()) return;
  const TColor oldBrushColor = aCanvas->Brush()->Color();
  const TRect rect = GetScreenRect();
  if (!Transparent()) {
    aCanvas->Brush()->SetColor(Color());
    aCanvas->FillRect(rect);
  }
  aCanvas->Font()->Assign(Font());
  // A clear brush lets the text go over the background without filling behind the letters.
  aCanvas->Brush()->SetStyle(bsClear);
  UINT flags = AlignmentFlags(Alignment()) | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP;
  if (WordWrap()) flags |= DT_WORDBREAK;
  TRect textRect = rect;
  DrawText(aCanvas->Handle(), GetCaption(), -1, &textRect, flags);
  // The frame is drawn with the brush, which has to be solid again; the caller's brush colour is
  // put back last.
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(clBlack);
  aCanvas->FrameRect(rect);
  aCanvas->Brush()->SetColor(oldBrushColor);
}

// Says no only for transparent text in white.
bool TppCustomText::PaintBuffered() { return !(Transparent() && Font()->Color() == clWhite); }

// ---- streams and versions ----

void TppCustomText::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Reads the handler name found in old layouts. There is no writer, so the property is not saved
  // again.
  Filer->DefineProperty("OnSave", [this](TReader& reader) { legacySaveHandler_ = reader.ReadIdent(); }, nullptr,
                        false);
}

void TppCustomText::ConvertFromVersion(Integer aVersion) {
  inherited::ConvertFromVersion(aVersion);
  // Applies to layouts older than version 3100 that named a save handler on the text; the name is
  // handed to the report. Without a band nothing is converted.
  if (aVersion >= 3100 || legacySaveHandler_.empty() || !Band()) return;
  if (TppCustomReport* report = GetReport()) report->SetSaveTextMethod(legacySaveHandler_);
}

// ---- TppLabel ----------------------------------------------------------------------------

TppLabel::TppLabel(TComponent* AOwner) : TppCustomText(AOwner) { SetDefaultProp("Caption", etNone); }

String TppLabel::GetDefaultPropHint() { return ppLoadStr(119); }

void TppLabel::SetUserName(const String& aUserName) {
  const String oldName = UserName();
  inherited::SetUserName(aUserName);
  // Compared after the base call, so a name that did not change leaves the caption alone.
  if (UserName() == oldName || IsReading()) return;
  // While loading, only a name the designer has just made unique counts as a rename.
  if (ComponentState().Contains(csLoading) && !(Flags() & ppcfLoading)) return;
  // The caption follows the name only while it still equals the old one: "Label1" renamed to
  // "Label2" changes its caption too, but a caption such as "Total" stays.
  if (StoredCaption() == oldName) SetCaption(UserName());
}

void TppLabel::Publish(TPublisher<TppLabel>& p) {
  // Streams the stored caption, and reads it back through SetCaption so that the sizing rules
  // apply.
  p.Property("Caption", &TppLabel::StoredCaption, [](TppLabel& l, const String& v) { l.SetCaption(v); });
  PublishTextAppearance(p, true);
  PublishTextSwitches(p);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

namespace {

// One row of the table from which GetPropList and GetPropRec both work. The value methods have
// their own chains of names, so a new row needs a branch there unless the base can handle it.
struct TextProp {
  const char* Name;
  TraDataType DataType;
  bool ReadOnly;
};

// TColor is an integer type to scripts: a colour does not fit an enumeration's byte.
const TextProp kTextProps[] = {
    {"AutoSize", daBoolean, true},  {"CharWrap", daBoolean, false},   {"Save", daBoolean, false},
    {"Transparent", daBoolean, false}, {"Color", daInteger, false},    {"Description", daString, true},
    {"SaveOrder", daInteger, false}, {"SaveLength", daInteger, false}, {"Text", daString, false},
};

// Null when the name is not in the table, which sends the caller on to its base.
const TextProp* FindTextProp(const String& name) {
  for (const TextProp& prop : kTextProps)
    if (SameText(name, prop.Name)) return &prop;
  return nullptr;
}

}  // namespace

void TraTppCustomTextRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const TextProp& prop : kTextProps)
    if (list->IndexOf(prop.Name) < 0) list->AddProp(prop.Name);
}

void TraTppCustomTextRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  if (!list) return;
  if (list->IndexOf("OnGetText") < 0) list->AddProp("OnGetText");
  // Takes out the event that the base may have listed; text components offer OnGetText to scripts
  // in its place.
  list->RemoveProp("OnFormat");
}

bool TraTppCustomTextRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Events are not in the property table, so this name is tested first.
  if (SameText(name, "OnGetText")) {
    EventToRec("OnGetText", ppEvent::ComponentGetText, true, rec);
    return true;
  }
  const TextProp* prop = FindTextProp(name);
  if (!prop) return inherited::GetPropRec(aClass, name, rec);
  PropToRec(prop->Name, prop->DataType, prop->ReadOnly, rec);
  return true;
}

// Declares the same single string parameter that GetText builds when it notifies scripts.
std::unique_ptr<TraParamList> TraTppCustomTextRTTI::GetParams(const String& name) const {
  if (!SameText(name, "OnGetText")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Text", daString, nullptr, String(), false, true);
  return params;
}

// Booleans are written as one byte and the colour as an Integer. SaveOrder gives the present place
// in the band's list, not the value read from a layout. AutoSize, Description and Text are left to
// the base.
bool TraTppCustomTextRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* text = dynamic_cast<TppCustomText*>(object);
  if (!text || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "CharWrap")) *static_cast<Byte*>(value) = text->CharWrap() ? 1 : 0;
  else if (SameText(name, "Save")) *static_cast<Byte*>(value) = text->Save() ? 1 : 0;
  else if (SameText(name, "Transparent")) *static_cast<Byte*>(value) = text->Transparent() ? 1 : 0;
  else if (SameText(name, "Color")) *static_cast<Integer*>(value) = static_cast<Integer>(text->Color());
  else if (SameText(name, "SaveOrder")) *static_cast<Integer*>(value) = text->GetSaveOrder();
  else if (SameText(name, "SaveLength")) *static_cast<Integer*>(value) = text->SaveLength();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCustomTextRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* text = dynamic_cast<TppCustomText*>(object);
  if (!text || !value) return inherited::SetPropValue(object, name, value);
  // Decoded once for the Boolean names; the integer names do not use it and read a whole Integer
  // from the same pointer.
  const bool flag = *static_cast<const Byte*>(value) != 0;
  if (SameText(name, "AutoSize")) text->SetAutoSize(flag);
  else if (SameText(name, "CharWrap")) text->SetCharWrap(flag);
  else if (SameText(name, "Save")) text->SetSave(flag);
  else if (SameText(name, "Transparent")) text->SetTransparent(flag);
  else if (SameText(name, "Color")) text->SetColor(static_cast<TColor>(*static_cast<const Integer*>(value)));
  else if (SameText(name, "SaveOrder")) text->SetSaveOrder(*static_cast<const Integer*>(value));
  else if (SameText(name, "SaveLength")) text->SetSaveLength(*static_cast<const Integer*>(value));
  else return inherited::SetPropValue(object, name, value);
  return true;
}

void RegisterTextRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomTextRTTI>());
}
