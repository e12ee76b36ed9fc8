// The record view's two layout builders: which control each field gets, how it is bound and
// sized from the field's display width, where it and its label go, and the form's size and
// scroll ranges afterwards. One column with labels left, or rows with labels above.
#include <algorithm>

#include "controls/composite/DBRichEdit.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/composite/RecordViewDialog.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBImage.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/EditControlTypes.h"
#include "controls/foundation/EditFrame.h"
#include "controls/foundation/PictureMaskLines.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/TypInfo.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/StringFields.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

// One field to show, or one line of Selected. Entries() builds the list afresh for each builder,
// which then walks it in order. BuildVertical skips an entry without a field, while
// BuildHorizontal starts a new row there, so such entries must stay in the list.
struct TwwRecordViewDialog::Entry {
  TField* Field = nullptr;  // null: a line naming no field
  String Label;
  // Counted in characters; DataWidth turns it into pixels.
  Integer DisplayWidth = 0;
  bool ReadOnly = false;
};

// What one builder pass carries between its entries.
struct TwwRecordViewDialog::LayoutScratch {
  bool Horizontal = false;
  Integer CharWidth = 0;
  Integer LargestDataWidth = 0;
  // Filled by BuildHorizontal only, once for the whole pass. BuildVertical works out its own value
  // for each entry.
  Integer Avail = 0;
  // Offset from editLeft_ to the next free place in the current row; 0 means the row is still
  // empty.
  Integer X = 0;
  Integer Y = 0;
  // Height of the tallest control placed so far in the row, back to 0 on each new row.
  Integer RowHeight = 0;
  Integer LabelHeight = 0;
};

namespace {

bool IsRecordViewMemoField(TField* Field) {
  return Field && (Field->DataType() == ftMemo || Field->DataType() == ftFmtMemo || dynamic_cast<TMemoField*>(Field));
}

bool IsRecordViewGraphicField(TField* Field) {
  return Field && (Field->DataType() == ftGraphic || dynamic_cast<TGraphicField*>(Field));
}

bool IsRichEditDescendant(TControl* Control) { return Control && InheritsFromClassName(Control, "TwwCustomRichEdit"); }

}  // namespace

// --- entries and measures ----------------------------------------------------------------------

std::vector<TwwRecordViewDialog::Entry> TwwRecordViewDialog::Entries() {
  std::vector<Entry> entries;
  TDataSet* dataSet = GetPrimaryDataSet();
  if (!dataSet) return entries;
  // With nothing in Selected, every field of the dataset is taken in dataset order, with its own
  // label, width and read-only flag.
  if (selected_->Count() == 0) {
    for (Integer i = 0; i < dataSet->FieldCount(); ++i) {
      TField* field = dataSet->Fields()->Fields(i);
      entries.push_back({field, field->DisplayLabel(), field->DisplayWidth(), field->ReadOnly()});
    }
    return entries;
  }
  for (Integer i = 0; i < selected_->Count(); ++i) {
    // A line holds field name, width, label and read-only flag in that order, and everything after
    // the name may be left off. The items NAME, 20, Full name, T give a read-only entry 20
    // characters wide labelled "Full name"; NAME alone takes width and label from the field and is
    // not read-only.
    const std::vector<String> items = SplitSettingLine(selected_->Strings(i), kTabItemSeparator);
    Entry entry;
    entry.Field = dataSet->FindField(items[0]);
    entry.DisplayWidth = items.size() > 1 ? StrToIntDef(Trim(items[1]), 0) : 0;
    // A missing or blank width falls back to the field's own. A width that is present but not a
    // number stays at the 0 set above, which DataWidth still turns into a narrow control.
    if (entry.Field && (items.size() < 2 || Trim(items[1]).empty())) entry.DisplayWidth = entry.Field->DisplayWidth();
    entry.Label = items.size() > 2 ? items[2] : (entry.Field ? entry.Field->DisplayLabel() : String());
    entry.ReadOnly = items.size() > 3 && items[3] == "T";
    entries.push_back(entry);
  }
  return entries;
}

// Both builders ask this in their measuring loop and again in their placing loop, so that hidden
// fields widen neither the label column nor the form. A calculated field that is not hidden is
// shown, with the read-only look.
bool TwwRecordViewDialog::IsShown(const Entry& E) const {
  if (!E.Field) return false;
  if (E.ReadOnly && Options.Contains(rvoHideReadOnly)) return false;
  if (E.Field->Calculated() && Options.Contains(rvoHideCalculated)) return false;
  return true;
}

