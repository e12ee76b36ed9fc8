// The date-time picker of DateTimePicker.h: construction, binding, kinds and formats, the value
// model, the text of a value and the button (the data link, focus and clipboard are in
// DateTimePickerLink.cpp).
#include "controls/composite/DateTimePicker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "controls/foundation/EditLookLayer.h"
#include "controls/foundation/Intl.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/gui/Bitmap.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/FormatSettings.h"

namespace {

String PickerLowerToken(String token) {
  // The unsigned cast is required, since tolower is undefined for negative values other than EOF.
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return token;
}

[[noreturn]] void RaisePickerAboveMaximum(TDateTime maxDate) {
  throw EDateTimeError(Format("Date exceeds maximum of %s", DateToStr(maxDate)));
}

[[noreturn]] void RaisePickerBelowMinimum(TDateTime minDate) {
  throw EDateTimeError(Format("Date is less than minimum of %s", DateToStr(minDate)));
}

}  // namespace

// --- the interval ----------------------------------------------------------------------------

void TwwDTInterval::Assign(TPersistent* Source) {
  // Only another interval is copied. A null or foreign source fails the cast and goes to the base
  // class, which decides how to refuse it.
  if (auto* other = dynamic_cast<TwwDTInterval*>(Source)) {
    MinutesInterval = other->MinutesInterval;
    RoundMinutes = other->RoundMinutes;
    return;
  }
  TPersistent::Assign(Source);
}

void TwwDTInterval::Publish(TPublisher<TwwDTInterval>& p) {
  // Values equal to the default are left out when a form is stored, so these defaults must match
  // what a new interval holds.
  p.Property("MinutesInterval", &TwwDTInterval::MinutesInterval).Default(1);
  p.Property("RoundMinutes", &TwwDTInterval::RoundMinutes).Default(false);
}

// --- construction ----------------------------------------------------------------------------

TwwDBCustomDateTimePicker::TwwDBCustomDateTimePicker(TComponent* AOwner)
    : TCustomEdit(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {
  controlStyle_.Include(csReplicatable);
  dataLink_->OnDataChange = TNotifyEvent(this, &TwwDBCustomDateTimePicker::DataChange);
  dataLink_->OnUpdateData = TNotifyEvent(this, &TwwDBCustomDateTimePicker::UpdateData);
  // button_ exists only after this call, so the click handler and the button effects below must
  // follow it. The glyph handle comes last because choosing it reads the style, the bitmap and the
  // button's background state.
  CreateComboButton(this, new TwwDateComboButton(this));
  button_->OnClick = TNotifyEvent(this, &TwwDBCustomDateTimePicker::ButtonClick);
  epoch_ = GlobalIntl->DefaultEpochYear();
  frame_ = std::make_unique<TwwEditFrame>(this);
  buttonEffects_ = std::make_unique<TwwComboButtonEffects>(this, button_);
  interval_ = std::make_unique<TwwDTInterval>();
  calendarAttributes_ = std::make_unique<TwwCalendarOptions>(this);
  buttonGlyph_ = std::make_unique<TBitmap>();
  buttonGlyph_->OnChange = [this](TObject*) { RefreshButtonGlyph(); };
  lookLayer_ = std::make_unique<TEditLookLayer>([this](TCanvas* Canvas) { PaintLook(Canvas); });
  SetButtonGlyphHandle(GetButtonGlyphHandle());
}

TwwDBCustomDateTimePicker::~TwwDBCustomDateTimePicker() {
  Destroying();
  FreeCalendar();
  dataLink_->SetDataSource(nullptr);
  // The effects object was given button_, so it goes before the button is deleted. The null
  // pointer then makes LayoutButton return at once if a late size message arrives.
  buttonEffects_.reset();
  delete button_;
  button_ = nullptr;
  // The hook is removed first so that freeing the bitmap cannot call back into a picker that is
  // half gone.
  buttonGlyph_->OnChange = nullptr;
  buttonGlyph_.reset();
  // Done here and not left to the base destructor, where this class's overrides would no longer be
  // reached.
  DestroyHandle();
}

void TwwDBCustomDateTimePicker::Loaded() {
  // A stored width of 0 stands for the system's button width, which is looked up at run time and
  // never written into buttonWidth_.
  if (buttonWidth_ == 0) button_->SetWidth(ComboButtonSystemWidth());
  if (Parent() || Owner()) LayoutButton();
  TCustomEdit::Loaded();
}

void TwwDBCustomDateTimePicker::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  // The source may have left the link already when its removal notice arrives.
  if (Operation == opRemove && dataLink_ && AComponent && AComponent == notifiedSource_) SetDataSource(nullptr);
  // Something else may free the calendar; dropping the pointer keeps it from dangling.
  if (Operation == opRemove && AComponent && AComponent == calendar_) calendar_ = nullptr;
}

