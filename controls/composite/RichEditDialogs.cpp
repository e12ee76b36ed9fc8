/*
 * Two modal forms that edit the selected paragraphs of a rich edit: one for alignment, indents and
 * spacing, one for tab stops. RunRichDialog drives both the same way: it registers the classes and
 * layout texts, creates the form, calls Prepare to fill it from the control, shows it, and calls
 * Apply if it closed with mrOk. Prepare stores the control in RichEdit, which validation and Apply
 * need for unit conversion, so it has to run first. Boxes hold text in the control's units, which
 * becomes twips on the way out, and the OK handlers refuse bad text before Apply is reached.
 */
#include "controls/composite/RichEditDialogs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/DBComboBox.h"
#include "controls/foundation/DateScanners.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Panel.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Strings.h"

namespace {

// The object and handler names in this text are the ones Publish lists for the class, so a rename
// has to be made in both places. OKBtn carries no ModalResult because OKBtnClick must check the
// boxes first, while CancelBtn closes the form by itself through ModalResult 2.
const char* const kRichParagraphDialogLayout = R"(object wwRichParagraphDialog: TwwRichParagraphDialog
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Paragraph'
  ClientHeight = 229
  ClientWidth = 331
  Color = clBtnFace
  Position = poScreenCenter
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 233
    Height = 213
    BevelOuter = bvNone
    TabOrder = 0
    object Label4: TLabel
      Left = 8
      Top = 8
      Width = 60
      Height = 13
      Caption = 'Alignment'
    end
    object AlignmentCombo: TwwDBComboBox
      Left = 88
      Top = 4
      Width = 137
      Height = 21
      Style = csDropDownList
      TabOrder = 0
    end
    object GroupBox1: TGroupBox
      Left = 4
      Top = 30
      Width = 225
      Height = 76
      Caption = 'Indentation'
      TabOrder = 1
      object Label1: TLabel
        Left = 8
        Top = 20
        Width = 60
        Height = 13
        Caption = 'Left:'
      end
      object Label2: TLabel
        Left = 116
        Top = 20
        Width = 60
        Height = 13
        Caption = 'Right:'
      end
      object Label3: TLabel
        Left = 8
        Top = 48
        Width = 60
        Height = 13
        Caption = 'First line:'
      end
      object LeftEdit: TEdit
        Left = 56
        Top = 16
        Width = 52
        Height = 21
        TabOrder = 0
      end
      object RightEdit: TEdit
        Left = 164
        Top = 16
        Width = 52
        Height = 21
        TabOrder = 1
      end
      object FirstLineEdit: TEdit
        Left = 56
        Top = 44
        Width = 52
        Height = 21
        TabOrder = 2
      end
    end
    object SpacingGroup: TGroupBox
      Left = 4
      Top = 110
      Width = 225
      Height = 100
      Caption = 'Spacing'
      TabOrder = 2
      object BeforeParagraphLabel: TLabel
        Left = 8
        Top = 20
        Width = 40
        Height = 13
        Caption = '&Before'
      end
      object AfterParagraphLabel: TLabel
        Left = 116
        Top = 20
        Width = 40
        Height = 13
        Caption = 'Aft&er'
      end
      object WithinParagraphLabel: TLabel
        Left = 8
        Top = 50
        Width = 80
        Height = 13
        Caption = 'Li&ne Spacing'
      end
      object WithinParagraphAt: TLabel
        Left = 116
        Top = 50
        Width = 20
        Height = 13
        Caption = '&At'
      end
      object BeforeParagraphEdit: TEdit
        Left = 56
        Top = 16
        Width = 52
        Height = 21
        TabOrder = 0
      end
      object AfterParagraphEdit: TEdit
        Left = 164
        Top = 16
        Width = 52
        Height = 21
        TabOrder = 1
      end
      object LineSpacingComboBox: TwwDBComboBox
        Left = 8
        Top = 68
        Width = 100
        Height = 21
        Style = csDropDownList
        TabOrder = 2
        OnChange = LineSpacingChange
      end
      object WithinParagraphEdit: TEdit
        Left = 116
        Top = 68
        Width = 100
        Height = 21
        TabOrder = 3
        OnChange = WithinParagraphChange
      end
    end
  end
  object OKBtn: TButton
    Left = 248
    Top = 8
    Width = 75
    Height = 25
    Caption = '&OK'
    Default = True
    TabOrder = 1
    OnClick = OKBtnClick
  end
  object CancelBtn: TButton
    Left = 248
    Top = 38
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
)";

