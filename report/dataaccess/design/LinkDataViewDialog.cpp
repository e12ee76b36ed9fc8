/*
 * Edits the links between a detail query and its master in list boxes mirrored by vectors: a row
 * number of the detail, link or master-candidate list indexes its vector, so the two must change
 * together. SetDetailSQL has to come before SetMasterSQLList, which chooses a master, fills the
 * lists and may propose links. Edits gather in addedLinks_ and removedLinks_ until btnOKClick
 * commits them to the detail query or btnCancelClick undoes them. Sizing runs apart from this:
 * Activate scales the form once and ApplyLayout places the controls again after each resize.
 */
#include "report/dataaccess/design/LinkDataViewDialog.h"

#include <algorithm>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/Link.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Converts a length at 96 pixels per inch to the given resolution. A tie goes to the even number:
// 42 at 120 gives 52.5 and so 52, while 70 gives 87.5 and so 88.
Integer ScaledBy(Integer aLength, Integer aPixelsPerInch) {
  return static_cast<Integer>(Round(static_cast<Extended>(aLength) * aPixelsPerInch / 96));
}

// Accepts null because LanguageChanged already runs in the constructor, before either query is
// set.
String PipelineNameOf(const TdaSQL* aSQL) { return aSQL ? aSQL->DataPipelineName() : String(); }

}  // namespace

TdaLinkDialogLayout daLinkDialogLayout(Integer aWidth, Integer aHeight, Integer aPixelsPerInch,
                                       const TRect& aDetail, const TRect& aMaster, const TRect& aJoin) {
  const Extended f = static_cast<Extended>(aPixelsPerInch) / 96;
  // The 140 is the width the two field lists do not share; the rest is halved between them. At 96
  // pixels per inch a width of 470 leaves 330, so each list is 165 wide and the master list starts
  // at 119 + 165 = 284, its design position.
  const Integer w = aWidth - ScaledBy(140, aPixelsPerInch);
  const Integer h = aHeight - ScaledBy(203, aPixelsPerInch);
  const Integer listWidth = w / 2;
  // The field lists take 69 percent of the flexible height and the join list the remainder. The
  // cast truncates: a form height of 398 at 96 pixels per inch gives h = 195, v = 134 and a join
  // list 61 high.
  const auto v = static_cast<Integer>(static_cast<Extended>(h) * 0.69L * f);
  TdaLinkDialogLayout layout;
  layout.Detail = Rect(aDetail.Left, aDetail.Top, aDetail.Left + listWidth, aDetail.Top + v);
  const Integer masterLeft = ScaledBy(119, aPixelsPerInch) + listWidth;
  layout.Master = Rect(masterLeft, aMaster.Top, masterLeft + listWidth, aMaster.Top + v);
  layout.MasterComboLeft = masterLeft + ScaledBy(42, aPixelsPerInch);
  layout.MasterComboWidth = listWidth - ScaledBy(42, aPixelsPerInch);
  layout.MasterLabelLeft = masterLeft;
  layout.AddLeft = ScaledBy(28, aPixelsPerInch) + listWidth;
  const Integer joinTop = v + ScaledBy(70, aPixelsPerInch);
  // The right edge is passed through unchanged, since the list's anchors make it follow the form's
  // width.
  layout.Join = Rect(aJoin.Left, joinTop, aJoin.Right, joinTop + h - v);
  layout.JoinLabelTop = joinTop - ScaledBy(21, aPixelsPerInch);
  layout.DeleteTop = joinTop;
  layout.ClearTop = joinTop + ScaledBy(35, aPixelsPerInch);
  return layout;
}

