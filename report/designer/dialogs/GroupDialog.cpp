/*
 * Edits the groups of a report on a list of copies, entries_, and touches the report's groups only
 * in btnOKClick. ReportAssigned lays out the controls, the first Activate loads the groups, and
 * from then on the handlers change the selected entry. Row i of lstGroups stands for entries_[i],
 * so both must be changed together. The lists of break names and of descriptions also run in
 * parallel: a description's index finds the name. Changes the code makes to controls go through
 * Quietly, whose updating_ flag tells the handlers that no user is behind them.
 */
#include "report/designer/dialogs/GroupDialog.h"

#include <algorithm>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Group.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

constexpr Integer kDesignWidth = 377;

// Seven significant digits are what a Single can hold, so 0.1 shows as 0.1 and not with the noise
// of its binary form.
String ThresholdText(Single aValue) { return FloatToStrF(aValue, ffGeneral, 7, 0); }

// Takes thousandths of a millimetre: at 96 pixels an inch, 2381 is 2.381 mm, or 9 pixels.
Integer ScreenPixels(Integer aMMThousandths) {
  return static_cast<Integer>(Round(ppFromMMThousandths(aMMThousandths, utScreenPixels, 1, nullptr)));
}

}  // namespace

TppGroupDialog::TppGroupDialog(TComponent* aOwner) : TppCustomGroupDialog(aOwner) {
  SetColor(clBtnFace);
  SetBorderStyle(bsSizeable);
  SetClientWidth(kDesignWidth);
  SetClientHeight(400);
  lblGroups = ppPlaceControl<TLabel>(this, this, 8, 8, 34, 13);
  lstGroups = ppPlaceControl<TListBox>(this, this, 8, 24, 273, 97);
  // Selecting a row by mouse or keyboard comes through here and shows that entry's options.
  lstGroups->OnChange = TNotifyEvent(this, &TppGroupDialog::lstGroupsClick);
  lstGroups->OnMouseDown = TMouseEvent(this, &TppGroupDialog::lstFieldsMouseDown);
  lstGroups->OnDragOver = TDragOverEvent(this, &TppGroupDialog::lstGroupsDragOver);
  lstGroups->OnEndDrag = TEndDragEvent(this, &TppGroupDialog::lstGroupsEndDrag);
  btnAdd = ppPlaceControl<TButton>(this, this, 292, 24, 75, 25);
  btnAdd->OnClick = TNotifyEvent(this, &TppGroupDialog::btnAddClick);
  btnInsert = ppPlaceControl<TButton>(this, this, 292, 56, 75, 25);
  btnInsert->OnClick = TNotifyEvent(this, &TppGroupDialog::btnInsertClick);
  btnDelete = ppPlaceControl<TButton>(this, this, 292, 88, 75, 25);
  btnDelete->OnClick = TNotifyEvent(this, &TppGroupDialog::btnDeleteClick);
  lblBreakOn = ppPlaceControl<TLabel>(this, this, 8, 132, 50, 13);
  cbxBreakDescriptions = ppPlaceControl<TComboBox>(this, this, 64, 128, 303, 21);
  cbxBreakDescriptions->SetStyle(csDropDownList);
  cbxBreakDescriptions->OnChange = TNotifyEvent(this, &TppGroupDialog::cbxBreakDescriptionsChange);
  rdbDataField = ppPlaceControl<TRadioButton>(this, this, 64, 156, 71, 17);
  rdbDataField->OnClick = TNotifyEvent(this, &TppGroupDialog::rdbBreakOnClick);
  rdbCustomField = ppPlaceControl<TRadioButton>(this, this, 144, 156, 90, 17);
  rdbCustomField->OnClick = TNotifyEvent(this, &TppGroupDialog::rdbBreakOnClick);
  gbxOptions = ppPlaceControl<TGroupBox>(this, this, 8, 180, 359, 150);
  // Makes a check box of the option frame: the frame is its parent, the form its owner. The tops
  // passed in are provisional, as ReportAssigned stacks the boxes again.
  const auto box = [this](Integer aTop, void (TppGroupDialog::*aHandler)(TObject*)) {
    auto* check = ppPlaceControl<TCheckBox>(gbxOptions, this, 10, aTop, 320, 17);
    check->OnClick = TNotifyEvent(this, aHandler);
    return check;
  };
  cbxReprintOnPage = box(18, &TppGroupDialog::cbxReprintOnPageClick);
  cbxReprintOnColumn = box(38, &TppGroupDialog::cbxReprintOnColumnClick);
  cbxNewPage = box(58, &TppGroupDialog::cbxNewPageClick);
  // Placed 16 pixels further in than the other boxes, since it depends on the Start new page box
  // above it.
  cbxResetPageNo = ppPlaceControl<TCheckBox>(gbxOptions, this, 26, 78, 300, 17);
  cbxResetPageNo->OnClick = TNotifyEvent(this, &TppGroupDialog::cbxResetPageNoClick);
  cbxNewColumn = box(98, &TppGroupDialog::cbxNewColumnClick);
  cbxKeepTogether = box(118, &TppGroupDialog::cbxKeepTogetherClick);
  lblNewPageThreshold = ppPlaceControl<TLabel>(this, this, 8, 342, 160, 13);
  edtNewPageThreshold = ppPlaceControl<TEdit>(this, this, 180, 338, 60, 21);
  edtNewPageThreshold->OnChange = TNotifyEvent(this, &TppGroupDialog::edtNewPageThresholdChange);
  lblNewColumnThreshold = ppPlaceControl<TLabel>(this, this, 8, 368, 160, 13);
  edtNewColumnThreshold = ppPlaceControl<TEdit>(this, this, 180, 364, 60, 21);
  edtNewColumnThreshold->OnChange = TNotifyEvent(this, &TppGroupDialog::edtNewColumnThresholdChange);
  // The client height set above is too small for this row; ReportAssigned moves the buttons and
  // then sizes the form around them.
  btnOK = ppPlaceControl<TButton>(this, this, 212, 396, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppGroupDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 292, 396, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  OnClose = TCloseEvent(this, &TppGroupDialog::FormClose);
  LanguageChanged();
}

TppGroupDialog::~TppGroupDialog() = default;

void TppGroupDialog::LanguageChanged() {
  SetCaption(ppLoadStr(204));
  lblGroups->SetCaption(ppLoadStr(204));
  lblBreakOn->SetCaption(ppLoadStr(201));
  rdbDataField->SetCaption(ppLoadStr(203));
  rdbCustomField->SetCaption(ppLoadStr(202));
  lblNewColumnThreshold->SetCaption(ppLoadStr(421));
  lblNewPageThreshold->SetCaption(ppLoadStr(205));
  cbxResetPageNo->SetCaption(ppLoadStr(209));
  cbxKeepTogether->SetCaption(ppLoadStr(506));
  cbxNewColumn->SetCaption(ppLoadStr(420));
  cbxNewPage->SetCaption(ppLoadStr(210));
  gbxOptions->SetCaption(ppLoadStr(206));
  cbxReprintOnPage->SetCaption(ppLoadStr(208));
  cbxReprintOnColumn->SetCaption(ppLoadStr(422));
  btnAdd->SetCaption(ppLoadStr(260));
  btnDelete->SetCaption(ppLoadStr(124));
  btnInsert->SetCaption(ppLoadStr(265));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));

  // Fit the controls to the texts of this language.
  const auto textWidth = [](TControl* aControl) { return ppTextWidth(aControl->Font(), aControl->Caption()); };
  // The extra pixels leave room for the box itself beside its text.
  for (TCheckBox* check : {cbxReprintOnPage, cbxReprintOnColumn, cbxNewPage, cbxResetPageNo, cbxKeepTogether})
    check->SetWidth(textWidth(check) + 25);
  cbxNewColumn->SetWidth(textWidth(cbxNewColumn) + 20);
  for (TRadioButton* radio : {rdbDataField, rdbCustomField}) radio->SetWidth(textWidth(radio) + 27);
  minimumWidth_ = std::max(textWidth(cbxReprintOnPage), textWidth(cbxReprintOnColumn)) + 80;
  cbxBreakDescriptions->SetLeft(64 + std::max(textWidth(lblGroups) - 34, 0));
  // 71 is the width the data radio is placed with. If its text makes it 90 wide, the custom radio
  // moves from 144 to 163; a shorter text moves nothing.
  rdbCustomField->SetLeft(144 + std::max(rdbDataField->Width() - 71, 0));
  // Both edits share one left edge, set by whichever label ends further right plus a gap of 0.1333
  // inch, 13 pixels at 96 an inch.
  const Integer edits = std::max(lblNewPageThreshold->Left() + textWidth(lblNewPageThreshold),
                                 lblNewColumnThreshold->Left() + textWidth(lblNewColumnThreshold)) +
                        static_cast<Integer>(Round(Screen->PixelsPerInch() * 0.1333));
  edtNewPageThreshold->SetLeft(edits);
  edtNewColumnThreshold->SetLeft(edits);
}