// Room for one character more than the display width, plus 3 pixels. With a character width of 7
// and a display width of 10 this is 7 * 11 + 3 = 80.
Integer TwwRecordViewDialog::DataWidth(const Entry& E, Integer CharWidth) const {
  return CharWidth * (E.DisplayWidth + 1) + 3;
}

// Measuring on a temporary bitmap needs no control, so the builders can size the form before they
// create its labels and edits.
Integer TwwRecordViewDialog::TextWidthIn(TFont* Font, const String& Text) {
  TBitmap scratch;
  scratch.Canvas()->Font()->Assign(Font);
  return scratch.Canvas()->TextWidth(Text);
}

Integer TwwRecordViewDialog::TextHeightIn(TFont* Font, const String& Text) {
  TBitmap scratch;
  scratch.Canvas()->Font()->Assign(Font);
  return scratch.Canvas()->TextHeight(Text);
}

// The answer decides two things for a control the view made: a single-line control keeps its own
// height and its display width, while others get the memo height and, with rvoMaximizeMemoWidth,
// the full width. An override therefore changes the layout of both styles.
bool TwwRecordViewDialog::IsSingleLineControl(TControl* Control) {
  return dynamic_cast<TwwDBEdit*>(Control) || dynamic_cast<TwwDBDateTimePicker*>(Control);
}

bool TwwRecordViewDialog::FindCheckBoxInfo(TField* Field, String& OnValue, String& OffValue) {
  TStrings* lines = controlType_.get();
  if (ControlInfoInDataset) {
    // The dataset's list replaces the dialog's list and is not merged with it: a field named only
    // in the dialog's list is not found once the dataset has a list.
    if (TStrings* own = GetControlTypeProp(Field->DataSet())) lines = own;
  }
  for (Integer i = 0; i < lines->Count(); ++i) {
    const std::vector<String> items = SplitSettingLine(lines->Strings(i), kListItemSeparator);
    // Names are compared exactly, and the first line that fits wins. PAID;CheckBox;Y;N makes PAID
    // a check box that is ticked on Y; with fewer than four items the line is passed over. On
    // failure OnValue and OffValue keep what the caller had in them.
    if (items.size() > 3 && items[0] == Field->FieldName() && items[1] == "CheckBox") {
      OnValue = items[2];
      OffValue = items[3];
      return true;
    }
  }
  return false;
}

void TwwRecordViewDialog::ApplyPictureMask(TControl* Control, TField* Field) {
  auto* edit = dynamic_cast<TwwDBCustomEdit*>(Control);
  // Only controls derived from TwwDBCustomEdit take a mask, so callers may pass images, memos and
  // rich edits too.
  if (!edit) return;
  bool flag = false, autoFill = true;
  String mask;
  GetFieldPictureMask(GetPictureMaskSource(this, Field->DataSet()), Field->FieldName(), true, flag, autoFill, mask);
  TwwDBPicture* picture = edit->TwwCustomMaskEdit::Picture();
  // The mask has just been looked up here and is handed to the control directly, so the control's
  // own lookup in the dataset is switched off.
  picture->SetPictureMaskFromDataSet(false);
  picture->SetPictureMask(mask);
  picture->SetAutoFill(autoFill);
  picture->SetAllowInvalidExit(false);
}

// --- the pieces of one entry -------------------------------------------------------------------

void TwwRecordViewDialog::DoBeforeCreateControl(TwwRecordViewForm* Form, TField* Field, bool& Accept) {
  // A handler that sets Accept to false makes the builders go on to the next entry before a label
  // or control is created.
  OnBeforeCreateControl.CallIfAssigned(Form, Field, Accept);
}

void TwwRecordViewDialog::DoSetControlEffects(TwwRecordViewForm* Form, TField* Field, TControl* Control,
                                              TwwEditFrame* Frame, TwwButtonEffects* ButtonEffects) {
  OnSetControlEffects.CallIfAssigned(Form, Field, Control, Frame, ButtonEffects);
}

