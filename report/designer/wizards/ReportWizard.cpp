// The report wizard's generation: bands and groups first, then the style and layout objects
// (which look at the bands made so far), the title, the date and page number, one data
// component and label per chosen field, their places, the layout's decoration and last the
// style, so that the layout's lines take the style's colour and width.
#include "report/designer/wizards/ReportWizard.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/designer/pictures/PageCornerBitmap.h"
#include "report/designer/wizards/ReportWizardDialog.h"
#include "platform/gui/Dialogs.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DBText.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/Group.h"
#include "report/engine/Line.h"
#include "report/engine/Memo.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/Shape.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Text.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace {

// Null when the entry carries no object or one that is not a field.
TppField* FieldAt(TStrings& aList, int aIndex) { return dynamic_cast<TppField*>(aList.Objects(aIndex)); }

int IndexOfField(TStrings& aList, TppField* aField) { return aList.IndexOfObject(aField); }

// A field under its place in the header or detail order. Keys are compared as numbers, and
// the sort is stable, so equal keys keep the order of SelectedFields.
struct TKeyedField {
  Integer key;
  TppField* field;
};

void SortByKey(std::vector<TKeyedField>& aList) {
  std::stable_sort(aList.begin(), aList.end(), [](const TKeyedField& a, const TKeyedField& b) { return a.key < b.key; });
}

Integer RightOf(TppComponent* aComponent) { return aComponent->spLeft() + aComponent->spWidth(); }
Integer BottomOf(TppComponent* aComponent) { return aComponent->spTop() + aComponent->spHeight(); }

// A component of the class made for the report and placed in the band.
template <class T>
T* NewComponent(TppCustomReport* aReport, TppBand* aBand) {
  // Null when the report makes no component or one of another class. Callers here use the result
  // unchecked, so T must be a class that ppCreateReportComponent can make.
  auto* component = dynamic_cast<T*>(ppCreateReportComponent(aReport, T::StaticClass()));
  if (component) component->SetBand(aBand);
  return component;
}

// Band heights as the decoration leaves them: 5 below the lowest component, 0 for none.
struct TExtent {
  Integer top, left, bottom;
};

TExtent ExtentOf(TppBand* aBand, const std::vector<TppComponent*>& aComponents) {
  // Top and left start at the band's far edges so that the first component lowers them. An empty
  // band keeps bottom at 0, which DecorateBand reads as nothing to decorate.
  TExtent extent{aBand->GetSpHeight(), aBand->GetSpWidth(), 0};
  for (TppComponent* component : aComponents) {
    extent.bottom = std::max(extent.bottom, BottomOf(component));
    extent.top = std::min(extent.top, component->spTop());
    extent.left = std::min(extent.left, component->spLeft());
  }
  return extent;
}

// Returns a copy of the list, so callers can add lines and shapes to the band while walking it
// without meeting the new ones.
std::vector<TppComponent*> ComponentsOf(TppBand* aBand) {
  std::vector<TppComponent*> components;
  for (int i = 0; i < aBand->GetObjectCount(); ++i) components.push_back(aBand->GetObject(i));
  return components;
}

// The installed factory; the plain one once none is installed any more.
const TppLayoutFactory* Factory() {
  static const TppLayoutFactory plain;
  // Asked anew on each call, because UnregisterReportWizards takes the installed factory away.
  return ppLayoutFactory() ? ppLayoutFactory() : &plain;
}

}  // namespace

TppReportWizard::TppReportWizard(TComponent* AOwner) : TppCustomReportWizard(AOwner) {
  Caption = GetDescription(StaticClass());
}

TppReportWizard::~TppReportWizard() = default;

String TppReportWizard::GetDescription(TClass) { return ppLoadStr(620); }

std::unique_ptr<TBitmap> TppReportWizard::GetGlyph(TClass) { return ppLoadBitmap("PPREPORTWIZARD"); }

bool TppReportWizard::Execute() {
  DataNames.Clear();
  DoGetDataNames(&DataNames);
  // The extra entry takes index 0, so the first name delivered by DoGetDataNames sits at 1.
  // PrepareDialog relies on this when it picks a default.
  DataNames.Insert(0, ppLoadStr(343));
  dialog_ = std::make_unique<TppReportWizardDialog>(nullptr);
  dialog_->SetWizard(this);
  dialog_->LanguageChanged();
  // Must be set before ShowModal, since this handler lets DoValidateName hold the dialog open.
  dialog_->OnCloseQuery = TCloseQueryEvent(this, &TppReportWizard::DialogCloseQuery);
  // A run produced something only when the host supplied a report and it was generated.
  bool generated = false;
  try {
    PrepareDialog();
    if (dialog_->ShowModal() == mrOk) {
      // Cleared first so that a report left from an earlier run is not generated into again when
      // the host supplies none.
      Report = nullptr;
      DoCreateReport(DataName(), Report);
      if (Report) {
        Report->CreateDefaultBands();
        Generate();
        // Read while the dialog still exists; it is freed below on both ways out.
        if (dialog_->rbPreview->Checked()) SetResultKind(2);
        else if (dialog_->rbDesign->Checked()) SetResultKind(1);
        generated = true;
      }
    }
  } catch (...) {
    // Many methods take a non-null dialog_ as a sign that the dialog is up, so it must not outlive
    // the run, even when generation throws.
    dialog_.reset();
    throw;
  }
  dialog_.reset();
  return generated;
}

// Changing the data drops the selection, the groups and the work records, because they refer to
// fields of the former data. The lists are cleared before DoGetFields refills AllFields, and with
// a dialog open its list boxes are then rebuilt from the new state.
void TppReportWizard::SetDataName(const String& aName) {
  TppCustomReportWizard::SetDataName(aName);
  SelectedFields.Clear();
  GroupFields.Clear();
  AllFields.Clear();
  work_.clear();
  DoGetFields(aName, &AllFields);
  if (dialog_) {
    // The selected list is emptied here and the group lists next, which find no selected field and
    // so come out empty.
    RefreshFieldLists();
    RebuildGroupLists();
  }
}

void TppReportWizard::SelectField(TppField* aField) {
  // Entries pair the field's alias with the field object. Duplicates are found by object, so two
  // fields with the same alias can both be selected.
  if (aField && IndexOfField(SelectedFields, aField) < 0) SelectedFields.AddObject(aField->FieldAlias(), aField);
}