// Null when no report is set or it is not a TppCustomReport; the methods that need the report then
// return without doing anything.
TppCustomReport* TppGroupDialog::CustomReport() const { return dynamic_cast<TppCustomReport*>(Report()); }

// Lays the controls out for the report: the column options only for reports of several
// columns, each row one spacing below the one above.
void TppGroupDialog::ReportAssigned() {
  TppCustomReport* report = CustomReport();
  if (!report) return;
  spacing_ = ScreenPixels(2381);
  const bool columns = report->Columns() > 1;
  // At 96 pixels an inch this gives 416 with the column options and 380 without. LoadBounds uses
  // it as the height when none is stored.
  minimumHeight_ = ScreenPixels(columns ? 110067 : 100542);
  // Visibility has to be settled before the loops below, which skip hidden controls so that they
  // leave no gap.
  for (TControl* control : std::initializer_list<TControl*>{lblNewColumnThreshold, edtNewColumnThreshold, cbxNewColumn,
                                                            cbxReprintOnColumn})
    control->SetVisible(columns);
  // The option frame's rows, top to bottom.
  Integer top = 18;
  for (TCheckBox* check : {cbxReprintOnPage, cbxReprintOnColumn, cbxNewPage, cbxResetPageNo, cbxNewColumn,
                           cbxKeepTogether}) {
    if (!check->Visible()) continue;
    check->SetTop(top);
    // With boxes 17 high and a spacing of 9, the rows start at 18, 39, 60 and so on, as 9 / 2 is
    // 4.
    top += check->Height() + spacing_ / 2;
  }
  gbxOptions->SetHeight(top + spacing_);
  Integer below = gbxOptions->Top() + gbxOptions->Height() + spacing_;
  for (TEdit* edit : {edtNewPageThreshold, edtNewColumnThreshold}) {
    if (!edit->Visible()) continue;
    edit->SetTop(below);
    (edit == edtNewPageThreshold ? lblNewPageThreshold : lblNewColumnThreshold)->SetTop(below + 4);
    below += edit->Height() + spacing_;
  }
  btnOK->SetTop(below);
  btnCancel->SetTop(below);
  // The form is sized from the buttons, so this has to follow the placing of every row above them.
  SetClientHeight(btnOK->Top() + btnOK->Height() + spacing_);
  SetClientWidth(btnCancel->Left() + btnCancel->Width() + spacing_);
  // Anchors are set after the layout, because resizing the form moves or stretches anchored
  // controls, and before LoadBounds, whose new size they are there to follow.
  lstGroups->SetAnchors({akLeft, akTop, akRight, akBottom});
  for (TControl* control : std::initializer_list<TControl*>{gbxOptions, lblNewPageThreshold, edtNewPageThreshold,
                                                            lblNewColumnThreshold, edtNewColumnThreshold})
    control->SetAnchors({akLeft, akBottom});
  btnOK->SetAnchors({akRight, akBottom});
  btnCancel->SetAnchors({akRight, akBottom});
  for (TButton* button : {btnAdd, btnInsert, btnDelete}) button->SetAnchors({akTop, akRight});
  cbxBreakDescriptions->SetAnchors({akLeft, akTop, akRight});
  LoadBounds();
}