// OKButton starts as the default button, and EditEnter and EditExit switch that off and on as
// Edit1 gains and loses the focus. ListBox1 allows multiple selection, which is why ClearClick
// tests the rows one by one.
const char* const kRichTabDialogLayout = R"(object wwRichTabDialog: TwwRichTabDialog
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Tab'
  ClientHeight = 192
  ClientWidth = 257
  Color = clBtnFace
  Position = poScreenCenter
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 153
    Height = 176
    Caption = '&Tab Stop Position'
    TabOrder = 0
    object Edit1: TEdit
      Left = 8
      Top = 20
      Width = 137
      Height = 21
      TabOrder = 0
      OnEnter = EditEnter
      OnExit = EditExit
      OnKeyPress = EditKeyPress
    end
    object ListBox1: TListBox
      Left = 8
      Top = 44
      Width = 137
      Height = 96
      ItemHeight = 13
      MultiSelect = True
      TabOrder = 1
    end
    object Button1: TButton
      Left = 8
      Top = 146
      Width = 64
      Height = 23
      Caption = '&Set'
      TabOrder = 2
      OnClick = SetClick
    end
    object Button2: TButton
      Left = 80
      Top = 146
      Width = 64
      Height = 23
      Caption = 'Cl&ear'
      TabOrder = 3
      OnClick = ClearClick
    end
  end
  object OKButton: TButton
    Left = 172
    Top = 12
    Width = 75
    Height = 25
    Caption = '&OK'
    Default = True
    TabOrder = 1
    OnClick = OKClick
  end
  object Button3: TButton
    Left = 172
    Top = 42
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object Button4: TButton
    Left = 172
    Top = 72
    Width = 75
    Height = 25
    Caption = 'Clear A&ll'
    TabOrder = 3
    OnClick = ClearAllClick
  end
end
)";

// An inch has 1440 twips, so 22 × 1440 = 31680. The limit itself is still accepted.
constexpr Integer kRichDialogMostTwips = 31680;  // 22 inches
// Index of Multiple in the line spacing list and, at the same time, its bLineSpacingRule value in
// PARAFORMAT2. Under this rule the within box holds a plain factor, not a measure.
constexpr Integer kRichSpacingMultiple = 5;

// Twips of a box's text; an empty box counts as 0 (nothing typed is no indent).
Integer RichDialogTwips(const TwwCustomRichEdit* edit, const String& text) {
  // Unit letters are dropped before the conversion, so a typed "2 cm" is read as 2 in whatever
  // unit the control uses, not as centimetres.
  const String trimmed = RichDialogMeasureText(text);
  return trimmed.empty() ? 0 : edit->MeasurementToTwips(trimmed);
}

// What the paragraph and tab dialogs set alike as they open: the help context, the caption, the
// OK and Cancel buttons' texts, and the controls' hints where the edit shows hints.
void PrepareRichDialog(TForm& dialog, const TwwCustomRichEdit& edit, Integer helpContext, const String& caption,
                       TButton& ok, TButton& cancel, std::initializer_list<std::pair<TControl*, String>> hints) {
  dialog.SetHelpContext(helpContext);
  dialog.SetCaption(caption);
  ok.SetCaption(GlobalIntl->BtnOKCaption());
  cancel.SetCaption(GlobalIntl->BtnCancelCaption());
  // Captions and help context are set either way; without reoShowHints the controls keep the hint
  // settings they were loaded with.
  if (!edit.EditorOptions().Contains(reoShowHints)) return;
  for (const auto& [control, hint] : hints) {
    control->SetHint(hint);
    control->SetShowHint(true);
  }
}

bool RichDialogTwipsInRange(Integer twips, Integer least) {
  return twips >= least && twips <= kRichDialogMostTwips;
}

}  // namespace