// --- binding ---------------------------------------------------------------------------------

TDataSource* TwwDBCustomDateTimePicker::DataSource() const { return dataLink_->DataSource(); }

void TwwDBCustomDateTimePicker::SetDataSource(TDataSource* Value) {
  dataLink_->SetDataSource(Value);
  // Kept beside the link's own pointer so Notification can recognise the source after the link has
  // let it go. A late notice from an earlier source no longer matches and is ignored.
  notifiedSource_ = Value;
  if (Value) Value->FreeNotification(this);
  else unboundDataType_ = wwDTEdtDateTime;
}

const String& TwwDBCustomDateTimePicker::DataField() const { return dataLink_->FieldName(); }

void TwwDBCustomDateTimePicker::SetDataField(const String& Value) {
  dataLink_->SetFieldName(Value);
  if (Value.empty()) unboundDataType_ = wwDTEdtDateTime;
}

TField* TwwDBCustomDateTimePicker::Field() const { return dataLink_->Field(); }

bool TwwDBCustomDateTimePicker::ReadOnly() const { return dataLink_->ReadOnly(); }

void TwwDBCustomDateTimePicker::SetReadOnly(bool Value) {
  // The link's flag is the one ReadOnly reports; the edit window gets a copy so that it refuses
  // typing too.
  dataLink_->SetReadOnly(Value);
  TCustomEdit::SetReadOnly(Value);
}

bool TwwDBCustomDateTimePicker::FieldIsNull() const { return Field() && Field()->IsNull(); }

bool TwwDBCustomDateTimePicker::EditField() { return dataLink_->Edit(); }

void TwwDBCustomDateTimePicker::CMGetDataLink(TMessage& Message) {
  Message.Result = reinterpret_cast<LRESULT>(dataLink_.get());
}

// --- kinds and formats -----------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::IsDateTimeKind() const {
  return Field() ? Field()->DataType() == ftDateTime : unboundDataType_ == wwDTEdtDateTime;
}

bool TwwDBCustomDateTimePicker::IsDateKind() const {
  return Field() ? Field()->DataType() == ftDate : unboundDataType_ == wwDTEdtDate;
}

bool TwwDBCustomDateTimePicker::IsTimeKind() const {
  if (!Field()) return unboundDataType_ == wwDTEdtTime;
  if (Field()->DataType() == ftTime) return true;
  // A date-time field whose format shows no date is edited as a time. With hh:nn both this and
  // IsDateTimeKind are true, so callers that need to tell them apart must ask this one first.
  return Field()->DataType() == ftDateTime && !FormatHasDate(GetDisplayFormat(true));
}

bool TwwDBCustomDateTimePicker::ShowsDateOnly() const {
  if (!Field()) return unboundDataType_ == wwDTEdtDate;
  if (Field()->DataType() == ftDate) return true;
  return Field()->DataType() == ftDateTime && !FormatHasTime(GetDisplayFormat(true));
}