void TppGroupDialog::LoadBounds() {
  Integer left = 0, top = 0;
  // The height is set first so that the centred position is worked out for the size the form will
  // have.
  SetHeight(minimumHeight_);
  GetCenteredPosition(left, top);
  Integer width = Width(), height = minimumHeight_;
  // The centred position and the default size serve as fallbacks, both for a key that is not
  // stored and for the case that there is no storage at all.
  if (std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance()) {
    top = storage->ReadInteger(kSection, "FormTop", top);
    left = storage->ReadInteger(kSection, "FormLeft", left);
    width = storage->ReadInteger(kSection, "FormWidth", width);
    height = storage->ReadInteger(kSection, "FormHeight", height);
  }
  // Without poDesigned the form could be placed anew on showing, and the bounds set next would be
  // lost.
  SetPosition(poDesigned);
  SetBounds(left, top, width, height);
}

TStrings* TppGroupDialog::GetFieldDescriptions() { return &fieldDescriptions_; }

// Has to be called before the first activation, which builds the matching field names from these
// texts. Null empties the list, and an empty list makes the dialog use the report's own fields.
void TppGroupDialog::SetFieldDescriptions(TStrings* aDescriptions) {
  if (aDescriptions) fieldDescriptions_.Assign(aDescriptions);
  else fieldDescriptions_.Clear();
}

void TppGroupDialog::Activate() {
  inherited::Activate();
  // A form can be activated many times, for instance on return from a message box. Loading again
  // would add every group a second time, so the flag is set before the load starts.
  if (activated_) return;
  activated_ = true;
  FirstActivation();
}

// Runs a change to the controls with updating_ set, so their handlers return at once. The earlier
// value is put back instead of false, because calls nest: FirstActivation calls ShowKind, itself
// quiet, inside its own quiet block.
template <class F>
void TppGroupDialog::Quietly(F&& aChange) {
  const bool was = updating_;
  updating_ = true;
  aChange();
  updating_ = was;
}