TdaLinkDataViewDialog::TdaLinkDataViewDialog(TComponent* aOwner) : TdaCustomLinkDataViewDialog(aOwner) {
  SetColor(clBtnFace);
  SetPosition(poScreenCenter);
  SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
  SetWidth(470);
  SetHeight(398);
  // The design size is the smallest the lists and buttons fit in.
  Constraints()->SetMinWidth(470);
  Constraints()->SetMinHeight(398);
  lblDetail = ppPlaceControl<TLabel>(this, this, 12, 14, 165, 13);
  lbxDetail = ppPlaceControl<TListBox>(this, this, 12, 38, 165, 135);
  btnAdd = ppPlaceControl<TButton>(this, this, 193, 84, 75, 25);
  lblMasterDataView = ppPlaceControl<TLabel>(this, this, 284, 14, 165, 13);
  cbxMasterSQL = ppPlaceControl<TComboBox>(this, this, 326, 10, 123, 21);
  cbxMasterSQL->SetStyle(csDropDownList);
  lbxMaster = ppPlaceControl<TListBox>(this, this, 284, 38, 165, 135);
  lblJoin = ppPlaceControl<TLabel>(this, this, 12, 184, 350, 13);
  lbxJoin = ppPlaceControl<TListBox>(this, this, 12, 205, 350, 60);
  btnDelete = ppPlaceControl<TButton>(this, this, 376, 205, 75, 25);
  btnClear = ppPlaceControl<TButton>(this, this, 376, 240, 75, 25);
  Bevel1 = ppPlaceControl<TBevel>(this, this, 12, 275, 438, 2);
  Bevel1->SetShape(bsTopLine);
  rdbIncludeOnly = ppPlaceControl<TRadioButton>(this, this, 16, 296, 25, 17);
  // The radio button carries just its accelerator; the wrapped text sits in a separate label,
  // whose click handler checks the button.
  rdbIncludeOnly->SetCaption("&1");
  lblIncludeOnly = ppPlaceControl<TLabel>(this, this, 47, 298, 314, 30);
  lblIncludeOnly->SetAutoSize(false);
  lblIncludeOnly->SetWordWrap(true);
  rdbIncludeAll = ppPlaceControl<TRadioButton>(this, this, 16, 328, 25, 17);
  rdbIncludeAll->SetCaption("&2");
  lblIncludeAll = ppPlaceControl<TLabel>(this, this, 47, 330, 314, 30);
  lblIncludeAll->SetAutoSize(false);
  lblIncludeAll->SetWordWrap(true);
  btnOK = ppPlaceControl<TButton>(this, this, 376, 306, 75, 23);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = ppPlaceControl<TButton>(this, this, 376, 338, 75, 23);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  btnAdd->OnClick = TNotifyEvent(this, &TdaLinkDataViewDialog::btnAddClick);
  btnDelete->OnClick = TNotifyEvent(this, &TdaLinkDataViewDialog::btnDeleteClick);
  btnClear->OnClick = TNotifyEvent(this, &TdaLinkDataViewDialog::btnClearClick);
  btnOK->OnClick = TNotifyEvent(this, &TdaLinkDataViewDialog::btnOKClick);
  btnCancel->OnClick = TNotifyEvent(this, &TdaLinkDataViewDialog::btnCancelClick);
  cbxMasterSQL->OnChange = TNotifyEvent(this, &TdaLinkDataViewDialog::cbxMasterSQLChange);
  for (TListBox* list : {lbxDetail, lbxMaster, lbxJoin}) list->OnChange = TNotifyEvent(this, &TdaLinkDataViewDialog::ListClick);
  lblIncludeOnly->OnClick = TNotifyEvent(this, &TdaLinkDataViewDialog::lblIncludeOnlyClick);
  lblIncludeAll->OnClick = TNotifyEvent(this, &TdaLinkDataViewDialog::lblIncludeAllClick);
  LanguageChanged();
}

TdaLinkDataViewDialog::~TdaLinkDataViewDialog() { FreeAddedLinks(); }