// Works from the back, so just the trailing characters go: "1.5 cm" loses the m, the c and the
// blank and becomes "1.5", while a leading blank stays. A text made up entirely of such
// characters, like "cm", comes out empty and then counts as an empty box.
String RichDialogMeasureText(const String& Text) {
  String text = Text;
  while (!text.empty() && String(" 'CMcm").find(text.back()) != String::npos) text.pop_back();
  return text;
}

// Empty text is valid here. A caller that needs a number, as SetTab does, has to test for empty
// text itself.
bool RichDialogMeasureTextValid(const String& Text) {
  const String text = RichDialogMeasureText(Text);
  return text.empty() || IsFloatText(text);
}

// --- paragraph dialog ----------------------------------------------------------------------------

void TwwRichParagraphDialog::Publish(TPublisher<TwwRichParagraphDialog>& p) {
  // Prepare uses these members without null checks, so a control taken out of the layout or out of
  // this list has to be taken out there as well.
  p.Field("OKBtn", &TwwRichParagraphDialog::OKBtn);
  p.Field("CancelBtn", &TwwRichParagraphDialog::CancelBtn);
  p.Field("Panel1", &TwwRichParagraphDialog::Panel1);
  p.Field("Label4", &TwwRichParagraphDialog::Label4);
  p.Field("GroupBox1", &TwwRichParagraphDialog::GroupBox1);
  p.Field("Label1", &TwwRichParagraphDialog::Label1);
  p.Field("Label2", &TwwRichParagraphDialog::Label2);
  p.Field("Label3", &TwwRichParagraphDialog::Label3);
  p.Field("SpacingGroup", &TwwRichParagraphDialog::SpacingGroup);
  p.Field("BeforeParagraphLabel", &TwwRichParagraphDialog::BeforeParagraphLabel);
  p.Field("AfterParagraphLabel", &TwwRichParagraphDialog::AfterParagraphLabel);
  p.Field("WithinParagraphLabel", &TwwRichParagraphDialog::WithinParagraphLabel);
  p.Field("WithinParagraphAt", &TwwRichParagraphDialog::WithinParagraphAt);
  p.Field("AlignmentCombo", &TwwRichParagraphDialog::AlignmentCombo);
  p.Field("LeftEdit", &TwwRichParagraphDialog::LeftEdit);
  p.Field("RightEdit", &TwwRichParagraphDialog::RightEdit);
  p.Field("FirstLineEdit", &TwwRichParagraphDialog::FirstLineEdit);
  p.Field("BeforeParagraphEdit", &TwwRichParagraphDialog::BeforeParagraphEdit);
  p.Field("AfterParagraphEdit", &TwwRichParagraphDialog::AfterParagraphEdit);
  p.Field("WithinParagraphEdit", &TwwRichParagraphDialog::WithinParagraphEdit);
  p.Field("LineSpacingComboBox", &TwwRichParagraphDialog::LineSpacingComboBox);
  p.Method("OKBtnClick", &TwwRichParagraphDialog::OKBtnClick);
  p.Method("LineSpacingChange", &TwwRichParagraphDialog::LineSpacingChange);
  p.Method("WithinParagraphChange", &TwwRichParagraphDialog::WithinParagraphChange);
}

