/*
 * Implements the panels on which a user enters one search criterion: a single value, a range or a
 * list. A panel needs its parent and field before CreateControls; the range and list panels let
 * the single-value layout be built first and then rearrange it. The "show all" box steers the
 * rest: ticked, it disables the editors and its state is stored with the field. ValidateValues
 * only shows or hides a message, while StoreValues writes to the field, so a caller can check many
 * panels before changing any criterion.
 */
#include "report/preview/AutoSearchPanels.h"

#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Shapes.h"
#include "report/engine/AutoSearchField.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportUtils.h"
#include "report/preview/AutoSearchValues.h"

namespace {

const char* const kMustBeEntered = "Search value must be entered.";

Integer RightOf(const TControl* c) { return c->Left() + c->Width(); }
Integer BottomOf(const TControl* c) { return c->Top() + c->Height(); }

bool IsBlankOperator(TppSearchOperatorType op) { return op == soBlank || op == soNotBlank; }

// Starts with no width and is fitted to its caption before returning, because callers place the
// next control by the label's right edge.
TLabel* PlaceLabel(TWinControl* aParent, Integer aLeft, Integer aTop, const String& aCaption) {
  auto* label = ppPlaceControl<TLabel>(aParent, aParent, aLeft, aTop, 0, 13);
  label->SetCaption(aCaption);
  label->AdjustBounds();
  return label;
}

}  // namespace

// ---- TppAutoSearchPanel ---------------------------------------------------------------------

TppAutoSearchPanel::TppAutoSearchPanel(TComponent* aOwner) : TPanel(aOwner) {}

// Withdraws the registration made in SetField, so the field does not notify a panel that is gone.
TppAutoSearchPanel::~TppAutoSearchPanel() {
  if (field_) field_->RemoveFreeNotification(this);
}

void TppAutoSearchPanel::SetField(TppAutoSearchField* aField) {
  // Setting the same field again changes nothing; otherwise the old field is let go before the new
  // one is registered, so at most one field notifies this panel.
  if (field_ == aField) return;
  if (field_) field_->RemoveFreeNotification(this);
  field_ = aField;
  if (field_) field_->FreeNotification(this);
}

void TppAutoSearchPanel::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The panel does not own its field. When the field is destroyed first the pointer is cleared,
  // which is why the methods below test it for null.
  if (Operation == opRemove && AComponent == field_) field_ = nullptr;
}

// Without a parent the panel counts as first. With one, Controls(0) exists, as the panel itself is
// among the parent's controls.
bool TppAutoSearchPanel::IsFirstInContainer() const { return !Parent() || Parent()->Controls(0) == this; }

bool TppAutoSearchPanel::IsLastInContainer() const {
  return !Parent() || Parent()->Controls(Parent()->ControlCount() - 1) == this;
}

// Created at the corner; the callers move it beside the editor it belongs to.
TShape* TppAutoSearchPanel::NewMarker(TColor aColor) {
  auto* marker = ppPlaceControl<TShape>(this, this, 0, 0, 5, 7);
  marker->SetShape(stCircle);
  marker->Brush()->SetColor(aColor);
  marker->Pen()->SetColor(aColor);
  return marker;
}