String TwwDBCustomDateTimePicker::GetDisplayFormat(bool UseDefault) const {
  // The picker's own format wins, then the field's, then the system settings. With UseDefault
  // false the last step is skipped, and an empty result tells the caller that no format was chosen
  // explicitly.
  if (!displayFormat_.empty()) return displayFormat_;
  if (auto* field = dynamic_cast<TDateTimeField*>(Field()); field && !field->DisplayFormat().empty())
    return field->DisplayFormat();
  if (!UseDefault) return String();
  const TFormatSettings& settings = FormatSettings();
  // The raw data type is read because IsTimeKind and ShowsDateOnly call this method; using them
  // here would recurse without end.
  const bool timeType = Field() ? Field()->DataType() == ftTime : unboundDataType_ == wwDTEdtTime;
  const bool dateType = Field() ? Field()->DataType() == ftDate : unboundDataType_ == wwDTEdtDate;
  const bool longForm = dateFormat_ == dfLong;
  if (timeType) return longForm ? settings.LongTimeFormat : settings.ShortTimeFormat;
  if (dateType) return longForm ? settings.LongDateFormat : settings.ShortDateFormat;
  return longForm ? settings.LongDateFormat + " " + settings.LongTimeFormat : String("c");
}

String TwwDBCustomDateTimePicker::GetFullFormat() const { return ExpandPickerFormat(GetDisplayFormat(true)); }

TPickerSectionKinds TwwDBCustomDateTimePicker::SectionKinds() const {
  const bool dateTime = IsDateTimeKind();
  return {dateTime || IsDateKind(), dateTime || IsTimeKind()};
}

Integer TwwDBCustomDateTimePicker::GetSectionCount(const String& Format) const {
  return CountPickerSections(Format, SectionKinds());
}

TPickerSectionInfo TwwDBCustomDateTimePicker::GetSectionInfo(Integer N, TDateTime Value) const {
  return LocatePickerSection(GetFullFormat(), SectionKinds(), N, Value);
}

bool TwwDBCustomDateTimePicker::UsesCFormat() const {
  if (!Field())
    return IsDateTimeKind() && (displayFormat_ == "c" || (displayFormat_.empty() && dateFormat_ == dfShort));
  auto* field = dynamic_cast<TDateTimeField*>(Field());
  const String fieldFormat = field ? field->DisplayFormat() : String();
  if (IsDateTimeKind() && displayFormat_.empty() && fieldFormat.empty()) return true;
  return fieldFormat == "c";
}

bool TwwDBCustomDateTimePicker::AllSectionsShown() const {
  if (!UsesCFormat()) return true;
  // The c format leaves out the time at midnight, so the text can be shorter than the full format
  // suggests. Comparing lengths shows whether it reaches the last section.
  const TPickerSectionInfo last = GetSectionInfo(GetSectionCount(GetFullFormat()), value_);
  return Text().size() >= last.Prefix.size();
}

Integer TwwDBCustomDateTimePicker::GetShownSectionCount() const {
  if (!UsesCFormat()) return GetSectionCount(GetFullFormat());
  // Walks the sections until one's prefix is as long as the text. For a text of 8 characters and
  // prefixes of 1, 3 and 8, the third section stops the loop and 3 is returned. An empty prefix
  // means there are no more sections, and the loop relies on it to end.
  for (Integer n = 1;; ++n) {
    const TPickerSectionInfo info = GetSectionInfo(n, value_);
    if (info.Prefix.empty()) return n - 1;
    if (info.Prefix.size() >= Text().size()) return n;
  }
}

void TwwDBCustomDateTimePicker::SetDisplayFormat(const String& Value) {
  if (displayFormat_ == Value) return;
  displayFormat_ = Value;
  RefreshText();
}

void TwwDBCustomDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  if (dateFormat_ == Value) return;
  dateFormat_ = Value;
  RefreshText();
}