void TppReportWizard::DeselectField(TppField* aField) {
  const int index = IndexOfField(SelectedFields, aField);
  if (index >= 0) SelectedFields.Delete(index);
  // A field that is no longer selected may not stay a group, so GroupFields stays within
  // SelectedFields.
  DeselectGroup(aField);
}

void TppReportWizard::SelectGroup(TppField* aField) {
  // Ignores null, a fourth group and a field already grouped. MoveGroups compares the lists
  // afterwards to learn which fields were refused.
  if (aField && GroupFields.Count() < 3 && IndexOfField(GroupFields, aField) < 0)
    GroupFields.AddObject(aField->FieldAlias(), aField);
}

void TppReportWizard::DeselectGroup(TppField* aField) {
  const int index = IndexOfField(GroupFields, aField);
  if (index >= 0) GroupFields.Delete(index);
}

Integer TppReportWizard::SelectOrder(TppField* aField) const {
  // The position in the selection, from 0, or -1 for a field not selected. The cast only allows
  // the lookup in a const method; nothing is changed.
  return const_cast<TStringList&>(SelectedFields).IndexOfObject(aField);
}

Integer TppReportWizard::GroupOrder(TppField* aField) const {
  // The nesting level, 0 for the outermost group, or -1 for a field that is no group.
  return const_cast<TStringList&>(GroupFields).IndexOfObject(aField);
}

// ---- the dialog ----

namespace {

void DrawPicture(TImage* aImage, TClass aPicture) {
  // Without a picture class the image keeps what it shows.
  if (!aPicture) return;
  TppMetaBitmap::AssignToBitmap(aPicture, aImage->Picture()->Bitmap());
  aImage->Invalidate();
}

// The first and last index of the entries concerned, -1 when none.
std::vector<int> Concerned(TListBox* aList, bool aAll) {
  // Indexes come out in ascending order. The move methods rely on it: the first and last are read
  // from the ends, and deleting backwards keeps the rest valid.
  std::vector<int> indexes;
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aAll || aList->Selected(i)) indexes.push_back(i);
  return indexes;
}

// After a move: the source's current entry is the one now at the first moved index; when the
// moved entries had reached its end, its last entry (the field lists) or its first (the group
// lists, aBackToFirst).
void SettleSource(TListBox* aSource, int aFirst, bool aReachedEnd, bool aBackToFirst = false) {
  // The count is the one after the move. Moving entries 1 and 2 out of five leaves three, with 1
  // current. Moving 3 and 4 reached the end, so entry 2 becomes current, or 0 with aBackToFirst.
  const int count = aSource->Items()->Count();
  if (count == 0) return;
  int current = aReachedEnd || aFirst >= count ? count - 1 : aFirst;
  if (aReachedEnd && aBackToFirst) current = 0;
  aSource->SetItemIndex(current);
  // The item index alone is not enough, because Concerned reads Selected for the next move.
  aSource->SetSelected(current, true);
}

}  // namespace

// Gives -1 while no dialog is up.
Integer TppReportWizard::PageIndex() const { return dialog_ ? dialog_->nbkPages->PageIndex() : -1; }

// Puts the new dialog into its starting state. It needs dialog_ set, and the data name is settled
// before the layout and orientation pictures, because HasGroups chooses which of the two picture
// sets they go to.
void TppReportWizard::PrepareDialog() {
  TppReportWizardDialog& d = *dialog_;
  d.nbkPages->SetPageIndex(0);
  DrawPicture(d.imgFields, TppWizardFieldsBitmap::StaticClass());
  DrawPicture(d.imgGroups, TppGroupsPageBitmap::StaticClass());
  DrawPicture(d.imgFinish, TppWizardFinishBitmap::StaticClass());
  const std::pair<TRadioButton*, Integer> tags[] = {
      {d.rbVertical, rlVertical}, {d.rbTabular, rlTabular},   {d.rbStepped, rlStepped},       {d.rbBlock, rlBlock},
      {d.rbOutline1, rlOutline1}, {d.rbOutline2, rlOutline2}, {d.rbAlignLeft1, rlAlignLeft1}, {d.rbAlignLeft2, rlAlignLeft2},
      {d.rbPortrait[0], 0},       {d.rbPortrait[1], 0},       {d.rbLandscape[0], 1},          {d.rbLandscape[1], 1}};
  // Each button carries the number of its layout or orientation, 0 for portrait and 1 for
  // landscape.
  for (const auto& [button, tag] : tags) button->SetTag(tag);
  SelectStyle(rsCorporate);
  // Uses the enumeration value as the list index, so the styles in the list box must stand in
  // enumeration order; Corporate is entry 3.
  d.lbxStyles->SetItemIndex(StyleType);
  d.cbxDataNames->Items()->Assign(&DataNames);
  const int named = DataNames.IndexOf(DataName());
  if (!DataName().empty() && named >= 0) {
    d.cbxDataNames->SetItemIndex(named);
    // Called although the name is unchanged, because this also loads the fields and fills the
    // lists.
    SetDataName(DataName());
  } else if (DataNames.Count() > 1) {
    // Entry 0 is the one Execute inserted, so the first name from the host is 1.
    d.cbxDataNames->SetItemIndex(1);
    SetDataName(DataNames.Strings(1));
  } else {
    d.cbxDataNames->SetItemIndex(-1);
  }
  SelectLayout(rlTabular);
  SelectOrientation(0);
  UpdateButtons();
  d.lblTitle->SetVisible(AskForTitle);
  d.edtTitle->SetVisible(AskForTitle);
}

// Needs an open dialog. It empties only the list box of selected fields; SetDataName has already
// cleared SelectedFields, and the two must agree.
void TppReportWizard::RefreshFieldLists() {
  TppReportWizardDialog& d = *dialog_;
  d.lbxAvailable->Items()->Assign(&AllFields);
  if (d.lbxAvailable->Items()->Count() > 0) {
    d.lbxAvailable->SetItemIndex(0);
    d.lbxAvailable->SetSelected(0, true);
  }
  d.lbxSelected->Items()->Clear();
  UpdateButtons();
}

