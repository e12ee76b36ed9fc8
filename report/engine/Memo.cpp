/*
 * Wraps a text into the lines that fit the print rectangle and carries the rest over to following
 * pages. Generate takes the text through GetLines, lets Wrap fill printLines_, and keeps the next
 * character in position_; PropertiesToDrawCommand then hands those lines to the draw command, so
 * it has to follow Generate. The page state is packed into byte records, so a page can be produced
 * again from the same point. TppDBMemo fills the lines from a field or an event and can leave out
 * a text equal to the last one.
 */
#include "report/engine/Memo.h"

#include <algorithm>
#include <cstring>

#include "platform/components/Reader.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/CustomComponent.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Engine.h"
#include "report/engine/Text.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ScriptParams.h"

namespace {

// Sets tabs out at the memo's stops (mm thousandths) over any measurer; beyond the stops a
// tab moves to the next multiple of eight spaces.
class TTabbedMeasurer : public IppTextMeasurer {
 public:
  // Entries that are no number or not positive are dropped, and the rest are sorted because
  // TextWidth searches them by bisection.
  TTabbedMeasurer(IppTextMeasurer& aInner, TStrings* aStops) : inner_(aInner) {
    for (int i = 0; i < aStops->Count() && i < ppMaxTabStops; ++i) {
      Integer stop = 0;
      if (TryStrToInt(aStops->Strings(i), stop) && stop > 0) stops_.push_back(stop);
    }
    std::sort(stops_.begin(), stops_.end());
  }
  Integer TextWidth(const String& aText) override {
    if (aText.find('\t') == String::npos) return inner_.TextWidth(aText);
    Integer x = 0;
    std::size_t from = 0;
    for (;;) {
      const std::size_t tab = aText.find('\t', from);
      // Each piece between tabs is measured alone and added to the running x. With stops 10000 and
      // 20000 and a first piece 3000 wide, the tab sets x to 10000 and the next piece is added
      // there.
      x += inner_.TextWidth(aText.substr(from, tab == String::npos ? String::npos : tab - from));
      if (tab == String::npos) return x;
      // Finds the first stop strictly beyond x, so a tab at exactly 10000 goes on to 20000.
      auto next = std::upper_bound(stops_.begin(), stops_.end(), x);
      if (next != stops_.end()) {
        x = *next;
      } else {
        // At least 1, because the next line divides by it. With spaces 500 wide the step is 4000,
        // and x = 21000 moves to 24000.
        const Integer width = std::max<Integer>(1, 8 * inner_.TextWidth(" "));
        x = (x / width + 1) * width;
      }
      from = tab + 1;
    }
  }
  Integer LineHeight() override { return inner_.LineHeight(); }

 private:
  IppTextMeasurer& inner_;
  std::vector<Integer> stops_;
};

// An entry that is no number counts as 0.
Extended NumberOf(const String& aText) { return StrToFloatDef(Trim(aText), 0); }

}  // namespace

TppCustomMemo::TppCustomMemo(TComponent* AOwner)
    : TppStretchable(AOwner),
      lines_(std::make_unique<TStringList>()),
      memoStream_(std::make_unique<TMemoryStream>()),
      printLines_(std::make_unique<TStringList>()),
      tabStops_(std::make_unique<TStringList>()),
      tabStopsShown_(std::make_unique<TStringList>()) {
  SetColor(clWhite);
  SetDrawCommandClass(TppDrawText::StaticClass());
  SetCacheRecordSize(MemoRecordSize);
}

TppCustomMemo::~TppCustomMemo() = default;

// ---- the text ----

TStrings* TppCustomMemo::GetLines() {
  // Reading the lines is not passive: the stream is rebuilt and the design control invalidated on
  // each call.
  RefreshText();
  return lines_.get();
}

void TppCustomMemo::SetLines(TStrings* aLines) {
  lines_->Assign(aLines);
  RefreshText();
}