void TppGroupDialog::FirstActivation() {
  TppCustomReport* report = CustomReport();
  if (!report) return;
  // Two calls over the same components fill two lists in step: index i of customNames_ is the name
  // behind text i of customDescriptions_.
  ppListTextComponents(report, &customNames_, false);
  ppListTextComponents(report, &customDescriptions_, true);
  if (fieldDescriptions_.Count() > 0) {
    // The host's texts, in its order; each names its field through the event.
    cbxBreakDescriptions->SetSorted(false);
    for (int i = 0; i < fieldDescriptions_.Count(); ++i) {
      String fieldName;
      TComponent* pipeline = nullptr;
      // Adds one name for each description, keeping the lists in step. The pipeline travels as the
      // object of the name and is read back by SetBreakFromDescription.
      DoGetBreakDescription(fieldDescriptions_.Strings(i), fieldName, pipeline);
      dataFieldNames_.AddObject(fieldName, pipeline);
    }
  } else {
    // Sorting changes the order in the combo alone, so a combo index is no index into
    // fieldDescriptions_. That is why a choice is looked up by its text.
    cbxBreakDescriptions->SetSorted(true);
    ppListReportFieldNames(report, &dataFieldNames_, false);
    ppListReportFieldNames(report, &fieldDescriptions_, true);
  }
  for (int i = 0; i < report->GetGroupCount(); ++i) {
    TppGroup* group = report->GetGroup(i);
    // The entry is a copy of the group's settings and remembers the group it came from; an entry
    // added in the dialog has no group until OK.
    auto entry = std::make_unique<TppGroupOptions>();
    entry->BreakName = group->BreakName();
    entry->BreakType = group->BreakType();
    entry->DataPipeline = group->DataPipeline();
    entry->Group = group;
    entry->KeepTogether = group->KeepTogether();
    entry->NewColumn = group->NewColumn();
    entry->NewColumnThreshold = group->NewColumnThreshold();
    entry->NewPage = group->NewPage();
    entry->NewPageThreshold = group->NewPageThreshold();
    entry->ReprintOnSubsequentColumn = group->ReprintOnSubsequentColumn();
    entry->ReprintOnSubsequentPage = group->ReprintOnSubsequentPage();
    entry->ResetPageNo = group->ResetPageNo();
    entries_.push_back(std::move(entry));
    // Only a place for the row; RelabelEntries below writes the texts once all entries exist.
    lstGroups->Items()->Add("");
  }
  RelabelEntries();
  // Comes before ShowEntry, which then disables what does not suit the entry shown.
  EnableOptions(!entries_.empty());
  if (!entries_.empty()) {
    lstGroups->SetItemIndex(0);
    ShowEntry(0);
    return;
  }
  // No groups yet: Add is open only if there is something to break on, and the controls show the
  // kind and field that the first Add will take.
  const bool dataFields = dataFieldNames_.Count() > 0, customFields = customNames_.Count() > 0;
  btnAdd->SetEnabled(dataFields || customFields);
  btnDelete->SetEnabled(false);
  rdbDataField->SetEnabled(dataFields);
  rdbCustomField->SetEnabled(customFields);
  Quietly([&] {
    // Data fields are preferred over custom ones; with neither, both radios are cleared.
    if (dataFields) ShowKind(btDataField, String());
    else if (customFields) ShowKind(btCustomField, String());
    else {
      rdbDataField->SetChecked(false);
      rdbCustomField->SetChecked(false);
    }
    lstGroups->SetItemIndex(-1);
    if (cbxBreakDescriptions->Items()->Count() > 0) cbxBreakDescriptions->SetItemIndex(0);
    cbxReprintOnPage->SetChecked(true);
    cbxReprintOnColumn->SetChecked(true);
  });
}

// Null when no row is selected, which the option handlers check before they write.
TppGroupOptions* TppGroupDialog::Selected() const {
  const Integer index = lstGroups->ItemIndex();
  if (index < 0 || index >= EntryCount()) return nullptr;
  return entries_[static_cast<std::size_t>(index)].get();
}

// Turns a break name back into the description the user sees, or returns the bare name when no
// description is known.
String TppGroupDialog::BreakText(const TppGroupOptions& aEntry) const {
  if (aEntry.BreakType == btCustomField) {
    const int at = customNames_.IndexOf(aEntry.BreakName);
    return at >= 0 && at < customDescriptions_.Count() ? customDescriptions_.Strings(at) : aEntry.BreakName;
  }
  if (aEntry.DataPipeline) {
    // The same field name can occur in several pipelines, and the search by name below finds the
    // first of them. So "Orders.Region" is tried first for field Region of pipeline Orders.
    const String qualified = aEntry.DataPipeline->UserName() + "." + aEntry.BreakName;
    if (fieldDescriptions_.IndexOf(qualified) >= 0) return qualified;
  }
  const int at = dataFieldNames_.IndexOf(aEntry.BreakName);
  return at >= 0 && at < fieldDescriptions_.Count() ? fieldDescriptions_.Strings(at) : aEntry.BreakName;
}

// Rewrites all the rows, because adding, deleting or moving one entry renumbers others. Numbers
// start at 0, so the first row reads as the loaded text followed by "[0]:" and the break
// description.
void TppGroupDialog::RelabelEntries() {
  const Integer selected = lstGroups->ItemIndex();
  for (Integer i = 0; i < EntryCount(); ++i)
    lstGroups->Items()->SetStrings(i, ppLoadStr(331) + "[" + IntToStr(i) + "]:" + BreakText(Entry(i)));
  lstGroups->SetItemIndex(selected);
}