// Starts the grouping over: earlier groups are dropped and the available list is refilled with the
// sortable fields among those selected, in the order of AllFields.
void TppReportWizard::RebuildGroupLists() {
  GroupFields.Clear();
  if (!dialog_) return;
  TppReportWizardDialog& d = *dialog_;
  d.lbxGroupAvailable->Items()->Clear();
  d.lbxGroups->Items()->Clear();
  for (int i = 0; i < AllFields.Count(); ++i) {
    TppField* field = FieldAt(AllFields, i);
    if (field && field->Sortable() && SelectedFields.IndexOf(field->FieldAlias()) >= 0)
      d.lbxGroupAvailable->Items()->AddObject(field->FieldAlias(), field);
  }
  // Drawn after both lists are filled, since the picture is made from their entries.
  DrawGroupsPicture();
  UpdateButtons();
  if (d.lbxGroupAvailable->Items()->Count() > 0) d.lbxGroupAvailable->SetItemIndex(0);
}

void TppReportWizard::UpdateButtons() {
  if (!dialog_) return;
  TppReportWizardDialog& d = *dialog_;
  const Integer page = d.nbkPages->PageIndex();
  d.btnBack->SetEnabled(page > 0);
  d.btnNext->SetEnabled(page < 5);
  const bool available = d.lbxAvailable->Items()->Count() > 0;
  const bool selected = d.lbxSelected->Items()->Count() > 0;
  d.btnSelect->SetEnabled(available);
  d.btnSelectAll->SetEnabled(available);
  d.btnDeselect->SetEnabled(selected);
  d.btnDeselectAll->SetEnabled(selected);
  // Disabled from three groups on, matching the limit in SelectGroup.
  d.btnGroupSelect->SetEnabled(d.lbxGroupAvailable->Items()->Count() > 0 && GroupFields.Count() <= 2);
  d.btnGroupDeselect->SetEnabled(d.lbxGroups->Items()->Count() > 0);
}

// Moves by one page and steps over the layout page that does not apply: page 2 serves reports
// without groups, page 3 those with groups. From page 1 with groups, Next aims at 2 and lands on
// 3; from page 4 without groups, Back aims at 3 and lands on 2.
void TppReportWizard::GoPage(Integer aDelta) {
  TppReportWizardDialog& d = *dialog_;
  Integer target = d.nbkPages->PageIndex() + aDelta;
  if (target == 1) {
    if (SelectedFields.Count() == 0) {
      MessageDlg(ppLoadStr(608), mtInformation, TMsgDlgButtons{mbOK});
      return;
    }
    // Reached when the aim itself is page 1. Going back from page 3 aims at 2 and is moved on to 1
    // below, so that way the groups are kept.
    RebuildGroupLists();
    LayoutType = rlTabular;
  } else if (target == 2) {
    // With groups the group layouts apply, starting with Stepped and its pictures. Without
    // them the simple layout shown stays the one chosen.
    if (HasGroups()) {
      // Adding the same delta again skips the page in the direction of travel, so Back from 3 ends
      // at 1.
      target += aDelta;
      if (LayoutType == rlVertical || LayoutType == rlTabular) {
        SelectLayout(rlStepped);
        SelectOrientation(Orientation);
      }
    }
  } else if (target == 3) {
    if (!HasGroups()) target += aDelta;
  } else if (target == 5) {
    d.edtTitle->SetText(DataName() + "-1 Report");
  }
  // Back on the first page and Next on the last one change nothing.
  if (target < 0 || target > 5) return;
  d.nbkPages->SetPageIndex(target);
  // One control per page, in page order, so the array must have an entry for each of the pages 0
  // to 5.
  TWinControl* const focus[] = {d.cbxDataNames, d.lbxGroupAvailable, d.grpLayout[0], d.grpLayout[1], d.lbxStyles,
                                AskForTitle ? static_cast<TWinControl*>(d.edtTitle) : d.rbPreview};
  // Tested after the page change, since a control on a page not shown cannot take the focus.
  if (focus[target]->CanFocus()) d.SetActiveControl(focus[target]);
  UpdateButtons();
}

void TppReportWizard::SelectLayout(TppReportLayoutType aLayout) {
  // Image 0 belongs to the page for simple layouts, image 1 to the page for group layouts.
  if (dialog_) DrawPicture(dialog_->imgLayout[HasGroups() ? 1 : 0], ppLayoutBitmapClass(aLayout));
  LayoutType = aLayout;
}

void TppReportWizard::SelectOrientation(Integer aOrientation) {
  Orientation = static_cast<Byte>(aOrientation);
  if (!dialog_) return;
  TClass picture = aOrientation == 0   ? TppPortraitBitmap::StaticClass()
                   : aOrientation == 1 ? TppLandscapeBitmap::StaticClass()
                                       : nullptr;
  // A value other than 0 or 1 gives no class, and DrawPicture then leaves the old picture.
  DrawPicture(dialog_->imgOrientation[HasGroups() ? 1 : 0], picture);
}

void TppReportWizard::SelectStyle(TppReportStyleType aStyle) {
  if (dialog_) DrawPicture(dialog_->imgStyle, ppStyleBitmapClass(aStyle));
  StyleType = aStyle;
}

void TppReportWizard::FinishClick() {
  // The title must be stored before the modal result is set, because DialogCloseQuery passes
  // ReportText on for validation.
  ReportText = dialog_->edtTitle->Text();
  SetResultKind(dialog_->rbPreview->Checked() ? 2 : 1);
  dialog_->SetModalResult(mrOk);
}

void TppReportWizard::DialogCloseQuery(TObject*, bool& CanClose) {
  // Cancel skips the check, so a name that would be refused cannot keep the user in the dialog.
  if (dialog_->ModalResult() != mrCancel) DoValidateName(ReportText, CanClose);
}

