// The plain layout factory and the text metrics the wizard and the auto layout size with.
#include "report/designer/wizards/LayoutFactory.h"

#include <algorithm>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DBImage.h"
#include "report/engine/DBText.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/Image.h"
#include "report/engine/Memo.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/Shape.h"
#include "report/engine/Text.h"

namespace {

const TppLayoutFactory kPlainFactory;
// Holds a plain pointer, so a null passed to ppSetLayoutFactory is kept; CreateField then falls
// back to the factory it was called on.
const TppLayoutFactory* installedFactory = &kPlainFactory;
IppWizardTextMetrics* installedMetrics = nullptr;

// Measures on a screen bitmap: the fonts' pixels at the screen's resolution.
TCanvas* MeasuringCanvas(TFont* aFont) {
  // Made at the first measurement and kept for later ones. Nothing is drawn on it, so one pixel is
  // enough, and the font is assigned anew on each call so that no earlier caller's font affects
  // the result.
  static std::unique_ptr<TBitmap> bitmap;
  if (!bitmap) {
    bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(1, 1);
  }
  bitmap->Canvas()->Font()->Assign(aFont);
  return bitmap->Canvas();
}

}  // namespace

// Passing null goes back to measuring on the bitmap.
void ppSetWizardTextMetrics(IppWizardTextMetrics* aMetrics) { installedMetrics = aMetrics; }

Integer ppWizardTextWidth(TFont* aFont, const String& aText) {
  if (installedMetrics) return installedMetrics->TextWidth(aFont, aText);
  return MeasuringCanvas(aFont)->TextWidth(aText);
}

Integer ppWizardTextHeight(TFont* aFont, const String& aText) {
  if (installedMetrics) return installedMetrics->TextHeight(aFont, aText);
  return MeasuringCanvas(aFont)->TextHeight(aText);
}

const TppLayoutFactory* ppLayoutFactory() { return installedFactory; }

void ppSetLayoutFactory(const TppLayoutFactory* aFactory) { installedFactory = aFactory; }

void ppSizePictureOrMemo(TppComponent* aComponent) {
  // A null component fails both tests and is ignored.
  if (auto* image = dynamic_cast<TppCustomImage*>(aComponent)) {
    image->SetStretch(true);
    image->SetSpWidth(50);
    image->SetSpHeight(50);
  } else if (aComponent && aComponent->Is<TppCustomMemo>()) {
    aComponent->SetSpWidth(150);
    aComponent->SetSpHeight(50);
  }
}

bool ppComponentHasFont(TppComponent* aComponent) {
  return aComponent && (aComponent->Is<TppCustomText>() || aComponent->Is<TppCustomMemo>());
}

TppComponent* TppLayoutFactory::CreateField(TppCustomReport* aReport, TppBand* aBand, TFont* aFont,
                                            TppField* aField) const {
  // The installed factory chooses the component class, even when the call comes through another
  // factory object; the size comes from the plain factory's SizeComponent.
  const TppLayoutFactory* factory = installedFactory ? installedFactory : this;
  auto* component =
      dynamic_cast<TppComponent*>(ppCreateReportComponent(aReport, factory->ComponentClassFor(aField->DataType())));
  if (!component) return nullptr;
  component->SetBand(aBand);
  component->SetDataField(aField->FieldName());
  component->SetDataPipeline(aField->GetDataPipeline());
  if (ppComponentHasFont(component)) {
    component->SetFont(aFont);
    component->SetTransparent(true);
  }
  // Sizing comes last because it reads the font, the field name and the pipeline set above.
  kPlainFactory.SizeComponent(component);
  return component;
}

TppComponent* TppLayoutFactory::CreateShape(TppCustomReport* aReport, TppComponent* aComponent) const {
  auto* shape = dynamic_cast<TppShape*>(ppCreateReportComponent(aReport, TppShape::StaticClass()));
  if (!shape) return nullptr;
  shape->SetBand(aComponent->Band());
  // A component at 10, 20 of size 100 x 16 gets a shape at 8, 18 of size 104 x 20: the 4 added to
  // each size covers the 2 pixels on both sides.
  shape->SetSpBounds(aComponent->spLeft() - 2, aComponent->spTop() - 2, aComponent->spWidth() + 4,
                     aComponent->spHeight() + 4);
  shape->SetTransparent(true);
  shape->SendToBack();
  return shape;
}

TppComponent* TppLayoutFactory::CreateLabel(TppCustomReport* aReport, TppBand* aBand, TFont* aFont,
                                            TppField* aField) const {
  auto* label = dynamic_cast<TppLabel*>(ppCreateReportComponent(aReport, TppLabel::StaticClass()));
  if (!label) return nullptr;
  label->SetBand(aBand);
  // Automatic sizing is off because the size is set explicitly below.
  label->SetAutoSize(false);
  label->SetCaption(aField->FieldAlias());
  label->SetAlignment(aField->Alignment());
  label->SetFont(aFont);
  label->SetTransparent(true);
  // Measured with the label's own font, so this must follow SetFont. An alias 60 pixels wide gives
  // a label width of 64.
  label->SetSpHeight(ppWizardTextHeight(label->Font(), aField->FieldAlias()));
  label->SetSpWidth(ppWizardTextWidth(label->Font(), aField->FieldAlias()) + 4);
  return label;
}

TClass TppLayoutFactory::ComponentClassFor(TppDataType aDataType) const {
  if (aDataType == dtBLOB || aDataType == dtGraphic) return TppDBImage::StaticClass();
  if (aDataType == dtMemo) return TppDBMemo::StaticClass();
  // Any other data type prints as text.
  return TppDBText::StaticClass();
}

void TppLayoutFactory::SizeComponent(TppComponent* aComponent) const {
  if (ppComponentHasFont(aComponent)) {
    auto* pipeline = dynamic_cast<TppDataPipeline*>(aComponent->DataPipeline());
    const String& field = aComponent->DataField();
    // Without a pipeline or a field name the size comes from the component's current text,
    // left-aligned; otherwise the pipeline's display width and alignment replace both.
    Integer characters = static_cast<Integer>(aComponent->Text().size());
    TAlignment alignment = taLeftJustify;
    if (pipeline && !field.empty()) {
      characters = pipeline->GetFieldDisplayWidth(field);
      alignment = pipeline->GetFieldAlignment(field);
    }
    // The letter O stands for an average character: a display width of 20 with an O of 7 pixels
    // gives 20 * 7 + 4 = 144. The height is that of a single line.
    aComponent->SetSpWidth(characters * ppWizardTextWidth(aComponent->Font(), "O") + 4);
    aComponent->SetSpHeight(ppWizardTextHeight(aComponent->Font(), "W"));
    aComponent->SetAlignment(alignment);
  }
  // Runs after the text sizing because a memo has a font too: it keeps the alignment set above but
  // ends at 150 x 50.
  ppSizePictureOrMemo(aComponent);
}