void TwwDBCustomDateTimePicker::SetUnboundDataType(TwwDTEditDataType Value) {
  if (unboundDataType_ == Value) return;
  unboundDataType_ = Value;
  RefreshText();
}

// --- text ------------------------------------------------------------------------------------

String TwwDBCustomDateTimePicker::FormatValue(TDateTime Value) const {
  // A source or field name without a field means the binding is not live yet, so nothing is shown
  // in place of a value that belongs to no record.
  if (!Field() && (DataSource() || !DataField().empty())) return String();
  // A zero day part means no date, so it shows as blank. A time needs no day, which is why
  // midnight alone still appears for a time kind.
  if (DateOf(Value) == 0 && !IsTimeKind()) return String();
  // With the long form and no explicit format, a value at exact midnight drops its time and shows
  // the date alone.
  if (!IsTimeKind() && GetDisplayFormat(false).empty() && dateFormat_ == dfLong && TimeOf(Value) == 0)
    return FormatDateTime(FormatSettings().LongDateFormat, Value);
  return FormatDateTime(GetDisplayFormat(true), Value);
}

String TwwDBCustomDateTimePicker::GetDisplayText(TDateTime Value) const {
  if (!Field() && (DataSource() || !DataField().empty())) return String();
  // A null field shows blank, except while the calendar is open, when the day being picked must be
  // visible before it is stored.
  if (FieldIsNull() && !GetCalendarVisible()) return String();
  if (!Field() && Value == 0 && blank_) return String();
  return FormatValue(Value);
}

void TwwDBCustomDateTimePicker::ShowText(const String& Value) {
  if (Value != Text()) SetText(Value);
}

void TwwDBCustomDateTimePicker::RefreshText() {
  // An unsaved edit is formatted from value_ directly. GetDisplayText would blank it while the
  // field is still null.
  if (Modified()) ShowText(FormatValue(value_));
  else if (Field() || (value_ != 0 && DataField().empty() && !DataSource())) ShowText(GetDisplayText(value_));
  else ShowText(String());
  Invalidate();
}

void TwwDBCustomDateTimePicker::SelectSection(TDateTime Value) {
  // A picker that cannot be changed selects everything, ready for copying. While the calendar is
  // open nothing is selected. Otherwise the current section is highlighted, and the hidden caret
  // leaves that highlight as the sign of where typing goes.
  if (!CanModify()) {
    SelectAll();
  } else if (GetCalendarVisible()) {
    SetSelStart(0);
    SetSelLength(0);
  } else {
    const TPickerSectionInfo info = GetSectionInfo(currentSection_, Value);
    SetSelStart(info.Start);
    SetSelLength(info.Length);
  }
  SetCaretHidden(true);
}

// --- the value -------------------------------------------------------------------------------

TDateTime TwwDBCustomDateTimePicker::GetEffectiveMaxDate() const {
  return maxDate_ != 0 ? maxDate_ : EncodeDate(9999, 12, 31);
}

// Day 0 means no date, so 1.0 is the lowest value that can stand for a real day.
TDateTime TwwDBCustomDateTimePicker::GetEffectiveMinDate() const { return minDate_ != 0 ? minDate_ : 1.0; }

void TwwDBCustomDateTimePicker::CheckLimits(TDateTime Value) const {
  // The maximum is compared by day, so its whole last day is allowed: with a maximum of 45000,
  // 45000.75 passes and 45001 raises. A limit of 0 means none is set.
  if (maxDate_ != 0 && DateOf(Value) > maxDate_) RaisePickerAboveMaximum(maxDate_);
  if (minDate_ != 0 && Value < minDate_) RaisePickerBelowMinimum(minDate_);
}

