/*
 * Keeps picture i and name i in step, so that a search of the names gives the image index.
 * Pictures come from named resources in two ways: with a separate mask for the component classes,
 * or with one colour taken as transparent for the band, the group and the explorer's nodes.
 * Construction fills the list at once; a later lookup of a name not found there consults the
 * component registry and may lengthen the list.
 */
#include "report/designer/pictures/ClassImages.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/ComponentRegistry.h"
#include "report/foundation/WindowUtils.h"

namespace {

// A TColor keeps red in its low byte, so this is the same olive that ClassPictures.cpp writes red
// first as 0x808000.
constexpr TColor kGroupMaskColour = 0x008080;  // RGB 128, 128, 0

}  // namespace

TppClassImageList::TppClassImageList(TComponent* aOwner)
    : TCustomImageList(aOwner), names_(std::make_unique<TStringList>()) {
  SetWidth(16);
  SetHeight(16);
  LoadImages();
}

TppClassImageList::~TppClassImageList() = default;

Integer TppClassImageList::ImageIndexOf(const String& aName) {
  for (int i = 0; i < names_->Count(); ++i)
    if (SameText(names_->Strings(i), aName)) return i;
  // A component class registered after the loading gets its picture now, after the others, so
  // the indexes already handed out stay valid.
  TppRegList* registered = GetComponentRegList();
  for (int i = 0; i < registered->Count(); ++i)
    if (SameText(registered->Strings(i), aName)) {
      // Taken before the adding: for TppSubReport, AddClass may append alias pictures too, and
      // Count() - 1 afterwards would point at one of those.
      const Integer index = Count();
      AddClass(registered->Strings(i));
      return index;
    }
  return -1;
}

void TppClassImageList::AddClass(const String& aClassName) {
  AddResource(aClassName, UpperCase(aClassName), UpperCase(aClassName + "Mask"));
  if (!SameText(aClassName, "TppSubReport")) return;
  const Integer subReport = Count() - 1;
  for (const char* alias : {"TppReport", "TppChildReport"}) {
    // A name already listed keeps its picture. Otherwise the subreport's image and mask are copied
    // out and added again, so that the alias has an index of its own.
    if (names_->IndexOf(alias) >= 0) continue;
    TBitmap picture;
    GetBitmap(subReport, &picture);
    TBitmap mask;
    GetMask(subReport, &mask);
    Add(&picture, &mask);
    names_->Add(alias);
  }
}

void TppClassImageList::AddResource(const String& aName, const String& aResource, const String& aMaskResource) {
  std::unique_ptr<TBitmap> image = ppLoadBitmap(aResource);
  if (!image) image = ppLoadBitmap("PPNOBITMAP");
  std::unique_ptr<TBitmap> mask = ppLoadBitmap(aMaskResource);
  if (!mask) mask = ppLoadBitmap("PPNOBITMAPMASK");
  Add(image.get(), mask.get());
  // Follows the Add directly, since a picture without its name would shift the index of all later
  // names.
  names_->Add(aName);
}

void TppClassImageList::AddMaskedResource(const String& aName, const String& aResource, TColor aMaskColor) {
  std::unique_ptr<TBitmap> image = ppLoadBitmap(aResource);
  AddMasked(image.get(), aMaskColor);
  names_->Add(aName);
}

void TppClassImageList::LoadImages() {
  Clear();
  names_->Clear();
  AddMaskedResource("TppBand", "PPBAND", clWhite);
  AddMaskedResource("TppGroup", "PPGROUP", kGroupMaskColour);
  TppRegList* registered = GetComponentRegList();
  for (int i = 0; i < registered->Count(); ++i) AddClass(registered->Strings(i));
  AddResource("TppCalc", "TPPCALC", "TPPCALCMASK");
  const struct {
    const char* name;
    const char* resource;
  } own[] = {{"Global", "PPGLOBAL"},         {"Declarations", "PPDECLARATIONS"},
             {"Events", "PPEVENTS"},         {"EventHandlers", "PPEVENTHANDLERS"},
             {"Programs", "PPPROGRAMS"},     {"Continue", "PPCONTINUE"},
             {"TppDataPipeline", "PPDATAPIPELINE"}, {"TdaDataView", "PPDATAVIEW"},
             {"TppField", "PPFIELD"},        {"ppSelected", "PPSELECTED"}};
  for (const auto& o : own) AddMaskedResource(o.name, o.resource, clWhite);
}
