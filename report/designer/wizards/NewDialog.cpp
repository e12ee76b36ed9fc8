/*
 * Shows wizard classes and template classes as icons on two pages and returns the class object of
 * the selected item. The opener hands over both class lists before the first showing; Activate
 * then builds the pictures and items once and selects the first item. A picture's index equals the
 * index of its class in the list, and the class object travels in the item's data, from which
 * GetSelection reads it. Double-clicks and OK close the dialog only when an item is selected.
 */
#include "report/designer/wizards/NewDialog.h"

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ListView.h"
#include "platform/gui/PageControl.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/wizards/Wizard.h"
#include "report/designer/pictures/WizardGlyphs.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataView.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace {


// A missing bitmap and an empty one both count as no picture.
bool HasPixels(const std::unique_ptr<TBitmap>& aBitmap) { return aBitmap && !aBitmap->Empty(); }

// Every class gets exactly one picture, so picture i always belongs to class i: one of
// another size is drawn scaled into the list's size, and a class without any gets the
// no-wizard picture (a white square when even that is not compiled in).
void AddPicture(TImageList* aImages, std::unique_ptr<TBitmap> aBitmap) {
  if (!HasPixels(aBitmap)) aBitmap = ppLoadBitmap("PPNOWIZARDBITMAP");
  const Integer size = ppWizardGlyphSize;
  if (!HasPixels(aBitmap) || aBitmap->Width() != size || aBitmap->Height() != size) {
    auto fitted = std::make_unique<TBitmap>(size, size);
    fitted->Canvas()->Brush()->SetColor(clWhite);
    fitted->Canvas()->FillRect(TRect{0, 0, size, size});
    if (HasPixels(aBitmap)) fitted->Canvas()->StretchDraw(TRect{0, 0, size, size}, aBitmap.get());
    aBitmap = std::move(fitted);
  }
  // White is the mask colour, so white pixels come out transparent.
  aImages->AddMasked(aBitmap.get(), clWhite);
}

TListView* PlaceList(TTabSheet* aPage, TComponent* aOwner, TImageList* aImages, TNotifyEvent aOnDblClick) {
  auto* list = new TListView(aOwner);
  list->SetParent(aPage);
  list->SetAlign(alClient);
  list->SetViewStyle(vsIcon);
  list->SetReadOnly(true);
  list->SetLargeImages(aImages);
  list->OnDblClick = aOnDblClick;
  return list;
}

TImageList* MakeImages(TComponent* aOwner) {
  auto* images = new TImageList(aOwner);
  // This must be the size AddPicture fits its bitmaps to.
  images->SetWidth(ppWizardGlyphSize);
  images->SetHeight(ppWizardGlyphSize);
  return images;
}

void AddItem(TListView* aList, Integer aImage, const String& aCaption, TObject* aClass) {
  TListItem* item = aList->Items()->Add();
  item->SetImageIndex(aImage);
  item->SetCaption(aCaption);
  // GetSelection casts this pointer back to TObject, so nothing else may be stored here.
  item->SetData(aClass);
}

}  // namespace