void TwwDBCustomDateTimePicker::SetDateTime(TDateTime Value) {
  const bool wasModified = Modified();
  if (Field() || Value != 0) {
    // Setting the same nonzero value again does nothing, which keeps the selection. Zero is let
    // through, so the text is cleared even if value_ was already 0.
    if (Value == value_ && value_ != 0) return;
  } else {
    blank_ = false;
  }
  if (Value == 0) {
    value_ = 0;
    if (!IsTimeKind()) {
      ShowText(String());
      return;
    }
  }
  // A value outside the limits is refused before anything changes, so a later write of the
  // record never stores it.
  if (Value != 0 && (DateOf(Value) != 0 || !IsTimeKind())) CheckLimits(Value);
  value_ = Value;
  ShowText(FormatValue(Value));
  SelectSection(Value);
  // Text set by the program is not a user's edit, so the flag goes back to what it was before.
  SetModified(wasModified);
}

TDateTime TwwDBCustomDateTimePicker::Date() {
  // Digits still being typed are committed first, so the caller gets what the user sees. Time does
  // the same.
  CommitTypedDigits();
  return IsTimeKind() ? 0 : value_;
}

void TwwDBCustomDateTimePicker::SetDate(TDateTime Value) {
  if (IsTimeKind()) return;
  if (!Field() && Value == 0) {
    blank_ = false;
    SetDateTime(0);
    return;
  }
  if (DateOf(Value) == DateOf(value_)) return;
  // Only the day is taken from the argument and the time already held is kept. SetTime mirrors
  // this: setting date 45000.5 on an empty picker gives 45000, and setting time 45000.5 afterwards
  // gives 45000.5.
  const TDateTime combined = ComposePickerDateTime(DateOf(Value), TimeOf(value_));
  if (combined == 0) {
    SetDateTime(0);
    Invalidate();
    return;
  }
  CheckLimits(combined);
  SetDateTime(combined);
}

TDateTime TwwDBCustomDateTimePicker::Time() {
  CommitTypedDigits();
  return IsDateKind() ? 0 : value_;
}

void TwwDBCustomDateTimePicker::SetTime(TDateTime Value) {
  if (IsDateKind()) return;
  if (!Field() && Value == 0) {
    blank_ = false;
    SetDateTime(0);
    return;
  }
  if (TimeOf(Value) == TimeOf(value_)) return;
  const TDateTime combined = ComposePickerDateTime(DateOf(value_), TimeOf(Value));
  SetDateTime(combined);
  if (combined == 0) Invalidate();
}

void TwwDBCustomDateTimePicker::SetMaxDate(TDateTime Value) {
  // The two limits may be equal but not cross, and 0 removes the maximum. The value currently held
  // is not checked against the new limit.
  if (Value != 0 && minDate_ != 0 && Value < minDate_) RaisePickerBelowMinimum(minDate_);
  maxDate_ = Value;
}

void TwwDBCustomDateTimePicker::SetMinDate(TDateTime Value) {
  if (maxDate_ != 0 && Value > maxDate_) RaisePickerAboveMaximum(maxDate_);
  minDate_ = Value;
}

void TwwDBCustomDateTimePicker::SetValueFromParts(Integer Year, Integer Month, Integer MSec, Integer Sec,
                                                  Integer Min, Integer Hour, Integer Day) {
  TDateTime time = 0;
  // Parts that form no valid time change nothing: RefreshText puts the text of the old value back
  // over what was typed.
  if (!TryEncodeTime(static_cast<Word>(Hour), static_cast<Word>(Min), static_cast<Word>(Sec), static_cast<Word>(MSec),
                     time)) {
    RefreshText();
    return;
  }
  if (IsTimeKind()) {
    SetTime(time);
    return;
  }
  TDateTime date = 0;
  // Year and month are tested first because DaysInAMonth needs both in range. The day is then
  // fitted to the month: 31 in February 2023 becomes 28, and 0 becomes 1.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 ||
      !TryEncodeDate(static_cast<Word>(Year), static_cast<Word>(Month),
                     std::min<Word>(static_cast<Word>(std::max(Day, 1)),
                                    DaysInAMonth(static_cast<Word>(Year), static_cast<Word>(Month))),
                     date)) {
    RefreshText();
    return;
  }
  const TDateTime value = ComposePickerDateTime(date, time);
  // Tested here so that a typed day outside the limits brings the old text back, where SetDate
  // would raise an exception.
  if (DateOf(value) >= DateOf(GetEffectiveMinDate()) && DateOf(value) <= DateOf(GetEffectiveMaxDate()))
    SetDateTime(value);
  else RefreshText();
}