void TppAutoSearchPanel::CreateControls() {
  SetParentFont(false);
  SetCaption(String());
  const String alias = field_ ? field_->FieldAlias() : String();
  ShowAllCheckBox = ppPlaceControl<TCheckBox>(this, this, 8, 5, Width(), 17);
  ShowAllCheckBox->SetCaption("Show all values of the " + alias + " field.");
  // A mandatory field must have a value, so it is not offered the choice to show everything.
  ShowAllCheckBox->SetVisible(field_ && !field_->Mandatory());
  // Set before the handler is attached, so loading the stored state cannot reach CheckBoxClick
  // while the editors do not exist yet.
  ShowAllCheckBox->SetChecked(field_ && field_->ShowAllValues());
  ShowAllCheckBox->OnClick = TNotifyEvent(this, &TppAutoSearchPanel::CheckBoxClick);

  // Depends on the panel already being in its container. The field is told as well, and the
  // wording joins the panels into one sentence: the first starts it and the others go on with "and
  // the".
  const bool first = IsFirstInContainer();
  if (field_) field_->SetIsFirstCriterion(first);
  FirstLabel = PlaceLabel(this, 8, 29, first ? "Show all data where the" : "and the");
  FirstLabel->SetTransparent(false);
  // The labels follow one another with gaps of 5: if the first ends at 120, this one starts at
  // 125, and with a width of 60 the operator starts at 190.
  FieldLabel = PlaceLabel(this, RightOf(FirstLabel) + 5, 29, alias);
  FieldLabel->Font()->SetColor(clBlue);
  OperatorLabel = PlaceLabel(this, RightOf(FieldLabel) + 5, 29, field_ ? field_->GetOperatorDescription() : String());

  ErrorMarker = NewMarker(clRed);
  ErrorMarker->SetVisible(false);
  ErrorLabel = PlaceLabel(this, 0, 0, String());
  ErrorLabel->Font()->SetColor(clRed);
  ErrorLabel->SetVisible(false);
  // Black like the circle in the dialog's legend, which explains it.
  MandatoryMarker = NewMarker(clBlack);
  MandatoryMarker->SetVisible(field_ && field_->Mandatory());
}

void TppAutoSearchPanel::AddBottomLine() {
  auto* line = ppPlaceControl<TBevel>(this, this, 0, Height() - 2, Width(), 2);
  line->SetShape(bsBottomLine);
  // Aligned to the bottom, so the line follows when the panel is widened later.
  line->SetAlign(alBottom);
}

// The box itself stays enabled, since it is the way back to entering values. Descendants add their
// own editors to this.
void TppAutoSearchPanel::DisableControls() {
  for (TControl* c : {static_cast<TControl*>(FirstLabel), static_cast<TControl*>(FieldLabel),
                      static_cast<TControl*>(OperatorLabel)})
    c->SetEnabled(false);
}

void TppAutoSearchPanel::EnableControls() {
  for (TControl* c : {static_cast<TControl*>(FirstLabel), static_cast<TControl*>(FieldLabel),
                      static_cast<TControl*>(OperatorLabel)})
    c->SetEnabled(true);
}

// The base panel has no editors; descendants name the areas where a press should lift "show all".
bool TppAutoSearchPanel::PointInEditors(Integer X, Integer Y) const {
  (void)X;
  (void)Y;
  return false;
}

// Expects coordinates relative to the panel, as are the control's own. The edges count as inside:
// an edit at 200 with width 273 takes X from 200 to 473. A hidden control contains no point.
bool TppAutoSearchPanel::Inside(const TControl* aControl, Integer X, Integer Y) {
  return aControl->Visible() && X >= aControl->Left() && X <= RightOf(aControl) && Y >= aControl->Top() &&
         Y <= BottomOf(aControl);
}

void TppAutoSearchPanel::CheckBoxClick(TObject* Sender) {
  (void)Sender;
  UpdateEnabled();
}

// A hidden box does not count even if it is checked, so the stored flag of a mandatory field
// cannot switch its editors off.
bool TppAutoSearchPanel::ShowAllTicked() const { return ShowAllCheckBox->Visible() && ShowAllCheckBox->Checked(); }

void TppAutoSearchPanel::UpdateEnabled() {
  if (ShowAllTicked()) DisableControls();
  else EnableControls();
}

// The box is created first but should be reached last, so it gets a tab order beyond those of the
// other controls.
void TppAutoSearchPanel::SetTabOrders() { ShowAllCheckBox->SetTabOrder(ControlCount()); }

// Check and store in one step for a single panel. ValidateAll calls the two separately, so that
// one refused panel keeps the others from being stored.
bool TppAutoSearchPanel::ApplyValues() {
  if (!ValidateValues()) return false;
  StoreValues();
  return true;
}

String TppAutoSearchPanel::ValidateText(const String& aText, TppDataType aDataType) {
  return ppAutoSearchValueError(aText, aDataType);
}

void TppAutoSearchPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) PanelClick(X, Y);
}

void TppAutoSearchPanel::PanelClick(Integer X, Integer Y) {
  // A press on the editors while "show all" is ticked means the user wants to enter a value. This
  // only unticks the box; enabling the editors is left to CheckBoxClick.
  if (PointInEditors(X, Y) && ShowAllTicked()) ShowAllCheckBox->SetChecked(false);
}