void TppCustomMemo::RebuildStream() {
  const String text = lines_->Text();
  memoStream_->Clear();
  if (!text.empty()) memoStream_->Write(text.data(), static_cast<Integer>(text.size()));
  // Rewound so that a reader starts at the first byte; an empty text leaves an empty stream.
  memoStream_->SetPosition(0);
}

void TppCustomMemo::RefreshText() {
  RebuildStream();
  InvalidateDesignControl();
}

TMemoryStream* TppCustomMemo::GetMemoStream() {
  RefreshText();
  return memoStream_.get();
}

String TppCustomMemo::GetText() { return GetLines()->Text(); }

void TppCustomMemo::SetText(const String& value) {
  lines_->SetText(value);
  RefreshText();
}

// ---- settings ----

void TppCustomMemo::SetLeading(Single value) {
  // While a layout is read the number is kept as it stands, only rounded; ConvertFromVersion later
  // turns it from screen pixels for layouts below 3000. At other times the value is in the memo's
  // current units.
  if (IsReading()) {
    mmLeading_ = static_cast<Integer>(Round(value));
    return;
  }
  mmLeading_ = ToMMThousandths(Units(), 1, value);
  InvalidateDesignControl();
  PropertyChanged();
  ReportChanged();
}

void TppCustomMemo::SetCharWrap(bool value) {
  if (IsPrinting()) return;
  charWrap_ = value;
  InvalidateDesignControl();
  PropertyChanged();
  ReportChanged();
}

TStrings* TppCustomMemo::GetTabStopPositions() {
  // Streaming gets the stored thousandths of a millimetre. Other callers get a converted copy that
  // the next call overwrites, so edits to it take effect only through SetTabStopPositions.
  if (IsReadingOrLoading() || ComponentState().Contains(csWriting)) return tabStops_.get();
  tabStopsShown_->Clear();
  for (int i = 0; i < tabStops_->Count(); ++i) {
    Integer stored = 0;
    if (!TryStrToInt(tabStops_->Strings(i), stored)) stored = 0;
    tabStopsShown_->Add(FloatToStrF(FromMMThousandths(stored, Units(), 0), ffGeneral, 7, 0));
  }
  return tabStopsShown_.get();
}

void TppCustomMemo::SetTabStopPositions(TStrings* aStops) {
  tabStops_->Assign(aStops);
  // A layout already holds thousandths, and converting them again would scale the stops twice.
  // Otherwise the entries are in the current units: 25.4 millimetres becomes 25400, and an entry
  // that is no number becomes 0, which sets no stop.
  if (IsReadingOrLoading()) return;
  for (int i = 0; i < tabStops_->Count(); ++i)
    tabStops_->SetStrings(i, std::to_string(ToMMThousandths(Units(), 0, static_cast<Single>(NumberOf(tabStops_->Strings(i))))));
  InvalidateDesignControl();
  ReportChanged();
}

// ---- generation ----

void TppCustomMemo::Init() {
  inherited::Init();
  position_ = 0;
  stalled_ = false;
}

