/*
 * Keeps rich text in a hidden editor and works out which characters print on each page. The text
 * exists both as the editor's document and as a stream, and the setters and refreshes carry it
 * from one to the other. Generate fetches the text, merges fields into a second editor when mail
 * merge is on, and lets Fragment measure from the character where the last page stopped. The
 * resulting range goes into the draw command with a copy of the text, and into the page cache so
 * that a page's state can be restored. The data-aware class differs mainly in where its text comes
 * from: an event, a notification or a pipeline field.
 */
#include "report/engine/RichText.h"

#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/TextCodec.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/CustomComponent.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/RichTextEngine.h"
#include "report/foundation/ScriptParams.h"

namespace {

const char* const kLoadError = "Error loading rich text.";

// Mm thousandths to pixels of a device and back.
Integer ToPixels(Integer mmThousandths, Integer dpi) {
  return static_cast<Integer>(std::llround(mmThousandths * static_cast<double>(dpi) / 25400.0));
}
// Rounding makes the way back inexact: one pixel at 96 dpi gives 265, not 264.58.
Integer PixelsToMMThousandths(Integer pixels, Integer dpi) {
  return static_cast<Integer>(std::llround(pixels * 25400.0 / dpi));
}

// Replaces the whole content and rewinds, so the stream can be read at once; empty bytes leave it
// empty.
void LoadBytes(TMemoryStream& aStream, const String& aBytes) {
  aStream.Clear();
  if (!aBytes.empty()) aStream.Write(aBytes.data(), static_cast<Integer>(aBytes.size()));
  aStream.SetPosition(0);
}

}  // namespace

TppCustomRichText::TppCustomRichText(TComponent* AOwner)
    : TppStretchable(AOwner),
      editor_(ppCreateHiddenRichEdit(nullptr)),
      richTextStream_(std::make_unique<TMemoryStream>()) {
  SetColor(clWhite);
  SetDrawCommandClass(TppDrawRichText::StaticClass());
  // The save and restore buffers further down use this same size, so state added to the record
  // must fit within it.
  SetCacheRecordSize(RichTextRecordSize);
  SetmmWidth(ppToMMThousandths(utScreenPixels, 0, nullptr, 185));
  SetmmHeight(ppToMMThousandths(utScreenPixels, 1, nullptr, 89));
}

TppCustomRichText::~TppCustomRichText() = default;

// ---- the text ----

void TppCustomRichText::LoadEditor(TStream& aStream) {
  const Integer size = static_cast<Integer>(aStream.Size());
  // A limit of 0 means none. Any other limit below the stream's byte count is raised to it, so
  // that the load is not cut short: a limit of 1000 becomes 5000 for a stream of 5000 bytes, and
  // stays there.
  if (editor_->MaxLength() > 0 && editor_->MaxLength() < size) editor_->SetMaxLength(size);
  aStream.SetPosition(0);
  editor_->Lines()->LoadFromStream(aStream);
  aStream.SetPosition(0);
}

// The stream keeps the bytes as given and the editor is loaded from them; RefreshText below goes
// the other way, from editor to stream.
void TppCustomRichText::SetRichText(const String& value) {
  LoadBytes(*richTextStream_, value);
  LoadEditor(*richTextStream_);
  InvalidateDesignControl();
}

TMemoryStream* TppCustomRichText::GetRichTextStream() { return richTextStream_.get(); }

void TppCustomRichText::RefreshText() {
  richTextStream_->Clear();
  editor_->Lines()->SaveToStream(*richTextStream_);
  richTextStream_->SetPosition(0);
  InvalidateDesignControl();
}

String TppCustomRichText::GetRichText() {
  // Asked for before the length test, because fetching the stream may load new text into the
  // editor.
  TMemoryStream* stream = GetRichTextStream();
  // The editor decides what counts as empty: a stream holding nothing but markup still gives an
  // empty string.
  if (editor_->GetTextLen() == 0) return String();
  return String(reinterpret_cast<const char*>(stream->Memory()), static_cast<std::size_t>(stream->Size()));
}

String TppCustomRichText::PlainText() const { return detail::DocumentText(*editor_->Document()); }

// Merged text stays in its own editor, so switching mail merge off brings the text with its
// placeholders back at once.
TCustomRichEdit* TppCustomRichText::OutputRichEdit() const {
  return mailMerge_ && mergeEditor_ ? mergeEditor_.get() : editor_.get();
}