// The descriptions of one kind in the combo, the radio of that kind checked, the text selected
// (the first item when the text is empty or unknown).
void TppGroupDialog::ShowKind(TppBreakType aKind, const String& aText) {
  Quietly([&] {
    (aKind == btDataField ? rdbDataField : rdbCustomField)->SetChecked(true);
    // The items are replaced before the selection is set, since the new list would drop it.
    cbxBreakDescriptions->Items()->Assign(aKind == btDataField ? &fieldDescriptions_ : &customDescriptions_);
    // An empty text selects item 0 if there is one; a text that is not in the list leaves the
    // combo with no selection.
    Integer at = aText.empty() ? -1 : cbxBreakDescriptions->Items()->IndexOf(aText);
    if (at < 0 && aText.empty() && cbxBreakDescriptions->Items()->Count() > 0) at = 0;
    cbxBreakDescriptions->SetItemIndex(at);
  });
}

// Brings the controls in line with one entry. ShowKind goes first, as it fills the combo with the
// descriptions of the entry's kind.
void TppGroupDialog::ShowEntry(Integer aIndex) {
  if (aIndex < 0 || aIndex >= EntryCount()) return;
  const TppGroupOptions& entry = Entry(aIndex);
  ShowKind(entry.BreakType, BreakText(entry));
  Quietly([&] {
    cbxNewColumn->SetChecked(entry.NewColumn);
    cbxNewPage->SetChecked(entry.NewPage);
    cbxReprintOnPage->SetChecked(entry.ReprintOnSubsequentPage);
    cbxReprintOnColumn->SetChecked(entry.ReprintOnSubsequentColumn);
    cbxResetPageNo->SetChecked(entry.ResetPageNo);
    cbxKeepTogether->SetChecked(entry.KeepTogether);
    cbxResetPageNo->SetEnabled(entry.NewPage);
    // Keeping a group together makes no sense to offer while the group starts a new page or column
    // anyway.
    cbxKeepTogether->SetEnabled(!entry.NewPage && !entry.NewColumn);
    for (auto [edit, label, startNew, value] :
         {std::tuple{edtNewPageThreshold, lblNewPageThreshold, entry.NewPage, entry.NewPageThreshold},
          std::tuple{edtNewColumnThreshold, lblNewColumnThreshold, entry.NewColumn, entry.NewColumnThreshold}}) {
      // A threshold applies only while the group does not always start a new page or column, so
      // the edit and its label are open just then.
      edit->SetEnabled(!startNew);
      label->SetEnabled(!startNew);
      edit->SetParentColor(startNew);  // drawn flat while it cannot be typed in
      if (!edit->ParentColor()) edit->SetColor(clWindow);
      if (edit->Enabled()) edit->SetText(ThresholdText(value));
    }
  });
}

// Opens or closes everything that needs an entry to act on. Add is not among them, since it must
// work on an empty list. Opening ignores the state of the single entry, so AddEntry calls
// ShowEntry afterwards.
void TppGroupDialog::EnableOptions(bool aEnabled) {
  for (TControl* control : std::initializer_list<TControl*>{
           cbxBreakDescriptions, rdbDataField, rdbCustomField, lblBreakOn, gbxOptions, cbxReprintOnPage,
           cbxReprintOnColumn, cbxNewPage, cbxResetPageNo, cbxNewColumn, cbxKeepTogether, lblNewPageThreshold,
           edtNewPageThreshold, lblNewColumnThreshold, edtNewColumnThreshold, btnDelete, btnInsert})
    control->SetEnabled(aEnabled);
  if (aEnabled) {
    // A kind without any fields stays closed even when the rest is opened.
    rdbDataField->SetEnabled(dataFieldNames_.Count() > 0);
    rdbCustomField->SetEnabled(customNames_.Count() > 0);
  }
}

// Tells the user with a message of its own for each kind when the checked one has no fields, so a
// caller need only stop on false.
bool TppGroupDialog::HasFieldsOfCheckedKind() {
  const bool data = rdbDataField->Checked();
  if ((data ? dataFieldNames_ : customNames_).Count() > 0) return true;
  ppShowMessageDialog(String(), ppLoadStr(data ? 329 : 330), mtInformation, TMsgDlgButtons{mbOK});
  return false;
}

// Looks in the lists of the entry's BreakType, which therefore has to be set before the call. An
// unknown description leaves the entry as it was; of equal descriptions the first one counts.
void TppGroupDialog::SetBreakFromDescription(TppGroupOptions& aEntry, const String& aDescription) {
  if (aEntry.BreakType == btDataField) {
    const int at = fieldDescriptions_.IndexOf(aDescription);
    if (at < 0 || at >= dataFieldNames_.Count()) return;
    aEntry.BreakName = dataFieldNames_.Strings(at);
    aEntry.DataPipeline = dynamic_cast<TppCommunicator*>(dataFieldNames_.Objects(at));
  } else {
    const int at = customDescriptions_.IndexOf(aDescription);
    if (at < 0 || at >= customNames_.Count()) return;
    aEntry.BreakName = customNames_.Strings(at);
    // A custom field belongs to no pipeline, so one left from an earlier data field is cleared.
    aEntry.DataPipeline = nullptr;
  }
}