// Serves both directions. An entry whose text is not yet in SelectedFields is selected and any
// other is deselected, so the call needs no flag. The indexes refer to the source list as it was,
// and therefore the fields are updated and the entries copied before anything is deleted.
void TppReportWizard::MoveFields(TListBox* aSource, TListBox* aTarget, bool aAll) {
  const std::vector<int> indexes = Concerned(aSource, aAll);
  if (indexes.empty()) return;
  const bool reachedEnd = indexes.back() == aSource->Items()->Count() - 1;
  for (int index : indexes) {
    auto* field = dynamic_cast<TppField*>(aSource->Items()->Objects(index));
    if (SelectedFields.IndexOf(aSource->Items()->Strings(index)) < 0) SelectField(field);
    else DeselectField(field);
  }
  std::vector<std::pair<String, TObject*>> moved;
  for (int index : indexes) moved.emplace_back(aSource->Items()->Strings(index), aSource->Items()->Objects(index));
  // From the back, so that the remaining indexes stay right: with 1 and 3, deleting 1 first would
  // make 3 point at the wrong entry.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) aSource->Items()->Delete(*it);
  // Appends in source order, as SelectField does, so lbxSelected and SelectedFields have the same
  // order. MoveField depends on that.
  for (const auto& [text, field] : moved) aTarget->Items()->AddObject(text, field);
  UpdateButtons();
  aTarget->SetItemIndex(aTarget->Items()->Count() - 1);
  SettleSource(aSource, indexes.front(), reachedEnd);
  if (aSource->CanFocus()) aSource->SetFocus();
}

// Changes GroupFields first and then makes the list boxes follow it. With two groups made and
// three entries selected, the first entry becomes the third group and the other two are refused.
void TppReportWizard::MoveGroups(TListBox* aSource, TListBox* aTarget) {
  const std::vector<int> indexes = Concerned(aSource, false);
  if (indexes.empty()) return;
  const bool reachedEnd = indexes.back() == aSource->Items()->Count() - 1;
  for (int index : indexes) {
    auto* field = dynamic_cast<TppField*>(aSource->Items()->Objects(index));
    if (aTarget == dialog_->lbxGroups) SelectGroup(field);
    else DeselectGroup(field);
  }
  // Entries the three-group limit kept out stay where they were.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    auto* field = dynamic_cast<TppField*>(aSource->Items()->Objects(*it));
    // Looks at the outcome instead of the request: an entry leaves the source only when its field
    // ended on the target's side.
    const bool inGroups = IndexOfField(GroupFields, field) >= 0;
    if (inGroups != (aTarget == dialog_->lbxGroups)) continue;
    aSource->Items()->Delete(*it);
  }
  aTarget->Items()->Clear();
  if (aTarget == dialog_->lbxGroups) {
    aTarget->Items()->Assign(&GroupFields);
  } else {
    // Refilled in the order of AllFields, so a field taken out of the groups returns to its usual
    // place and not to the end.
    for (int i = 0; i < AllFields.Count(); ++i) {
      TppField* field = FieldAt(AllFields, i);
      if (field && field->Sortable() && IndexOfField(SelectedFields, field) >= 0 && IndexOfField(GroupFields, field) < 0)
        aTarget->Items()->AddObject(field->FieldAlias(), field);
    }
  }
  DrawGroupsPicture();
  UpdateButtons();
  SettleSource(aSource, indexes.front(), reachedEnd, true);
}

void TppReportWizard::MoveField(Integer aDelta) {
  TListBox* list = dialog_->lbxSelected;
  const int current = list->ItemIndex();
  const int target = current + aDelta;
  // A current index of -1 means nothing is selected. At either end of the list the move is
  // ignored.
  if (current < 0 || target < 0 || target >= list->Items()->Count()) return;
  list->Items()->Move(current, target);
  // The same move in both lists keeps them parallel. SelectedFields gives the order of the columns
  // in PlaceFields.
  SelectedFields.Move(current, target);
  list->SetItemIndex(target);
}

void TppReportWizard::MoveGroup(Integer aDelta) {
  TListBox* list = dialog_->lbxGroups;
  const int current = list->ItemIndex();
  const int target = current + aDelta;
  if (current < 0 || target < 0 || target >= list->Items()->Count()) return;
  list->Items()->Move(current, target);
  // The list's order is the nesting: the groups are made in this order.
  GroupFields.Move(current, target);
  list->SetItemIndex(target);
  DrawGroupsPicture();
}

// The groups picture with one box per group, stepped in, and the detail box listing the fields
// still available.
void TppReportWizard::DrawGroupsPicture() {
  // SetDataName can also run without a dialog, and then there is nothing to draw on.
  if (!dialog_) return;
  TImage* image = dialog_->imgGroups;
  TBitmap* bitmap = image->Picture()->Bitmap();
  // Copies the plain picture again on each call, which wipes the boxes of the previous drawing.
  TppMetaBitmap::AssignToBitmap(TppGroupsPageBitmap::StaticClass(), bitmap);
  TCanvas* canvas = bitmap->Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Font()->SetName("MS Sans Serif");
  canvas->Font()->SetSize(8);
  canvas->Font()->SetStyle({fsBold});
  canvas->Font()->SetColor(clBlue);
  const int groups = dialog_->lbxGroups->Items()->Count();
  for (int i = 0; i < groups; ++i) {
    // Each level is 7 further in and 30 further down: the third group (i = 2) starts at 30, 72.
    const Integer left = 16 + 7 * i, top = 12 + 30 * i;
    // The outermost box stops 7 short of the right edge, and its right side starts 7 lower, which
    // leaves the corner at the top right free. The inner boxes run to 224.
    const Integer right = i == 0 ? 224 - 7 : 224;
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(left, top + 25);
    canvas->LineTo(left, top);
    canvas->LineTo(right, top);
    canvas->MoveTo(224, top + (i == 0 ? 7 : 0));
    canvas->LineTo(224, top + 25);
    canvas->TextOut(left + 2, top + 2, dialog_->lbxGroups->Items()->Strings(i));
  }
  // The detail box is one more step after the last group: with three groups it starts at 37, 102,
  // and it runs down to 254. Without groups it is the outermost box and leaves the corner free
  // itself.
  const Integer left = 16 + 7 * groups, top = 12 + 30 * groups;
  canvas->Font()->SetStyle({});
  canvas->Font()->SetColor(clBlack);
  canvas->Pen()->SetColor(clBlack);
  canvas->MoveTo(left, 254);
  canvas->LineTo(left, top);
  canvas->LineTo(groups == 0 ? 224 - 7 : 224, top);
  canvas->MoveTo(224, top + (groups == 0 ? 7 : 0));
  canvas->LineTo(224, 254);
  const Integer lineHeight = canvas->TextHeight("W") + 4;
  Integer x = left + 2, y = top + 2;
  if (y + lineHeight <= 254) {
    TStrings* available = dialog_->lbxGroupAvailable->Items();
    for (int i = 0; i < available->Count(); ++i) {
      const String text = available->Strings(i) + (i + 1 < available->Count() ? ", " : "");
      // Starts a new line when the text would pass the right edge. The second test keeps a text
      // that is too wide even alone from leaving an empty line before it.
      if (x + canvas->TextWidth(text) > 224 && x > left + 2) {
        x = left + 2;
        y += lineHeight;
        if (y + lineHeight > 254) {
          canvas->TextOut(x, y, text);
          break;
        }
      }
      canvas->TextOut(x, y, text);
      x += canvas->TextWidth(text);
    }
  }
  image->Invalidate();
}