// Fills the form before it is shown. The indents come from GetParagraphIndents, while spacing and
// alignment come from one PARAFORMAT2 read of the selection.
void TwwRichParagraphDialog::Prepare(TwwCustomRichEdit* Edit) {
  RichEdit = Edit;
  const TwwRichEditParagraphDlg* texts = GlobalIntl->RichEdit()->ParagraphDialog();
  PrepareRichDialog(*this, *Edit, texts->HelpContext, texts->ParagraphDlgCaption, *OKBtn, *CancelBtn,
                    {{LeftEdit, texts->LeftEditHint},
                     {RightEdit, texts->RightEditHint},
                     {FirstLineEdit, texts->FirstLineEditHint},
                     {AlignmentCombo, texts->AlignmentHint}});
  GroupBox1->SetCaption(texts->IndentationGroupBoxCaption);
  Label1->SetCaption(texts->LeftEditCaption);
  Label2->SetCaption(texts->RightEditCaption);
  Label3->SetCaption(texts->FirstLineEditCaption);
  Label4->SetCaption(texts->AlignmentCaption);
  SpacingGroup->SetCaption(texts->SpacingGroupCaption);
  BeforeParagraphLabel->SetCaption(texts->BeforeParagraphCaption);
  AfterParagraphLabel->SetCaption(texts->AfterParagraphCaption);
  WithinParagraphLabel->SetCaption(texts->WithinParagraphCaption);
  WithinParagraphAt->SetCaption(texts->WithinParagraphAtCaption);
  AlignmentCombo->Items()->Clear();
  for (const String& item : {texts->AlignLeft, texts->AlignCenter, texts->AlignRight}) AlignmentCombo->Items()->Add(item);
  // The position in this array is the rule number: the item index is read from and written back as
  // the line spacing rule, so the items must not be reordered or sorted. An empty translation
  // falls back to the English word, which keeps the list free of blank entries.
  const std::pair<String, const char*> spacings[] = {
      {texts->SpacingSingle, "Single"},   {texts->Spacing1_5, "1.5 Lines"}, {texts->SpacingDouble, "Double"},
      {texts->SpacingAtLeast, "At least"}, {texts->SpacingExactly, "Exactly"}, {texts->SpacingMultiple, "Multiple"}};
  LineSpacingComboBox->Items()->Clear();
  for (const auto& [text, fallback] : spacings) LineSpacingComboBox->Items()->Add(text.empty() ? String(fallback) : text);

  Integer offset = 0, right = 0, start = 0;
  Edit->GetParagraphIndents(offset, right, start);
  const auto snapped = [Edit](Integer steps, Integer twips) {
    return Edit->FormatMeasurementSnapped(steps, Edit->TwipsToMeasurement(twips));
  };
  // The control keeps the start of the first line and the offset of the following lines from it,
  // but the dialog shows the left edge of the following lines and the first line relative to that
  // edge. Start 360 and offset 360 give Left 720 and First line −360, a hanging indent. Apply does
  // the reverse.
  LeftEdit->SetText(snapped(0, start + offset));
  FirstLineEdit->SetText(snapped(0, -offset));
  RightEdit->SetText(snapped(0, right));

  // Setting the texts and the item index below can fire the two change handlers. The flag makes
  // them return at once; otherwise choosing the rule could clear or replace the value of the
  // within box.
  settingWithin_ = true;
  const PARAFORMAT2 format = Edit->GetParagraphFormat();
  if (Edit->RichEditVersion() >= 2) {
    BeforeParagraphEdit->SetText(snapped(100, format.dySpaceBefore));
    AfterParagraphEdit->SetText(snapped(100, format.dySpaceAfter));
    // Keeps an out-of-range rule inside the six items of the list.
    const Integer rule = std::clamp<Integer>(format.bLineSpacingRule, 0, kRichSpacingMultiple);
    LineSpacingComboBox->SetItemIndex(rule);
    if (rule == kRichSpacingMultiple) WithinParagraphEdit->SetText(IntToStr(format.dyLineSpacing / 20));
    else if (rule >= 3) WithinParagraphEdit->SetText(snapped(100, format.dyLineSpacing));
    else WithinParagraphEdit->SetText("");
  } else {
    // Below version 2 the spacing boxes get fixed values and are disabled, so Apply later sends
    // zero spacing and rule 0.
    for (TEdit* box : {BeforeParagraphEdit, AfterParagraphEdit}) {
      box->SetText("0");
      box->SetEnabled(false);
    }
    WithinParagraphEdit->SetText("");
    WithinParagraphEdit->SetEnabled(false);
    LineSpacingComboBox->SetItemIndex(0);
    LineSpacingComboBox->SetEnabled(false);
  }
  settingWithin_ = false;
  // LineSpacingChange was held off by the flag, so the index it compares with has to be recorded
  // by hand.
  lastSpacingIndex_ = LineSpacingComboBox->ItemIndex();
  // An alignment that is neither right nor centre, justified for instance, is shown as left. The
  // item is then found by its text, which is also what Apply passes on.
  const String alignment = format.wAlignment == PFA_RIGHT    ? texts->AlignRight
                           : format.wAlignment == PFA_CENTER ? texts->AlignCenter
                                                             : texts->AlignLeft;
  AlignmentCombo->SetItemIndex(AlignmentCombo->Items()->IndexOf(alignment));
}

Integer TwwRichParagraphDialog::BoxTwips(const TEdit* Box) const { return RichDialogTwips(RichEdit, Box->Text()); }