// Runs twice per entry: from MakeLabel for the label, then from the builder for the bound control.
// Only the second call records the label, so the label of a control that could not be bound does
// not appear in PlacedLabels.
void TwwRecordViewDialog::DoAfterCreateControl(TwwRecordViewForm* Form, TField* Field, TControl* Control) {
  const bool isLabel = dynamic_cast<TLabel*>(Control) != nullptr;
  if (!isLabel) labels_.push_back(currentLabel_);
  TwwButtonEffects* effects = GetButtonEffectsProp(Control);
  if (effects) {
    effects->SetTransparent(ControlOptions.Contains(rvcTransparentButtons));
    effects->SetFlat(ControlOptions.Contains(rvcFlatButtons));
  }
  if (TwwEditFrame* frame = GetEditFrameProp(Control)) {
    // The dialog's frame is copied in first, so that OnSetControlEffects can adjust it for this
    // one control. The effects pointer passed along is null for a control without button effects.
    frame->Assign(editFrame_.get());
    DoSetControlEffects(Form, Field, Control, frame, effects);
  }
  OnAfterCreateControl.CallIfAssigned(Form, Field, Control);
  // Swaps label and control once the handler is done, so a height changed there counts. With the
  // label at 10, the control at 24 and 21 high, and BetweenLabelEdit 1, the control moves to 10
  // and the label to 10 + 21 + 1 - 1 = 31.
  if (Style == rvsHorizontal && Options.Contains(rvoLabelsBeneathControl) && !isLabel && currentLabel_) {
    Control->SetTop(currentLabel_->Top());
    currentLabel_->SetTop(Control->Top() + Control->Height() + editSpacing_->HorizontalView()->BetweenLabelEdit - 1);
  }
}

TLabel* TwwRecordViewDialog::MakeLabel(const Entry& E, bool CheckBoxLabel) {
  TScrollBox* box = form_->ScrollBox;
  TLabel* label = CheckBoxLabel ? new TwwLabel(box) : new TLabel(box);
  label->SetParent(box);
  label->Font()->Assign(labelFont_.get());
  String caption = E.Label;
  // The builders make the same replacement before they measure a caption; both must stay alike or
  // the label's width no longer fits its text.
  std::replace(caption.begin(), caption.end(), '~', ' ');
  // The builders set the label's bounds themselves, so the label must not resize itself to its
  // caption.
  label->SetAutoSize(false);
  label->SetCaption(caption);
  label->SetHeight(TextHeightIn(labelFont_.get(), "0"));
  label->SetTransparent(ControlOptions.Contains(rvcTransparentLabels));
  // Remembered for the DoAfterCreateControl call of the control that follows, which records this
  // label and may move it beneath the control.
  currentLabel_ = label;
  DoAfterCreateControl(form_, E.Field, label);
  return label;
}

// Must run before the builder moves, resizes or rebinds the control, as it records where the
// control stood on its owner form. A control already recorded is left alone, otherwise its place
// inside the view would overwrite the original one.
void TwwRecordViewDialog::SaveBorrowed(TWinControl* Control) {
  for (const TwwCustomControlItem& item : borrowed_)
    if (item.Control == Control) return;
  TwwCustomControlItem item;
  item.Control = Control;
  item.Left = Control->Left();
  item.Top = Control->Top();
  item.Width = Control->Width();
  item.Height = Control->Height();
  item.Parent = Control->Parent();
  item.Visible = Control->Visible();
  // DoAfterCreateControl overwrites these two effects with the view's own settings, so the
  // control's values are kept here.
  if (TwwButtonEffects* effects = GetButtonEffectsProp(Control)) {
    item.Flat = effects->Flat();
    item.Transparent = effects->Transparent();
  }
  borrowed_.push_back(item);
  Control->FreeNotification(this);
  if (item.Parent) item.Parent->FreeNotification(this);
}

// The order of the tests is the order of precedence: a check box line, then a control borrowed
// from the owner form, then a control chosen by field type. Only the check box gets its parent
// here; the builder sets it for the others. Created controls belong to the scroll box, while a
// borrowed one keeps its owner.
TControl* TwwRecordViewDialog::MakeControl(const Entry& E, LayoutScratch& S, bool& Borrowed, bool& IsCheckBox) {
  TScrollBox* box = form_->ScrollBox;
  TField* field = E.Field;
  Borrowed = false;
  IsCheckBox = false;
  String on, off;
  if (Options.Contains(rvoUseCustomControls) && FindCheckBoxInfo(field, on, off)) {
    IsCheckBox = true;
    auto* check = new TwwDBCheckBox(box);
    check->SetParent(box);
    check->SetValueChecked(on);
    check->SetValueUnchecked(off);
    return check;
  }
  TWinControl* custom = nullptr;
  if (Options.Contains(rvoUseCustomControls) && FindCustomEditControl(this, GetOwnerFormOrFrame(this), field, custom)) {
    SaveBorrowed(custom);
    Borrowed = true;
    return custom;
  }
  (void)S;
  if (dynamic_cast<TDateTimeField*>(field) && Options.Contains(rvoUseDateTimePicker)) return new TwwDBDateTimePicker(box);
  // Tested before the memo case, so a field that counts as both rich text and memo gets the rich
  // edit.
  if (field->IsBlob() && IsRichTextField(field, true)) return new TwwDBRichEdit(box);
  if (IsRecordViewMemoField(field)) {
    if (editFrame_->Enabled()) return new TwwDBEditMemo(box);
    return new TwwDBMemo(box);
  }
  if (IsRecordViewGraphicField(field)) return new TDBImage(box);
  auto* edit = new TwwDBEdit(box);
  // At design time the edits are created hidden.
  if (IsDesigning()) edit->SetVisible(false);
  return edit;
}