void TppAutoSearchPanel::ShowError(const String& aMessage, Integer aLabelLeft, Integer aLabelTop,
                                   Integer aMarkerLeft, Integer aMarkerTop) {
  ErrorLabel->SetCaption(aMessage);
  ErrorLabel->SetBounds(aLabelLeft, aLabelTop, ErrorLabel->Width(), ErrorLabel->Height());
  // Fits the label to the new message, as the line above still passes the width of the old one.
  ErrorLabel->AdjustBounds();
  ErrorLabel->SetVisible(true);
  ErrorMarker->SetBounds(aMarkerLeft, aMarkerTop, 5, 7);
  // Callers put the red marker exactly where the black mandatory one sits, so it must be in front
  // to be seen. Hiding it in HideError uncovers the black one again.
  ErrorMarker->BringToFront();
  ErrorMarker->SetVisible(true);
}

void TppAutoSearchPanel::HideError() {
  ErrorLabel->SetVisible(false);
  ErrorMarker->SetVisible(false);
}

// ---- TppSimpleSearchPanel ---------------------------------------------------------------------

void TppSimpleSearchPanel::CreateControls() {
  inherited::CreateControls();
  TppAutoSearchField* field = Field();
  // Starts after the operator text, so its position varies with the lengths of the field and
  // operator names.
  Edit = ppPlaceControl<TEdit>(this, this, RightOf(OperatorLabel) + 5, 26, 273, 21);
  Edit->SetText(field ? field->SearchExpression() : String());
  Edit->OnKeyUp = TKeyEvent(this, &TppSimpleSearchPanel::EditKeyUp);
  // Fixes the height at which messages appear: ValidateEdit moves the label sideways but keeps its
  // top.
  ErrorLabel->SetBounds(Edit->Left() + 4, 8, ErrorLabel->Width(), ErrorLabel->Height());
  ShowAllCheckBox->SetBounds(Edit->Left(), BottomOf(Edit) + 5, Edit->Width(), ShowAllCheckBox->Height());
  // These operators compare with no value. The edit is hidden and emptied rather than left out, so
  // code using its position still works, and the full stop ends the sentence after the operator.
  if (field && IsBlankOperator(field->SearchOperator())) {
    Edit->SetVisible(false);
    Edit->SetText(String());
    OperatorLabel->SetCaption(OperatorLabel->Caption() + ".");
  }
  MandatoryMarker->SetBounds(RightOf(Edit) + 3, Edit->Top(), 5, 7);
  SetBounds(Left(), Top(), RightOf(Edit) + 5, 73);
}

bool TppSimpleSearchPanel::EditShown() const { return Edit->Visible(); }

void TppSimpleSearchPanel::DisableControls() {
  inherited::DisableControls();
  Edit->SetEnabled(false);
}

void TppSimpleSearchPanel::EnableControls() {
  inherited::EnableControls();
  Edit->SetEnabled(true);
}

bool TppSimpleSearchPanel::PointInEditors(Integer X, Integer Y) const { return Inside(Edit, X, Y); }

void TppSimpleSearchPanel::FocusEdit() {
  // The edit cannot take the focus while "show all" has disabled it, or while the operator hides
  // it.
  if (!EditShown() || !Edit->Enabled() || !Edit->CanFocus()) return;
  Edit->SetFocus();
  // Selected so that typing replaces the old value.
  Edit->SelectAll();
}

void TppSimpleSearchPanel::SetFocus() {
  if (CanFocus()) inherited::SetFocus();
  FocusEdit();
}

void TppSimpleSearchPanel::CheckBoxClick(TObject* Sender) {
  // Must come first: it enables the edit when the box is unticked, and FocusEdit skips a disabled
  // edit.
  inherited::CheckBoxClick(Sender);
  FocusEdit();
}

Integer TppSimpleSearchPanel::GetRequiredWidth() const {
  // A panel with a hidden edit needs room for its labels only. Otherwise an edit starting at 200
  // gives 200 + 273 + 20 = 493.
  return (EditShown() ? RightOf(Edit) : RightOf(OperatorLabel)) + 20;
}

