/*
 * Starts an engine's run by initialising the band's components before resetting the layout;
 * without a band, only the layout resets.
 */
#include "report/engine/BandEngine.h"

#include "report/engine/Band.h"

TppBandEngine::TppBandEngine(TComponent* AOwner) : TppCommunicator(AOwner) {}

TppCustomReport* TppBandEngine::Report() const { return band_ ? band_->Report() : nullptr; }

void TppBandEngine::InitForGeneration() {
  if (band_)
    for (int i = 0; i < band_->GetObjectCount(); ++i) band_->GetObject(i)->Init();
  InitLayout();
}