// --- building ---------------------------------------------------------------------------------

namespace {

// The width rules both builders apply, and apply again after the handlers had their say.
Integer RecordViewWidthRules(Integer Width, Integer Avail, const TwwRecordViewOptions& Options, bool Consistent) {
  // With Avail 300, rvoShortenEditBox cuts 450 to 300, and rvoConsistentEditWidth stretches 120 to
  // 300 when Consistent is passed as true. With both options set the result is exactly Avail.
  if (Options.Contains(rvoShortenEditBox)) Width = std::min(Width, Avail);
  if (Consistent && Options.Contains(rvoConsistentEditWidth)) Width = std::max(Width, Avail);
  return Width;
}

}  // namespace

// What both builders do to a control they made once it is bound: the read-only look, the
// string length, the wanted width and, with Enter moving on, no returns in memos.
Integer TwwRecordViewDialog::PrepareMadeControl(const Entry& E, TControl* Control, Integer CharWidth, Integer Avail) {
  if (E.ReadOnly || E.Field->Calculated()) {
    SetOrdPropByName(Control, "Color", ReadOnlyColor);
    Control->SetColor(ReadOnlyColor);
    if (auto* win = dynamic_cast<TWinControl*>(Control)) win->SetTabStop(false);
  }
  // The length limit comes from the field's size and is set for string fields only.
  if (auto* edit = dynamic_cast<TwwDBEdit*>(Control); edit && dynamic_cast<TStringField*>(E.Field))
    edit->SetMaxLength(E.Field->Size());
  Integer width = DataWidth(E, CharWidth);
  if (!IsSingleLineControl(Control) && Options.Contains(rvoMaximizeMemoWidth)) width = Avail;
  // The picker's button takes part of its width, so that width is added to keep the full display
  // width for the text.
  if (auto* picker = dynamic_cast<TwwDBDateTimePicker*>(Control)) width += picker->ButtonWidth();
  if (Options.Contains(rvoEnterToTab)) {
    if (auto* memo = dynamic_cast<TCustomMemo*>(Control)) memo->SetWantReturns(false);
    // TwwDBEditMemo derives from the library's edit and not from TCustomMemo, so the cast above
    // misses it and it needs its own.
    if (auto* editMemo = dynamic_cast<TwwDBEditMemo*>(Control)) editMemo->SetWantReturns(false);
  }
  return RecordViewWidthRules(width, Avail, Options, true);
}