// ---- mail merge ----

void TppCustomRichText::SetMailMerge(bool value) {
  mailMerge_ = value;
  ReportChanged();
}

void TppCustomRichText::PrepareMailMerge() {
  if (!mailMerge_) return;
  if (!mergeEditor_) mergeEditor_.reset(ppCreateHiddenRichEdit(nullptr));
  // The merge editor takes values of any length: a limit would cut merged text off.
  mergeEditor_->SetMaxLength(0);
  // Copied afresh for each generation: the previous merge overwrote the placeholders in the merge
  // editor, and the next record needs them again.
  TMemoryStream copy;
  editor_->Lines()->SaveToStream(copy);
  copy.SetPosition(0);
  mergeEditor_->Lines()->LoadFromStream(copy);
}

// Replaces every <name> that matches a field name or alias of the report's pipeline with the
// field's value, in the merge editor. Without a pipeline the placeholders stay as plain text.
void TppCustomRichText::MergeFields() {
  TppCustomReport* report = GetReport();
  auto* pipeline = report ? dynamic_cast<TppDataPipeline*>(report->DataPipeline()) : nullptr;
  if (!mailMerge_ || !mergeEditor_ || !pipeline) return;
  TStringList names, aliases;
  pipeline->GetFieldNames(&names);
  pipeline->GetFieldAliases(&aliases);
  // Names go before aliases and case is ignored. An alias match returns its position in the names
  // list, so both lists must run in the same order.
  auto fieldFor = [&](const String& name) -> int {
    for (int i = 0; i < names.Count(); ++i)
      if (SameText(names.Strings(i), name)) return i;
    for (int i = 0; i < aliases.Count() && i < names.Count(); ++i)
      if (SameText(aliases.Strings(i), name)) return i;
    return -1;
  };
  // Values merged so far that the search is inside: a name is not merged again within its
  // own value, and values nest only so deep, so every merge ends.
  struct Inserted {
    String field;
    // Position just past the value in the text as it now stands.
    Integer end;
  };
  std::vector<Inserted> open;
  TCustomRichEdit* edit = mergeEditor_.get();
  // The document counts its closing paragraph separator as a character, hence the subtraction.
  auto textLength = [&] { return static_cast<Integer>(edit->Document()->characterCount() - 1); };
  Integer length = textLength();
  Integer p = 0;
  for (;;) {
    const Integer a = edit->FindText("<", p, length);
    const Integer b = edit->FindText(">", p, length);
    if (a >= 0 && b >= 0 && a < b) {
      while (!open.empty() && open.back().end <= a) open.pop_back();
      edit->SetSelStart(a);
      // Both brackets are part of the selection. In "Dear <Name>!" a is 5 and b is 10, so 6
      // characters are selected and the name is the 4 between them.
      edit->SetSelLength(b - a + 1);
      const String selected = edit->SelText();
      const int index = selected.size() >= 2 ? fieldFor(selected.substr(1, selected.size() - 2)) : -1;
      // If the field Name holds "<Name>", the text is merged once; the same field is then found
      // still open, and the search steps past it.
      const bool nested = std::any_of(open.begin(), open.end(),
                                      [&](const Inserted& i) { return index >= 0 && SameText(i.field, names.Strings(index)); });
      if (index >= 0 && !nested && static_cast<int>(open.size()) < kMaxMergeDepth) {
        const String value = pipeline->GetFieldAsString(names.Strings(index));
        const Integer before = textLength();
        edit->SetSelText(value);
        length = textLength();
        const Integer delta = length - before;
        // Replacing "<Name>" at 5 with "Ann" shortens the text by 3. Values still open around it
        // end 3 earlier, and the new one ends at 5 + 6 - 3 = 8.
        for (Inserted& i : open) i.end += delta;
        open.push_back({names.Strings(index), a + (b - a + 1) + delta});
        continue;  // the value itself is searched from its start
      }
    } else if (a < 0 && b < 0) {
      break;
    } else if (a < 0 || (b >= 0 && b < a)) {
      // A closing bracket before the next opening one belongs to no placeholder and is skipped.
      p = b + 1;
      continue;
    }
    // Steps one character past the bracket, not past the closing one: in "5 < 6 and <Name>" the
    // first "<" pairs with the final ">" and matches no field, yet the real placeholder is still
    // found.
    p = a + 1;
  }
}