// The vector is emptied before the loop, so a later call finds nothing to free. Each detail field
// is restored before its link is deleted, because the field is reached through the link. The
// detail query must therefore still exist when the dialog is destroyed with pending links.
void TdaLinkDataViewDialog::FreeAddedLinks() {
  const std::vector<TdaSQLLink*> added = std::move(addedLinks_);
  addedLinks_.clear();
  for (TdaSQLLink* link : added) {
    if (detailSQL_) detailSQL_->RestoreAvailableDetailLinkField(link->DetailField());
    delete link;
  }
}

Integer TdaLinkDataViewDialog::ScreenPixelsPerInch() const { return Screen->PixelsPerInch(); }

// ---- filling ------------------------------------------------------------------------------------

void TdaLinkDataViewDialog::SetMasterSQLList(const std::vector<TdaSQL*>& aList) {
  // masters_ and the combo box items are filled in step, so an item index finds its query. The
  // detail query itself is left out, as it cannot be its own master.
  masters_.clear();
  cbxMasterSQL->Items()->Clear();
  TdaSQL* current = detailSQL_ ? detailSQL_->MasterSQL() : nullptr;
  TdaSQL* chosen = nullptr;
  for (TdaSQL* sql : aList) {
    if (!sql || sql == detailSQL_) continue;
    masters_.push_back(sql);
    cbxMasterSQL->Items()->Add(sql->DataPipelineName());
    if (sql == current) chosen = sql;
  }
  // When the detail's present master is not among the candidates, the first one is proposed and
  // matching fields are linked at once; a master that is found keeps the stored links as they are.
  // FillAll has to come before AutoMatch, which compares the rows of the list boxes.
  const bool propose = !chosen && !masters_.empty();
  if (propose) chosen = masters_.front();
  SetMasterSQL(chosen);
  FillAll();
  if (propose) AutoMatch();
}

bool TdaLinkDataViewDialog::Execute() {
  const bool ok = ShowModal() == mrOk;
  // Closed by the window's own button or key as much as by Cancel: the links as they were.
  if (!ok) btnCancelClick(this);
  return ok;
}

// Null is accepted and means no master. Setting the same query again changes nothing, so the
// detail's lists are invalidated only on a real change.
void TdaLinkDataViewDialog::SetMasterSQL(TdaSQL* aSQL) {
  if (aSQL == masterSQL_ || (aSQL && aSQL == detailSQL_)) return;
  masterSQL_ = aSQL;
  if (detailSQL_) detailSQL_->InvalidateLists(false);
}

void TdaLinkDataViewDialog::FillAll() {
  FillDetailFields();
  FillMasterFields();
  FillLinks();
  SetCaption(ppLoadStrFormat(851, {PipelineNameOf(detailSQL_)}));
  SetLanguageIndex(0);
  LanguageChanged();
  UpdateButtons();
  // Without a detail query the choice falls to including all masters.
  const bool skip = detailSQL_ && detailSQL_->SkipWhenNoRecords();
  rdbIncludeOnly->SetChecked(skip);
  rdbIncludeAll->SetChecked(!skip);
}

void TdaLinkDataViewDialog::FillDetailFields() {
  lblDetail->SetCaption(ppLoadStr(850) + " - " + PipelineNameOf(detailSQL_));
  lbxDetail->Items()->Clear();
  detailRows_.clear();
  if (!detailSQL_) return;
  // A row keeps its field: the rows leave out fields that are details themselves, so a row
  // number is no index into the available fields.
  for (int i = 0; i < detailSQL_->AvailableDetailLinkFieldCount(); ++i) {
    TdaField* field = detailSQL_->AvailableDetailLinkFields(i);
    // With available fields A, B and C, of which B is a detail itself, the rows are A and C: row 1
    // is C, although its available index is 2. AddLink translates the row back through the field
    // pointer.
    if (field->IsDetail()) continue;
    detailRows_.push_back(field);
    lbxDetail->Items()->Add(field->FieldAlias());
  }
}