TppNewDialog::TppNewDialog(TComponent* aOwner) : TppCustomNewDialog(aOwner) {
  SetColor(clBtnFace);
  // The image lists come first because PlaceList attaches them to the list views.
  imlTemplates = MakeImages(this);
  imlWizards = MakeImages(this);
  pgcNew = ppPlaceControl<TPageControl>(this, this, 8, 8, 384, 250);
  tshWizards = new TTabSheet(this);
  tshWizards->SetPageControl(pgcNew);
  tshWizards->SetCaption("New");
  // Both tabs start hidden; Activate shows them when there is a choice between two filled pages.
  tshWizards->SetTabVisible(false);
  tshTemplates = new TTabSheet(this);
  tshTemplates->SetPageControl(pgcNew);
  tshTemplates->SetCaption("Templates");
  tshTemplates->SetTabVisible(false);
  lvwWizards = PlaceList(tshWizards, this, imlWizards, TNotifyEvent(this, &TppNewDialog::lvwWizardsDblClick));
  lvwTemplates = PlaceList(tshTemplates, this, imlTemplates, TNotifyEvent(this, &TppNewDialog::lvwTemplatesDblClick));
  pgcNew->SetActivePage(tshWizards);
  btnOK = ppPlaceControl<TButton>(this, this, 236, 268, 75, 25);
  btnOK->SetDefault(true);
  btnOK->OnClick = TNotifyEvent(this, &TppNewDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 317, 268, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  SetClientWidth(400);
  SetClientHeight(301);
  // Sets the button captions, so it has to run after both buttons exist.
  LanguageChanged();
}

void TppNewDialog::LanguageChanged() {
  SetCaption(ppLoadStr(690));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

// The entries are copied into the dialog's own list, and null empties it. Changes after the first
// showing have no effect on the items, which are built only once.
void TppNewDialog::SetWizardClasses(TStrings* aClasses) {
  if (aClasses) wizardClasses_.Assign(aClasses);
  else wizardClasses_.Clear();
}

void TppNewDialog::SetTemplateClasses(TStrings* aClasses) {
  if (aClasses) templateClasses_.Assign(aClasses);
  else templateClasses_.Clear();
}

// The items are made once, at the first showing, from the lists the opener filled.
void TppNewDialog::Activate() {
  inherited::Activate();
  if (itemsBuilt_) return;
  // Set before building, so a later activation does not add the items a second time.
  itemsBuilt_ = true;
  BuildWizardItems();
  BuildTemplateItems();
  const bool wizards = lvwWizards->Items()->Count() > 0;
  const bool templates = lvwTemplates->Items()->Count() > 0;
  // With items on one page only, the tabs stay hidden and that page is simply made active.
  if (wizards && templates) {
    tshWizards->SetTabVisible(true);
    tshTemplates->SetTabVisible(true);
  }
  // Wizards take precedence when both lists have items; with neither, there is nothing to select.
  TListView* first = wizards ? lvwWizards : templates ? lvwTemplates : nullptr;
  if (!first) return;
  pgcNew->SetActivePage(first == lvwWizards ? tshWizards : tshTemplates);
  // Focusing a control that cannot take the focus raises an error, hence the test.
  if (first->CanFocus()) first->SetFocus();
  // Selecting the first item lets OK work at once.
  first->SetSelected(first->Items()->Item(0));
  first->SetItemFocused(first->Items()->Item(0));
}

// A wizard's picture: the resource named like its class, else its own glyph.
void TppNewDialog::BuildWizardItems() {
  const Integer count = wizardClasses_.Count();
  // The pictures are added in a pass of their own. An entry without a wizard class still adds one,
  // so if entry 1 has no class, entry 2 still finds its picture at index 2.
  for (Integer i = 0; i < count; ++i) {
    TppWizardClass wizard = ppWizardClassOfEntry(&wizardClasses_, i);
    std::unique_ptr<TBitmap> bitmap;
    if (wizard) {
      bitmap = ppLoadBitmap(wizard->Class->ClassName());
      if (!HasPixels(bitmap)) bitmap = wizard->GetGlyph();
    }
    AddPicture(imlWizards, std::move(bitmap));
  }
  for (Integer i = 0; i < count; ++i) {
    TppWizardClass wizard = ppWizardClassOfEntry(&wizardClasses_, i);
    // An entry that yields no wizard class is listed under its own string.
    AddItem(lvwWizards, i, wizard ? wizard->GetDescription() : wizardClasses_.Strings(i), wizardClasses_.Objects(i));
  }
}

// Data view and report classes speak for themselves; any other class is shown by its name.
void TppNewDialog::BuildTemplateItems() {
  const Integer count = templateClasses_.Count();
  // Null counts as unknown, so the callers can pass the result of a failed cast. Only known
  // classes are asked for a glyph or a description.
  const auto known = [](TppTemplateClass aClass) {
    return aClass && (aClass->Class->InheritsFrom(TdaDataView::StaticClass()) ||
                      aClass->Class->InheritsFrom(TppCustomReport::StaticClass()));
  };
  for (Integer i = 0; i < count; ++i) {
    auto* templateClass = dynamic_cast<TppTemplateClass>(templateClasses_.Objects(i));
    std::unique_ptr<TBitmap> bitmap;
    if (known(templateClass)) {
      bitmap = ppLoadBitmap(templateClass->Class->ClassName());
      if (!HasPixels(bitmap)) bitmap = templateClass->GetGlyph();
    }
    AddPicture(imlTemplates, std::move(bitmap));
  }
  for (Integer i = 0; i < count; ++i) {
    auto* templateClass = dynamic_cast<TppTemplateClass>(templateClasses_.Objects(i));
    // The caption has three sources: the description of a known class, the class name of any other
    // template class, and the list's string when the object is no template class.
    String caption = templateClasses_.Strings(i);
    if (known(templateClass)) caption = templateClass->GetDescription();
    else if (templateClass) caption = templateClass->Class->ClassName();
    AddItem(lvwTemplates, i, caption, templateClasses_.Objects(i));
  }
}

TListView* TppNewDialog::ActiveList() const {
  // Any active page other than the templates page counts as the wizards page.
  return pgcNew->ActivePage() == tshTemplates ? lvwTemplates : lvwWizards;
}

TObject* TppNewDialog::GetSelection() {
  TListItem* item = ActiveList()->Selected();
  // Null when nothing is selected on the active page; an item on the hidden page does not count.
  return item ? static_cast<TObject*>(item->Data()) : nullptr;
}

void TppNewDialog::lvwWizardsDblClick(TObject*) {
  // A double-click with no item selected leaves the dialog open.
  if (lvwWizards->Selected()) SetModalResult(mrOk);
}

void TppNewDialog::lvwTemplatesDblClick(TObject*) {
  if (lvwTemplates->Selected()) SetModalResult(mrOk);
}

void TppNewDialog::btnOKClick(TObject*) {
  // The button has no modal result of its own, so OK without a selection does not close the
  // dialog.
  if (ActiveList()->Selected()) SetModalResult(mrOk);
}

void RegisterNewDialogClasses() {
  // Registers this dialog as the replacement for the TppCustomNewDialog base class; the base class
  // alone is the key for removing it again.
  RegisterReplaceableForm(TppCustomNewDialog::StaticClass(), TppNewDialog::StaticClass());
}

void UnregisterNewDialogClasses() { UnregisterReplaceableForm(TppCustomNewDialog::StaticClass()); }