void TppCustomMemo::Wrap(const String& aText, Integer aLeft, Integer aTop, Integer aRight, Integer aBottom,
                         Integer& aPosition, Integer& aLineHeight) {
  // aPosition works both ways: it is the character to start from and comes back as the place where
  // wrapping stopped. Each run replaces the content of printLines_.
  const TppTextRect rect{aLeft, aTop, aRight, aBottom};
  auto run = [&](IppTextMeasurer& measurer) {
    TppTextWrapper wrapper(measurer, aText, rect, aPosition, mmLeading_, charWrap_, false, TextAlignment());
    wrapper.Execute();
    aPosition = wrapper.Position();
    aLineHeight = wrapper.LineHeight();
    printLines_->Assign(wrapper.Lines());
  };
  // An installed measurer takes precedence and knows nothing of the tab stops here, so it is
  // wrapped. The canvas measurer further down is given the stops directly.
  if (IppTextMeasurer* installed = ppTextMeasurer()) {
    TTabbedMeasurer tabbed(*installed, tabStops_.get());
    run(tabbed);
    return;
  }
  TppCustomReport* report = GetReport();
  TppCustomPrinter* printer = report ? report->GetPrinter() : nullptr;
  // Declared at this level because the canvas of the one-pixel bitmap must live until the
  // measuring is done. It serves only when neither a printer nor a report offers a canvas.
  std::unique_ptr<TBitmap> work;
  TCanvas* canvas = printer ? printer->GetCanvas() : report ? report->ScreenMeasuringCanvas() : nullptr;
  if (!canvas) {
    work = std::make_unique<TBitmap>(1, 1);
    canvas = work->Canvas();
  }
  canvas->Font()->Assign(Font());
  TppCanvasTextMeasurer measurer(canvas, printer, tabStops_.get());
  run(measurer);
}

void TppCustomMemo::Generate() {
  const TRect rect = PrintRect();
  // A memo that cannot stretch starts at the first character each time, takes its full height and
  // drops the text that does not fit, with no overflow to a next page.
  if (!Stretch() || !CanStretchInParent()) {
    position_ = 0;
    Integer position = 0, lineHeight = 0;
    Wrap(GetText(), rect.Left, rect.Top, rect.Right, rect.Top + mmHeight(), position, lineHeight);
    SetSpaceUsed(mmHeight());
    SetOverFlow(false);
    return;
  }
  // Remembered because keeping together may have to undo this page's progress.
  const Integer start = position_;
  const String text = GetText();
  const Integer length = static_cast<Integer>(text.size());
  Integer position = position_, lineHeight = 0;
  Wrap(text, rect.Left, rect.Top, rect.Right, rect.Bottom, position, lineHeight);
  const Integer space = rect.Bottom - rect.Top;
  // A line taller than the space of a fresh page, or than the space left on a second page
  // in a row, prints clipped: every page makes progress and the report ends.
  if (printLines_->Count() == 0 && position < length && space > 0 && (stalled_ || !SomethingPrintedAbove())) {
    // The second attempt must start from the same character as the first, and its rectangle is
    // exactly one line high so that one line is accepted.
    position = position_;
    Wrap(text, rect.Left, rect.Top, rect.Right, rect.Top + lineHeight, position, lineHeight);
  }
  // Set only when text remains and not one line was placed; the next page then forces a line even
  // if something was printed above.
  stalled_ = printLines_->Count() == 0 && position < length;
  // A forced line may be taller than the page space: a line of 6000 in a space of 5000 uses 5000.
  const Integer used = std::min(printLines_->Count() * lineHeight, std::max<Integer>(space, 0));
  // A position of -1 from the wrapper also counts as the end of the text. The position returns to
  // 0 so that the next record starts at its beginning.
  if (position >= length || position == -1) {
    SetOverFlow(false);
    if (printLines_->Count() > 0) SetSpaceUsed(used);
    position_ = 0;
    SetKeptTogether(false);
    return;
  }
  // Text remains. When not one line fits, the position is kept: the next page goes on from
  // the same character rather than from the start.
  position_ = position;
  SetOverFlow(true);
  SetSpaceUsed(used);
  // Keeping together takes the whole attempt back: no space used, no lines to print, and the
  // starting character restored, so the next page prints this part again from there.
  if (KeepTogetherApplies()) {
    SetSpaceUsed(0);
    SetKeptTogether(true);
    position_ = start;
    printLines_->Clear();
  }
}

