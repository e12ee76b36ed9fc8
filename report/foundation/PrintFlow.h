// TppPrintFlow: the way from a producer's Print to finished output. The screen gets the
// registered preview form, which asks for pages through its screen device; every other
// device type gets a printer device, the print dialog, a file or archive device when asked
// for, the cancel dialog and the job, or hands the job to background printing; the job is
// then wound up and the producer's printer setup restored. The unit installs one flow for
// every producer (ppInstallPrintFlow).
#pragma once

#include <memory>

#include "platform/gui/Timer.h"
#include "report/foundation/Forms.h"
#include "report/foundation/Producer.h"

// A preview viewer that can take the zoom of the preview form settings.
class IppZoomableViewer {
 public:
  virtual ~IppZoomableViewer() = default;
  virtual void SetZoomSetting(TppZoomSettingType value) = 0;
  virtual void SetZoomPercentage(Integer value) = 0;
};

class TppPrintFlow : public TObject, public IppProducerPrintFlow {
  KOVAR_CLASS(TppPrintFlow, TObject)

  TppPrintFlow() = default;

  void Print(TppProducer* aProducer) override;
  void FinishPrintJob(TppProducer* aProducer) override;
  void ShowConversionMessage(TppProducer* aProducer) override;
  void ApplyPreviewFormSettings(TppProducer* aProducer) override;

  void PrintToScreen(TppProducer* aProducer);
  void PrintToPrinter(TppProducer* aProducer);
  // A new file or archive device for the job, or null when output goes to the printer. It has
  // no component owner: the caller hands it to the producer's job slot (SetFileDevice).
  std::unique_ptr<TppDevice> CreateFileDevice(TppProducer* aProducer, TClass aDeviceClass);
  TppForm* CreatePreviewForm(TppProducer* aProducer);
  TppCustomPrintDialog* CreatePrintDialog(TppProducer* aProducer);
  TppCustomCancelDialog* CreateCancelDialog(TppProducer* aProducer);

  // The wait after the conversion message; 1000 ms unless a test shortens it.
  Cardinal ConversionWaitInterval() const { return conversionWaitInterval_; }
  void SetConversionWaitInterval(Cardinal value) { conversionWaitInterval_ = value; }

  // The producer's flag word holds this while the designer runs its own Print command: the
  // print dialog then shows whatever ShowPrintDialog says.
  static constexpr Integer DesignerPrintFlag = 4;

 private:
  // Form hooks; the sender's report is the producer.
  void PreviewFormShow(TObject* Sender);
  void PreviewFormClose(TObject* Sender);
  void PreviewFormDestroy(TObject* Sender);
  void DialogCancel(TObject* Sender);
  void CancelDialogClose(TObject* Sender);
  void CancelDialogPrint(TObject* Sender);
  void ConversionTimerTick(TObject* Sender);
  // Asks the form to let go of its report, then frees it once its messages are processed.
  static void ReleaseForm(TppForm* aForm);

  Cardinal conversionWaitInterval_ = 1000;
};

// The one flow of the process, and its installation for every producer (the program does
// it at start-up; producers without it print to the devices already attached).
TppPrintFlow& ppPrintFlow();
void ppInstallPrintFlow();
// Whether a printer can print a document (it has a device context and is not the screen).
bool ppPrinterUsable(TppPrinter* aPrinter);