// Puts a new entry at aIndex, from 0 to EntryCount(), where the last value appends. Its break
// comes from the radio and the combo as they stand, so it starts with the field now shown.
void TppGroupDialog::AddEntry(Integer aIndex) {
  auto entry = std::make_unique<TppGroupOptions>();
  entry->BreakType = rdbDataField->Checked() ? btDataField : btCustomField;
  SetBreakFromDescription(*entry, cbxBreakDescriptions->Text());
  entries_.insert(entries_.begin() + aIndex, std::move(entry));
  // The row is inserted right after the entry, so that indexes agree before anything is selected,
  // labelled or shown.
  lstGroups->Items()->Insert(aIndex, "");
  lstGroups->SetItemIndex(aIndex);
  RelabelEntries();
  EnableOptions(true);
  ShowEntry(aIndex);
}

void TppGroupDialog::btnAddClick(TObject*) {
  EnableOptions(true);
  if (cbxBreakDescriptions->Items()->Count() == 0) {
    // Called for its message; the result does not matter, as there is nothing to add either way.
    HasFieldsOfCheckedKind();
    if (dataFieldNames_.Count() == 0 && customNames_.Count() == 0 && entries_.empty()) EnableOptions(false);
    if (entries_.empty()) btnDelete->SetEnabled(false);
    return;
  }
  AddEntry(EntryCount());
}

void TppGroupDialog::btnInsertClick(TObject*) {
  if (!HasFieldsOfCheckedKind()) return;
  const Integer index = lstGroups->ItemIndex();
  if (index < 0 || index >= EntryCount()) return;
  // The new entry takes the selected place, and the selected one and those after it move down by
  // one.
  AddEntry(index);
}

void TppGroupDialog::btnDeleteClick(TObject*) {
  const Integer index = lstGroups->ItemIndex();
  if (index < 0 || index >= EntryCount()) return;
  // Just the entry goes here. Its group stays in the report until OK, where it is left over at the
  // end and freed.
  entries_.erase(entries_.begin() + index);
  lstGroups->Items()->Delete(index);
  if (entries_.empty()) {
    lstGroups->SetItemIndex(-1);
    EnableOptions(false);
    // With the list empty, Add is the way to go on.
    btnAdd->SetEnabled(true);
    return;
  }
  // The entry that followed the deleted one now sits at its index; past the end, the last entry.
  const Integer next = index < EntryCount() ? index : EntryCount() - 1;
  lstGroups->SetItemIndex(next);
  RelabelEntries();
  ShowEntry(next);
}

void TppGroupDialog::lstGroupsClick(TObject*) { ShowEntry(lstGroups->ItemIndex()); }

void TppGroupDialog::lstFieldsMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (Button != mbLeft) return;
  const Integer at = lstGroups->ItemAtPos(TPoint{X, Y}, true);
  if (at < 0) return;
  dragFrom_ = at;
  // False delays the drag until the mouse has moved a little, so a plain click still only selects
  // the row.
  lstGroups->BeginDrag(false);
}

void TppGroupDialog::lstGroupsDragOver(TObject*, TObject* Source, Integer X, Integer Y, TDragState, bool& Accept) {
  const Integer at = lstGroups->ItemAtPos(TPoint{X, Y}, true);
  // Drops are taken from this list alone, and on a row other than the selected one; the space
  // below the last row gives -1 and is refused.
  Accept = Source == lstGroups && at >= 0 && at != lstGroups->ItemIndex();
}

void TppGroupDialog::lstGroupsEndDrag(TObject*, TObject* Target, Integer X, Integer Y) {
  // Target is the control that took the drop, so a drag that was cancelled or ended elsewhere
  // changes nothing.
  if (Target != lstGroups) return;
  const Integer at = lstGroups->ItemAtPos(TPoint{X, Y}, true);
  if (at >= 0) MoveEntry(lstGroups->ItemIndex(), at);
}

void TppGroupDialog::MoveEntry(Integer aFrom, Integer aTo) {
  if (aFrom < 0 || aFrom >= EntryCount() || aTo < 0 || aTo >= EntryCount() || aFrom == aTo) return;
  auto entry = std::move(entries_[static_cast<std::size_t>(aFrom)]);
  entries_.erase(entries_.begin() + aFrom);
  // The entry ends at index aTo in both directions. With A B C D, moving 0 to 2 first leaves B C D
  // and then gives B C A D.
  entries_.insert(entries_.begin() + aTo, std::move(entry));
  lstGroups->SetItemIndex(aTo);
  RelabelEntries();
  ShowEntry(aTo);
}

// The new break also shows in the row's text, hence the relabelling.
void TppGroupDialog::cbxBreakDescriptionsChange(TObject*) {
  if (updating_) return;
  TppGroupOptions* entry = Selected();
  if (!entry) return;
  SetBreakFromDescription(*entry, cbxBreakDescriptions->Text());
  RelabelEntries();
}