void TdaLinkDataViewDialog::FillMasterFields() {
  if (!masterSQL_) return;
  String caption = ppLoadStr(849) + " - ";
  lbxMaster->Items()->Clear();
  // Nothing is filtered here, so a row number is also the index into the available master link
  // fields. AddLink and Linkable rely on that.
  for (int i = 0; i < masterSQL_->AvailableMasterLinkFieldCount(); ++i)
    lbxMaster->Items()->Add(masterSQL_->AvailableMasterLinkFields(i)->FieldAlias());
  // With fewer than two candidates there is nothing to choose, so the combo box is hidden and the
  // master's name is appended to the label instead.
  if (masters_.size() < 2) {
    cbxMasterSQL->SetVisible(false);
    caption += masterSQL_->DataPipelineName();
  } else {
    cbxMasterSQL->SetVisible(true);
    const auto at = std::find(masters_.begin(), masters_.end(), masterSQL_);
    cbxMasterSQL->SetItemIndex(at == masters_.end() ? -1 : static_cast<Integer>(at - masters_.begin()));
  }
  lblMasterDataView->SetCaption(caption);
}

// Reads the links the detail query holds now. Pending links are not among them until OK, so
// calling this after AddLink would drop their rows.
void TdaLinkDataViewDialog::FillLinks() {
  lbxJoin->Items()->Clear();
  joinRows_.clear();
  if (!detailSQL_ || !masterSQL_) return;
  for (int i = 0; i < detailSQL_->LinkCount(); ++i) {
    TdaSQLLink* link = detailSQL_->Links(i);
    joinRows_.push_back(link);
    lbxJoin->Items()->Add(link->LinkDisplayText());
  }
}

void TdaLinkDataViewDialog::LanguageChanged() {
  btnAdd->SetCaption(ppLoadStr(260));
  btnDelete->SetCaption(ppLoadStr(124));
  // The message table has no text for it.
  btnClear->SetCaption("&Clear");
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  lblJoin->SetCaption(ppLoadStr(855));
  // Both radio button texts name the two queries, so this method has to run again whenever the
  // master changes, not just when the language does.
  const String master = PipelineNameOf(masterSQL_);
  const String detail = PipelineNameOf(detailSQL_);
  lblIncludeAll->SetCaption(ppLoadStrFormat(856, {master, detail}));
  lblIncludeOnly->SetCaption(ppLoadStrFormat(857, {master, detail}));
}

void TdaLinkDataViewDialog::UpdateButtons() {
  // The kinds of the two fields are not checked here: Add stays enabled for a mismatched pair so
  // that btnAddClick can explain the refusal.
  btnAdd->SetEnabled(masterSQL_ && lbxDetail->ItemIndex() >= 0 && lbxMaster->ItemIndex() >= 0);
  btnDelete->SetEnabled(lbxJoin->ItemIndex() >= 0);
  btnClear->SetEnabled(lbxJoin->Items()->Count() > 0);
}

int TdaLinkDataViewDialog::LinkCount() const { return static_cast<int>(joinRows_.size()); }

TdaSQLLink* TdaLinkDataViewDialog::Links(int aIndex) const {
  // An index outside the rows gives null, which RemoveLink ignores. Delete without a selection
  // (ItemIndex -1) thus does nothing.
  return aIndex >= 0 && aIndex < LinkCount() ? joinRows_[static_cast<std::size_t>(aIndex)] : nullptr;
}

// ---- links --------------------------------------------------------------------------------------