TEdit* TwwRichParagraphDialog::FirstInvalidBox() const {
  // A first line may hang back to the left margin, no further.
  const bool leftValid = RichDialogMeasureTextValid(LeftEdit->Text());
  // If the left box holds no number its value is taken as 0 here. That does not affect the result,
  // because the loop below meets LeftEdit first and returns it.
  const Integer left = leftValid ? BoxTwips(LeftEdit) : 0;
  const std::pair<TEdit*, Integer> boxes[] = {
      {LeftEdit, 0}, {FirstLineEdit, -std::max<Integer>(left, 0)}, {RightEdit, 0},
      {BeforeParagraphEdit, 0}, {AfterParagraphEdit, 0}};
  // The text test stands before the conversion, so BoxTwips is reached with an empty box or a
  // number and nothing else. With Left at 720 twips, a first line of −720 passes and −721 is
  // refused.
  for (const auto& [box, least] : boxes)
    if (!RichDialogMeasureTextValid(box->Text()) || !RichDialogTwipsInRange(BoxTwips(box), least)) return box;
  const String within = WithinParagraphEdit->Text();
  if (!RichDialogMeasureTextValid(within)) return WithinParagraphEdit;
  // Under Multiple the box holds a plain factor, checked when it is applied.
  if (LineSpacingComboBox->ItemIndex() != kRichSpacingMultiple && !RichDialogTwipsInRange(BoxTwips(WithinParagraphEdit), 0))
    return WithinParagraphEdit;
  return nullptr;
}

void TwwRichParagraphDialog::OKBtnClick(TObject*) {
  if (TEdit* invalid = FirstInvalidBox()) {
    invalid->SetFocus();
    return;
  }
  SetModalResult(mrOk);
}

// Relies on OKBtnClick having accepted the boxes and checks no ranges of its own.
void TwwRichParagraphDialog::Apply() {
  const Integer left = BoxTwips(LeftEdit), firstLine = BoxTwips(FirstLineEdit);
  const Integer offset = std::min(-firstLine, left);
  const Integer start = firstLine + left;
  // A list without a selection reports −1, which becomes 0, single spacing.
  const Integer rule = std::max<Integer>(LineSpacingComboBox->ItemIndex(), 0);
  Integer lineSpacing = 0;
  if (rule == kRichSpacingMultiple) {
    // A factor that is not a number, or none, is single spacing.
    const String factor = Trim(WithinParagraphEdit->Text());
    // The Multiple rule counts in twentieths of a line, so a factor of 1.5 is sent as 30 and 2 as
    // 40. Fractions of a twentieth are cut off.
    lineSpacing = IsFloatText(factor) && !factor.empty() ? static_cast<Integer>(std::trunc(StrToFloat(factor) * 20)) : 20;
  } else {
    lineSpacing = BoxTwips(WithinParagraphEdit);
  }
  RichEdit->SetParagraphFormat(0x1DD, AlignmentCombo->Text(), rule, lineSpacing, BoxTwips(AfterParagraphEdit),
                               BoxTwips(BeforeParagraphEdit), nullptr, 0, start, BoxTwips(RightEdit), offset, false);
}

void TwwRichParagraphDialog::LineSpacingChange(TObject*) {
  // Choices the dialog makes itself (filling it, or typing a factor) keep the within box.
  if (settingWithin_) return;
  const Integer index = LineSpacingComboBox->ItemIndex();
  settingWithin_ = true;
  WithinParagraphEdit->SetText("");
  // The box has just been emptied, and a default is filled in when the index differs from the last
  // one handled. Single, 1.5 lines and double take no value, so their box stays empty.
  if (index != lastSpacingIndex_) {
    if (index == 3 || index == 4) {
      // One sixth of an inch in the control's units, cut to two decimals: 1/6 gives 0.16 and
      // 2.54/6 gives 0.42.
      const Double sixth = RichEdit->MeasurementUnits() == muCentimeters ? 2.54 / 6 : 1.0 / 6;
      WithinParagraphEdit->SetText(RichEdit->FormatMeasurement(std::trunc(sixth * 100) / 100));
    } else if (index == kRichSpacingMultiple) {
      WithinParagraphEdit->SetText("1");
    }
  }
  settingWithin_ = false;
  lastSpacingIndex_ = index;
}