// ---- generation ----

void TppReportWizard::Generate() {
  if (!Report) return;
  // The records hold pointers to components and groups of an earlier run.
  work_.clear();
  Report->BeginUpdate();
  try {
    // Set before the steps below that read band widths to place fields, lines and the page number.
    Report->PrinterSetup()->SetOrientation(Orientation == 1 ? poLandscape : poPortrait);
    PrepareBands();
    CreateGroups();
    CreateStyleAndLayout();
    CreateTitle();
    CreateDateAndPageNumber();
    CreateFieldComponents();
    PlaceFields();
    DecorateBands();
    StyleBands();
  } catch (...) {
    // style_ and layout_ exist only while a generation runs. On failure they are dropped, the
    // update is closed so that the report does not stay locked, and the report is marked modified
    // because bands and components may already have been added.
    style_.reset();
    layout_.reset();
    Report->EndUpdate();
    Report->SetModified(true);
    throw;
  }
  style_.reset();
  layout_.reset();
  Report->EndUpdate();
  Report->SetModified(true);
}

// The title (and for a child report the summary) 50 high, made when missing; a child report
// prints without page header and footer. A main report without a footer gets one, since the
// date and page number go there.
void TppReportWizard::PrepareBands() {
  const auto ensure = [this](Integer aKind) {
    TppBand* band = Report->FindBand(aKind);
    if (band) {
      band->SetSpHeight(50);
      return;
    }
    band = Report->NewBandOfKind(aKind);
    // A new band belongs to the report only after this call.
    band->SetReport(Report);
  };
  ensure(ppBandKindNo::Title);
  if (Report->Is<TppChildReport>()) {
    ensure(ppBandKindNo::Summary);
    // Deleting null does nothing, so a child report that lacks one of these bands needs no test.
    delete Report->FindBand(ppBandKindNo::Header);
    delete Report->FindBand(ppBandKindNo::Footer);
  } else if (!Report->FindBand(ppBandKindNo::Footer)) {
    Report->NewBandOfKind(ppBandKindNo::Footer)->SetReport(Report);
  }
  // The later steps use DetailBand without a test, so one must exist from here on.
  if (!Report->FindBand(ppBandKindNo::Detail)) Report->NewBandOfKind(ppBandKindNo::Detail)->SetReport(Report);
}

void TppReportWizard::CreateGroups() {
  // Groups and their bands get the report's own owner, or the report itself when it has none.
  TComponent* owner = Report->Owner() ? Report->Owner() : Report;
  // Goes through GroupFields in order, so the first becomes the outermost group, number 0.
  // ApplyLayout and GroupOrder count the same way.
  for (int i = 0; i < GroupFields.Count(); ++i) {
    TppField* field = FieldAt(GroupFields, i);
    auto* group = new TppGroup(owner);
    group->SetReport(Report);
    auto* footer = new TppGroupFooterBand(owner);
    auto* header = new TppGroupHeaderBand(owner);
    header->SetGroup(group);
    footer->SetGroup(group);
    // A working height only; DecorateBand sets the final one from the components.
    header->SetSpHeight(50);
    // Breaks on the field's name in the data, not on the alias shown in the dialog.
    group->SetBreakName(field->FieldName());
    group->SetDataPipeline(field->GetDataPipeline());
    // Kept so that CreateFieldComponents can find the header band of a group field.
    Work(field).group = group;
  }
}

void TppReportWizard::CreateStyleAndLayout() {
  // For rsSoftGray the name is "TppSoftGrayStyle". The lookup is by name, so the classes must have
  // been registered by RegisterReportWizards.
  TClass styleClass = FindClass("Tpp" + ppReportStyleName(StyleType) + "Style");
  style_.reset(dynamic_cast<TppReportStyle*>(styleClass->NewInstance(nullptr)));
  style_->DefineBands(Report);
  TClass layoutClass = FindClass("Tpp" + ppReportLayoutName(LayoutType) + "Layout");
  layout_.reset(dynamic_cast<TppReportLayout*>(layoutClass->NewInstance(nullptr)));
  layout_->DefineBands(Report);
}

TFont* TppReportWizard::BandFont(TppBand* aBand) const {
  // Valid only between CreateStyleAndLayout and the end of Generate. The font belongs to the band
  // style, and null means that the band's class has no style.
  TppBandStyle* bandStyle = style_->GetBandStyle(aBand);
  return bandStyle ? bandStyle->Font() : nullptr;
}

TppBand* TppReportWizard::DetailBand() const { return Report->FindBand(ppBandKindNo::Detail); }

TppLabel* TppReportWizard::CreateWizardLabel(TppBand* aBand, const String& aCaption) {
  auto* label = NewComponent<TppLabel>(Report, aBand);
  // Off before the caption is set, so that the size computed below stays.
  label->SetAutoSize(false);
  label->SetCaption(aCaption);
  // The font comes first because height and width are measured with it. Bold is added to the
  // style's font and not put in its place, so italics stay. StyleBands leaves labels alone for
  // this reason.
  if (TFont* font = BandFont(aBand)) {
    label->SetFont(font);
    label->Font()->SetStyle(label->Font()->Style() << fsBold);
  }
  label->SetTransparent(true);
  label->SetSpHeight(ppWizardTextHeight(label->Font(), aCaption));
  label->SetSpWidth(ppWizardTextWidth(label->Font(), aCaption) + 4);
  return label;
}