void TwwDBCustomDateTimePicker::CommitTypedDigits() {
  if (GetCalendarVisible() || !digitsPending_) return;
  // Cleared before the value changes, so a handler that asks for Date or Time during the commit
  // returns at the guard above and does not start a second commit.
  digitsPending_ = false;
  // The committed digits are the value now; a candidate left behind would outlive them.
  candidateValue_ = 0;
  Word year, month, day, hour, minute, second, msec;
  DecodeDateTime(value_, year, month, day, hour, minute, second, msec);
  Integer y = year, mo = month, d = day, h = hour, mi = minute, s = second;
  const TPickerSectionInfo info = GetSectionInfo(currentSection_, value_);
  const String token = PickerLowerToken(info.Token);
  static const char* const editable[] = {"dd", "d", "mm", "m", "hh", "h", "nn", "n", "ss", "s", "yy", "yyyy"};
  // Only purely numeric sections are read from the text. For others, such as a month name or an
  // AM/PM mark, value_ stays as it is.
  if (std::none_of(std::begin(editable), std::end(editable), [&](const char* t) { return token == t; })) return;
  const String& text = Text();
  auto digitAt = [&](Integer offset) {
    const auto at = static_cast<size_t>(info.Start + offset);
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) ? text[at] - '0' : 0;
  };
  const char part = token[0];
  const Integer caret = SelStart();
  // The caret has moved past the section's start, so a digit was typed and the first character is
  // the whole value: 3 in dd means day 3. Day and month ignore 0, while minute and second accept
  // it.
  if (token != "yyyy" && caret != info.Start) {
    const Integer digit = digitAt(0);
    switch (part) {
      case 'd': if (digit != 0) d = digit; break;
      case 'h': h = AdjustHourForAmPm(h, digit, PickerFormatHasAmPm(GetFullFormat())); break;
      case 'm': if (digit != 0) mo = digit; break;
      case 'n': mi = digit; break;
      case 's': s = digit; break;
      default: y = WidenTwoDigitYear(digit, epoch_); break;
    }
  } else {
    const Integer typed = std::clamp<Integer>(caret - info.Start, 0, 3);
    switch (part) {
      case 'y':
        // Three digits are taken literally, so 201 means the year 201, and 000 keeps the old year.
        // Fewer digits are widened with epoch_: 24 is read as 2 * 10 + 4 and then given its
        // century.
        if (typed == 3) {
          const Integer number = digitAt(0) * 100 + digitAt(1) * 10 + digitAt(2);
          if (number != 0) y = number;
        } else {
          y = WidenTwoDigitYear(typed == 0 ? 0 : typed == 1 ? digitAt(0) : digitAt(0) * 10 + digitAt(1), epoch_);
        }
        break;
      case 'n': mi = 0; break;
      case 's': s = 0; break;
      default: break;  // day, month and hour keep their values
    }
  }
  SetValueFromParts(y, mo, msec, s, mi, h, d);
  RefreshText();
  SelectSection(value_);
  // Comes last because SetDateTime, reached through SetValueFromParts, puts Modified back to its
  // earlier state.
  SetModifiedFlag(true);
}

void TwwDBCustomDateTimePicker::ResetValue() {
  if (Field()) dataLink_->Reset();
  else SetDateTime(valueAtFocusEntry_);
  // Follows the restored value, since SetDateTime keeps whatever Modified was. Without it an
  // unbound picker would still count as changed.
  SetModifiedFlag(false);
  currentSection_ = 1;
}