// Works in two passes. The first measures the shown entries to fix the label column and the form's
// width; the second creates and binds the controls, whose widths depend on that form width.
// Execute's form, record panel and scroll box must exist before, and SizeForm settles height and
// scrolling at the end.
void TwwRecordViewDialog::BuildVertical() {
  TwwRecordViewForm* form = form_;
  const TwwMargin& m = *margin_;
  const TwwVertEditSpacing& v = *editSpacing_->VerticalView();
  LayoutScratch s;
  s.Y = m.TopOffset;
  const Integer navWidth = Options.Contains(rvoHideNavigator) || !form->Navigator ? 0 : form->Navigator->Width();
  const Integer buttonHeight = OKCancelOptions.Contains(rvokShowOKCancel) && form->UserPanel ? form->UserPanel->Height() : 0;
  s.CharWidth = TextWidthIn(font_.get(), "0");
  const std::vector<Entry> entries = Entries();
  Integer labelWidth = 0;
  for (const Entry& e : entries) {
    if (!IsShown(e)) continue;
    String caption = e.Label;
    std::replace(caption.begin(), caption.end(), '~', ' ');
    labelWidth = std::max(labelWidth, TextWidthIn(labelFont_.get(), caption));
    s.LargestDataWidth = std::max(s.LargestDataWidth, DataWidth(e, s.CharWidth));
  }
  // All controls start at this one x. A left margin of 5, a widest label of 60 and a gap of 5 put
  // them at 70.
  editLeft_ = m.LeftOffset + labelWidth + v.BetweenLabelEdit;
  TRect work;
  GetWorkArea(work);
  const Integer panelLeft = form->RecordPanel->Left();
  const Integer boxLeft = form->ScrollBox->Left();
  Integer wanted;
  // A width set in FormPosition replaces the measured one, but is raised to what the navigator
  // needs. Either way the work area caps the result below.
  if (formPosition_->Width() >= 1)
    wanted = std::max(formPosition_->Width(), navWidth + m.RightOffset + 14);
  else
    wanted = std::max(panelLeft + boxLeft + editLeft_ + s.LargestDataWidth + m.RightOffset + 14,
                      navWidth + m.RightOffset + 14);
  form->SetWidth(std::min(wanted, work.Width() - m.RightOffset - 14));
  const Integer memoHeight = TextHeightIn(font_.get(), "0") * LinesPerMemoControl + 8;

  // Stands in for a row height if no control gets placed, so that the scroll increment passed to
  // SizeForm is not just the row gap.
  Integer lastHeight = 8;
  Integer widest = 0;
  for (const Entry& e : entries) {
    if (!IsShown(e)) continue;
    bool accept = true;
    DoBeforeCreateControl(form, e.Field, accept);
    if (!accept) continue;
    String on, off;
    const bool checkBox = Options.Contains(rvoUseCustomControls) && FindCheckBoxInfo(e.Field, on, off);
    TLabel* label = MakeLabel(e, checkBox);
    // Every label has the width of the widest one and is right-justified, so the captions end at
    // the same distance from the controls. The small drop from the row's top differs because a
    // check box and an edit place their content differently.
    label->SetBounds(m.LeftOffset, s.Y + (checkBox ? 1 : 4), labelWidth, label->Height());
    label->SetAlignment(taRightJustify);
    bool borrowed = false, isCheckBox = false;
    TControl* control = MakeControl(e, s, borrowed, isCheckBox);
    // Read from the form for each entry, so a width changed by a handler counts from the next
    // entry on. A form 400 wide with editLeft_ 70 and a right margin of 5 leaves 305.
    const Integer avail = form->Width() - editLeft_ - m.RightOffset - 20;
    const bool readOnly = e.ReadOnly || e.Field->Calculated();
    if (auto* win = dynamic_cast<TWinControl*>(control)) label->SetFocusControl(win);
    if (isCheckBox) {
      auto* check = static_cast<TwwDBCheckBox*>(control);
      check->Label = label;
      // The check box holds a plain pointer to the label, so it asks to be notified when the label
      // is destroyed.
      label->FreeNotification(check);
      check->SetDataSource(DataSource());
      check->SetDataField(e.Field->FieldName());
      // Wide enough for the box alone; the caption is emptied because the separate label carries
      // the text.
      check->SetBounds(editLeft_, s.Y, 17, check->Height());
      check->SetCaption("");
      if (readOnly) check->SetTabStop(false);
      DoAfterCreateControl(form, e.Field, check);
    } else if (borrowed) {
      auto* win = static_cast<TWinControl*>(control);
      win->SetParent(form->ScrollBox);
      win->SetVisible(true);
      // If data source or field cannot be set, the row's height is still used up, but the control
      // is not listed in PlacedControls and no handler is called for it.
      if (!SetDataSourceProp(win, DataSource()) || !SetDataFieldProp(win, e.Field->FieldName())) {
        s.Y += control->Height() + v.BetweenRow;
        continue;
      }
      SetOrdPropByName(win, "Ctl3D", 1);
      TwwEditFrame* frame = GetEditFrameProp(win);
      if (!(frame && frame->Enabled())) SetBorderStyleProp(win, true);
      Integer width = IsRichEditDescendant(win) ? avail : DataWidth(e, s.CharWidth);
      if (!IsRichEditDescendant(win) && Options.Contains(rvoSetControlMinWidth))
        width = std::max(width, TextWidthIn(labelFont_.get(), label->Caption()) + 1);
      width = RecordViewWidthRules(width, avail, Options, true);
      win->SetBounds(editLeft_, s.Y, width, win->Height());
      win->HandleNeeded();
      controls_.push_back(win);
      DoAfterCreateControl(form, e.Field, win);
      // The handler may have changed the width, so the limits are applied once more to whatever it
      // left.
      win->SetWidth(RecordViewWidthRules(win->Width(), avail, Options, true));
    } else {
      if (auto* win = dynamic_cast<TWinControl*>(control)) win->SetParent(form->ScrollBox);
      if (!SetDataSourceProp(control, DataSource()) || !SetDataFieldProp(control, e.Field->FieldName())) {
        s.Y += control->Height() + v.BetweenRow;
        continue;
      }
      const bool single = IsSingleLineControl(control);
      const Integer width = PrepareMadeControl(e, control, s.CharWidth, avail);
      // Set after binding and before the handlers, so OnAfterCreateControl can still give the
      // control another mask.
      ApplyPictureMask(control, e.Field);
      control->SetBounds(editLeft_, s.Y, width, single ? control->Height() : memoHeight);
      // Only an entry marked read-only is disabled. A calculated field stays enabled and merely
      // loses its tab stop and takes the read-only colour.
      if (e.ReadOnly) control->SetEnabled(false);
      controls_.push_back(control);
      DoAfterCreateControl(form, e.Field, control);
      control->SetWidth(RecordViewWidthRules(control->Width(), avail, Options, true));
    }
    s.Y += control->Height() + v.BetweenRow;
    lastHeight = control->Height();
    widest = std::max(widest, control->Width());
  }
  if (menu_ && menu_->Items()->Count() > 0) form->SetMenu(menu_);
  // The last row added a gap below itself, which is taken off again in favour of the bottom
  // margin.
  s.Y += m.BottomOffset - v.BetweenRow;
  SizeForm(s.Y, buttonHeight, v.BetweenRow + lastHeight, 0, false, widest);
}