void TwwRichParagraphDialog::WithinParagraphChange(TObject*) {
  if (settingWithin_ || WithinParagraphEdit->Text().empty()) return;
  // Typing a value while single, 1.5 lines or double is chosen switches the list to Multiple,
  // since those three take no value. The flag stops LineSpacingChange from wiping out what was
  // just typed, and because that handler is skipped the last index is set here.
  if (LineSpacingComboBox->ItemIndex() >= 0 && LineSpacingComboBox->ItemIndex() <= 2) {
    settingWithin_ = true;
    LineSpacingComboBox->SetItemIndex(kRichSpacingMultiple);
    settingWithin_ = false;
    lastSpacingIndex_ = kRichSpacingMultiple;
  }
}

// --- tab dialog ----------------------------------------------------------------------------------

void TwwRichTabDialog::Publish(TPublisher<TwwRichTabDialog>& p) {
  p.Field("OKButton", &TwwRichTabDialog::OKButton);
  p.Field("Button3", &TwwRichTabDialog::Button3);
  p.Field("Button4", &TwwRichTabDialog::Button4);
  p.Field("GroupBox1", &TwwRichTabDialog::GroupBox1);
  p.Field("Edit1", &TwwRichTabDialog::Edit1);
  p.Field("ListBox1", &TwwRichTabDialog::ListBox1);
  p.Field("Button1", &TwwRichTabDialog::Button1);
  p.Field("Button2", &TwwRichTabDialog::Button2);
  p.Method("SetClick", &TwwRichTabDialog::SetClick);
  p.Method("ClearClick", &TwwRichTabDialog::ClearClick);
  p.Method("ClearAllClick", &TwwRichTabDialog::ClearAllClick);
  p.Method("OKClick", &TwwRichTabDialog::OKClick);
  p.Method("EditEnter", &TwwRichTabDialog::EditEnter);
  p.Method("EditExit", &TwwRichTabDialog::EditExit);
  p.Method("EditKeyPress", &TwwRichTabDialog::EditKeyPress);
}

void TwwRichTabDialog::Prepare(TwwCustomRichEdit* Edit) {
  RichEdit = Edit;
  const TwwRichEditTabDlg* texts = GlobalIntl->RichEdit()->TabDialog();
  PrepareRichDialog(*this, *Edit, texts->HelpContext, texts->TabDlgCaption, *OKButton, *Button3,
                    {{Edit1, texts->TabPositionEditHint},
                     {ListBox1, texts->ListBoxHint},
                     {Button1, texts->SetButtonHint},
                     {Button2, texts->ClearButtonHint},
                     {Button4, texts->ClearAllButtonHint}});
  GroupBox1->SetCaption(texts->TabGroupBoxCaption);
  Button1->SetCaption(texts->SetTabButtonCaption);
  Button2->SetCaption(texts->ClearTabButtonCaption);
  Button4->SetCaption(texts->ClearAllButtonCaption);
  const PARAFORMAT2 format = Edit->GetParagraphFormat();
  ListBox1->Items()->Clear();
  // A Rich Edit tab entry keeps the position in its low 24 bits and the alignment and leader above
  // them, so the mask leaves the plain position in twips. The count is capped at the size of the
  // rgxTabs array.
  for (int i = 0; i < std::min<int>(format.cTabCount, MAX_TAB_STOPS); ++i)
    ListBox1->Items()->Add(Edit->FormatMeasurement(Edit->TwipsToMeasurement(format.rgxTabs[i] & 0xFFFFFF)));
}

// Adds the typed position to the list in ascending order. False means the text was empty, not a
// number or out of range, and in that case nothing is changed.
bool TwwRichTabDialog::SetTab() {
  const String text = RichDialogMeasureText(Edit1->Text());
  if (text.empty() || !IsFloatText(text)) return false;
  const Integer twips = RichEdit->MeasurementToTwips(text);
  if (!RichDialogTwipsInRange(twips, 0)) return false;
  // Converting to twips and back gives the entry the same form as the rows Prepare added, so "1"
  // and "1.0" become one text and the duplicate test below can compare strings.
  const String entry = RichEdit->FormatMeasurement(RichEdit->TwipsToMeasurement(twips));
  TStrings* items = ListBox1->Items();
  if (items->IndexOf(entry) >= 0) return true;
  // Steps past the rows at or before the new position. In inches, with 0.5 and 1.5 listed, a new 1
  // (1440 twips) passes 720, stops at 2160 and is inserted at index 1.
  int at = 0;
  while (at < items->Count() && RichEdit->MeasurementToTwips(items->Strings(at)) <= twips) ++at;
  items->Insert(at, entry);
  Edit1->SetText("");
  return true;
}