void TppCustomMemo::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawText*>(aDrawCommand);
  if (!command) return;
  command->SetBoundsRect(PrintRect());
  command->SetAlignment(Alignment());
  command->SetColor(Color());
  command->SetDataType(dtMemo);
  command->SetFont(Font());
  command->SetTextAlignment(TextAlignment());
  command->SetForceJustifyLastLine(ForceJustifyLastLine());
  command->SetIsMemo(true);
  command->SetLeading(mmLeading_);
  command->SetTransparent(Transparent());
  command->SetWordWrap(true);
  command->SetTabStopPositions(tabStops_.get());
  // The lines are passed already wrapped, so the breaks are those measured by the last Generate.
  command->SetWrappedText(printLines_.get());
}

// ---- page state ----

void TppCustomMemo::PackMemo(Byte* aRecord) const {
  PackStretchable(aRecord);
  // The memo's part follows the stretchable record: one byte for kept together, four for the
  // position, one for stalled. UnpackMemo must use the same offsets, and memcpy is used because
  // the position need not be aligned.
  aRecord[StretchableRecordSize] = KeptTogether() ? 1 : 0;
  std::memcpy(aRecord + StretchableRecordSize + 1, &position_, sizeof position_);
  aRecord[StretchableRecordSize + 5] = stalled_ ? 1 : 0;
}

void TppCustomMemo::UnpackMemo(const Byte* aRecord) {
  UnpackStretchable(aRecord);
  SetKeptTogether(aRecord[StretchableRecordSize] != 0);
  std::memcpy(&position_, aRecord + StretchableRecordSize + 1, sizeof position_);
  stalled_ = aRecord[StretchableRecordSize + 5] != 0;
}

void TppCustomMemo::SaveStateToCache(Integer aPageNo) {
  Byte record[MemoRecordSize] = {};
  PackMemo(record);
  WriteCacheRecord(aPageNo, record);
}

void TppCustomMemo::RestoreStateFromCache(Integer aPageNo) {
  Byte record[MemoRecordSize] = {};
  // Without a record for the page the present state stays as it is.
  if (ReadCacheRecord(aPageNo, record)) UnpackMemo(record);
}

// ---- streaming ----

void TppCustomMemo::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The leading is written when it differs from the ancestor's, or in every case when there is no
  // ancestor to inherit it from.
  auto* ancestor = dynamic_cast<TppCustomMemo*>(Filer->Ancestor());
  Filer->DefineProperty(
      "mmLeading", [this](TReader& reader) { mmLeading_ = reader.ReadInteger(); },
      [this](TWriter& writer) { writer.WriteInteger(mmLeading_); }, !ancestor || ancestor->mmLeading_ != mmLeading_);
  // Older layouts stored the position; it is a run-time value.
  Filer->DefineProperty("Position", [](TReader& reader) { reader.ReadInteger(); }, nullptr, false);
}

void TppCustomMemo::ConvertFromVersion(Integer aVersion) {
  inherited::ConvertFromVersion(aVersion);
  // Leading was kept in screen pixels.
  if (aVersion < 3000) mmLeading_ = ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(mmLeading_));
}

// ---- TppMemo ----

TppMemo::TppMemo(TComponent* AOwner) : TppCustomMemo(AOwner) { SetDefaultProp("Caption", etNone); }

void TppMemo::SetLines(TStrings* aLines) {
  inherited::SetLines(aLines);
  PropertyChanged();
  ReportChanged();
}

// ---- TppDBMemo ----

TppDBMemo::TppDBMemo(TComponent* AOwner) : TppCustomMemo(AOwner) {
  // Replaces the size set by the base constructor, since this class appends three flags to the
  // memo's record.
  SetCacheRecordSize(DBMemoRecordSize);
}

void TppDBMemo::SetSuppressRepeatedValues(bool value) {
  if (suppressRepeatedValues_ == value) return;
  suppressRepeatedValues_ = value;
  ReportChanged();
  PropertyChanged();
  if (value) EventNotifies().Include(ppEvent::EngineTraversal);
  else EventNotifies().Exclude(ppEvent::EngineTraversal);
}