void TppGroupDialog::rdbBreakOnClick(TObject* Sender) {
  if (updating_) return;
  const TppBreakType kind = Sender == rdbCustomField ? btCustomField : btDataField;
  // Fills the combo with the other kind first; the entry's new break is then taken from its first
  // item.
  ShowKind(kind, String());
  TppGroupOptions* entry = Selected();
  if (!entry || entry->BreakType == kind) return;
  if (kind == btDataField && dataFieldNames_.Count() > 0) {
    // The type changes before the lookup, because SetBreakFromDescription picks its lists by it.
    entry->BreakType = btDataField;
    SetBreakFromDescription(*entry, cbxBreakDescriptions->Items()->Strings(0));
  } else if (kind == btCustomField) {
    entry->BreakType = btCustomField;
    entry->DataPipeline = nullptr;
    if (customNames_.Count() > 0) SetBreakFromDescription(*entry, cbxBreakDescriptions->Items()->Strings(0));
  }
  RelabelEntries();
}

// Keep together is open to the user only while neither Start new box is checked.
void TppGroupDialog::UpdateKeepTogetherBox() {
  cbxKeepTogether->SetEnabled(!cbxNewPage->Checked() && !cbxNewColumn->Checked());
}

// Checking keep-together on an entry leaves it to that entry alone among those before it.
void TppGroupDialog::CheckKeepTogether(bool aChecked) {
  const Integer index = lstGroups->ItemIndex();
  if (index < 0 || index >= EntryCount()) return;
  entries_[static_cast<std::size_t>(index)]->KeepTogether = aChecked;
  if (!aChecked) return;
  for (Integer i = 0; i < index; ++i) entries_[static_cast<std::size_t>(i)]->KeepTogether = false;
}

// Starting a new page rules out keep-together and a page threshold, while resetting the page
// number is possible only with it. The handler keeps both the controls and the selected entry to
// these rules.
void TppGroupDialog::cbxNewPageClick(TObject*) {
  if (updating_) return;
  TppGroupOptions* entry = Selected();
  const bool checked = cbxNewPage->Checked();
  cbxResetPageNo->SetEnabled(checked);
  lblNewPageThreshold->SetEnabled(!checked);
  edtNewPageThreshold->SetEnabled(!checked);
  if (checked) {
    // Quiet, since clearing the box and writing "0" would otherwise run their own handlers; the
    // entry is set directly below.
    Quietly([&] {
      cbxKeepTogether->SetChecked(false);
      edtNewPageThreshold->SetText("0");
    });
    cbxKeepTogether->SetEnabled(false);
    if (entry) {
      entry->KeepTogether = false;
      entry->NewPage = true;
      entry->NewPageThreshold = 0;
    }
    return;
  }
  Quietly([&] { cbxResetPageNo->SetChecked(false); });
  if (entry) {
    entry->NewPage = false;
    entry->ResetPageNo = false;
  }
  // While Start new column is still checked, keep-together has to stay closed.
  if (!cbxNewColumn->Checked()) {
    cbxKeepTogether->SetEnabled(true);
    Quietly([&] { cbxKeepTogether->SetChecked(entry ? entry->KeepTogether : true); });
  }
}

// Follows the same rules as cbxNewPageClick for the column options, without a page number to
// reset.
void TppGroupDialog::cbxNewColumnClick(TObject*) {
  if (updating_) return;
  TppGroupOptions* entry = Selected();
  const bool checked = cbxNewColumn->Checked();
  lblNewColumnThreshold->SetEnabled(!checked);
  edtNewColumnThreshold->SetEnabled(!checked);
  if (checked) {
    Quietly([&] {
      cbxKeepTogether->SetChecked(false);
      edtNewColumnThreshold->SetText("0");
    });
    cbxKeepTogether->SetEnabled(false);
    if (entry) {
      entry->KeepTogether = false;
      entry->NewColumn = true;
      entry->NewColumnThreshold = 0;
    }
    return;
  }
  if (entry) entry->NewColumn = false;
  if (!cbxNewPage->Checked()) {
    cbxKeepTogether->SetEnabled(true);
    Quietly([&] { cbxKeepTogether->SetChecked(true); });
    // The box was checked quietly, so its handler stored nothing. This call records the value and
    // clears keep-together on the entries before this one.
    CheckKeepTogether(true);
  }
}

void TppGroupDialog::cbxKeepTogetherClick(TObject*) {
  if (!updating_) CheckKeepTogether(cbxKeepTogether->Checked());
}

void TppGroupDialog::cbxResetPageNoClick(TObject*) {
  if (TppGroupOptions* entry = Selected(); entry && !updating_) entry->ResetPageNo = cbxResetPageNo->Checked();
}

void TppGroupDialog::cbxReprintOnPageClick(TObject*) {
  if (TppGroupOptions* entry = Selected(); entry && !updating_)
    entry->ReprintOnSubsequentPage = cbxReprintOnPage->Checked();
}

void TppGroupDialog::cbxReprintOnColumnClick(TObject*) {
  if (TppGroupOptions* entry = Selected(); entry && !updating_)
    entry->ReprintOnSubsequentColumn = cbxReprintOnColumn->Checked();
}