// Checks one edit and shows the result beside it; the edit is a parameter because the range panel
// has two. An empty text is refused outright for a mandatory field and otherwise goes to the type
// check like any other text. Without a field there is no rule to apply, and the text is accepted.
bool TppSimpleSearchPanel::ValidateEdit(TEdit* aEdit) {
  TppAutoSearchField* field = Field();
  String message;
  if (field && field->Mandatory() && aEdit->Text().empty()) message = kMustBeEntered;
  else if (field) message = ValidateText(aEdit->Text(), field->DataType());
  if (message.empty()) {
    HideError();
    return true;
  }
  ShowError(message, aEdit->Left() + 4, ErrorLabel->Top(), RightOf(aEdit) + 3, aEdit->Top());
  return false;
}

bool TppSimpleSearchPanel::ValidateValues() {
  // Nothing to check where nothing can be entered (the blank operators).
  if (ShowAllTicked() || !EditShown()) {
    // Clears a message from an earlier check, since the box may have been ticked after it.
    HideError();
    return true;
  }
  return ValidateEdit(Edit);
}

void TppSimpleSearchPanel::StoreValues() {
  TppAutoSearchField* field = Field();
  if (!field) return;
  // The text is stored in converted form, together with the flag and whether or not "show all" is
  // ticked. The blank operators store an empty expression.
  field->SetSearchExpression(EditShown() ? ppAutoSearchStoredValue(Edit->Text(), field->DataType()) : String());
  field->SetShowAllValues(ShowAllTicked());
}

bool TppSimpleSearchPanel::NothingEntered() const { return Edit->Text().empty(); }

void TppSimpleSearchPanel::EditKeyUp(TObject* Sender, Word& Key, TShiftState Shift) {
  (void)Sender;
  (void)Shift;
  // Keeps the box in step with typing: the first character unticks it and deleting the last one
  // ticks it. Tab is excluded because it only moves between controls. NothingEntered is overridden
  // by the panels with more inputs, so the same handler fits them.
  if (ShowAllCheckBox->Visible() && Key != VK_TAB) ShowAllCheckBox->SetChecked(NothingEntered());
}

// ---- TppBetweenSearchPanel --------------------------------------------------------------------

void TppBetweenSearchPanel::CreateControls() {
  inherited::CreateControls();
  // Narrowed to make room for a second edit. With the first at 200 and an "and" 20 wide, the edits
  // span 200 to 350 and 390 to 540, the panel is 545 wide and it asks for 560.
  Edit->SetBounds(Edit->Left(), Edit->Top(), 150, Edit->Height());
  AndLabel = PlaceLabel(this, RightOf(Edit) + 10, 29, "and");
  SecondEdit = ppPlaceControl<TEdit>(this, this, RightOf(AndLabel) + 10, 26, 150, 21);
  SecondEdit->OnKeyUp = TKeyEvent(static_cast<TppSimpleSearchPanel*>(this), &TppSimpleSearchPanel::EditKeyUp);
  // The inherited code put the whole expression into the first edit; it is now split over both.
  // "10,20" gives 10 and 20, and a missing part leaves its edit empty.
  TStringList values;
  if (Field()) ppParseCommaList(Field()->SearchExpression(), values);
  Edit->SetText(values.Count() > 0 ? values.Strings(0) : String());
  SecondEdit->SetText(values.Count() > 1 ? values.Strings(1) : String());
  ErrorMarker->SetBounds(RightOf(SecondEdit) + 5, SecondEdit->Top(), 5, 7);
  // Placed again because the first edit has become narrower.
  MandatoryMarker->SetBounds(RightOf(Edit) + 3, Edit->Top(), 5, 7);
  SecondMandatoryMarker = NewMarker(clBlack);
  SecondMandatoryMarker->SetBounds(RightOf(SecondEdit) + 3, SecondEdit->Top(), 5, 7);
  SecondMandatoryMarker->SetVisible(MandatoryMarker->Visible());
  ShowAllCheckBox->SetBounds(Edit->Left(), ShowAllCheckBox->Top(), RightOf(SecondEdit) - Edit->Left(),
                             ShowAllCheckBox->Height());
  SetBounds(Left(), Top(), RightOf(SecondEdit) + 5, 73);
}