void TppDBMemo::RefreshText() {
  const bool handled = OnGetMemo.Assigned() || LinkedObjectHandlesEvent(ppEvent::MemoGetMemo);
  // A handler takes precedence over the field. It is called only while printing, so at other times
  // a handled memo is left empty. With AutoDisplay off and no handler the present lines stay.
  if (autoDisplay_ || handled) {
    RawLines()->Clear();
    if (handled) {
      if (IsPrinting()) {
        OnGetMemo.CallIfAssigned(this, RawLines());
        TraParamList params;
        params.AddParam("Lines", daClass, TStrings::StaticClass(), String(), false, false);
        TStrings* lines = RawLines();
        params.SetParamValue(0, &lines);
        SendEventNotify(this, ppEvent::MemoGetMemo, &params);
      }
    } else if (IsDataAvailable()) {
      if (auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline()))
        RawLines()->SetText(pipeline->GetFieldAsString(DataField()));
    }
  }
  inherited::RefreshText();
}

void TppDBMemo::SetDataField(const String& value) {
  inherited::SetDataField(value);
  RefreshText();
}

void TppDBMemo::Init() {
  inherited::Init();
  lastText_.clear();
  printedSinceReset_ = false;
  sameAsLast_ = false;
  // The memo listens to the report only when repeated values are suppressed, because the traversal
  // event is needed just for that comparison.
  if (suppressRepeatedValues_)
    if (TppCustomReport* report = GetReport()) report->AddEventNotify(this);
}

void TppDBMemo::Reset() {
  inherited::Reset();
  lastText_.clear();
  printedSinceReset_ = false;
  sameAsLast_ = false;
}

void TppDBMemo::CompareWithLast() {
  const String text = GetText();
  // A pending reset makes the text count as new even when it equals the last one, so the first
  // value after a reset is printed.
  if (ResetOnCompute() || text != lastText_) {
    lastText_ = text;
    sameAsLast_ = false;
  } else {
    sameAsLast_ = true;
  }
}

void TppDBMemo::Compute() {
  // The comparison reads the reset flag, so the flag may be cleared only afterwards.
  CompareWithLast();
  SetResetOnCompute(false);
}

void TppDBMemo::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  TppCustomReport* report = GetReport();
  if (suppressRepeatedValues_ && report && aSender == report->Engine() && aEventID == ppEvent::EngineTraversal)
    Compute();
}

void TppDBMemo::Generate() {
  if (!suppressRepeatedValues_) {
    inherited::Generate();
    return;
  }
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  const bool atFirstRecord = pipeline && (pipeline->State() & ppdaFirstRecord) != 0;
  // A memo continuing over pages goes on printing its own text.
  const bool continuing = ContinuationPosition() != 0 || OverFlow();
  // For the texts A, A, B the first A prints, the second is found equal and skipped, and B prints
  // again. The first-record test covers an empty first text, which would equal the cleared
  // lastText_.
  if (!sameAsLast_ || (atFirstRecord && !printedSinceReset_) || continuing) {
    printedSinceReset_ = true;
    inherited::Generate();
  } else {
    SetSpaceUsed(0);
    SetDrawComponent(false);
  }
  // Comparing after printing marks the text as already shown, so generating again without a change
  // of text prints nothing.
  CompareWithLast();
}

void TppDBMemo::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove && aOperation != ppopDataChange) return;
  // Data changes refresh the text only in the designer; while printing, the text is fetched when
  // it is generated or compared.
  if (IsDestroying() || !InDesigner() || IsPrinting()) return;
  RefreshText();
}

void TppDBMemo::SaveStateToCache(Integer aPageNo) {
  Byte record[DBMemoRecordSize] = {};
  PackMemo(record);
  record[MemoRecordSize] = printedSinceReset_ ? 1 : 0;
  record[MemoRecordSize + 1] = sameAsLast_ ? 1 : 0;
  record[MemoRecordSize + 2] = ResetOnCompute() ? 1 : 0;
  WriteCacheRecord(aPageNo, record);
}