// Runs on each change of the text, and aThreshold is the field of the selected entry itself, so
// what has been typed so far is stored at once.
void TppGroupDialog::ThresholdChanged(TEdit* aEdit, Single& aThreshold) {
  const String text = aEdit->Text();
  // An emptied edit counts as 0 without a message, so the user can clear it before typing a new
  // number.
  if (text.empty()) {
    aThreshold = 0;
    return;
  }
  Extended value = 0;
  if (TryStrToFloat(text, value)) {
    aThreshold = static_cast<Single>(value);
    return;
  }
  ppShowMessageDialog(String(), ppLoadStr(332), mtWarning, TMsgDlgButtons{mbOK});
  // The entry still holds the last number that could be read and supplies the text again: typing
  // "1x" after "1" shows the message and brings back "1". Quietly keeps this from counting as
  // another edit.
  Quietly([&] { aEdit->SetText(ThresholdText(aThreshold)); });
  aEdit->SelectAll();
}

void TppGroupDialog::edtNewPageThresholdChange(TObject*) {
  if (TppGroupOptions* entry = Selected(); entry && !updating_) ThresholdChanged(edtNewPageThreshold, entry->NewPageThreshold);
}

void TppGroupDialog::edtNewColumnThresholdChange(TObject*) {
  if (TppGroupOptions* entry = Selected(); entry && !updating_)
    ThresholdChanged(edtNewColumnThreshold, entry->NewColumnThreshold);
}

// The report takes the dialog's list: new groups made with their bands, every group moved to
// its entry's place and given the entry's options, the groups left over at the end freed.
void TppGroupDialog::btnOKClick(TObject*) {
  TppCustomReport* report = CustomReport();
  if (!report) return;
  // Goes through the entries in order, so when entry i is placed, the groups of the entries before
  // it already stand where they belong.
  for (Integer i = 0; i < EntryCount(); ++i) {
    TppGroupOptions& entry = *entries_[static_cast<std::size_t>(i)];
    TppGroup* group = entry.Group;
    if (!group) {
      group = dynamic_cast<TppGroup*>(ppCreateReportComponent(report, TppGroup::StaticClass()));
      if (!group) continue;
      group->SetReport(report);
      group->SetBreakType(entry.BreakType);
      group->SetBreakName(entry.BreakName);
      group->SetDataPipeline(entry.DataPipeline);
      // A group needs a header and a footer band; each is made in the report and then tied to the
      // group.
      if (auto* header = dynamic_cast<TppGroupBand*>(ppCreateReportComponent(report, TppGroupHeaderBand::StaticClass())))
        header->SetGroup(group);
      if (auto* footer = dynamic_cast<TppGroupBand*>(ppCreateReportComponent(report, TppGroupFooterBand::StaticClass())))
        footer->SetGroup(group);
      // Remembered so that the entry counts as having a group from now on and would not get a
      // second one.
      entry.Group = group;
    }
    // Groups without an entry are pushed back step by step. With groups A B C and the list C, new
    // N, A, the order becomes C A B, then C N A B, and A already stands at 2.
    report->MoveGroup(group, i);
    group->SetBreakName(entry.BreakName);
    group->SetBreakType(entry.BreakType);
    group->SetDataPipeline(entry.DataPipeline);
    group->SetKeepTogether(entry.KeepTogether);
    group->SetNewColumn(entry.NewColumn);
    group->SetNewColumnThreshold(entry.NewColumnThreshold);
    group->SetNewPage(entry.NewPage);
    group->SetNewPageThreshold(entry.NewPageThreshold);
    group->SetReprintOnSubsequentColumn(entry.ReprintOnSubsequentColumn);
    group->SetReprintOnSubsequentPage(entry.ReprintOnSubsequentPage);
    group->SetResetPageNo(entry.ResetPageNo);
  }
  // In that example four groups stand against three entries, so B at index 3 is freed. Counting
  // down keeps a removal from shifting the groups still to be visited.
  for (int k = report->GetGroupCount() - 1; k >= EntryCount(); --k) delete report->GetGroup(k);
}

// Stores the bounds under the keys that LoadBounds reads, if there is a storage.
void TppGroupDialog::FormClose(TObject*, TCloseAction& Action) {
  if (std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance()) {
    storage->WriteInteger(kSection, "FormTop", Top());
    storage->WriteInteger(kSection, "FormLeft", Left());
    storage->WriteInteger(kSection, "FormWidth", Width());
    storage->WriteInteger(kSection, "FormHeight", Height());
  }
  // The form is freed after closing, so a pointer to it must not be used from then on.
  Action = caFree;
}

// Has this dialog used wherever the designer asks for TppCustomGroupDialog.
void RegisterGroupDialogClasses() {
  RegisterReplaceableForm(TppCustomGroupDialog::StaticClass(), TppGroupDialog::StaticClass());
}

// The base class is the key of the registration, so it is enough to remove it.
void UnregisterGroupDialogClasses() {
  UnregisterReplaceableForm(TppCustomGroupDialog::StaticClass());
}