void TppBetweenSearchPanel::DisableControls() {
  inherited::DisableControls();
  AndLabel->SetEnabled(false);
  SecondEdit->SetEnabled(false);
}

void TppBetweenSearchPanel::EnableControls() {
  inherited::EnableControls();
  AndLabel->SetEnabled(true);
  SecondEdit->SetEnabled(true);
}

bool TppBetweenSearchPanel::PointInEditors(Integer X, Integer Y) const {
  return Inside(Edit, X, Y) || Inside(SecondEdit, X, Y);
}

Integer TppBetweenSearchPanel::GetRequiredWidth() const { return RightOf(SecondEdit) + 20; }

bool TppBetweenSearchPanel::ValidateValues() {
  if (ShowAllTicked()) {
    HideError();
    return true;
  }
  // Stops at the first refused edit, as the panel has a single error label for both. The range is
  // looked at once each value is acceptable alone.
  if (!ValidateEdit(Edit) || !ValidateEdit(SecondEdit)) return false;
  String expression;
  const String message = ppAutoSearchRangeError(Edit->Text(), SecondEdit->Text(), expression);
  if (message.empty()) return true;
  // The message goes beside the edit that is empty, the first if both are, and beside the second
  // if neither is.
  TEdit* missing = Edit->Text().empty() ? Edit : SecondEdit;
  ShowError(message, missing->Left() + 4, ErrorLabel->Top(), RightOf(missing) + 3, missing->Top());
  return false;
}

void TppBetweenSearchPanel::StoreValues() {
  TppAutoSearchField* field = Field();
  if (!field) return;
  field->SetShowAllValues(ShowAllTicked());
  // With "show all" ticked the field keeps its former expression, unlike on the single-value
  // panel.
  if (field->ShowAllValues()) return;
  String expression;
  // Called for the expression it fills in; the message is not needed, as values are stored after
  // they have been accepted.
  ppAutoSearchRangeError(ppAutoSearchStoredValue(Edit->Text(), field->DataType()),
                         ppAutoSearchStoredValue(SecondEdit->Text(), field->DataType()), expression);
  field->SetSearchExpression(expression);
}

bool TppBetweenSearchPanel::NothingEntered() const { return Edit->Text().empty() && SecondEdit->Text().empty(); }

// ---- TppInListSearchPanel ---------------------------------------------------------------------

void TppInListSearchPanel::CreateControls() {
  inherited::CreateControls();
  // Moves below the sentence to its left margin. The edit then spans 8 to 208, the buttons 223 to
  // 318, and the list starts at 328, or further right if the operator text reaches past 318.
  Edit->SetBounds(FirstLabel->Left(), 53, 200, Edit->Height());
  // Here the edit holds a value waiting to be added, so the expression put there by the inherited
  // code is removed; the list shows it instead.
  Edit->SetText(String());
  ErrorLabel->SetBounds(Edit->Left() + 4, BottomOf(Edit) + 4, ErrorLabel->Width(), ErrorLabel->Height());
  ErrorMarker->SetBounds(RightOf(Edit) + 5, Edit->Top(), 5, 7);
  // Changed before listLeft is worked out, which depends on where this label ends.
  OperatorLabel->SetCaption(OperatorLabel->Caption() + ":");
  AddButton = ppPlaceControl<TButton>(this, this, RightOf(Edit) + 15, 53, 95, 25);
  AddButton->SetCaption("Add to list");
  AddButton->OnClick = TNotifyEvent(this, &TppInListSearchPanel::AddToList);
  RemoveButton = ppPlaceControl<TButton>(this, this, RightOf(Edit) + 15, 85, 95, 25);
  RemoveButton->SetCaption("Remove from list");
  RemoveButton->OnClick = TNotifyEvent(this, &TppInListSearchPanel::RemoveFromList);
  const Integer listLeft = std::max(RightOf(AddButton) + 10, RightOf(OperatorLabel) + 10);
  ValueList = ppPlaceControl<TListBox>(this, this, listLeft, 26, 200, 131);
  if (Field()) ppParseCommaList(Field()->SearchExpression(), *ValueList->Items());
  MandatoryMarker->SetBounds(RightOf(ValueList) + 3, ValueList->Top(), 5, 7);
  ShowAllCheckBox->SetBounds(ValueList->Left(), BottomOf(ValueList) + 5, ValueList->Width(),
                             ShowAllCheckBox->Height());
  // The height covers the list from 26 to 157 and the box from 162 to 179.
  SetBounds(Left(), Top(), RightOf(ValueList) + 5, 183);
}