void TppReportWizard::CreateTitle() {
  // Takes the first name that is not empty: the template's, the data's, then the report's own.
  String caption = ppReportTemplateName(Report);
  if (caption.empty()) caption = DataName();
  if (caption.empty()) caption = Report->UserName();
  TppLabel* label = CreateWizardLabel(Report->FindBand(ppBandKindNo::Title), caption);
  label->SetSpTop(5);
  label->SetSpLeft(5);
}

void TppReportWizard::CreateDateAndPageNumber() {
  // PrepareBands has removed the footer from a child report, so there the two variables go into
  // the summary.
  TppBand* band = Report->FindBand(Report->Is<TppChildReport>() ? ppBandKindNo::Summary : ppBandKindNo::Footer);
  if (!band) return;
  TFont* font = BandFont(band);
  const auto make = [&](TppVarType aType) {
    auto* variable = NewComponent<TppSystemVariable>(Report, band);
    variable->SetVarType(aType);
    // The font is set before the caption, so that the text is sized in the style's font.
    if (font) variable->SetFont(font);
    variable->SetTransparent(true);
    // Outside the designer a new variable has no text yet and so no size, and would print
    // nothing; its design text sizes it as the designer's would.
    variable->SetCaption(variable->GetText());
    variable->SetSpTop(5);
    return variable;
  };
  make(vtPrintDateTime)->SetSpLeft(5);
  TppSystemVariable* pageNo = make(vtPageNoDesc);
  pageNo->SetAlignment(taRightJustify);
  // Possible only now that the caption has given the variable its width. In a band 800 wide a text
  // of 60 starts at 735 and ends 5 before the edge.
  pageNo->SetSpLeft(band->GetSpWidth() - pageNo->spWidth() - 5);
}

void TppReportWizard::CreateFieldComponents() {
  for (int i = 0; i < SelectedFields.Count(); ++i) {
    TppField* field = FieldAt(SelectedFields, i);
    TFieldWork& work = Work(field);
    // Only some layouts move group fields into their group headers. In the others a group field
    // stays a column of the detail band.
    const bool inHeader = layout_->GroupFieldsInHeader && IsGroupField(field);
    TppBand* band = inHeader ? work.group->HeaderBand() : DetailBand();
    auto* component = dynamic_cast<TppComponent*>(
        ppCreateReportComponent(Report, Factory()->ComponentClassFor(field->DataType())));
    // Leaves work.component null, and PlaceFields skips such a field.
    if (!component) continue;
    const bool hasFont = ppComponentHasFont(component);
    if (hasFont) component->SetTransparent(true);
    component->SetBand(band);
    // A group field printed as a detail column would repeat its value on each line of the group;
    // this prints it only where it changes.
    if (!inHeader && IsGroupField(field))
      if (auto* text = dynamic_cast<TppDBText*>(component)) text->SetSuppressRepeatedValues(true);
    component->SetDataField(field->FieldName());
    component->SetDataPipeline(field->GetDataPipeline());
    if (hasFont) {
      // Measures with the style's font although the component does not have it yet; StyleBands
      // sets it at the end, and the width then fits.
      TFont* font = BandFont(band) ? BandFont(band) : component->Font();
      auto* pipeline = field->GetDataPipeline();
      // The length of the component's own text is used only when the field has no pipeline or no
      // name. Otherwise the pipeline supplies width and alignment.
      Integer characters = static_cast<Integer>(component->Text().size());
      TAlignment alignment = taLeftJustify;
      if (pipeline && !field->FieldName().empty()) {
        characters = pipeline->GetFieldDisplayWidth(field->FieldName());
        alignment = pipeline->GetFieldAlignment(field->FieldName());
      }
      // Room for that many zeros plus 4: ten characters with a zero 7 wide give 74.
      component->SetSpWidth(characters * ppWizardTextWidth(font, "0") + 4);
      component->SetSpHeight(ppWizardTextHeight(font, "W") + 2);
      component->SetAlignment(alignment);
    }
    ppSizePictureOrMemo(component);
    work.component = component;
    // Fields in group headers get no label, and neither does any field when the layout named no
    // label band.
    if (!inHeader && layout_->LabelBand) work.label = CreateWizardLabel(layout_->LabelBand, field->FieldAlias());
    work.columnWidth = component->spWidth();
    if (work.label) {
      // A column is at least as wide as its label: a field of 44 under a label of 60 becomes 60.
      if (work.label->spWidth() >= component->spWidth()) component->SetSpWidth(work.label->spWidth());
      work.columnWidth = std::max(component->spWidth(), work.label->spWidth());
    }
  }
}