// Fills rows from left to right, each label above its control. The form's width is fixed first,
// because the point where a row wraps depends on it. Each entry is then estimated, wrapped if
// needed, created, bound and measured again, since the next position follows from the control's
// final width.
void TwwRecordViewDialog::BuildHorizontal() {
  TwwRecordViewForm* form = form_;
  const TwwMargin& m = *margin_;
  const TwwHorzEditSpacing& h = *editSpacing_->HorizontalView();
  LayoutScratch s;
  s.Horizontal = true;
  s.Y = m.TopOffset;
  const Integer navWidth = Options.Contains(rvoHideNavigator) || !form->Navigator ? 0 : form->Navigator->Width();
  const Integer buttonHeight = OKCancelOptions.Contains(rvokShowOKCancel) && form->UserPanel ? form->UserPanel->Height() : 0;
  s.CharWidth = TextWidthIn(font_.get(), "0");
  const std::vector<Entry> entries = Entries();
  for (const Entry& e : entries)
    if (IsShown(e)) s.LargestDataWidth = std::max(s.LargestDataWidth, DataWidth(e, s.CharWidth));
  editLeft_ = m.LeftOffset;
  TRect work;
  GetWorkArea(work);
  const Integer panelLeft = form->RecordPanel->Left();
  const Integer boxLeft = form->ScrollBox->Left();
  Integer wanted;
  if (formPosition_->Width() < 1)
    wanted = std::max({editLeft_ + panelLeft + boxLeft + s.LargestDataWidth + m.RightOffset + 14,
                       navWidth + m.RightOffset + 14, 400});
  else
    wanted = std::max(formPosition_->Width(), navWidth + m.RightOffset + 14);
  form->SetWidth(std::min(wanted, work.Width() - m.RightOffset - 14));
  const Integer memoHeight = TextHeightIn(font_.get(), "0") * LinesPerMemoControl + 8;
  s.Avail = form->Width() - boxLeft - editLeft_ - m.RightOffset - 20;
  Integer rowRight = 0;
  Integer widest = 0;
  // Moves down by a whole row of label, gap, tallest control and row gap. With label height 13,
  // tallest control 21 and spacings 1 and 2, Y grows by 37. The label height is that of the last
  // label made, so a break before any label moves down by the spacings only.
  auto newRow = [&] {
    s.X = 0;
    s.Y += h.BetweenLabelEdit + s.RowHeight + h.BetweenRow + s.LabelHeight;
    s.RowHeight = 0;
  };
  for (const Entry& e : entries) {
    // A line of Selected that names no field serves as a row break.
    if (!e.Field) {
      newRow();
      continue;
    }
    if (!IsShown(e)) continue;
    String caption = e.Label;
    std::replace(caption.begin(), caption.end(), '~', ' ');
    const Integer labelText = TextWidthIn(labelFont_.get(), caption);
    TWinControl* custom = nullptr;
    const bool richBorrowed = Options.Contains(rvoUseCustomControls) &&
                              FindCustomEditControl(this, GetOwnerFormOrFrame(this), e.Field, custom) &&
                              IsRichEditDescendant(custom);
    // The wrap must be decided before the label is placed, when the control does not exist yet, so
    // its width is estimated here. The owner form is searched only to learn whether a borrowed
    // rich edit will want the full width.
    const Integer estimate = Options.Contains(rvoMaximizeMemoWidth) && (e.Field->IsBlob() || richBorrowed)
                                 ? s.Avail
                                 : DataWidth(e, s.CharWidth);
    // With Avail 375, X 200 and a gap of 5, an estimate of 150 needs 355 and stays, while 180
    // needs 385 and wraps. An empty row is not wrapped, so a control wider than the form leaves no
    // blank row before it.
    if (s.X > 0 && s.Avail < std::max(estimate, h.LabelIndent + labelText) + h.BetweenEditsInRow + s.X) newRow();
    bool accept = true;
    DoBeforeCreateControl(form, e.Field, accept);
    if (!accept) continue;
    String on, off;
    const bool checkBox = Options.Contains(rvoUseCustomControls) && FindCheckBoxInfo(e.Field, on, off);
    TLabel* label = MakeLabel(e, checkBox);
    label->SetBounds(m.LeftOffset + s.X + h.LabelIndent, s.Y, labelText, label->Height());
    label->SetAlignment(taLeftJustify);
    s.LabelHeight = label->Height();
    const Integer labelSpan = label->Width() + h.LabelIndent;
    bool borrowed = false, isCheckBox = false;
    TControl* control = MakeControl(e, s, borrowed, isCheckBox);
    const bool readOnly = e.ReadOnly || e.Field->Calculated();
    const Integer top = s.Y + h.BetweenLabelEdit + s.LabelHeight;
    if (auto* win = dynamic_cast<TWinControl*>(control)) label->SetFocusControl(win);
    bool bound = true;
    if (isCheckBox) {
      auto* check = static_cast<TwwDBCheckBox*>(control);
      check->Label = label;
      label->FreeNotification(check);
      check->SetDataSource(DataSource());
      check->SetDataField(e.Field->FieldName());
      // Takes the height of the tallest control already in the row, to stand level with its
      // neighbours; as the first in a row it keeps its own height.
      check->SetBounds(editLeft_ + s.X, top, 17, s.RowHeight > 0 ? s.RowHeight : check->Height());
      check->SetCaption("");
      if (readOnly) check->SetTabStop(false);
      controls_.push_back(check);
      DoAfterCreateControl(form, e.Field, check);
    } else if (borrowed) {
      auto* win = static_cast<TWinControl*>(control);
      win->SetParent(form->ScrollBox);
      win->SetVisible(true);
      bound = SetDataSourceProp(win, DataSource()) && SetDataFieldProp(win, e.Field->FieldName());
      if (bound) {
        SetOrdPropByName(win, "Ctl3D", 1);
        TwwEditFrame* frame = GetEditFrameProp(win);
        if (!(frame && frame->Enabled())) SetBorderStyleProp(win, true);
        Integer width;
        Integer left = editLeft_ + s.X;
        if (IsRichEditDescendant(win) && Options.Contains(rvoMaximizeMemoWidth)) {
          width = std::max(s.LargestDataWidth, s.Avail);
        } else {
          width = DataWidth(e, s.CharWidth);
          if (Options.Contains(rvoSetControlMinWidth)) width = std::max(width, labelText + 1);
        }
        // Passing false exempts borrowed controls from rvoConsistentEditWidth, so they are not
        // stretched to the full row here, though they may still be shortened.
        width = RecordViewWidthRules(width, s.Avail, Options, false);
        win->SetBounds(left, top, width, win->Height());
        win->HandleNeeded();
        controls_.push_back(win);
        DoAfterCreateControl(form, e.Field, win);
      }
    } else {
      if (auto* win = dynamic_cast<TWinControl*>(control)) win->SetParent(form->ScrollBox);
      bound = SetDataSourceProp(control, DataSource()) && SetDataFieldProp(control, e.Field->FieldName());
      if (bound) {
        const bool single = IsSingleLineControl(control);
        Integer width = PrepareMadeControl(e, control, s.CharWidth, s.Avail);
        control->SetBounds(editLeft_ + s.X, top, width, single ? control->Height() : memoHeight);
        if (e.ReadOnly) control->SetEnabled(false);
        controls_.push_back(control);
        DoAfterCreateControl(form, e.Field, control);
        width = RecordViewWidthRules(control->Width(), s.Avail, Options, true);
        if (Options.Contains(rvoSetControlMinWidth)) width = std::max(width, label->Width() + 1);
        control->SetWidth(width);
        // A multi-line control takes the whole row from the left edge, whatever width the rules
        // above gave it.
        if (!single && Options.Contains(rvoMaximizeMemoWidth)) {
          control->SetLeft(editLeft_);
          control->SetWidth(std::max(s.LargestDataWidth, s.Avail));
        }
        ApplyPictureMask(control, e.Field);
      }
    }
    if (!bound) continue;
    s.RowHeight = std::max(s.RowHeight, control->Height());
    // The entry occupies the wider of control and label. A control of 80 under a label span of 60
    // with a gap of 5 moves X from 0 to 85; the next line takes the gap off again, so rowRight
    // becomes 80.
    s.X = std::max(control->Width(), labelSpan) + s.X + h.BetweenEditsInRow;
    rowRight = std::max(rowRight, s.X - h.BetweenEditsInRow);
    widest = std::max(widest, control->Width());
  }
  if (menu_ && menu_->Items()->Count() > 0) form->SetMenu(menu_);
  s.Y += h.BetweenLabelEdit + s.RowHeight + s.LabelHeight + m.BottomOffset;
  SizeForm(s.Y, buttonHeight, s.RowHeight + h.BetweenRow, rowRight, true, widest);
}

