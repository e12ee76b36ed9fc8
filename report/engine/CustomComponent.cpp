#include "report/engine/CustomComponent.h"

#include "platform/components/Reader.h"

TppCustomComponent::TppCustomComponent(TComponent* AOwner) : TppComponent(AOwner) { SetCacheRecordSize(1); }

void TppCustomComponent::Print() {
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
  SetPrintRect(ppRect(mmLeft(), mmTop(), mmLeft() + mmWidth(), mmTop() + mmHeight()));
  SetSpaceUsed(mmHeight());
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