void TwwRichTabDialog::SetClick(TObject*) { SetTab(); }

void TwwRichTabDialog::ClearClick(TObject*) {
  // Runs from the last row to the first, because deleting a row shifts the ones after it and an
  // upward loop would skip some.
  for (int i = ListBox1->Items()->Count() - 1; i >= 0; --i)
    if (ListBox1->Selected(i)) ListBox1->Items()->Delete(i);
}

void TwwRichTabDialog::ClearAllClick(TObject*) { ListBox1->Items()->Clear(); }

void TwwRichTabDialog::OKClick(TObject*) {
  // A position still in the box is added as if Set had been pressed, so it is not lost on OK. If
  // it is refused the dialog stays open.
  if (!Edit1->Text().empty() && !SetTab()) {
    Edit1->SetFocus();
    return;
  }
  SetModalResult(mrOk);
}

// While the box has the focus OK must not be the default button, or Enter would close the dialog
// instead of reaching EditKeyPress.
void TwwRichTabDialog::EditEnter(TObject*) { OKButton->SetDefault(false); }
void TwwRichTabDialog::EditExit(TObject*) { OKButton->SetDefault(true); }

// Enter in the box adds the typed position; with the box empty it acts as OK. The key is set to 0
// so the edit does not process it as well.
void TwwRichTabDialog::EditKeyPress(TObject*, char& Key) {
  if (Key != '\r') return;
  Key = 0;
  if (!Edit1->Text().empty()) SetTab();
  else OKClick(OKButton);
}

void TwwRichTabDialog::Apply() {
  std::vector<Integer> tabs;
  TStrings* items = ListBox1->Items();
  for (int i = 0; i < items->Count(); ++i) tabs.push_back(RichEdit->MeasurementToTwips(items->Strings(i)));
  // The list replaces the paragraph's stops, so an empty list is passed with a count of 0. At most
  // 32 are passed on, the number of tab stops a Rich Edit paragraph holds.
  RichEdit->SetParagraphFormat(1 << 5, "", 0, 0, 0, 0, tabs.data(), static_cast<Integer>(std::min<size_t>(tabs.size(), 32)),
                               0, 0, 0, false);
}

// --- the control's entry points ------------------------------------------------------------------

void RegisterRichEditDialogClasses() {
  // The static initialiser runs once, however often a dialog is opened. The texts are registered
  // under the class names of the forms they describe.
  static const bool registered = [] {
    RegisterClassesOf<TButton, TwwDBComboBox, TEdit, TGroupBox, TLabel, TListBox, TPanel, TwwRichParagraphDialog,
                      TwwRichTabDialog>();
    RegisterResourceText("TwwRichParagraphDialog", kRichParagraphDialogLayout);
    RegisterResourceText("TwwRichTabDialog", kRichTabDialogLayout);
    return true;
  }();
  (void)registered;
}

namespace {

template <typename Dialog>
bool RunRichDialog(TwwCustomRichEdit* edit) {
  // Registration has to come before NewForm, which needs the classes and the layout text to build
  // the form.
  RegisterRichEditDialogClasses();
  std::unique_ptr<Dialog> dialog(NewForm<Dialog>(Application));
  dialog->Prepare(edit);
  const bool ok = dialog->ShowModal() == mrOk;
  // Apply reads the boxes, so it must run while the form still exists. After a cancel the control
  // is left as it was.
  if (ok) dialog->Apply();
  return ok;
}

}  // namespace

bool TwwCustomRichEdit::ExecuteParagraphDialog() { return RunRichDialog<TwwRichParagraphDialog>(this); }
bool TwwCustomRichEdit::ExecuteTabDialog() { return RunRichDialog<TwwRichTabDialog>(this); }
