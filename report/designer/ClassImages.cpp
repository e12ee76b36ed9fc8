/*
 * Fills an image list with 16 by 16 pictures for component classes and for other named entries,
 * and finds a picture by its name. The names stand in a second list, names_, whose positions must
 * match those of the images, so whatever adds an image also adds its name. The constructor sets
 * the size first and then loads the whole set; after that ImageIndexOf turns a name into an index
 * into the image list.
 */
#include "report/designer/ClassImages.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/ComponentRegistry.h"
#include "report/foundation/WindowUtils.h"

namespace {

constexpr TColor kGroupMaskColour = 0x008080;  // RGB 128, 128, 0

}  // namespace

TppClassImageList::TppClassImageList(TComponent* aOwner)
    : TCustomImageList(aOwner), names_(std::make_unique<TStringList>()) {
  SetWidth(16);
  SetHeight(16);
  LoadImages();
}

TppClassImageList::~TppClassImageList() = default;

// The position in names_ serves as the image index. Case is ignored, the first of two equal names
// wins, and an unknown name gives -1.
Integer TppClassImageList::ImageIndexOf(const String& aName) const {
  for (int i = 0; i < names_->Count(); ++i)
    if (SameText(names_->Strings(i), aName)) return i;
  return -1;
}

// Picture and mask fall back separately to the stock bitmaps, so a class without its own resource
// still takes one place and the later indexes stay in step.
void TppClassImageList::AddResource(const String& aName, const String& aResource, const String& aMaskResource) {
  std::unique_ptr<TBitmap> image = ppLoadBitmap(aResource);
  if (!image) image = ppLoadBitmap("PPNOBITMAP");
  std::unique_ptr<TBitmap> mask = ppLoadBitmap(aMaskResource);
  if (!mask) mask = ppLoadBitmap("PPNOBITMAPMASK");
  Add(image.get(), mask.get());
  names_->Add(aName);
}

void TppClassImageList::AddMaskedResource(const String& aName, const String& aResource, TColor aMaskColor) {
  std::unique_ptr<TBitmap> image = ppLoadBitmap(aResource);
  AddMasked(image.get(), aMaskColor);
  names_->Add(aName);
}

// Both lists are emptied together, so a repeated load starts again from index 0 in each.
void TppClassImageList::LoadImages() {
  Clear();
  names_->Clear();
  AddMaskedResource("TppBand", "PPBAND", clWhite);
  AddMaskedResource("TppGroup", "PPGROUP", kGroupMaskColour);
  TppRegList* registered = GetComponentRegList();
  for (int i = 0; i < registered->Count(); ++i) {
    const String className = registered->Strings(i);
    // A registered class TppMemo, for example, is looked up as TPPMEMO with the mask TPPMEMOMASK.
    AddResource(className, UpperCase(className), UpperCase(className + "Mask"));
    if (SameText(className, "TppSubReport")) {
      // Taken before the aliases are added, because each of them raises Count(): with the
      // subreport at index 9, its copies land at 10 and 11.
      const Integer subReport = Count() - 1;
      for (const char* alias : {"TppReport", "TppChildReport"}) {
        TBitmap picture;
        GetBitmap(subReport, &picture);
        TBitmap mask;
        GetMask(subReport, &mask);
        Add(&picture, &mask);
        names_->Add(alias);
      }
    }
  }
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
