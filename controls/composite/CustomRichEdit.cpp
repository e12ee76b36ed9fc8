/*
 * Extends the platform's rich edit with form-stream storage, measured paragraph formats,
 * highlighting, link handling, grid key handling and a managed text rectangle. Most work goes to
 * the window as EM_ messages through Perform, while whole content travels through the base class's
 * Lines or through the stream callbacks below. On loading a form, ReadState runs the inherited
 * reading, which may call ReadData, and then uses contentRead_ to decide whether the text must be
 * read a second time. CreateWnd sets up each new window and ends in UpdateFormatRect, whose cached
 * rectangle SelectionChange later uses. The flags loading_ and plainFind_ mark work in progress
 * and are put back on exceptions too.
 */
#include "controls/composite/CustomRichEdit.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/EditFrame.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "controls/foundation/LibraryComponents.h"
#include "controls/foundation/TextHelpers.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBars.h"
#include "platform/runtime/FloatFormat.h"

namespace {

constexpr Double kRichEditCentimetresPerInch = 2.54;
// Growth unit of TwwRichMemoryStream, 128 KiB.
constexpr Int64 kRichStreamBlock = 131072;

// CanPasteClipboard must ask this before its general image test, because names such as image/x-wmf
// and image/svg+xml also begin with "image/".
bool IsVectorPictureMime(const QString& format) {
  return format.contains(QLatin1String("metafile"), Qt::CaseInsensitive) || format == QLatin1String("image/x-wmf") ||
         format == QLatin1String("image/x-emf") || format == QLatin1String("image/svg+xml");
}

// The hourglass for the life of the scope.
class RichEditHourglass {
 public:
  // Nested scopes unwind in reverse order, so the outermost one brings back the original cursor.
  // Copying is ruled out because a copy would restore the cursor a second time.
  RichEditHourglass() : saved_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
  ~RichEditHourglass() { Screen->SetCursor(saved_); }
  RichEditHourglass(const RichEditHourglass&) = delete;
  RichEditHourglass& operator=(const RichEditHourglass&) = delete;

 private:
  TCursor saved_;
};

// A stream read into the window through EM_STREAMIN, a chunk at a time, its line breaks made
// CR LF; with a limit, only that many chunks are handed over.
struct RichStreamInCookie {
  TStream* Stream = nullptr;
  // Zero means no limit: the stream is read to its end.
  Integer Limit = 0;
  Integer Chunks = 0;
  bool Failed = false;
};

// The window calls this until it returns with nothing taken, which ends the load normally; a
// non-zero return aborts it and shows up as the error in EDITSTREAM. Exceptions must not pass
// through the window's code, so they are caught here and turned into that return value.
Cardinal RichStreamInChunk(std::uintptr_t cookie, Byte* buffer, std::int32_t size, std::int32_t* taken) {
  auto& in = *reinterpret_cast<RichStreamInCookie*>(cookie);
  *taken = 0;
  try {
    if (in.Limit > 0 && in.Chunks >= in.Limit) return 0;
    // Half the room: a chunk of lone LFs doubles when they become CR LF.
    std::vector<char> raw(static_cast<std::size_t>(std::max(size / 2, 1)));
    const Integer got = in.Stream->Read(raw.data(), static_cast<Integer>(raw.size()));
    if (got <= 0) return 0;
    std::string text(raw.data(), static_cast<std::size_t>(got));
    // A CR at the end may pair with an LF at the start of the next chunk.
    if (!text.empty() && text.back() == '\r' && in.Stream->Position() < in.Stream->Size()) {
      // The CR is given back to the stream so that the next read starts with it. Without this, "a
      // CR" followed by "LF b" would become two line breaks instead of one.
      text.pop_back();
      in.Stream->Seek(-1, soCurrent);
    }
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // CR LF, a lone CR and a lone LF each become one CR LF, so "a CR b LF c" gives two breaks;
      // the extra step over the LF keeps a pair from counting twice.
      if (text[i] == '\r' || text[i] == '\n') {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "\r\n";
      } else {
        out += text[i];
      }
    }
    if (in.Limit > 0) {
      ++in.Chunks;
      if (in.Chunks >= in.Limit) {
        // The preview ends after the first paragraph's start: its next group closes the text.
        const std::size_t pard = out.find("\\pard");
        if (pard != std::string::npos) {
          const std::size_t brace = out.find('{', pard);
          if (brace != std::string::npos) out.erase(brace).push_back('}');
        }
      }
    }
    // Bounds the copy by the window's buffer, whatever the conversion produced.
    const std::size_t n = std::min<std::size_t>(out.size(), static_cast<std::size_t>(size));
    std::memcpy(buffer, out.data(), n);
    *taken = static_cast<std::int32_t>(n);
    if (in.Limit > 0) ++in.Chunks;
    return 0;
  } catch (...) {
    // The exception itself ends here; the caller learns of it through the non-zero return.
    in.Failed = true;
    return 1;
  }
}

// Here the cookie is the stream itself, not a struct as in the reading callback; mixing the two up
// would still compile, since both pass through an integer.
Cardinal RichStreamOutChunk(std::uintptr_t cookie, Byte* buffer, std::int32_t size, std::int32_t* taken) {
  try {
    *taken = reinterpret_cast<TStream*>(cookie)->Write(buffer, size);
    return 0;
  } catch (...) {
    *taken = 0;
    return 1;
  }
}

}  // namespace

// --- print margins, memory stream ----------------------------------------------------------

void TwwPrintMargins::Assign(TPersistent* Source) {
  // Margins are copied field by field. Any other source, null included, goes to the inherited
  // Assign.
  if (auto* other = dynamic_cast<TwwPrintMargins*>(Source)) {
    left_ = other->left_;
    top_ = other->top_;
    right_ = other->right_;
    bottom_ = other->bottom_;
    return;
  }
  TPersistent::Assign(Source);
}

void TwwPrintMargins::Publish(TPublisher<TwwPrintMargins>& p) {
  p.Property("Left", &TwwPrintMargins::Left, &TwwPrintMargins::SetLeft);
  p.Property("Top", &TwwPrintMargins::Top, &TwwPrintMargins::SetTop);
  p.Property("Right", &TwwPrintMargins::Right, &TwwPrintMargins::SetRight);
  p.Property("Bottom", &TwwPrintMargins::Bottom, &TwwPrintMargins::SetBottom);
}