// ---- generation ----

void TppCustomRichText::Init() {
  inherited::Init();
  startCharPos_ = endCharPos_ = -1;
  next_ = 0;
  stalled_ = false;
}

// The caller owns the fallback bitmap and must keep it as long as it uses the canvas, which
// belongs to the bitmap.
TCanvas* TppCustomRichText::MeasuringCanvas(std::unique_ptr<TBitmap>& aFallback) {
  TppCustomReport* report = GetReport();
  TppCustomPrinter* printer = report ? report->GetPrinter() : nullptr;
  if (TCanvas* canvas = printer ? printer->GetCanvas() : nullptr) return canvas;
  aFallback = std::make_unique<TBitmap>(1, 1);
  return aFallback->Canvas();
}

void TppCustomRichText::Generate() {
  // Called for its effect: it brings the current text into the editor, which the merge and the
  // measuring then read.
  GetRichText();
  PrepareMailMerge();
  MergeFields();
  TCustomRichEdit* output = OutputRichEdit();
  // Index of the last real character, or -1 for an empty text.
  const Integer last = static_cast<Integer>(output->Document()->characterCount()) - 2;
  // Without stretching the whole text is handed over in one range at the component's own height,
  // and nothing carries over to another page.
  if (!Stretch() || !CanStretchInParent()) {
    startCharPos_ = 0;
    endCharPos_ = last;
    next_ = 0;
    SetSpaceUsed(mmHeight());
    SetOverFlow(false);
    return;
  }
  std::unique_ptr<TBitmap> fallback;
  Fragment(MeasuringCanvas(fallback));
}

// Chooses the characters for this page, starting at next_. With 100 characters of which 60 fit,
// the first page prints 0 to 59 and sets next_ to 60 with overflow on; the second prints 60 to 99,
// clears the overflow and sets next_ back to 0 for the next run.
void TppCustomRichText::Fragment(TCanvas* aCanvas) {
  TCustomRichEdit* output = OutputRichEdit();
  const Integer last = static_cast<Integer>(output->Document()->characterCount()) - 2;
  // The text is fetched again for each generation and may have become shorter than next_; the
  // clamp then leads to the branch for nothing left.
  const Integer start = std::min(next_, last + 1);
  startCharPos_ = start;
  endCharPos_ = last;
  if (last < 0 || start > last) {  // nothing (left) to print
    SetOverFlow(false);
    SetKeptTogether(false);
    next_ = 0;
    stalled_ = false;
    return;
  }
  const Integer dpiX = aCanvas->DeviceCaps(LOGPIXELSX), dpiY = aCanvas->DeviceCaps(LOGPIXELSY);
  const TRect print = PrintRect();
  const TRect rect{ToPixels(print.Left, dpiX), ToPixels(print.Top, dpiY), ToPixels(print.Right, dpiX),
                   ToPixels(print.Bottom, dpiY)};
  Integer lastChar = 0, height = 0;
  const bool allFits = TppRTFEngine::MeasureRange(output, aCanvas, TppCharRange{start, last}, rect, lastChar, height);
  if (allFits) {
    SetOverFlow(false);
    SetSpaceUsed(PixelsToMMThousandths(height, dpiY));
    SetKeptTogether(false);
    next_ = 0;
    stalled_ = false;
    return;
  }
  const Integer space = print.Bottom - print.Top;
  if (lastChar < start) {
    // Not one line fits. On a fresh page (or a second page in a row) the first line prints
    // clipped so that every page makes progress; otherwise the text waits for the next page
    // at the same character.
    if (space <= 0 || (!stalled_ && SomethingPrintedAbove())) {
      startCharPos_ = endCharPos_ = -1;
      // next_ is not touched, so the following page begins at the same character, and the flag
      // lets that page print a clipped line even below other content.
      stalled_ = true;
      SetOverFlow(true);
      SetSpaceUsed(0);
      return;
    }
    // FirstLineEnd gives the position after the line, while the range kept here includes its last
    // character.
    lastChar = TppRTFEngine::FirstLineEnd(output, aCanvas, TppCharRange{start, last}, rect) - 1;
    height = rect.Bottom - rect.Top;
  }
  stalled_ = false;
  endCharPos_ = lastChar;
  next_ = lastChar + 1;
  SetOverFlow(next_ <= last);
  // Text that continues claims the full height, including any gap under its last line. Text that
  // ends here, as when the clipped line was also the last one, claims its measured height.
  SetSpaceUsed(next_ <= last ? space : PixelsToMMThousandths(height, dpiY));
  if (next_ > last) next_ = 0;
  // Takes back the fragment just chosen: nothing prints here, no space is used, and next_ returns
  // to this page's first character. The overflow stays on, so the text moves on whole.
  if (OverFlow() && KeepTogetherApplies()) {
    SetSpaceUsed(0);
    SetKeptTogether(true);
    startCharPos_ = endCharPos_ = -1;
    next_ = start;
  }
}

