#include "report/engine/CustomComponent.h"

#include "platform/components/Reader.h"
#include "report/engine/Band.h"
#include "report/engine/BandLayout.h"

TppCustomComponent::TppCustomComponent(TComponent* AOwner) : TppComponent(AOwner) { SetCacheRecordSize(1); }

namespace {

// The band's layout while it generates; none otherwise (the component keeps its own place).
TppBandLayout* GeneratingLayout(TppBand* aBand) {
  TppBandLayout* layout = aBand ? aBand->GetLayout() : nullptr;
  return layout && layout->Generating() ? layout : nullptr;
}

}  // namespace

void TppCustomComponent::Print() {
  if (ReprintOnOverFlow())
    if (TppBandLayout* layout = GeneratingLayout(Band()); layout && layout->OverFlow()) MarkToDraw();
  const bool wasShown = Visible() || DrawComponent();
  DoOnPrint();
  // A handler may switch the component on.
  if (!wasShown && Visible()) SetDrawComponent(true);
  if (DrawComponent() && Visible()) {
    CalcPrintPosition();
    if (OutOfSpace()) return;
  }
  SetGenerationComplete(true);
}

void TppCustomComponent::CalcPrintPosition() {
  TppBand* band = Band();
  TppBandLayout* layout = GeneratingLayout(band);
  Integer left = mmLeft(), top = mmTop(), height = mmHeight();
  if (layout) {
    const TRect& parent = layout->PrintRect();
    left += parent.Left;
    top += parent.Top;
    if (layout->PartialGeneration()) top -= layout->PartialAdjustment();
    TppComponent* tallest = layout->SpaceUsed() > 0 ? layout->MaxStretchable() : nullptr;
    const Integer growth = layout->SpaceUsed() > 0 ? layout->SpaceUsed() - band->mmHeight() : 0;
    if (ShiftWithParent()) {
      // Keeps its design distance below the tallest stretching component's grown bottom.
      if (tallest)
        top = tallest->PrintRect().Top + tallest->SpaceUsed() + mmTop() - tallest->mmTop() - tallest->mmHeight();
      else
        top += growth;
    }
    if (StretchWithParent()) {
      const Integer current = layout->CurrentPosition(), pageBottom = layout->PageBottom();
      if (top < current) height = current - top;
      if (top < pageBottom && pageBottom < top + height) height = pageBottom - top;
    }
    // Only a dynamic band refuses what does not fit; a static band was measured whole.
    if (band->PrintHeight() == phDynamic && layout->PageBottom() + 1 < top + height) {
      SetOutOfSpace(true);
      return;
    }
  }
  SetPrintRect(ppRect(left, top, left + mmWidth(), top + height));
  SetSpaceUsed(height);
  AfterPrintPosition();
  TRect placed = PrintRect();
  placed.Bottom = placed.Top + SpaceUsed();
  SetPrintRect(placed);
}

void TppCustomComponent::RestoreStateFromCache(Integer aPageNo) {
  Byte record = 0;
  if (ReadCacheRecord(aPageNo, &record)) SetDrawComponent(record != 0);
}

void TppCustomComponent::SaveStateToCache(Integer aPageNo) {
  const Byte record = DrawComponent() ? 1 : 0;
  WriteCacheRecord(aPageNo, &record);
}

void TppCustomComponent::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older layouts named the parent switches after the band.
  Filer->DefineProperty("ShiftWithBand", [this](TReader& reader) { SetShiftWithParent(reader.ReadBoolean()); },
                        nullptr, false);
  Filer->DefineProperty("StretchWithBand", [this](TReader& reader) { SetStretchWithParent(reader.ReadBoolean()); },
                        nullptr, false);
}