// Whole blocks, and at least half again the current capacity, so that a long run of writes
// stays linear however large the document.
Int64 TwwRichMemoryStream::CalcCapacity(Int64 requested) {
  // From a capacity of 262144, a request for 262145 bytes is raised to 393216, half again as much,
  // which is exactly three blocks. A first request for 10 bytes gives one block of 131072, and
  // zero or less gives 0.
  if (requested <= 0) return 0;
  const Int64 wanted = std::max(requested, Capacity() + Capacity() / 2);
  return (wanted + kRichStreamBlock - 1) / kRichStreamBlock * kRichStreamBlock;
}

// --- Lines: the paragraphs, through the window's requests ---------------------------------

class TwwCustomRichEdit::TLines : public TStrings {
 public:
  // The adapter is owned by the edit through richLines_, so the plain back pointer cannot outlive
  // it.
  explicit TLines(TwwCustomRichEdit* edit) : edit_(edit) {}

  void Clear() override { edit_->Clear(); }
  void Delete(int index) override { Base()->Delete(index); }
  void Insert(int index, const String& s) override {
    // Inserts before an existing line by putting the text and a break at its start. One past the
    // last line EM_LINEINDEX answers below 0, and the text then goes after the previous line's end
    // with the break in front.
    if (index < 0) return;
    LRESULT at = edit_->Perform(EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    String text;
    if (at >= 0) {
      text = s + "\r\n";
    } else {
      if (index == 0) return;
      at = edit_->Perform(EM_LINEINDEX, static_cast<WPARAM>(index - 1), 0);
      if (at < 0) return;
      const LRESULT length = edit_->Perform(EM_LINELENGTH, static_cast<WPARAM>(at), 0);
      if (length == 0) return;
      at += length;
      text = "\r\n" + s;
    }
    // An empty selection at the target turns the replace into an insert, so the user's selection
    // moves there. The 0 passed to EM_REPLACESEL makes the change one that cannot be undone.
    edit_->Perform(EM_SETSEL, static_cast<WPARAM>(at), at);
    edit_->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void LoadFromStream(TStream& stream) override { Base()->LoadFromStream(stream); }
  void SaveToStream(TStream& stream) override { Base()->SaveToStream(stream); }
  void LoadFromFile(const String& fileName) override { Base()->LoadFromFile(fileName); }
  void SaveToFile(const String& fileName) override { Base()->SaveToFile(fileName); }
  void AddStrings(TStrings* strings) override {
    // Each added line moves the selection, so the handler is taken off for the whole run and put
    // back on both the normal and the exception path. Selection events during the run are not made
    // up for afterwards.
    const TNotifyEvent saved = edit_->OnSelectionChange;
    edit_->OnSelectionChange = TNotifyEvent();
    try {
      TStrings::AddStrings(strings);
    } catch (...) {
      edit_->OnSelectionChange = saved;
      throw;
    }
    edit_->OnSelectionChange = saved;
  }

 protected:
  // A final empty line (after the last paragraph mark) is no line.
  int GetCount() const override {
    // An empty edit still reports one line; its length is 0, so the count becomes 0. Text "a" plus
    // a break reports two lines and counts as 1.
    const auto lines = static_cast<int>(edit_->Perform(EM_GETLINECOUNT, 0, 0));
    if (lines <= 0) return 0;
    const LRESULT last = edit_->Perform(EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
    return edit_->Perform(EM_LINELENGTH, static_cast<WPARAM>(last), 0) == 0 ? lines - 1 : lines;
  }
  // The whole paragraph, however long.
  String Get(int index) const override {
    const LRESULT at = edit_->Perform(EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    // The index needs its own test, because EM_LINEINDEX takes -1 as the line holding the caret
    // and would answer with a valid position.
    if (index < 0 || at < 0) return String();
    const auto length = static_cast<std::size_t>(edit_->Perform(EM_LINELENGTH, static_cast<WPARAM>(at), 0));
    // The buffer holds at least the 2-byte size word written below, even for an empty line, plus 2
    // bytes to spare.
    std::vector<char> buffer(std::max<std::size_t>(length, sizeof(Word)) + 2);
    const Word room = static_cast<Word>(std::min<std::size_t>(length, 0xFFFF));
    // EM_GETLINE reads the room it may use from the first word of the buffer, so this must be
    // written before the request, which then overwrites it.
    std::memcpy(buffer.data(), &room, sizeof room);
    String text;
    if (length <= 0xFFFF) {
      const LRESULT got = edit_->Perform(EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
      text.assign(buffer.data(), static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
    } else {
      // Beyond the request's 16-bit size word: the paragraph's range instead.
      TEXTRANGEA range;
      range.chrg.cpMin = static_cast<std::int32_t>(at);
      range.chrg.cpMax = static_cast<std::int32_t>(at + static_cast<LRESULT>(length));
      range.lpstrText = buffer.data();
      const LRESULT got = edit_->Perform(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
      text.assign(buffer.data(), static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
    }
    // Either request may hand back the paragraph mark, as CR LF or as a lone CR; callers get the
    // text without it.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
  }
  void Put(int index, const String& s) override {
    if (index < 0) return;
    const LRESULT at = edit_->Perform(EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    if (at < 0) return;
    const LRESULT length = edit_->Perform(EM_LINELENGTH, static_cast<WPARAM>(at), 0);
    // The selected range stops at the line's length, so the paragraph mark stays and the line
    // keeps its place. An index past the last line changes nothing.
    edit_->Perform(EM_SETSEL, static_cast<WPARAM>(at), at + length);
    edit_->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  void SetTextStr(const String& text) override {
    const auto mask = static_cast<Cardinal>(edit_->Perform(EM_GETEVENTMASK, 0, 0));
    // Change notices are masked out while the whole text is replaced. The old mask is restored
    // even when SetText throws; otherwise the edit would stop reporting changes for good.
    edit_->Perform(EM_SETEVENTMASK, 0, mask & ~ENM_CHANGE);
    try {
      Base()->SetText(text);
    } catch (...) {
      edit_->Perform(EM_SETEVENTMASK, 0, mask);
      throw;
    }
    edit_->Perform(EM_SETEVENTMASK, 0, mask);
  }
  void SetUpdateState(bool updating) override {
    // Redraw is switched just for a showing window. Turning it on again does not repaint what
    // changed meanwhile, hence the Refresh, and the single Change stands for the whole batch.
    if (edit_->Showing()) edit_->Perform(WM_SETREDRAW, updating ? 0 : 1, 0);
    if (!updating) {
      edit_->Refresh();
      edit_->Change();
    }
  }

 private:
  // The qualified call reaches the base class's own strings. Going through the edit's public Lines
  // could lead back to this adapter.
  TStrings* Base() const { return edit_->TCustomRichEdit::Lines(); }
  TwwCustomRichEdit* edit_;
};

// --- the control ---------------------------------------------------------------------------

TwwCustomRichEdit::TwwCustomRichEdit(TComponent* AOwner)
    : TCustomRichEdit(AOwner),
      richLines_(std::make_unique<TLines>(this)),
      editorPosition_(std::make_unique<TwwFormPosition>()),
      printMargins_(std::make_unique<TwwPrintMargins>()),
      printJobName_(Application->Title()),
      frame_(std::make_unique<TwwEditFrame>(this)),
      screenPixelsPerInch_(Screen->PixelsPerInch()),
      oleCallback_(new TRichEditOleCallback(this)) {
  CreateFindDialog();
}

// The window is destroyed in the body, while the frame, the margins and the other members still
// exist and this class's DestroyWnd is still the one called. Clearing the two button slots first
// withdraws their free notifications, so neither button keeps a link to a dead edit.
TwwCustomRichEdit::~TwwCustomRichEdit() {
  Destroying();
  SetUserSpeedButton1(nullptr);
  SetUserSpeedButton2(nullptr);
  DestroyHandle();
  richEditOle_.Reset();
}

void TwwCustomRichEdit::Publish(TPublisher<TwwCustomRichEdit>& p) {
  // The content travels in "Data".
  p.Property("Lines", &TwwCustomRichEdit::Lines, &TwwCustomRichEdit::SetLines).Stored(false);
  // A value equal to its default may be left out of the stream, so the defaults here must agree
  // with the fields' starting values. Changing one changes what saved forms without that value
  // load.
  p.Property("PopupOptions", &TwwCustomRichEdit::PopupOptions, &TwwCustomRichEdit::SetPopupOptions)
      .Default(TwwRichEditPopupOptions::FromBits(0x7F8F));
  p.Property("EditorOptions", &TwwCustomRichEdit::EditorOptions, &TwwCustomRichEdit::SetEditorOptions)
      .Default(TwwRichEditOptions::FromBits(0x7FFC));
  p.Property("EditorCaption", &TwwCustomRichEdit::EditorCaption, &TwwCustomRichEdit::SetEditorCaption);
  p.Property("EditorPosition", &TwwCustomRichEdit::EditorPosition, &TwwCustomRichEdit::SetEditorPosition);
  // Always stored, so that a changed default never changes a saved form.
  p.Property("MeasurementUnits", &TwwCustomRichEdit::MeasurementUnits, &TwwCustomRichEdit::SetMeasurementUnits)
      .NoDefault();
  p.Property("PrintMargins", &TwwCustomRichEdit::PrintMargins, &TwwCustomRichEdit::SetPrintMargins);
  p.Property("EditWidth", &TwwCustomRichEdit::EditWidth, &TwwCustomRichEdit::SetEditWidth).Default(rewWindowSize);
  p.Property("AutoURLDetect", &TwwCustomRichEdit::AutoURLDetect, &TwwCustomRichEdit::SetAutoURLDetect)
      .Default(false);
  p.Property("HighlightColor", &TwwCustomRichEdit::HighlightColor, &TwwCustomRichEdit::SetHighlightColor)
      .Default(clYellow);
  p.Property("OleOptions", &TwwCustomRichEdit::OleOptions, &TwwCustomRichEdit::SetOleOptions)
      .Default(TwwRichEditOleOptions{} + reoAdjustPopupMenu);
  p.Property("PrintJobName", &TwwCustomRichEdit::PrintJobName, &TwwCustomRichEdit::SetPrintJobName);
  p.Property("UserSpeedButton1", &TwwCustomRichEdit::UserSpeedButton1, &TwwCustomRichEdit::SetUserSpeedButton1);
  p.Property("UserSpeedButton2", &TwwCustomRichEdit::UserSpeedButton2, &TwwCustomRichEdit::SetUserSpeedButton2);
  p.Property("Frame", &TwwCustomRichEdit::Frame, &TwwCustomRichEdit::SetFrame);
  p.Property("OnInitDialog", &TwwCustomRichEdit::OnInitDialog);
  p.Property("OnCloseDialog", &TwwCustomRichEdit::OnCloseDialog);
  p.Property("OnCreateDialog", &TwwCustomRichEdit::OnCreateDialog);
  p.Property("OnURLOpen", &TwwCustomRichEdit::OnURLOpen);
  p.Property("OnMenuLoadClick", &TwwCustomRichEdit::OnMenuLoadClick);
  p.Property("OnMenuPrintClick", &TwwCustomRichEdit::OnMenuPrintClick);
  p.Property("OnMenuSaveAsClick", &TwwCustomRichEdit::OnMenuSaveAsClick);
  p.Property("OnMenuSaveAndExitClick", &TwwCustomRichEdit::OnMenuSaveAndExitClick);
}

// These three setters copy the values into the edit's own object; the caller keeps the one it
// passed.
void TwwCustomRichEdit::SetEditorPosition(TwwFormPosition* value) { editorPosition_->Assign(value); }
void TwwCustomRichEdit::SetPrintMargins(TwwPrintMargins* value) { printMargins_->Assign(value); }
void TwwCustomRichEdit::SetFrame(TwwEditFrame* value) { frame_->Assign(value); }

void TwwCustomRichEdit::SetEditWidth(TwwRichEditWidth value) {
  if (editWidth_ == value) return;
  editWidth_ = value;
  // Drops the cached rectangle, so that the window-size branch sends its rectangle again even if
  // it equals the cached one.
  hasLastFormatRect_ = false;
  UpdateFormatRect();
}

// Works on whichever slot is passed by reference. The free notification lets Notification clear
// the slot when the button is deleted elsewhere. A button taken into a slot is hidden, and leaving
// the slot does not show it again.
void TwwCustomRichEdit::SetUserSpeedButton(TSpeedButton*& slot, TSpeedButton* value) {
  if (slot == value) return;
  if (slot) slot->RemoveFreeNotification(this);
  slot = value;
  if (value) {
    value->FreeNotification(this);
    value->SetVisible(false);
  }
}

void TwwCustomRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRichEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Two separate tests, because the same button may sit in both slots.
  if (AComponent == userSpeedButton1_) userSpeedButton1_ = nullptr;
  if (AComponent == userSpeedButton2_) userSpeedButton2_ = nullptr;
}

void TwwCustomRichEdit::SetRichEditVersion(Integer value) {
  const Integer before = richEditVersion_;
  richEditVersion_ = value;
  // The field already holds the new value here, so anything that reads it while the window is
  // being made again sees the new version.
  if (before != value && HandleAllocated()) RecreateWnd();
}

void TwwCustomRichEdit::SetOleOptions(TwwRichEditOleOptions value) {
  if (oleOptions_ == value) return;
  oleOptions_ = value;
  // CreateWnd is where reoDisableOLE is looked at, so an existing window has to be made anew for a
  // change to count.
  if (HandleAllocated()) RecreateWnd();
}

void TwwCustomRichEdit::SetAutoURLDetect(bool value) {
  if (autoURLDetect_ == value) return;
  autoURLDetect_ = value;
  ApplyUrlDetection();
}

void TwwCustomRichEdit::ApplyUrlDetection() {
  // Two settings work together: the first has the window mark addresses as links, the second has
  // it report mouse events on them. The mask is read first so that its other bits survive.
  Perform(EM_AUTOURLDETECT, autoURLDetect_ ? 1 : 0, 0);
  const auto mask = static_cast<Cardinal>(Perform(EM_GETEVENTMASK, 0, 0));
  Perform(EM_SETEVENTMASK, 0, autoURLDetect_ ? mask | ENM_LINK : mask & ~ENM_LINK);
}

// --- form stream -----------------------------------------------------------------------------

void TwwCustomRichEdit::DefineProperties(TFiler* Filer) {
  TCustomRichEdit::DefineProperties(Filer);
  // Writing always stores version 2 and moves the edit itself to 2, whatever it was read as.
  Filer->DefineProperty(
      "RichEditVersion", [this](TReader& reader) { SetRichEditVersion(reader.ReadInteger()); },
      [this](TWriter& writer) {
        richEditVersion_ = 2;
        writer.WriteInteger(2);
      },
      true);
  // The content is written to the form just for an edit without a bound field.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
      GetBoundField() == nullptr);
}

void TwwCustomRichEdit::WriteData(TStream& Stream) {
  TwwRichMemoryStream content;
  TCustomRichEdit::Lines()->SaveToStream(content);
  // The window's stream ends with a zero byte, and readers expect it.
  const Byte zero = 0;
  content.WriteBuffer(&zero, 1);
  // Counted after the zero byte was added, so the prefix covers it. It is stored low byte first:
  // 299 bytes of text plus the zero make 300, written as 2C 01 00 00.
  const auto count = static_cast<std::uint32_t>(content.Size());
  const Byte prefix[4] = {static_cast<Byte>(count), static_cast<Byte>(count >> 8), static_cast<Byte>(count >> 16),
                          static_cast<Byte>(count >> 24)};
  Stream.WriteBuffer(prefix, 4);
  Stream.WriteBuffer(content.Memory(), static_cast<Integer>(content.Size()));
}

void TwwCustomRichEdit::ReadData(TStream& Stream) {
  // ReadState has switched plain text on; it must be off before the load below, or the RTF codes
  // would come in as visible text.
  SetPlainText(false);
  Byte prefix[4];
  Stream.ReadBuffer(prefix, 4);
  // The top byte is made unsigned before its shift, since a value of 128 or more would otherwise
  // run into the sign bit of an int.
  const std::uint32_t count = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (static_cast<std::uint32_t>(prefix[3]) << 24);
  if (count > 0) {
    // Tested before the buffer is sized, so a damaged count cannot ask for up to 4 GB of memory.
    if (static_cast<Int64>(count) > Stream.Size() - Stream.Position()) {
      // A count past the data: nothing of it is taken.
      Clear();
      throw EReadError("Stream read error");
    }
    TwwRichMemoryStream content;
    content.SetSize(count);
    Stream.ReadBuffer(content.Memory(), static_cast<Integer>(count));
    // The stored zero byte ends the text; it is not content.
    Int64 size = content.Size();
    while (size > 0 && content.Memory()[size - 1] == 0) --size;
    // The size is cut first and the position then set to the start, because the load reads from
    // the current position.
    content.SetSize(size);
    content.SetPosition(0);
    TCustomRichEdit::Lines()->LoadFromStream(content);
  }
  // Set for a count of 0 as well: an empty content is still a content, and ReadState must not run
  // its second reading over it.
  contentRead_ = true;
}

void TwwCustomRichEdit::ReadState(TReader* Reader) {
  // A form without a RichEditVersion entry counts as version 1; an entry read later replaces this.
  richEditVersion_ = 1;
  if (GetBoundField()) {
    TCustomRichEdit::ReadState(Reader);
    return;
  }
  RichEditHourglass hourglass;
  contentRead_ = false;
  // Text properties arriving now are taken literally. ReadData, if the form has a Data entry, and
  // the block below each switch plain text off again.
  SetPlainText(true);
  TCustomRichEdit::ReadState(Reader);
  if (!contentRead_) {
    // Text the stream gave the control may be RTF: read it again as such.
    TwwRichMemoryStream text;
    // Saved while still plain, the text comes out exactly as it was read, RTF codes included;
    // loading it with plain text off then interprets those codes.
    TCustomRichEdit::Lines()->SaveToStream(text);
    SetPlainText(false);
    text.SetPosition(0);
    TCustomRichEdit::Lines()->LoadFromStream(text);
  }
}

void TwwCustomRichEdit::Loaded() {
  TCustomRichEdit::Loaded();
  if (!IsDesigning()) ApplyPopupMenuCaptions();
  // The window may have been made while the form was still being read, before Visible had its
  // final value, so a hidden edit is hidden explicitly.
  if (!Visible() && !IsDesigning() && HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

// --- window ----------------------------------------------------------------------------------

void TwwCustomRichEdit::CreateWnd() {
  // The cache describes the previous window. Kept, it could make UpdateFormatRect find nothing
  // changed and leave the new window without a text rectangle.
  hasLastFormatRect_ = false;
  lastFirstVisible_ = -1;
  loading_ = true;
  try {
    TCustomRichEdit::CreateWnd();
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  if (!oleOptions_.Contains(reoDisableOLE)) {
    // The object interface belongs to the window just made, and DestroyWnd lets it go again.
    // Failing to get it or to set the callback makes the creation fail with an exception.
    if (!GetRichEditOleInterface(Handle(), richEditOle_)) throw Exception("Unable to get interface");
    if (!SetRichEditOleCallback(Handle(), oleCallback_.Get())) throw Exception("Unable to set callback");
  }
  // Link detection is a setting of the window, so each new one has to be told; off needs no call.
  if (autoURLDetect_) ApplyUrlDetection();
  if (IsTransparent() && Parent()) ClearClipChildrenStyle(Parent());
  UpdateFormatRect();
}

// The content lives in the control's document, not in the window, so a new window shows it
// as it was: nothing is saved and loaded back around the re-creation.
void TwwCustomRichEdit::DestroyWnd() {
  // Released before the window that provided it goes away.
  richEditOle_.Reset();
  TCustomRichEdit::DestroyWnd();
}

void TwwCustomRichEdit::WndProc(TMessage& Message) {
  // Searches go forward, except the plain one of FindTextInRange.
  if ((Message.Msg == EM_FINDTEXT || Message.Msg == EM_FINDTEXTEX) && !plainFind_) Message.WParam |= FR_DOWN;
  TCustomRichEdit::WndProc(Message);
}

bool TwwCustomRichEdit::IsTransparent() const {
  return frame_->Transparent() && frame_->IsFrameActive() && !IsDesigningForm(const_cast<TwwCustomRichEdit*>(this));
}

void TwwCustomRichEdit::Resize() {
  TCustomRichEdit::Resize();
  UpdateFormatRect();
}

void TwwCustomRichEdit::UpdateFormatRect() {
  if (!HandleAllocated()) return;
  // Saved rather than simply cleared at the end, because this can run inside an operation that has
  // already set the flag.
  const bool saved = loading_;
  loading_ = true;
  Integer minScroll = 0, maxScroll = 0;
  // The bar takes up room just when the edit may have one and its range is not empty.
  const bool vertical = (ScrollBars() == ssVertical || ScrollBars() == ssBoth) &&
                        GetScrollRange(Handle(), SB_VERT, &minScroll, &maxScroll) && maxScroll != 0;
  TRect r;
  if (editWidth_ == rewPrinterSize) {
    Integer pageWidth = 0, pageHeight = 0, printerX = 0, printerY = 0;
    try {
      TCanvas* printer = Printer()->Canvas();
      pageWidth = GetDeviceCaps(printer, PHYSICALWIDTH);
      pageHeight = GetDeviceCaps(printer, PHYSICALHEIGHT);
      printerX = GetDeviceCaps(printer, LOGPIXELSX);
      printerY = GetDeviceCaps(printer, LOGPIXELSY);
    } catch (const Exception&) {
    }
    if (printerX <= 0 || printerY <= 0) {
      // No printer: a letter page at the screen's resolution.
      printerX = printerY = screenPixelsPerInch_;
      pageWidth = printerX * 17 / 2;
      pageHeight = printerY * 11;
    }
    // The margins are in the current unit, so they go through the text conversion to twips and
    // then to inches: 1 and 1 inch give 2880 twips, or 2.0.
    const Double margins =
        MeasurementToTwips(FloatToStr(printMargins_->Left() + printMargins_->Right())) / 1440.0;
    // Page width less margins, in inches, turned into screen pixels: for 816 pixels at 96 per inch
    // and 2 inches of margins, (8.5 - 2) * 96 = 624, plus the left margin and 4.
    Integer right = static_cast<Integer>(std::trunc((static_cast<Double>(pageWidth) / printerX - margins) *
                                                    screenPixelsPerInch_)) +
                    leftTextMargin_ + 4;
    if (vertical) right -= GetSystemMetrics(SM_CXHTHUMB) + 5;
    r = Rect(leftTextMargin_, 0, right, pageHeight * screenPixelsPerInch_ / printerY);
    // This branch sends the rectangle every time, without comparing it with the last one.
    Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
    lastFormatRect_ = r;
    hasLastFormatRect_ = true;
  } else {
    const bool borderless = BorderStyle() == bsNone;
    r.Left = borderless && IsInDataInspector(this) ? 1 : leftTextMargin_;
    r.Top = borderless ? 0 : 2;
    r.Right = Width() - 4 - (vertical ? GetSystemMetrics(SM_CXHTHUMB) : 0);
    r.Bottom = Height();
    if (!hasLastFormatRect_ || !(r == lastFormatRect_)) {
      // The rectangle is cached before the frame and the margins change it, because the comparison
      // above is made with a rectangle in the same raw state. The cache therefore differs from
      // what the window is sent.
      lastFormatRect_ = r;
      hasLastFormatRect_ = true;
      if (frame_->Enabled()) frame_->AdjustEditRect(r);
      r.Left += leftTextMargin_ - 1;
      if (GetWindowLong(Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) r.Top -= 1;
      r.Bottom -= 2;
      // Setting the rectangle makes the window lay out and redraw its text, which the comparison
      // avoids when a resize changed nothing.
      Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
    }
  }
  loading_ = saved;
}

// --- reading and writing the content -------------------------------------------------------

void TwwCustomRichEdit::LoadFromStreamConverted(TStream& Stream, bool Selection, Integer Limit) {
  // Remembered for the second attempt, since the stream need not start at 0.
  const Int64 start = Stream.Position();
  const bool rtf = !PlainText();
  // Each attempt builds a new cookie and EDITSTREAM, so no count or error of a failed RTF try
  // leaks into the plain-text one.
  auto read = [&](bool asRtf) {
    RichStreamInCookie cookie;
    cookie.Stream = &Stream;
    cookie.Limit = Limit;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<std::uintptr_t>(&cookie);
    es.pfnCallback = &RichStreamInChunk;
    WPARAM format = asRtf ? SF_RTF : SF_TEXT;
    if (Selection) format |= SFF_SELECTION;
    Perform(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
    return es.dwError == 0;
  };
  if (read(rtf)) return;
  // Content that fails as RTF is rewound and taken as plain text. A load into the selection gets
  // no second try and ends in the exception, as does a failed plain load.
  if (rtf && !Selection) {
    Stream.SetPosition(start);
    if (read(false)) return;
  }
  throw EOutOfResources("Failed to Load Stream");
}

void TwwCustomRichEdit::StreamOutSelectionRTF(TStream& Stream) {
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&Stream);
  es.pfnCallback = &RichStreamOutChunk;
  Perform(EM_STREAMOUT, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&es));
}

void TwwCustomRichEdit::StreamInSelectionRTF(TStream& Stream) {
  // Always reads from the start, so a stream just filled by StreamOutSelectionRTF can be passed on
  // as it is; that method writes at the current position.
  Stream.SetPosition(0);
  RichStreamInCookie cookie;
  cookie.Stream = &Stream;
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(&cookie);
  es.pfnCallback = &RichStreamInChunk;
  Perform(EM_STREAMIN, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&es));
}

void TwwCustomRichEdit::CopyRichContent(TCustomRichEdit* Source, TCustomRichEdit* Target) {
  if (!Source || !Target) return;
  auto* rich = dynamic_cast<TwwCustomRichEdit*>(Source);
  // A bound edit may not have fetched its field yet; without this an empty content would be
  // copied.
  if (rich && rich->GetBoundField() && !rich->IsContentLoaded()) rich->LoadFieldContent();
  RichEditHourglass hourglass;
  TwwRichMemoryStream content;
  const bool saved = rich ? rich->loading_ : false;
  if (rich) rich->loading_ = true;
  const Integer limit = Source->MaxLength();
  // When the source has a length limit, the target gets room for one more character during the
  // load. Both exits take the same one away again, so its own limit ends unchanged.
  if (limit > 0) Target->SetMaxLength(Target->MaxLength() + 1);
  try {
    Source->Lines()->SaveToStream(content);
    content.SetPosition(0);
    Target->Lines()->LoadFromStream(content);
  } catch (...) {
    if (limit > 0) Target->SetMaxLength(Target->MaxLength() - 1);
    if (rich) rich->loading_ = saved;
    throw;
  }
  if (limit > 0) Target->SetMaxLength(Target->MaxLength() - 1);
  if (rich) rich->loading_ = saved;
}

// --- characters --------------------------------------------------------------------------------

Byte TwwCustomRichEdit::GetFontCharset(const String& FontName) const {
  TStrings* fonts = Screen->Fonts();
  // Any installed font, compared without regard to case, gets the default character set; an
  // unknown name, or a missing font list, falls back to the control's own.
  for (int i = 0; fonts && i < fonts->Count(); ++i)
    if (SameText(fonts->Strings(i), FontName)) return DEFAULT_CHARSET;
  return Font()->Charset();
}

void TwwCustomRichEdit::SetSelectionFont(const String& Name, Integer Size, TColor Color, TFontStyles Style) {
  CHARFORMAT2 cf;
  // The mask names all four styles, so one missing from Style is switched off in the selection
  // rather than left as it was.
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
  if (Style.Contains(fsBold)) cf.dwEffects |= CFE_BOLD;
  if (Style.Contains(fsItalic)) cf.dwEffects |= CFE_ITALIC;
  if (Style.Contains(fsUnderline)) cf.dwEffects |= CFE_UNDERLINE;
  if (Style.Contains(fsStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;
  // Heights are in twips, 20 to the point: size 10 becomes 200.
  cf.yHeight = Size * 20;
  cf.crTextColor = static_cast<Cardinal>(ColorToRGB(Color));
  // Copies at most 31 characters, leaving the last of the 32 places for the ending zero.
  std::strncpy(cf.szFaceName, Name.c_str(), 31);
  cf.bCharSet = GetFontCharset(Name);
  Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void TwwCustomRichEdit::ToggleSelectionEffect(Integer Effect, bool On) {
  static constexpr Cardinal bits[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT};
  if (Effect < 0 || Effect > 3) return;
  CHARFORMAT2 cf;
  Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  const Cardinal bit = bits[Effect];
  // The mask is narrowed to one bit after the query. Left as the query filled it, the call would
  // also write the font, size and colour it read over the whole selection, flattening mixed text.
  cf.dwMask = bit;
  cf.dwEffects = On ? (cf.dwEffects | bit) : (cf.dwEffects & ~bit);
  Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

TColor TwwCustomRichEdit::GetSelectionHighlight() const {
  // White stands for no highlight, both for version 1 and for text with the automatic background.
  if (richEditVersion_ < 2) return static_cast<TColor>(0xFFFFFF);
  CHARFORMAT2 cf;
  cf.dwMask = CFM_BACKCOLOR;
  const_cast<TwwCustomRichEdit*>(this)->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  if (cf.dwEffects & CFE_AUTOBACKCOLOR) return static_cast<TColor>(0xFFFFFF);
  return static_cast<TColor>(cf.crBackColor);
}

void TwwCustomRichEdit::SetSelectionHighlight(TColor Color) {
  // A colour of -1 means remove the highlight; that path keeps the selection, while setting a
  // colour collapses it at the end.
  if (Color == static_cast<TColor>(-1)) {
    ConvertHighlightTags();
    return;
  }
  if (richEditVersion_ < 2) return;
  CHARFORMAT2 cf;
  cf.dwMask = CFM_BACKCOLOR;
  cf.crBackColor = static_cast<Cardinal>(ColorToRGB(Color));
  Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  SetSelLength(0);
}

// The background goes from the selection's text in the document itself: the selection and
// every other attribute stay as they were.
void TwwCustomRichEdit::ConvertHighlightTags() {
  if (richEditVersion_ < 2) return;
  CHARFORMAT2 cf;
  cf.dwMask = CFM_BACKCOLOR;
  cf.dwEffects = CFE_AUTOBACKCOLOR;
  Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

// --- paragraphs ----------------------------------------------------------------------------

void TwwCustomRichEdit::GetParagraphIndents(Integer& Offset, Integer& RightIndent, Integer& StartIndent) const {
  // Zeroed first, so that callers get three zeros when there is no window to ask.
  Offset = RightIndent = StartIndent = 0;
  if (!HandleAllocated()) return;
  const PARAFORMAT2 pf = GetParagraphFormat();
  Offset = pf.dxOffset;
  RightIndent = pf.dxRightIndent;
  StartIndent = pf.dxStartIndent;
}

PARAFORMAT2 TwwCustomRichEdit::GetParagraphFormat() const {
  PARAFORMAT2 pf;
  // Version 1 asks with the short layout: its spacing fields stay empty.
  if (richEditVersion_ < 2) pf.cbSize = 156;
  const_cast<TwwCustomRichEdit*>(this)->Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  if (richEditVersion_ < 2) {
    pf.dySpaceBefore = pf.dySpaceAfter = pf.dyLineSpacing = 0;
    pf.bLineSpacingRule = 0;
  }
  return pf;
}

PARAFORMAT2 TwwCustomRichEdit::BuildParagraphFormat(Word Mask, const String& Alignment, Integer LineRule,
                                                    Integer LineSpacing, Integer SpaceAfter, Integer SpaceBefore,
                                                    const Integer* Tabs, Integer TabCount, Integer StartIndent,
                                                    Integer RightIndent, Integer Offset, bool Bullet) const {
  static constexpr Cardinal maskBits[] = {PFM_ALIGNMENT,  PFM_NUMBERING,   PFM_OFFSET,
                                          PFM_RIGHTINDENT, PFM_STARTINDENT, PFM_TABSTOPS,
                                          PFM_SPACEBEFORE, PFM_SPACEAFTER,  PFM_LINESPACING};
  PARAFORMAT2 pf;
  pf.cbSize = richEditVersion_ >= 2 ? 188 : 156;
  pf.wAlignment = 0;
  // Bit n of Mask picks entry n of the table, so 0x21 (bits 0 and 5) changes alignment and tab
  // stops and leaves the rest of the paragraph alone. The table's order is thus part of the
  // callers' contract.
  for (int bit = 0; bit < 9; ++bit)
    if (Mask & (1u << bit)) pf.dwMask |= maskBits[bit];
  pf.wNumbering = Bullet ? PFN_BULLET : 0;
  pf.dxStartIndent = StartIndent;
  pf.dxRightIndent = RightIndent;
  pf.dxOffset = Offset;
  pf.dySpaceBefore = SpaceBefore;
  pf.dySpaceAfter = SpaceAfter;
  // Spacing rule 5 counts in twentieths of a line: 30 is one and a half lines, 40 is double. For
  // rules 1 and 2 the LineSpacing argument is ignored; other rules pass it through.
  if (LineRule == 1) {
    pf.bLineSpacingRule = 5;
    pf.dyLineSpacing = 30;
  } else if (LineRule == 2) {
    pf.bLineSpacingRule = 5;
    pf.dyLineSpacing = 40;
  } else {
    pf.bLineSpacingRule = static_cast<Byte>(LineRule);
    pf.dyLineSpacing = LineSpacing;
  }
  const TwwRichEditParagraphDlg* captions = GlobalIntl->RichEdit()->ParagraphDialog();
  // Alignment arrives as the caption shown in the paragraph dialog, so it is compared with the
  // current language's texts. Anything that is neither left nor right becomes centred.
  if (Alignment == captions->AlignLeft) pf.wAlignment = PFA_LEFT;
  else if (Alignment != captions->AlignRight) pf.wAlignment = PFA_CENTER;
  else pf.wAlignment = PFA_RIGHT;
  if (Mask & (1u << 5)) {
    // The count is held to the size of the tab array; a null Tabs with a count gives stops at 0.
    pf.cTabCount = static_cast<std::int16_t>(std::clamp<Integer>(TabCount, 0, MAX_TAB_STOPS));
    for (int i = 0; i < pf.cTabCount; ++i) pf.rgxTabs[i] = Tabs ? Tabs[i] : 0;
  }
  return pf;
}

// SpaceAfter stands before SpaceBefore in the list. Both are plain integers, so the compiler will
// not notice a swap.
void TwwCustomRichEdit::SetParagraphFormat(Word Mask, const String& Alignment, Integer LineRule, Integer LineSpacing,
                                           Integer SpaceAfter, Integer SpaceBefore, const Integer* Tabs,
                                           Integer TabCount, Integer StartIndent, Integer RightIndent, Integer Offset,
                                           bool Bullet) {
  BeginFieldEdit();
  const PARAFORMAT2 pf = BuildParagraphFormat(Mask, Alignment, LineRule, LineSpacing, SpaceAfter, SpaceBefore, Tabs,
                                              TabCount, StartIndent, RightIndent, Offset, Bullet);
  Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

void TwwCustomRichEdit::SetBullet(bool On) {
  BeginFieldEdit();
  if (On) {
    PARAFORMAT2 pf;
    pf.dwMask = PFM_NUMBERING | PFM_OFFSET;
    pf.wNumbering = PFN_BULLET;
    // 720 twips, a hanging indent of half an inch for the text after the bullet.
    pf.dxOffset = 720;
    Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  } else {
    Paragraph()->SetNumbering(nsNone);
  }
}

bool TwwCustomRichEdit::CanPasteClipboard() {
  // The window's own flag: a bound control's ReadOnly also answers for its field.
  const bool readOnly = TCustomRichEdit::ReadOnly();
  // A read-only window would refuse every paste, so the flag is lifted just for the question and
  // put back right after it.
  if (readOnly) TCustomRichEdit::SetReadOnly(false);
  bool answer = Perform(EM_CANPASTE, 0, 0) != 0;
  if (readOnly) TCustomRichEdit::SetReadOnly(true);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return answer;
  // In the clipboard's order: a vector picture allows at once, a bitmap refuses.
  for (const QString& format : data->formats()) {
    // A bitmap turns the answer to no, but the loop goes on: image/png followed by image/x-wmf
    // still ends in yes, while text followed by image/png ends in no.
    if (IsVectorPictureMime(format)) return true;
    if (format.startsWith(QLatin1String("image/")) || format.contains(QLatin1String("bitmap"), Qt::CaseInsensitive))
      answer = false;
  }
  return answer;
}

// --- measures --------------------------------------------------------------------------------

String TwwCustomRichEdit::FormatMeasurement(Double Value) const {
  return FloatToStr(Value) + (measurementUnits_ == muCentimeters ? " cm" : "''");
}

String TwwCustomRichEdit::FormatMeasurementSnapped(Integer Steps, Double Value) const {
  if (Steps == 0) Steps = measurementUnits_ == muCentimeters ? 20 : 8;
  // Adds two thirds of a step away from zero and then cuts down to a whole step. With 8 steps, 1.3
  // becomes 1.383, or 1383 thousandths, and is cut to a multiple of 125: 1.375. A value of 1.2
  // gives 1.25, and negative values mirror this. Steps must not exceed 1000, as 1000 / Steps is
  // the divisor.
  const Double away = 1.0 / (Steps * 1.5);
  const Double moved = Value < 0 ? Value - away : Value + away;
  auto thousandths = static_cast<Int64>(std::trunc(moved * 1000));
  thousandths -= thousandths % (1000 / Steps);
  return FormatMeasurement(static_cast<Double>(thousandths) / 1000);
}

Integer TwwCustomRichEdit::MeasurementToTwips(const String& Text) const {
  String number = Trim(Text);
  // The unit in the text is dropped, not obeyed; the current setting decides. So "1 cm" gives 566
  // twips in centimetres but 1440 when inches are set.
  TrimTrailingChars(number, "'CMcm");
  const Double value = StrToFloat(Trim(number));
  const Double twips = measurementUnits_ == muCentimeters ? value * 1440 / kRichEditCentimetresPerInch : value * 1440;
  return static_cast<Integer>(std::trunc(twips));
}

Double TwwCustomRichEdit::TwipsToMeasurement(Integer Twips) const {
  Double value = Twips / 1440.0;
  if (measurementUnits_ == muCentimeters) value *= kRichEditCentimetresPerInch;
  // Rounded to hundredths: 1000 twips show as 0.69 inches or 1.76 centimetres, so converting back
  // need not give the same twips.
  return std::round(value * 100) / 100;
}

// --- finding, links, objects, menus ----------------------------------------------------------

Integer TwwCustomRichEdit::FindTextInRange(const String& Text, Integer Start, Integer Length, Integer Options) {
  FINDTEXTA find;
  find.chrg.cpMin = Start;
  find.chrg.cpMax = Start + Length;
  find.lpstrText = Text.c_str();
  WPARAM flags = 0;
  if (Options & 1) flags |= FR_WHOLEWORD;
  if (Options & 2) flags |= FR_MATCHCASE;
  // Keeps WndProc from adding the downward flag to this one search. It is cleared on the exception
  // path too, or every later search would lose its direction.
  plainFind_ = true;
  LRESULT found = -1;
  try {
    found = Perform(EM_FINDTEXT, flags, reinterpret_cast<LPARAM>(&find));
  } catch (...) {
    plainFind_ = false;
    throw;
  }
  plainFind_ = false;
  return static_cast<Integer>(found);
}

void TwwCustomRichEdit::DoURLOpen(const String& URL, bool& UseDefault) {
  OnURLOpen.CallIfAssigned(this, URL, UseDefault);
}

void TwwCustomRichEdit::LinkClicked(Integer start, Integer end) {
  // Goes on when either the property or the window's own event mask asks for links, so a mask set
  // directly is enough.
  if (!autoURLDetect_ && !(Perform(EM_GETEVENTMASK, 0, 0) & ENM_LINK)) return;
  std::vector<char> buffer(static_cast<std::size_t>(std::max(end - start, 0)) + 1);
  TEXTRANGEA range;
  range.chrg.cpMin = start;
  range.chrg.cpMax = end;
  range.lpstrText = buffer.data();
  const LRESULT got = Perform(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
  const String url(buffer.data(), static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
  // The event handler can clear this to keep the address from being opened; with no handler it
  // stays true and the shell opens it.
  bool useDefault = true;
  DoURLOpen(url, useDefault);
  if (useDefault) {
    RichEditHourglass hourglass;
    ShellOpen(url);
  }
}

void TwwCustomRichEdit::DoObjectVerb(Integer) {
  // Verbs need the window's object interface and a selected object: neither exists here.
}

TPopupMenu* TwwCustomRichEdit::GetPopupMenu() {
  // No object is ever selected: nothing of an object stays on the menu.
  return dynamic_cast<TPopupMenu*>(PopupMenu());
}

// --- mouse and keys --------------------------------------------------------------------------

void TwwCustomRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  mouseDown_ = true;
  TCustomRichEdit::MouseDown(Button, Shift, X, Y);
}

void TwwCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomRichEdit::MouseUp(Button, Shift, X, Y);
}

// A right click first clicks where it is, so that an object under it would be selected; a
// click that selects no text (always here) leaves the old selection.
void TwwCustomRichEdit::WMRButtonUp(TMessage& Message) {
  // Guards against the message coming in again while the selection is being moved.
  if (inRightButtonUp_) return;
  inRightButtonUp_ = true;
  const Integer start = SelStart(), length = SelLength();
  const Integer clicked = CharFromPos(Point(Message.XPos(), Message.YPos()));
  if (clicked >= 0) SetSelStart(clicked);
  // The selection is restored before the inherited handler runs, so a menu opened from there works
  // on the text the user had selected.
  if (SelLength() == 0) {
    SetSelStart(start);
    SetSelLength(length);
  }
  inRightButtonUp_ = false;
  KOVAR_INHERITED_MESSAGE(Message);
  linkPressed_ = false;
}

// The one context menu of a right click: the control's own popup path.
void TwwCustomRichEdit::WMContextMenu(TMessage& Message) {
  GetPopupMenu();
  mouseDown_ = false;
  KOVAR_INHERITED_MESSAGE(Message);
}

TWinControl* TwwCustomRichEdit::ParentGrid() const { return IsInGrid(this) ? Parent() : nullptr; }

bool TwwCustomRichEdit::TabMovesInParentGrid() const {
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  return grid && grid->Options().Contains(goTabs);
}

void TwwCustomRichEdit::WMKeyDown(TMessage& Message) {
  const auto key = static_cast<Word>(Message.WParam);
  // A negative key state means the key is down.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  TWinControl* grid = ParentGrid();
  // In a grid, Return goes to the grid unless the edit wants returns, and Ctrl+Return goes there
  // even then. Tab goes there just when the grid's goTabs option is set. While designing, the edit
  // keeps every key.
  const bool handOver = grid && !IsDesigning() && !(WantReturns() && key == VK_RETURN && !control) &&
                        (key == VK_RETURN || (key == VK_TAB && TabMovesInParentGrid()));
  if (handOver) {
    grid->SetFocus();
    // The key is passed on after the focus has really moved; if the grid refuses the focus, the
    // key is dropped.
    if (grid->Focused()) grid->Perform(WM_KEYDOWN, Message.WParam, Message.LParam);
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwCustomRichEdit::WMChar(TMessage& Message) {
  // The character message comes separately from the key press, so without this a Tab in a grid
  // would still be typed into the text.
  if (Message.WParam == VK_TAB && ParentGrid()) return;
  KOVAR_INHERITED_MESSAGE(Message);
}

// Text without a format of its own follows the control's font.
void TwwCustomRichEdit::CMFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  TTextAttributes* def = DefAttributes();
  const TFont* font = Font();
  // Each attribute is written only if it differs from the font's, so those already matching are
  // left alone.
  if (def->Name() != font->Name()) def->SetName(font->Name());
  if (def->Size() != font->Size()) def->SetSize(font->Size());
  if (def->Style() != font->Style()) def->SetStyle(font->Style());
  if (def->Color() != font->Color()) def->SetColor(font->Color());
  if (def->Charset() != font->Charset()) def->SetCharset(font->Charset());
}

// The left margin strip repaints when the first visible character or the line count moved.
void TwwCustomRichEdit::SelectionChange() {
  TCustomRichEdit::SelectionChange();
  if (!frame_->Enabled() || !Focused() || !HandleAllocated()) return;
  // A point one pixel inside the rectangle cached by UpdateFormatRect; the character found there
  // stands for the scroll position.
  const TPoint corner = Point(lastFormatRect_.Left + 1, lastFormatRect_.Top + 1);
  const Integer first = CharFromPos(corner);
  const auto lines = static_cast<Integer>(Perform(EM_GETLINECOUNT, 0, 0));
  if (first != lastFirstVisible_ || lines != lastLineCount_) {
    // The strip starts at x 2, so a left edge of 2 or less leaves nothing to repaint. The new
    // position and count are stored either way.
    if (lastFormatRect_.Left > 2) {
      const TRect strip = Rect(2, 0, lastFormatRect_.Left, Height());
      InvalidateRect(Handle(), &strip, true);
    }
    lastFirstVisible_ = first;
    lastLineCount_ = lines;
  }
}