// Splits the fields into those in group headers and those in the detail band, sorts both, narrows
// the columns if they do not fit, and then places them. Vertical layouts stack the detail fields
// and return early; the others run them in rows. It reads sizes set by CreateFieldComponents, so
// it must come after it.
void TppReportWizard::PlaceFields() {
  std::vector<TKeyedField> headerList, detailList;
  Integer widestLabel = 0, total = 0;
  const Integer groupCount = Report->GetGroupCount();
  for (int i = 0; i < SelectedFields.Count(); ++i) {
    TppField* field = FieldAt(SelectedFields, i);
    TFieldWork& work = Work(field);
    if (!work.component) continue;
    if (layout_->GroupFieldsInHeader && IsGroupField(field)) {
      headerList.push_back({GroupOrder(field), field});
      continue;
    }
    // Group fields come first, in nesting order, and the rest follow in selection order. With two
    // groups, the field selected first gets key 2 if it is no group, so the two ranges do not
    // meet.
    const Integer key = IsGroupField(field) ? GroupOrder(field) : groupCount + SelectOrder(field);
    detailList.push_back({key, field});
    const Integer labelWidth = work.label ? work.label->spWidth() : 0;
    widestLabel = std::max(widestLabel, labelWidth);
    // The gap of 5 is counted between columns only: widths of 100, 60 and 80 give a total of 250.
    if (detailList.size() > 1) total += 5;
    total += std::max(work.component->spWidth(), labelWidth);
  }
  SortByKey(headerList);
  SortByKey(detailList);

  TppBand* detail = DetailBand();
  const Integer detailWidth = detail->GetSpWidth();
  // Total holds the gaps between neighbours already; counting them once more here is what
  // widens every column to its own width (a label narrower than its field takes the field's
  // width) a little before the fields would really run past the band.
  const auto detailCount = static_cast<Integer>(detailList.size());
  // With that total of 250 in a band 255 wide, the test compares 260 and reports an overflow,
  // while the excess is -5. The columns are then set to their column width but not narrowed.
  const bool overflow = LayoutType != rlVertical && detailCount > 0 && total + 5 * (detailCount - 1) > detailWidth;
  const bool adjust = overflow && AdjustFieldWidths;
  const Integer excess = total - detailWidth;
  if (adjust && excess > 0) {
    for (const TKeyedField& keyed : detailList) {
      TFieldWork& work = Work(keyed.field);
      // The share is taken from the wider of field and label, the same measure that went into
      // total.
      const Integer w = std::max(work.component->spWidth(), work.label ? work.label->spWidth() : 0);
      // Rounded to nearest with halves to even, after adding a half.
      const double share = double(w) / double(total) * double(excess + 15) + 0.5;
      const auto reduction = static_cast<Integer>(std::nearbyint(share));
      // No column becomes narrower than 5.
      work.columnWidth = std::max<Integer>(5, w - reduction);
    }
  }

  Integer indent = 5;
  for (std::size_t i = 0; i < headerList.size(); ++i) {
    TppComponent* component = Work(headerList[i].field).component;
    // With indenting, the third group field starts at 45; without it, all start at 5.
    component->SetSpLeft(layout_->IndentGroups ? 20 * static_cast<Integer>(i) + 5 : 5);
    component->SetSpTop(2);
    // When the labels share a header with a group field they move below it. DecorateBand reads the
    // changed LabelTop for its upper line, so the line moves along.
    if (component->Band() == layout_->LabelBand) layout_->LabelTop = BottomOf(component) + 5;
    // After the loop this is the left edge of the innermost group field, and the detail rows begin
    // there. Without header fields it stays 5.
    indent = component->spLeft();
  }

  if (LayoutType == rlVertical) {
    // The first row starts at 10, below the line that DecorateBand draws at LabelTop, which is 5
    // here.
    Integer y = 10;
    for (const TKeyedField& keyed : detailList) {
      TFieldWork& work = Work(keyed.field);
      // All fields start in one column, 5 to the right of the widest label, which itself starts at
      // 5.
      work.component->SetSpLeft(widestLabel + 10);
      work.component->SetSpTop(y);
      if (work.label) {
        work.label->SetSpLeft(5);
        work.label->SetSpTop(y);
      }
      // A field 17 high at 10 puts the next row at 32.
      y = BottomOf(work.component) + 5;
      if (detail->GetSpHeight() < y) detail->SetSpHeight(BottomOf(work.component) + 10);
    }
    return;
  }

  // Labels and fields advance together in x but have their own tops, since labels usually lie in
  // another band.
  Integer x = indent, rowTop = 2, labelTop = layout_->LabelTop, bottom = 0;
  for (const TKeyedField& keyed : detailList) {
    TFieldWork& work = Work(keyed.field);
    TppComponent* component = work.component;
    TppLabel* label = work.label;
    component->SetSpLeft(x);
    component->SetSpTop(rowTop);
    if (label) {
      label->SetSpLeft(x);
      label->SetSpTop(labelTop);
      label->SetAlignment(component->Alignment());
    }
    if (adjust) {
      component->SetSpWidth(work.columnWidth);
      if (label) label->SetSpWidth(work.columnWidth);
    }
    // Measured after the narrowing, so that x moves by the width actually used.
    const Integer w = std::max(component->spWidth(), label ? label->spWidth() : 0);
    bottom = std::max(bottom, BottomOf(component));
    x += w + 5;
    // x already includes the gap, so this asks whether the column's right edge lies beyond the
    // band. If so, field and label move to the start of a new row.
    if (x > detailWidth + 5) {
      const Integer newRowTop = bottom + 3;
      // The labels go down by the same distance as the fields. With fields 17 high, the row moves
      // from 2 to 22 and the label row by 20.
      labelTop += newRowTop - rowTop;
      rowTop = newRowTop;
      component->SetSpLeft(indent);
      component->SetSpTop(rowTop);
      if (label) {
        label->SetSpLeft(indent);
        label->SetSpTop(labelTop);
      }
      x = indent + w + 5;
    }
    // Lines up the right edges: a field of 40 under a label of 60 moves 20 to the right. The next
    // column is not affected, because x was advanced by the wider of the two.
    if (label && label->spWidth() > component->spWidth() && component->Alignment() == taRightJustify)
      component->SetSpLeft(component->spLeft() + label->spWidth() - component->spWidth());
    bottom = std::max(bottom, BottomOf(component));
    if (detail->GetSpHeight() < bottom) detail->SetSpHeight(bottom + 5);
  }
}

void TppReportWizard::DecorateBands() {
  for (int i = 0; i < Report->BandCount(); ++i) {
    TppBand* band = Report->GetBand(i);
    if (ppWizardLayout::TppBandLayout* bandLayout = layout_->GetBandLayout(band)) DecorateBand(band, bandLayout->Kind);
  }
}

// A band without components ends 0 high and gets no decoration: its lines would have no room.
void TppReportWizard::DecorateBand(TppBand* aBand, Byte aKind) {
  // Measured before any line or box is added, so the decoration does not count as content.
  const TExtent extent = ExtentOf(aBand, ComponentsOf(aBand));
  // Replaces the working height. With the lowest component ending at 22 the band becomes 27 high,
  // and a line drawn at 22 still has room.
  aBand->SetSpHeight(extent.bottom > 0 ? extent.bottom + 5 : 0);
  if (extent.bottom <= 0 || aKind == ppBandDecoration::None) return;
  if (aKind == ppBandDecoration::Boxes) {
    BoxComponents(aBand);
    return;
  }
  // In the band with the labels the decoration starts at the label row, so a group field above it
  // stays outside.
  const Integer top = aBand == layout_->LabelBand ? layout_->LabelTop : extent.top;
  // Ends 5 before the band's right edge: from a left of 5 in a band of 800 the width is 790.
  const Integer width = aBand->GetSpWidth() - (extent.left + 5);
  const auto line = [&](Integer aTop, TppLineStyleType aStyle) {
    auto* made = NewComponent<TppLine>(Report, aBand);
    made->SetStyle(aStyle);
    made->SetSpBounds(extent.left, aTop, width, made->spHeight());
    made->SendToBack();
  };
  using namespace ppBandDecoration;
  switch (aKind) {
    case SingleLines:
    case DoubleLines:
      line(top, aKind == SingleLines ? lsSingle : lsDouble);
      line(extent.bottom, aKind == SingleLines ? lsSingle : lsDouble);
      break;
    case LineAbove:
      line(top, lsSingle);
      break;
    case LineBelow:
      line(extent.bottom, lsSingle);
      break;
    case Rectangle: {
      auto* shape = NewComponent<TppShape>(Report, aBand);
      shape->SetSpBounds(extent.left, top, width, extent.bottom - top);
      shape->SendToBack();
      break;
    }
    default:
      break;
  }
}