void TppCustomRichText::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawRichText*>(aDrawCommand);
  if (!command) return;
  command->SetBoundsRect(PrintRect());
  command->SetColor(Color());
  command->SetStartCharPos(startCharPos_);
  command->SetEndCharPos(endCharPos_);
  command->SetTransparent(Transparent());
  TMemoryStream* stream = command->RichTextStream();
  stream->Clear();
  // The command receives the complete text, not just the page's part, because the character
  // positions count from the start of the document. Being a copy, it is not changed by a later
  // merge.
  OutputRichEdit()->Lines()->SaveToStream(*stream);
  stream->SetPosition(0);
}

// ---- page state ----

void TppCustomRichText::SaveStateToCache(Integer aPageNo) {
  Byte record[RichTextRecordSize] = {};
  PackStretchable(record);
  // After the stretchable part come 14 bytes: kept-together at 0, start at 1, end at 5, next at 9
  // and stalled at 13. RestoreStateFromCache must read the same offsets.
  Byte* p = record + StretchableRecordSize;
  p[0] = KeptTogether() ? 1 : 0;
  std::memcpy(p + 1, &startCharPos_, 4);
  std::memcpy(p + 5, &endCharPos_, 4);
  std::memcpy(p + 9, &next_, 4);
  p[13] = stalled_ ? 1 : 0;
  WriteCacheRecord(aPageNo, record);
}

void TppCustomRichText::RestoreStateFromCache(Integer aPageNo) {
  Byte record[RichTextRecordSize] = {};
  // Without a record for the page the current state stays as it is.
  if (!ReadCacheRecord(aPageNo, record)) return;
  UnpackStretchable(record);
  const Byte* p = record + StretchableRecordSize;
  SetKeptTogether(p[0] != 0);
  std::memcpy(&startCharPos_, p + 1, 4);
  std::memcpy(&endCharPos_, p + 5, 4);
  std::memcpy(&next_, p + 9, 4);
  stalled_ = p[13] != 0;
}

// ---- TppRichText ----

TppRichText::TppRichText(TComponent* AOwner) : TppCustomRichText(AOwner) { SetDefaultProp("Caption", etNone); }

TMemoryStream* TppRichText::GetRichTextStream() {
  // The editor holds the current text here, so the stream is rewritten from it at each request.
  RefreshText();
  return Stream();
}

void TppRichText::PaintDesignControl(TCanvas* aCanvas) {
  if (!aCanvas || RichEdit()->Document()->isEmpty()) {
    inherited::PaintDesignControl(aCanvas);
    return;
  }
  const TRect rect = GetScreenRect();
  const TColor oldBrushColor = aCanvas->Brush()->Color();
  if (!Transparent()) {
    aCanvas->Brush()->SetStyle(bsSolid);
    aCanvas->Brush()->SetColor(Color());
    aCanvas->FillRect(rect);
  }
  aCanvas->Brush()->SetStyle(bsClear);
  QPainter* painter = aCanvas->Painter();
  if (painter) {
    painter->save();
    // The text may be longer than the component is high, so drawing is clipped to its rectangle,
    // within whatever clip is already set.
    painter->setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::IntersectClip);
  }
  TppRTFEngine::DrawRange(RichEdit(), aCanvas, TppCharRange{0, -1}, rect, aCanvas);
  if (painter) painter->restore();
  // FrameRect draws with the brush, which the text needed clear.
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(clBlack);
  aCanvas->FrameRect(rect);
  aCanvas->Brush()->SetColor(oldBrushColor);
}