void TdaLinkDataViewDialog::AddLink(int aMasterIndex, int aDetailIndex) {
  // All indexes are checked before anything is created, so a refused call leaves the query and the
  // lists as they were.
  if (!detailSQL_ || !masterSQL_ || aDetailIndex < 0 || aDetailIndex >= static_cast<int>(detailRows_.size())) return;
  if (aMasterIndex < 0 || aMasterIndex >= masterSQL_->AvailableMasterLinkFieldCount()) return;
  const int available = detailSQL_->IndexOfAvailableDetailLinkField(detailRows_[static_cast<std::size_t>(aDetailIndex)]);
  if (available < 0) return;
  auto* link = new TdaSQLLink(nullptr);
  link->SetChildType(daLinkChildType);
  // The braces fix the order: the detail field is created and attached first, then the master
  // field. Both become owned by the link, so deleting a pending link frees them too, and each gets
  // a name unique within it.
  for (TdaField* field : {detailSQL_->CreateDetailLinkField(available), masterSQL_->CreateMasterLinkField(aMasterIndex)}) {
    field->ChangeOwner(link);
    String name;
    link->GetUniqueName(field, name);
    field->SetName(name);
    field->SetParent(link);
  }
  addedLinks_.push_back(link);
  joinRows_.push_back(link);
  lbxJoin->Items()->Add(link->LinkDisplayText());
  // The detail row leaves the vector and the list box together, and later rows move up by one. The
  // master row stays, so one master field can be linked to several detail fields.
  detailRows_.erase(detailRows_.begin() + aDetailIndex);
  lbxDetail->Items()->Delete(aDetailIndex);
}

bool TdaLinkDataViewDialog::Linkable(int aMasterIndex, int aDetailIndex) {
  if (!masterSQL_ || aDetailIndex < 0 || aDetailIndex >= static_cast<int>(detailRows_.size())) return false;
  if (aMasterIndex < 0 || aMasterIndex >= masterSQL_->AvailableMasterLinkFieldCount()) return false;
  return daLinkableTypes(masterSQL_->AvailableMasterLinkFields(aMasterIndex)->DataType(),
                         detailRows_[static_cast<std::size_t>(aDetailIndex)]->DataType());
}

void TdaLinkDataViewDialog::RemoveLink(TdaSQLLink* aLink) {
  const auto row = std::find(joinRows_.begin(), joinRows_.end(), aLink);
  if (!aLink || row == joinRows_.end() || !detailSQL_) return;
  // The row number is taken from the iterator before the erase below makes it invalid.
  lbxJoin->Items()->Delete(static_cast<Integer>(row - joinRows_.begin()));
  joinRows_.erase(row);
  // A pending link is destroyed at once, after its detail field has been given back. A stored link
  // must survive until OK or Cancel, so it only moves to removedLinks_.
  if (const auto added = std::find(addedLinks_.begin(), addedLinks_.end(), aLink); added != addedLinks_.end()) {
    addedLinks_.erase(added);
    detailSQL_->RestoreAvailableDetailLinkField(aLink->DetailField());
    delete aLink;
  } else {
    aLink->SetParent(nullptr);
    removedLinks_.push_back(aLink);
  }
  // The field is back among the available ones, at its own place.
  FillDetailFields();
}

void TdaLinkDataViewDialog::AutoMatch() {
  bool added = false;
  // AddLink deletes the detail row but no master row, so m stays valid, and the break leaves the
  // inner loop before the shifted rows are read. With masters CustNo and Name and details CUSTNO
  // and Name, m = 0 links row 0, Name moves up to row 0, and m = 1 links it there. SameText
  // ignores case.
  for (int m = 0; m < lbxMaster->Items()->Count(); ++m) {
    const String alias = lbxMaster->Items()->Strings(m);
    for (int d = 0; d < lbxDetail->Items()->Count(); ++d)
      if (SameText(lbxDetail->Items()->Strings(d), alias) && Linkable(m, d)) {
        AddLink(m, d);
        added = true;
        break;
      }
  }
  if (added) UpdateButtons();
}

// ---- the user's moves ---------------------------------------------------------------------------

void TdaLinkDataViewDialog::ListClick(TObject*) { UpdateButtons(); }

