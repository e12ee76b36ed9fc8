/*
 * Keeps a picture with its placement switches and turns them into a draw command for printing or
 * into pixels for the designer. Setters and the picture's own change handler meet in
 * PictureChanged, which resizes an auto-sized component, refreshes the designer and advances the
 * counter on a new page. PropertiesToDrawCommand later joins that counter to the component name to
 * name the printed picture, so Init has to reset it at the start of a run. The scripting class at
 * the end reads and writes the same switches through the component's getters and setters.
 */
#include "report/engine/Image.h"

#include <cmath>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/RasterOps.h"
#include "report/engine/CustomReport.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DrawImage.h"

TppCustomImage::TppCustomImage(TComponent* AOwner)
    : TppCustomComponent(AOwner), picture_(std::make_unique<TPicture>()) {
  // A new image is 50 by 50 screen pixels, converted to thousandths of a millimetre.
  StoreBounds(mmLeft(), mmTop(), ppToMMThousandths(utScreenPixels, 0, nullptr, 50),
              ppToMMThousandths(utScreenPixels, 1, nullptr, 50));
  SetDrawCommandClass(TppDrawImage::StaticClass());
  // The handler captures this, so it has to be detached before the component goes.
  picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

TppCustomImage::~TppCustomImage() { picture_->OnChange = nullptr; }

// Detached before the inherited teardown, so that a picture change during it cannot call back into
// a half-dismantled component.
void TppCustomImage::BeforeDestruction() {
  picture_->OnChange = nullptr;
  inherited::BeforeDestruction();
}

void TppCustomImage::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  PictureChanged();
  PropertyChanged();
}

void TppCustomImage::SetMaintainAspectRatio(bool value) {
  if (maintainAspectRatio_ == value) return;
  maintainAspectRatio_ = value;
  PictureChanged();
  PropertyChanged();
}

// Unlike SetCenter there is no equality test: assigning the value it already has still refreshes
// the designer and, on a new page, advances the counter.
void TppCustomImage::SetDirectDraw(bool value) {
  directDraw_ = value;
  PictureChanged();
  PropertyChanged();
}

void TppCustomImage::SetStretch(bool value) {
  stretch_ = value;
  PictureChanged();
  PropertyChanged();
}

void TppCustomImage::SetTransparent(bool value) {
  inherited::SetTransparent(value);
  PictureChanged();
  PropertyChanged();
}

void TppCustomImage::SetPicture(TPicture* value) {
  // The copy reaches PictureChanged through the picture's change handler.
  if (value != picture_.get()) picture_->Assign(value);
}

void TppCustomImage::PictureChanged() {
  if (IsReadingOrLoading()) return;
  // An empty picture measures zero and would collapse the component, so the old size stays until
  // there is something to fit.
  if (AutoSize() && picture_->Width() > 0 && picture_->Height() > 0)
    SetSpBounds(spLeft(), spTop(), picture_->Width(), picture_->Height());
  InvalidateDesignControl();
  PropertyChanged();
  // A regenerated page must name its pictures as the first generation did.
  if (PageIsNew()) ++imageCounter_;
}

// Without a pipeline field the user name serves; with one, the pipeline's display name for the
// field, or the bare field name when no pipeline fields are at hand.
String TppCustomImage::GetCaption() {
  if (!IsDataAware() || DataField().empty()) return UserName();
  if (IppPipelineFields* fields = PipelineFields()) return fields->GetFieldDisplayName(DataField());
  return DataField();
}

void TppCustomImage::Init() {
  inherited::Init();
  imageCounter_ = 0;
}

void TppCustomImage::ConvertFromVersion(Integer aVersion) {
  inherited::ConvertFromVersion(aVersion);
  // Older layouts drew metafiles directly without a switch for it.
  TGraphic* graphic = picture_->Graphic();
  // Without a picture there is nothing to judge by, and the stored switch stands. The field is set
  // directly, so converting does not count as a picture change.
  if (aVersion <= 4200 && graphic && !graphic->Empty()) directDraw_ = dynamic_cast<TMetafile*>(graphic) != nullptr;
}

// A command of another class receives just the inherited properties.
void TppCustomImage::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* image = dynamic_cast<TppDrawImage*>(aDrawCommand);
  if (!image) return;
  image->SetBoundsRect(PrintRect());
  image->SetStretch(stretch_);
  image->SetCenter(center_);
  image->SetMaintainAspectRatio(maintainAspectRatio_);
  image->SetDirectDraw(directDraw_);
  // The image name is built on the component name, so an unnamed component is named first. Logo
  // after two counted changes prints as Logo2.
  if (Name().empty()) {
    String name;
    GetUniqueName(this, name);
    SetName(name);
  }
  image->SetImageName(Name() + std::to_string(imageCounter_));
  image->SetPicture(GetPicture());
  image->SetTransparent(Transparent());
}