// ---- TppDBRichText ----

TppDBRichText::TppDBRichText(TComponent* AOwner) : TppCustomRichText(AOwner) {}

void TppDBRichText::SetAutoDisplay(bool value) {
  // Set before the refresh, which reads the field only while this flag is on.
  autoDisplay_ = value;
  if (value) {
    RefreshText();
  } else {
    SetRichText(String());
    InvalidateDesignControl();
  }
}

TMemoryStream* TppDBRichText::GetRichTextStream() {
  // An assigned handler has the last word: even an empty text from it is used, and neither the
  // notification nor the field is consulted.
  if (OnGetRichText.Assigned()) {
    String text;
    OnGetRichText.CallIfAssigned(this, text);
    SetRichText(text);
    return Stream();
  }
  String text;
  TraParamList params;
  params.AddParam("Text", daString, nullptr, String(), false, true);
  params.SetParamValue(0, &text);
  SendEventNotify(this, ppEvent::ComponentGetText, &params);
  // A listener of the notification that leaves the text empty gives way to the field, so it cannot
  // blank the text as the handler above can.
  if (!text.empty()) SetRichText(text);
  else RefreshText();
  return Stream();
}

// Loads from the pipeline's field, where the base class writes the editor out to the stream. With
// AutoDisplay off or no data available the present text stays.
void TppDBRichText::RefreshText() {
  if (autoDisplay_ && IsDataAvailable()) {
    // A field that cannot be read or loaded shows the error text in its place, and the exception
    // does not reach the caller.
    try {
      auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
      SetRichText(pipeline ? pipeline->GetFieldAsString(DataField()) : String());
    } catch (const Exception&) {
      SetRichText(kLoadError);
    } catch (const std::exception&) {
      SetRichText(kLoadError);
    }
  }
  InvalidateDesignControl();
}

void TppDBRichText::SetDataField(const String& value) {
  inherited::SetDataField(value);
  RefreshText();
}

void TppDBRichText::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove && aOperation != ppopDataChange) return;
  // The refresh serves the design view; in a print run the text is fetched in Generate instead.
  if (IsDestroying() || !InDesigner() || IsPrinting()) return;
  RefreshText();
}

// ---- publishing ----

namespace {

template <class T>
void PublishRichTextCommon(TPublisher<T>& p) {
  PublishComponentBasics(p);
  PublishStretchableBasics(p);
  p.Property("Color", &T::Color, [](T& c, TColor v) { c.SetColor(v); }).Type(TypeInfoColor()).Default(clWhite);
  p.Property("Transparent", &T::Transparent, [](T& c, bool v) { c.SetTransparent(v); }).Default(false);
  p.Property("Visible", &T::Visible, [](T& c, bool v) { c.SetVisible(v); }).Default(true);
}

}  // namespace

void TppRichText::Publish(TPublisher<TppRichText>& p) {
  p.Property("Caption", &TppRichText::StoredCaption, [](TppRichText& c, const String& v) { c.SetCaption(v); });
  PublishRichTextCommon(p);
  p.Property("MailMerge", &TppRichText::MailMerge, &TppRichText::SetMailMerge).Default(false);
  // Goes through GetRichText, so saving takes the editor's current content.
  p.Property("RichText", [](TppRichText& c) { return c.GetRichText(); },
             [](TppRichText& c, const String& v) { c.SetRichText(v); });
}

// RichText is not published here, as the text comes from data; nor is MailMerge.
void TppDBRichText::Publish(TPublisher<TppDBRichText>& p) {
  PublishRichTextCommon(p);
  p.Property("AutoDisplay", &TppDBRichText::AutoDisplay, &TppDBRichText::SetAutoDisplay).Default(true);
  p.Property("DataPipeline", &TppDBRichText::DataPipeline,
             [](TppDBRichText& t, TppCommunicator* v) { t.SetDataPipeline(v); });
  p.Property("DataField", &TppDBRichText::DataField, [](TppDBRichText& t, const String& v) { t.SetDataField(v); });
  p.Property("ParentDataPipeline", &TppDBRichText::ParentDataPipeline,
             [](TppDBRichText& t, bool v) { t.SetParentDataPipeline(v); })
      .Default(true);
  p.Property("OnGetRichText", &TppDBRichText::OnGetRichText);
}