void TdaLinkDataViewDialog::btnAddClick(TObject*) {
  const Integer detail = lbxDetail->ItemIndex();
  const Integer master = lbxMaster->ItemIndex();
  if (masterSQL_ && detail >= 0 && master >= 0) {
    if (Linkable(master, detail)) {
      AddLink(master, detail);
    } else {
      ppShowMessageDialog(Caption(),
                          daUnlinkableTypesMessage(masterSQL_->AvailableMasterLinkFields(master),
                                                   detailRows_[static_cast<std::size_t>(detail)]),
                          mtWarning, TMsgDlgButtons{mbOK});
    }
  }
  UpdateButtons();
}

void TdaLinkDataViewDialog::btnDeleteClick(TObject*) {
  RemoveLink(Links(lbxJoin->ItemIndex()));
  UpdateButtons();
}

void TdaLinkDataViewDialog::btnClearClick(TObject*) {
  // Runs backwards because RemoveLink shortens the rows. Counting up over three links would remove
  // the first, then the third, and stop with the second still there.
  for (int i = LinkCount() - 1; i >= 0; --i) RemoveLink(Links(i));
  UpdateButtons();
}

void TdaLinkDataViewDialog::cbxMasterSQLChange(TObject*) {
  const Integer index = cbxMasterSQL->ItemIndex();
  if (index < 0 || index >= static_cast<Integer>(masters_.size())) return;
  TdaSQL* chosen = masters_[static_cast<std::size_t>(index)];
  // Choosing the present master again must not clear its links.
  if (chosen == masterSQL_) return;
  // The order matters. The master's fields are listed first, then the links to the former master
  // are removed, which also returns their detail fields to the list, and only then can AutoMatch
  // pair the two lists. The captions follow because they name the master.
  SetMasterSQL(chosen);
  FillMasterFields();
  btnClearClick(this);
  AutoMatch();
  LanguageChanged();
}

void TdaLinkDataViewDialog::lblIncludeOnlyClick(TObject*) { rdbIncludeOnly->SetChecked(true); }

void TdaLinkDataViewDialog::lblIncludeAllClick(TObject*) { rdbIncludeAll->SetChecked(true); }

void TdaLinkDataViewDialog::btnOKClick(TObject*) {
  if (!detailSQL_) return;
  const std::vector<TdaSQLLink*> removed = std::move(removedLinks_);
  removedLinks_.clear();
  for (TdaSQLLink* link : removed) {
    // Back under the query first, so that its colours are taken back as it goes.
    link->SetParent(detailSQL_);
    detailSQL_->RemoveLink(link);
  }
  // Emptied before the links change owner, so that the destructor does not delete links the query
  // now holds.
  const std::vector<TdaSQLLink*> added = std::move(addedLinks_);
  addedLinks_.clear();
  for (TdaSQLLink* link : added) {
    // The taken field is kept out of the available ones by the link from now on.
    detailSQL_->RestoreAvailableDetailLinkField(link->DetailField());
    link->ChangeOwner(detailSQL_);
    String name;
    detailSQL_->GetUniqueName(link, name);
    link->SetName(name);
    link->SetParent(detailSQL_);
    // The link's fields take the SQL names that the queries now have under the same alias. Where
    // no field with that alias is found, the name given at creation stays.
    if (masterSQL_)
      if (TdaField* master = masterSQL_->FindFieldByAlias(link->MasterField()->Alias()))
        link->MasterField()->SetSQLFieldName(master->SQLFieldName());
    if (TdaField* detail = detailSQL_->FindFieldByAlias(link->DetailField()->Alias()))
      link->DetailField()->SetSQLFieldName(detail->SQLFieldName());
  }
  // The detail query's own master changes only here, so switching masters in the dialog needs no
  // undoing on Cancel. With no links left the query ends up without a master.
  detailSQL_->SetMasterSQL(lbxJoin->Items()->Count() > 0 ? masterSQL_ : nullptr);
  detailSQL_->SetSkipWhenNoRecords(rdbIncludeOnly->Checked());
}

