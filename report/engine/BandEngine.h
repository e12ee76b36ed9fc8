// TppBandEngine: generates the detail band on the band's behalf. It keeps its own copy of the
// layout state and component lists and runs the same cycle as a band that lays itself out;
// the band's events reach it as four call-backs the detail band sets to its own.
#pragma once

#include <functional>

#include "report/engine/BandLayout.h"
#include "report/foundation/Communicator.h"

class TppBand;
class TppCustomReport;

class TppBandEngine : public TppCommunicator, public TppBandLayout {
  KOVAR_CLASS(TppBandEngine, TppCommunicator)

  explicit TppBandEngine(TComponent* AOwner = nullptr);

  TppBand* Band() const { return band_; }
  TppCustomReport* Report() const;
  virtual void SetBand(TppBand* aBand) { band_ = aBand; }
  // One call of the band's Generate.
  virtual void Generate() { GenerateCycles(); }
  // Start of a run: the components' Init, then the layout's resume state and lists.
  virtual void InitForGeneration();
  // The engine's end-of-page call through the band.
  virtual void CompleteColumns() {}

  std::function<void()> OnAfterGenerate;
  std::function<void()> OnAfterPrint;
  std::function<void()> OnBeforeGenerate;
  std::function<void()> OnBeforePrint;

 protected:
  TppBand* LayoutBand() const override { return band_; }
  void FireBeforePrint() override { if (OnBeforePrint) OnBeforePrint(); }
  void FireAfterPrint() override { if (OnAfterPrint) OnAfterPrint(); }
  void FireBeforeGenerate() override { if (OnBeforeGenerate) OnBeforeGenerate(); }
  void FireAfterGenerate() override { if (OnAfterGenerate) OnAfterGenerate(); }

 private:
  TppBand* band_ = nullptr;
};