void TppInListSearchPanel::DisableControls() {
  inherited::DisableControls();
  AddButton->SetEnabled(false);
  RemoveButton->SetEnabled(false);
  ValueList->SetEnabled(false);
}

void TppInListSearchPanel::EnableControls() {
  inherited::EnableControls();
  AddButton->SetEnabled(true);
  RemoveButton->SetEnabled(true);
  ValueList->SetEnabled(true);
}

bool TppInListSearchPanel::PointInEditors(Integer X, Integer Y) const {
  // The buttons are not counted, so a press on them does not lift "show all".
  return Inside(Edit, X, Y) || Inside(ValueList, X, Y);
}

Integer TppInListSearchPanel::GetRequiredWidth() const { return RightOf(ValueList) + 20; }

bool TppInListSearchPanel::NothingEntered() const { return Edit->Text().empty() && ValueList->Items()->Count() == 0; }

void TppInListSearchPanel::AddToList(TObject* Sender) {
  (void)Sender;
  // An empty edit is refused here when the field is mandatory, even if the list already has
  // values.
  if (!ValidateEdit(Edit)) return;
  TStrings* items = ValueList->Items();
  std::vector<String> present;
  for (Integer i = 0; i < items->Count(); ++i) present.push_back(items->Strings(i));
  // The list holds values in their stored form, so StoreValues can join them without converting.
  const String value = Field() ? ppAutoSearchStoredValue(Edit->Text(), Field()->DataType()) : Edit->Text();
  // The decision is made against a copy of the list. When the value is turned down the list and
  // its selection stay as they are, but the edit is emptied all the same.
  if (ppAddAutoSearchListValue(present, value)) {
    items->Add(value);
    ValueList->SetItemIndex(items->Count() - 1);
  }
  Edit->SetText(String());
  if (Edit->CanFocus()) Edit->SetFocus();
}

void TppInListSearchPanel::RemoveFromList(TObject* Sender) {
  (void)Sender;
  const Integer index = ValueList->ItemIndex();
  // Nothing is selected, so there is nothing to remove.
  if (index < 0) return;
  TStrings* items = ValueList->Items();
  items->Delete(index);
  // Selects the value that moved up, or the new last one: removing index 2 of three values selects
  // 1, removing index 0 keeps 0. This allows pressing the button repeatedly.
  if (items->Count() > 0) ValueList->SetItemIndex(std::min(index, items->Count() - 1));
  if (ValueList->CanFocus()) ValueList->SetFocus();
}

bool TppInListSearchPanel::ValidateList() {
  TppAutoSearchField* field = Field();
  // "Show all" need not be asked about: its box is hidden for a mandatory field, and any other
  // field passes with an empty list.
  if (field && field->Mandatory() && ValueList->Items()->Count() == 0) {
    ShowError(kMustBeEntered, ValueList->Left(), BottomOf(ValueList) + 4, RightOf(ValueList) + 3, ValueList->Top());
    return false;
  }
  HideError();
  return true;
}

// The list alone counts. Text still in the edit is neither checked nor stored until AddToList
// takes it over.
bool TppInListSearchPanel::ValidateValues() { return ValidateList(); }

void TppInListSearchPanel::StoreValues() {
  TppAutoSearchField* field = Field();
  if (!field) return;
  TStrings* items = ValueList->Items();
  String expression;
  for (Integer i = 0; i < items->Count(); ++i) {
    // Commas go between values only, so A and B give "A,B" and an empty list gives an empty
    // expression. CreateControls splits the same form again when the panel is next built.
    if (i > 0) expression += ',';
    expression += items->Strings(i);
  }
  field->SetSearchExpression(expression);
  field->SetShowAllValues(ShowAllTicked());
}