// --- editing state ---------------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::CanModify() {
  if (ReadOnly()) return false;
  TField* field = Field();
  if (!field) return true;
  if (field->ReadOnly() || !field->DataSet() || !field->DataSet()->CanModify()) return false;
  // With AutoEdit off, typing may not start an edit, so the dataset must already be editing or
  // inserting.
  if (TDataSource* source = DataSource(); source && !source->AutoEdit())
    return source->State() == dsEdit || source->State() == dsInsert;
  return true;
}

bool TwwDBCustomDateTimePicker::EditCanModify() {
  TField* field = Field();
  if (!field) return true;
  TDataSet* data = field->DataSet();
  // Unlike CanModify, this asks whether a change is accepted right now: a bound field needs its
  // dataset in an edit state, apart from writable calculated and lookup fields.
  if (data && (data->State() == dsEdit || data->State() == dsInsert)) return true;
  if ((field->Calculated() || field->Lookup()) && !field->ReadOnly() && !ReadOnly()) return data && data->CanModify();
  return false;
}

void TwwDBCustomDateTimePicker::SetModifiedFlag(bool Value) {
  // A read-only field refuses to be marked as changed, but clearing the mark is allowed in every
  // case.
  if (Value && Field() && Field()->ReadOnly()) return;
  if (Value) dataLink_->Modified();
  SetModified(Value);
}

void TwwDBCustomDateTimePicker::SetFocused(bool Value) {
  if (focused_ == Value) return;
  focused_ = Value;
  UpdateLookLayer();
  if (fieldAlignment_ != taLeftJustify) Invalidate();
  // The field is shown again after focused_ has its new value, so the text is built for the new
  // focus state.
  if (Field()) dataLink_->Reset();
}

void TwwDBCustomDateTimePicker::Change() {
  TCustomEdit::Change();
  dataLink_->Modified();
  // Emptying the text discards the part the picker is for and keeps the other: 45000.5 becomes
  // 0.5, or 45000 for a time kind.
  if (Text().empty()) value_ = IsTimeKind() ? DateOf(value_) : TimeOf(value_);
}

// --- the button ------------------------------------------------------------------------------

void TwwDBCustomDateTimePicker::SetButtonStyle(TwwComboButtonStyle Value) {
  if (buttonStyle_ == Value) return;
  buttonStyle_ = Value;
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  button_->Invalidate();
}

void TwwDBCustomDateTimePicker::SetButtonGlyph(TBitmap* Value) {
  buttonGlyph_->Assign(Value);
  Invalidate();
}

void TwwDBCustomDateTimePicker::SetButtonWidth(Integer Value) {
  // Negative widths are stored as 0, so they also mean the system width.
  Value = std::max<Integer>(Value, 0);
  if (buttonWidth_ == Value) return;
  buttonWidth_ = Value;
  button_->SetWidth(Value == 0 ? ComboButtonSystemWidth() : Value);
  LayoutButton();
}

void TwwDBCustomDateTimePicker::SetButtonEffects(TwwButtonEffects* Value) { buttonEffects_->Assign(Value); }

void TwwDBCustomDateTimePicker::SetFrame(TwwEditFrame* Value) { frame_->Assign(Value); }

bool TwwDBCustomDateTimePicker::ShowButton() const { return showButton_; }

void TwwDBCustomDateTimePicker::RefreshButtonGlyph() {
  // Choosing a glyph reads the button and bitmap, which may already be freed during destruction.
  if (IsDestroying()) return;
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  Invalidate();
}

TBitmap* TwwDBCustomDateTimePicker::GetButtonGlyphHandle() {
  return ComboGlyphForStyle(buttonStyle_, buttonGlyph_.get(), ButtonShowsBackground());
}

void TwwDBCustomDateTimePicker::DrawButton(TCanvas*, const TRect&, TButtonState, const TControlState&,
                                           bool& DefaultPaint) {
  DefaultPaint = true;
}