void TppDBMemo::RestoreStateFromCache(Integer aPageNo) {
  Byte record[DBMemoRecordSize] = {};
  if (!ReadCacheRecord(aPageNo, record)) return;
  UnpackMemo(record);
  printedSinceReset_ = record[MemoRecordSize] != 0;
  sameAsLast_ = record[MemoRecordSize + 1] != 0;
  SetResetOnCompute(record[MemoRecordSize + 2] != 0);
  // The text is not part of the record but is fetched again, so the pipeline must already stand on
  // the record that belongs to the page.
  lastText_ = GetText();
}

// ---- publishing ----

namespace {

template <class T>
void PublishMemoCommon(TPublisher<T>& p) {
  PublishComponentBasics(p);
  PublishStretchableBasics(p);
  p.Property("CharWrap", &T::CharWrap, [](T& c, bool v) { c.SetCharWrap(v); }).Default(false);
  p.Property("Color", &T::Color, [](T& c, TColor v) { c.SetColor(v); }).Type(TypeInfoColor()).Default(clWhite);
  p.Property("Font", &T::Font, [](T& c, TppFont* v) { c.SetFont(v); });
  p.Property("ForceJustifyLastLine", &T::ForceJustifyLastLine, [](T& c, bool v) { c.SetForceJustifyLastLine(v); })
      .Default(false);
  // Not stored, because DefineProperties writes the exact value as mmLeading; the property remains
  // readable from layouts that contain it.
  p.Property("Leading", &T::Leading, [](T& c, Single v) { c.SetLeading(v); }).Stored(false);
  p.Property("TabStopPositions", [](T& c) { return static_cast<TStrings*>(c.GetTabStopPositions()); },
             [](T& c, TStrings* v) { c.SetTabStopPositions(v); });
  p.Property("TextAlignment", &T::TextAlignment, [](T& c, TppTextAlignment v) { c.SetTextAlignment(v); })
      .Default(taLeftJustified);
  p.Property("Transparent", &T::Transparent, [](T& c, bool v) { c.SetTransparent(v); }).Default(false);
  p.Property("Visible", &T::Visible, [](T& c, bool v) { c.SetVisible(v); }).Default(true);
}

}  // namespace

void TppMemo::Publish(TPublisher<TppMemo>& p) {
  p.Property("Caption", &TppMemo::StoredCaption, [](TppMemo& c, const String& v) { c.SetCaption(v); });
  PublishMemoCommon(p);
  // Only the plain memo publishes its lines; the data memo below publishes the source of its text
  // instead.
  p.Property("Lines", [](TppMemo& c) { return static_cast<TStrings*>(c.GetLines()); },
             [](TppMemo& c, TStrings* v) { c.SetLines(v); });
}

void TppDBMemo::Publish(TPublisher<TppDBMemo>& p) {
  PublishMemoCommon(p);
  p.Property("AutoDisplay", &TppDBMemo::AutoDisplay, &TppDBMemo::SetAutoDisplay).Default(true);
  p.Property("DataPipeline", &TppDBMemo::DataPipeline,
             [](TppDBMemo& t, TppCommunicator* v) { t.SetDataPipeline(v); });
  p.Property("DataField", &TppDBMemo::DataField, [](TppDBMemo& t, const String& v) { t.SetDataField(v); });
  p.Property("ParentDataPipeline", &TppDBMemo::ParentDataPipeline,
             [](TppDBMemo& t, bool v) { t.SetParentDataPipeline(v); })
      .Default(true);
  p.Property("SuppressRepeatedValues", &TppDBMemo::SuppressRepeatedValues, &TppDBMemo::SetSuppressRepeatedValues)
      .Default(false);
  p.Property("OnGetMemo", &TppDBMemo::OnGetMemo);
}