void TppCustomImage::PaintDesignControl(TCanvas* aCanvas) {
  if (!aCanvas) return;
  const Integer width = spWidth();
  const Integer height = spHeight();
  TPicture* picture = GetPicture();
  TGraphic* graphic = picture->Graphic();
  if (!graphic || graphic->Empty()) {
    if (!Transparent()) {
      aCanvas->Brush()->SetStyle(bsSolid);
      aCanvas->Brush()->SetColor(Color());
      aCanvas->FillRect(TRect{0, 0, width, height});
    }
    // With a clear brush the rectangle draws just its outline and leaves the background filled
    // above.
    aCanvas->Brush()->SetStyle(bsClear);
    aCanvas->Pen()->SetColor(clBlack);
    aCanvas->Pen()->SetWidth(1);
    aCanvas->Pen()->SetStyle(DashedEmptyFrame() ? psDash : psSolid);
    aCanvas->Rectangle(0, 0, width, height);
    aCanvas->Pen()->SetStyle(psSolid);
    aCanvas->SetFont(Font());
    const String text = "(" + GetCaption() + ")";
    aCanvas->TextOut((width - aCanvas->TextWidth(text)) / 2, (height - aCanvas->TextHeight(text)) / 2, text);
    return;
  }
  TRect target{0, 0, width, height};
  const Integer pictureWidth = graphic->Width();
  const Integer pictureHeight = graphic->Height();
  // Stretch alone fills the whole rectangle. Otherwise the picture keeps its own size, or with
  // both switches on is scaled by one factor for both sides; the aspect switch without stretch has
  // no effect here.
  if (!stretch_ || maintainAspectRatio_) {
    Integer w = pictureWidth;
    Integer h = pictureHeight;
    if (stretch_) {
      const Single scale = ppCalcFitScale(static_cast<Single>(height), static_cast<Single>(width),
                                          static_cast<Single>(pictureHeight), static_cast<Single>(pictureWidth));
      w = static_cast<Integer>(std::lround(pictureWidth * scale));
      h = static_cast<Integer>(std::lround(pictureHeight * scale));
    }
    // In a box 100 wide, a picture 40 wide starts at 30; one 140 wide starts at -20 and loses 20
    // on each side to the buffer's edges.
    const Integer left = center_ ? (width - w) / 2 : 0;
    const Integer top = center_ ? (height - h) / 2 : 0;
    target = TRect{left, top, left + w, top + h};
  }
  if (width <= 0 || height <= 0) return;
  TBitmap buffer(width, height, pf32bit);
  // Without a designer the band's panel is white.
  buffer.Canvas()->Brush()->SetColor(clWhite);
  buffer.Canvas()->FillRect(TRect{0, 0, width, height});
  buffer.Canvas()->StretchDraw(target, graphic);
  // ANDing a white pixel leaves the canvas as it was, so the buffer's white background vanishes
  // when transparent, as do white parts of the picture.
  aCanvas->BitBlt(0, 0, width, height, buffer.Canvas(), 0, 0, Transparent() ? SRCAND : SRCCOPY);
  buffer.Canvas()->ReleasePainter();
}

// ---- TppImage ----

TppImage::TppImage(TComponent* AOwner) : TppCustomImage(AOwner) {}

// Switching it on fits the component to the present picture at once, without waiting for the next
// change.
void TppImage::SetAutoSize(bool value) {
  inherited::SetAutoSize(value);
  PictureChanged();
}

void TppImage::LoadPictureFromFile() {
  if (!Band() || !GetReport()) return;
  TOpenPictureDialog dialog(nullptr);
  if (!dialog.Execute()) return;
  Picture()->LoadFromFile(dialog.FileName());
  PropertyChanged();
}

void TppImage::Publish(TPublisher<TppImage>& p) {
  p.Property("AutoSize", &TppImage::AutoSize, [](TppImage& i, bool v) { i.SetAutoSize(v); }).Default(false);
  p.Property("Picture", &TppImage::Picture, [](TppImage& i, TPicture* v) { i.SetPicture(v); });
  PublishImageSwitches(p);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

namespace {

// GetPropValue and SetPropValue treat a listed name they do not test for as Transparent, so a name
// added here needs its own branch in both.
const char* const kImageSwitches[] = {"Center", "DirectDraw", "MaintainAspectRatio", "Stretch", "Transparent"};

bool IsImageSwitch(const String& name) {
  for (const char* sw : kImageSwitches)
    if (SameText(name, sw)) return true;
  return false;
}

}  // namespace

void TraTppCustomImageRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  // Names the inherited list already holds are not added twice.
  for (const char* name : kImageSwitches)
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

// The switches are matched first, ignoring case, and recorded in the spelling of the list.
bool TraTppCustomImageRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  for (const char* sw : kImageSwitches)
    if (SameText(name, sw)) {
      PropToRec(sw, daBoolean, false, rec);
      return true;
    }
  return inherited::GetPropRec(aClass, name, rec);
}

// The result is a single byte, 1 or 0; other objects, other names and a null target go to the
// inherited class.
bool TraTppCustomImageRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* image = dynamic_cast<TppCustomImage*>(object);
  if (!image || !value || !IsImageSwitch(name)) return inherited::GetPropValue(object, name, value);
  bool flag = false;
  if (SameText(name, "Center")) flag = image->Center();
  else if (SameText(name, "DirectDraw")) flag = image->DirectDraw();
  else if (SameText(name, "MaintainAspectRatio")) flag = image->MaintainAspectRatio();
  else if (SameText(name, "Stretch")) flag = image->Stretch();
  else flag = image->Transparent();
  *static_cast<Byte*>(value) = flag ? 1 : 0;
  return true;
}

// A nonzero byte means true. Going through the setters gives a script's change the same effects as
// any other, including the count on a new page.
bool TraTppCustomImageRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* image = dynamic_cast<TppCustomImage*>(object);
  if (!image || !value || !IsImageSwitch(name)) return inherited::SetPropValue(object, name, value);
  const bool flag = *static_cast<const Byte*>(value) != 0;
  if (SameText(name, "Center")) image->SetCenter(flag);
  else if (SameText(name, "DirectDraw")) image->SetDirectDraw(flag);
  else if (SameText(name, "MaintainAspectRatio")) image->SetMaintainAspectRatio(flag);
  else if (SameText(name, "Stretch")) image->SetStretch(flag);
  else image->SetTransparent(flag);
  return true;
}

void RegisterImageRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomImageRTTI>());
}