Integer TwwDBCustomDateTimePicker::GetButtonPanelWidth() const { return btnControl_->Width(); }

Integer TwwDBCustomDateTimePicker::GetButtonPanelLeft() const { return btnControl_->Left() - 1; }

void TwwDBCustomDateTimePicker::LayoutButton() {
  if (!btnControl_ || !button_ || IsDestroying()) return;
  LayoutComboButton(this, btnControl_, button_, BorderStyle(), frame_->IsFrameActive());
  SetEditRect();
}

void TwwDBCustomDateTimePicker::WMSize(TMessage& Message) {
  // The inherited handling comes first so that the button is placed in the new size.
  KOVAR_INHERITED_MESSAGE(Message);
  LayoutButton();
}

void TwwDBCustomDateTimePicker::ButtonClick(TObject*) {
  RepaintButton();
  if (GetCalendarVisible()) {
    CloseUp(true);
    return;
  }
  if (!Focused() && CanFocus()) {
    // The flag is raised only while focus moves, so focus code can tell a button click from other
    // ways in. It is lowered on failure too, or the next ordinary entry would look like a click.
    openedFromButton_ = true;
    try {
      SetFocus();
    } catch (...) {
      openedFromButton_ = false;
      throw;
    }
    openedFromButton_ = false;
  }
  // Focus is tested again because the control being left may have kept it; the calendar then stays
  // closed.
  if (Focused()) DropDown();
}

// --- publishing ------------------------------------------------------------------------------

void TwwDBDateTimePicker::Publish(TPublisher<TwwDBDateTimePicker>& p) {
  using T = TwwDBDateTimePicker;
  // The text follows the value; only the value is written.
  p.Property("Text", [](T& c) { return c.Text(); }, [](T& c, const String& v) { c.SetText(v); }).Stored(false);
  p.Property("ButtonEffects", &T::ButtonEffects, &T::SetButtonEffects);
  p.Property("ButtonGlyph", &T::ButtonGlyph, &T::SetButtonGlyph).Stored(&T::IsButtonGlyphStored);
  p.Property("ButtonStyle", &T::ButtonStyle, &T::SetButtonStyle).Default(cbsDownArrow);
  p.Property("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth).Default(0);
  p.Property("DataField", &T::DataField, &T::SetDataField);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  // Reading the property commits pending digits and returns the time along with the day; SetDate
  // uses just the day, and the Time property restores the rest.
  p.Property("Date", [](T& c) { return c.Date(); }, [](T& c, TDateTime v) { c.SetDate(v); }).AsDate();
  p.Property("DateFormat", &T::DateFormat, &T::SetDateFormat).Default(dfShort);
  p.Property("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat);
  p.Property("Epoch", &T::Epoch, &T::SetEpoch);
  p.Property("Frame", &T::Frame, &T::SetFrame);
  p.Property("Interval", &T::Interval, &T::SetInterval);
  p.Property("CalendarAttributes", &T::CalendarAttributes, &T::SetCalendarAttributes);
  p.Property("MaxDate", &T::MaxDate, &T::SetMaxDate).AsDate();
  p.Property("MinDate", &T::MinDate, &T::SetMinDate).AsDate();
  p.Property("ReadOnly", [](T& c) { return c.ReadOnly(); }, [](T& c, bool v) { c.SetReadOnly(v); }).Default(false);
  p.Property("ShowButton", &T::ShowButton, [](T& c, bool v) { c.SetShowButton(v); });
  p.Property("Time", [](T& c) { return c.Time(); }, [](T& c, TDateTime v) { c.SetTime(v); }).AsDate();
  p.Property("UnboundDataType", &T::UnboundDataType, &T::SetUnboundDataType).Default(wwDTEdtDateTime);
  p.Property("OnCalcBoldDay", &T::OnCalcBoldDay);
  p.Property("OnCloseUp", &T::OnCloseUp);
  p.Property("OnDropDown", &T::OnDropDown);
}