// After the Cancel button, Execute calls this a second time; both vectors are empty by then, so
// the repeat has no effect.
void TdaLinkDataViewDialog::btnCancelClick(TObject*) {
  FreeAddedLinks();
  const std::vector<TdaSQLLink*> removed = std::move(removedLinks_);
  removedLinks_.clear();
  for (TdaSQLLink* link : removed) link->SetParent(detailSQL_);
}

// ---- the window ---------------------------------------------------------------------------------

void TdaLinkDataViewDialog::Activate() {
  // A form can be activated many times, and scaling again would compound: at 120 pixels per inch a
  // width of 470 becomes 588, and a second pass would make it 735.
  if (!scaled_) {
    scaled_ = true;
    const Integer ppi = ScreenPixelsPerInch();
    // The size first: a raised minimum would already have enlarged it.
    SetWidth(ScaledBy(Width(), ppi));
    SetHeight(ScaledBy(Height(), ppi));
    Constraints()->SetMinWidth(ScaledBy(Constraints()->MinWidth(), ppi));
    Constraints()->SetMinHeight(ScaledBy(Constraints()->MinHeight(), ppi));
    // Anchors carry what ApplyLayout does not place: the bevel, the radio buttons and their
    // labels, OK and Cancel, the horizontal position of Delete and Clear, and the right edge of
    // the join list.
    lbxDetail->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    lbxJoin->SetAnchors(TAnchors{akLeft, akTop, akRight});
    btnDelete->SetAnchors(TAnchors{akTop, akRight});
    btnClear->SetAnchors(TAnchors{akTop, akRight});
    Bevel1->SetAnchors(TAnchors{akLeft, akRight, akBottom});
    for (TControl* control : std::initializer_list<TControl*>{rdbIncludeOnly, lblIncludeOnly, rdbIncludeAll, lblIncludeAll})
      control->SetAnchors(TAnchors{akLeft, akBottom});
    btnOK->SetAnchors(TAnchors{akRight, akBottom});
    btnCancel->SetAnchors(TAnchors{akRight, akBottom});
    // As a window system sizes a window it shows.
    ApplyLayout();
  }
  inherited::Activate();
}

void TdaLinkDataViewDialog::Resize() {
  inherited::Resize();
  ApplyLayout();
}

void TdaLinkDataViewDialog::ApplyLayout() {
  // Setting the size in the constructor can lead here through Resize before the controls exist.
  if (!lbxDetail || !lbxJoin) return;
  // Of the present bounds the layout uses only edges that it returns unchanged; the rest is worked
  // out from the form's size, so repeated resizing does not add up rounding errors.
  const TdaLinkDialogLayout layout =
      daLinkDialogLayout(Width(), Height(), ScreenPixelsPerInch(), lbxDetail->BoundsRect(), lbxMaster->BoundsRect(),
                         lbxJoin->BoundsRect());
  lbxDetail->SetBoundsRect(layout.Detail);
  lbxMaster->SetBoundsRect(layout.Master);
  cbxMasterSQL->SetLeft(layout.MasterComboLeft);
  cbxMasterSQL->SetWidth(layout.MasterComboWidth);
  lblMasterDataView->SetLeft(layout.MasterLabelLeft);
  btnAdd->SetLeft(layout.AddLeft);
  lbxJoin->SetBoundsRect(layout.Join);
  lblJoin->SetTop(layout.JoinLabelTop);
  btnDelete->SetTop(layout.DeleteTop);
  btnClear->SetTop(layout.ClearTop);
}

void RegisterLinkDataViewDialog() {
  // The base class is the key under which this form is registered, and unregistering has to name
  // the same class.
  RegisterReplaceableForm(TdaCustomLinkDataViewDialog::StaticClass(), TdaLinkDataViewDialog::StaticClass());
}

void UnregisterLinkDataViewDialog() { UnregisterReplaceableForm(TdaCustomLinkDataViewDialog::StaticClass()); }
