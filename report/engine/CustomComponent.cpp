#include "report/engine/CustomComponent.h"

#include "platform/components/Reader.h"
#include "report/engine/Band.h"
#include "report/engine/BandLayout.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/engine/Stretchable.h"

TppCustomComponent::TppCustomComponent(TComponent* AOwner) : TppComponent(AOwner) { SetCacheRecordSize(1); }

namespace {

// The band's layout while it generates; none otherwise (the component keeps its own place).
TppBandLayout* GeneratingLayout(TppBand* aBand) {
  TppBandLayout* layout = aBand ? aBand->GetLayout() : nullptr;
  return layout && layout->Generating() ? layout : nullptr;
}

// What a component reads of its parent while its band generates: the band's layout, or the
// region it sits in (whose design place is subtracted: children keep band coordinates).
struct TParentFrame {
  TRect Rect{0, 0, 0, 0};
  bool OverFlow = false, Partial = false, Grows = false;
  Integer Adjustment = 0, SpaceUsed = 0, Height = 0, CurrentPosition = 0, PageBottom = 0;
  TppComponent* Tallest = nullptr;
};

TParentFrame ReadFrame(TppBandLayout* aLayout, TppBand* aBand, TppComponent* aRegion) {
  TParentFrame frame;
  if (auto* region = dynamic_cast<TppStretchable*>(aRegion)) {
    frame.Rect = region->PrintRect();
    frame.Rect.Left -= region->mmLeft();
    frame.Rect.Top -= region->mmTop();
    frame.OverFlow = region->OverFlow();
    frame.Partial = region->PartialGeneration();
    frame.Adjustment = region->PartialAdjustment();
    frame.SpaceUsed = region->SpaceUsed();
    frame.Height = region->mmHeight();
    frame.CurrentPosition = region->CurrentPosition();
    frame.PageBottom = region->PageBottom();
    frame.Tallest = region->MaxStretchable();
    frame.Grows = region->CanStretchInParent() && region->Stretch();
    return frame;
  }
  frame.Rect = aLayout->PrintRect();
  frame.OverFlow = aLayout->OverFlow();
  frame.Partial = aLayout->PartialGeneration();
  frame.Adjustment = aLayout->PartialAdjustment();
  frame.SpaceUsed = aLayout->SpaceUsed();
  frame.Height = aBand->mmHeight();
  frame.CurrentPosition = aLayout->CurrentPosition();
  frame.PageBottom = aLayout->PageBottom();
  frame.Tallest = aLayout->MaxStretchable();
  frame.Grows = aBand->PrintHeight() == phDynamic;
  return frame;
}

}  // namespace

void TppCustomComponent::Print() {
  if (ReprintOnOverFlow())
    if (TppBandLayout* layout = GeneratingLayout(Band()); layout && ReadFrame(layout, Band(), Region()).OverFlow)
      MarkToDraw();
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
    const TParentFrame parent = ReadFrame(layout, band, Region());
    left += parent.Rect.Left;
    top += parent.Rect.Top;
    if (parent.Partial) top -= parent.Adjustment;
    TppComponent* tallest = parent.SpaceUsed > 0 ? parent.Tallest : nullptr;
    const Integer growth = parent.SpaceUsed > 0 ? parent.SpaceUsed - parent.Height : 0;
    if (ShiftWithParent()) {
      // Keeps its design distance below the tallest stretching component's grown bottom.
      if (tallest)
        top = tallest->PrintRect().Top + tallest->SpaceUsed() + mmTop() - tallest->mmTop() - tallest->mmHeight();
      else
        top += growth;
    }
    if (StretchWithParent()) {
      const Integer current = parent.CurrentPosition, pageBottom = parent.PageBottom;
      if (top < current) height = current - top;
      if (top < pageBottom && pageBottom < top + height) height = pageBottom - top;
    }
    // Only a growing parent refuses what does not fit; a static one was measured whole.
    if (parent.Grows && parent.PageBottom + 1 < top + height && !NeverFits(layout)) {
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

bool TppCustomComponent::NeverFits(TppBandLayout* aLayout) {
  // With nothing of the body on the page and nothing of its band printed, the next page offers
  // no more room: refused here, the component would be refused on every page and the report
  // would never end. It prints whole instead, as a static band that does not fit a fresh page.
  if (Region() || !aLayout->OutputList().empty()) return false;
  TppCustomReport* report = Band() ? Band()->Report() : nullptr;
  TppEngine* engine = report ? report->Engine() : nullptr;
  return engine && !engine->BodyPrinted();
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