// Height, scroll ranges and the final width, once the controls stand.
void TwwRecordViewDialog::SizeForm(Integer Y, Integer ButtonHeight, Integer VertIncrement, Integer RowRight,
                                   bool Horizontal, Integer Widest) {
  TwwRecordViewForm* form = form_;
  const TwwMargin& m = *margin_;
  TRect work;
  GetWorkArea(work);
  wantedHeight_ = GetSystemMetrics(SM_CYCAPTION) + form->RecordPanel->Top() + Y + ButtonHeight + 21;
  if (menu_ && BorderStyle != bsDialog) wantedHeight_ += GetSystemMetrics(SM_CYMENU);
  // A height in FormPosition is an upper limit only: the form is not made taller than its content
  // needs.
  Integer height = formPosition_->Height() >= 1 ? std::min(formPosition_->Height(), wantedHeight_) : wantedHeight_;
  heightCut_ = false;
  if (height > work.Height() - 12) {
    height = work.Height() - 12;
    heightCut_ = true;
  }
  form->SetHeight(height);
  TControlScrollBar* vert = form->ScrollBox->VertScrollBar();
  vert->SetMargin(6);
  vert->SetIncrement(VertIncrement);
  vert->SetRange(Y);
  // When the content does not fit the panel, the form is widened by the vertical bar's width, so
  // the bar does not take that room from the controls.
  const bool vertBar = form->RecordPanel->Height() - 12 < Y;
  if (vertBar) form->SetWidth(form->Width() + GetSystemMetrics(SM_CXHTHUMB));
  const Integer panelLeft = form->RecordPanel->Left();
  const Integer boxLeft = form->ScrollBox->Left();
  if (Horizontal) {
    wantedWidth_ = editLeft_ + panelLeft + boxLeft + RowRight + m.RightOffset + 14;
    if (form->Width() > work.Width()) form->SetWidth(work.Width());
    // Rows wider than the form bring a horizontal scroll bar, and the form grows by its height so
    // that it does not cover the last row.
    if (form->Width() < wantedWidth_)
      form->SetHeight(form->Height() + GetSystemMetrics(SM_CYVTHUMB));
    else {
      // Fitted to its rows, but a view without a width of its own keeps the 400 its rows were
      // laid out in (the rule that makes narrow records readable).
      Integer width = wantedWidth_ + (vertBar ? GetSystemMetrics(SM_CXHTHUMB) : 0);
      // Rows that need only 320 give a form of 400, and a screen narrower than that still wins.
      if (formPosition_->Width() < 1) width = std::min(std::max(width, 400), work.Width());
      form->SetWidth(width);
    }
  } else {
    wantedWidth_ = editLeft_ + panelLeft + boxLeft + Widest + m.RightOffset + 14;
    if (form->Width() > work.Width()) form->SetWidth(work.Width());
    if (form->Width() < wantedWidth_) form->SetHeight(form->Height() + GetSystemMetrics(SM_CYVTHUMB));
  }
  TControlScrollBar* horz = form->ScrollBox->HorzScrollBar();
  horz->SetMargin(6);
  Integer range = !Horizontal && Options.Contains(rvoConsistentEditWidth) ? Widest : editLeft_ + Widest + m.RightOffset;
  if (heightCut_) range -= GetSystemMetrics(SM_CXHTHUMB);
  horz->SetRange(range);
  // Comes last, as the buttons are placed from the panel's width after all changes to the form's
  // width.
  PlaceButtons();
}

// Both buttons are placed from the right edge using the OK button's width, so they are expected to
// be equally wide. On a panel of 400 with buttons of 75, OK stands at 214 and Cancel at 302, which
// leaves 13 between them and 23 to the right.
void TwwRecordViewDialog::PlaceButtons() {
  if (!OKCancelOptions.Contains(rvokShowOKCancel) || !okButton_ || !cancelButton_) return;
  const Integer width = form_->UserPanel->Width();
  okButton_->SetLeft(width - 2 * okButton_->Width() - 36);
  cancelButton_->SetLeft(width - okButton_->Width() - 23);
}