// One box per component, its edges half way to the neighbour on the same row.
void TppReportWizard::BoxComponents(TppBand* aBand) {
  std::vector<TppComponent*> components = ComponentsOf(aBand);
  // Sorted by row and then from left to right, so that the next element is the right neighbour as
  // long as the row lasts.
  std::stable_sort(components.begin(), components.end(), [](TppComponent* a, TppComponent* b) {
    return std::pair(a->spTop(), a->spLeft()) < std::pair(b->spTop(), b->spLeft());
  });
  Integer boundary = 0, boxLeft = 0;
  for (std::size_t i = 0; i < components.size(); ++i) {
    TppComponent* component = components[i];
    // The last component has no successor and keeps the value from the round before, which the two
    // tests below then replace.
    if (i + 1 < components.size()) boundary = components[i + 1]->spLeft();
    // Covers the end of a row, when the next component starts further left on the row below. The
    // box then closes just right of the component.
    if (boundary < component->spLeft()) boundary = RightOf(component) + 2;
    else if (boundary == component->spLeft()) boundary = RightOf(component) + 4;
    // Each row starts its first box at 2.
    if (i == 0 || component->spTop() != components[i - 1]->spTop()) boxLeft = 2;
    // With a component ending at 65 and the next starting at 70 the edge is 67.
    const Integer edge = RightOf(component) + (boundary - RightOf(component)) / 2;
    auto* shape = NewComponent<TppShape>(Report, aBand);
    // The extra 1 in the width makes the box include its right edge, so neighbouring boxes share
    // that line. The box reaches 2 above and 2 below the component, which fits a first row placed
    // at 2.
    shape->SetSpBounds(boxLeft, component->spTop() - 2, edge - boxLeft + 1, component->spHeight() + 4);
    shape->SendToBack();
    boxLeft = edge;
  }
}

void TppReportWizard::StyleBands() {
  for (int i = 0; i < Report->BandCount(); ++i) {
    TppBand* band = Report->GetBand(i);
    TppBandStyle* bandStyle = style_->GetBandStyle(band);
    if (!bandStyle) continue;
    const bool background = bandStyle->BackgroundColor != clWhite;
    for (TppComponent* component : ComponentsOf(band)) {
      // Labels got their font, with bold added, when they were made, and setting it again would
      // remove the bold.
      if (ppComponentHasFont(component) && !component->Is<TppLabel>()) component->SetFont(bandStyle->Font());
      if (auto* line = dynamic_cast<TppLine*>(component)) {
        // Reaches the lines made by DecorateBand; boxes and rectangles keep their own pen.
        line->Pen()->SetColor(bandStyle->LineColor);
        line->Pen()->SetWidth(bandStyle->LineWidth);
      }
      // Otherwise the texts would cover the coloured background with their own.
      if (background && (component->Is<TppCustomText>() || component->Is<TppCustomMemo>()))
        component->SetTransparent(true);
    }
    if (!background) continue;
    // Made after the loop and sent to the back last, so it lies behind the lines and boxes that
    // were sent there before. It takes the band's height as DecorateBand left it.
    auto* shape = NewComponent<TppShape>(Report, band);
    shape->Pen()->SetColor(bandStyle->BackgroundColor);
    shape->Brush()->SetColor(bandStyle->BackgroundColor);
    shape->SetSpBounds(0, 0, band->GetSpWidth(), band->GetSpHeight());
    shape->SendToBack();
  }
}

// ---- registration ----

namespace {

// Used for both registering and unregistering, so a new style or layout has to be added only once
// here.
const TClass kStyleClasses[] = {TppBoldStyle::StaticClass(),      TppCasualStyle::StaticClass(),
                                TppCompactStyle::StaticClass(),   TppCorporateStyle::StaticClass(),
                                TppFormalStyle::StaticClass(),    TppSoftGrayStyle::StaticClass()};
const TClass kLayoutClasses[] = {TppTabularLayout::StaticClass(),    TppVerticalLayout::StaticClass(),
                                 TppSteppedLayout::StaticClass(),    TppBlockLayout::StaticClass(),
                                 TppOutline1Layout::StaticClass(),   TppOutline2Layout::StaticClass(),
                                 TppAlignLeft1Layout::StaticClass(), TppAlignLeft2Layout::StaticClass()};
// Lives as long as the program, since ppSetLayoutFactory is given only its address.
const TppLayoutFactory kInstalledFactory;

}  // namespace

// Must run before a wizard generates, because CreateStyleAndLayout finds the style and layout
// classes by their registered names.
void RegisterReportWizards() {
  SetReportWizard(ppWizardClass<TppReportWizard>());
  SetNewReportWizard(ppWizardClass<TppBlankReportWizard>());
  for (TClass cls : kStyleClasses) RegisterClass(cls);
  for (TClass cls : kLayoutClasses) RegisterClass(cls);
  ppSetLayoutFactory(&kInstalledFactory);
}

void UnregisterReportWizards() {
  // From here on Factory falls back to its plain one.
  ppSetLayoutFactory(nullptr);
  UnregisterWizard(ppWizardClass<TppReportWizard>());
  UnregisterWizard(ppWizardClass<TppBlankReportWizard>());
  for (TClass cls : kStyleClasses) UnRegisterClass(cls);
  for (TClass cls : kLayoutClasses) UnRegisterClass(cls);
}
