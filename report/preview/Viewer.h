// TppViewer: the panel that shows one generated page of a producer at a time, at a zoom,
// inside scroll bars. It owns a screen device attached to the producer's publisher; the
// device renders the page into a bitmap and the viewer copies the visible part onto its
// paint box. Navigation, zoom, printing, cancelling and autosearch go through the viewer;
// it reports page, status, print-state and reset changes through its own communicator
// (events 94-97 and 113).
#pragma once

#include <memory>

#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/Producer.h"
#include "report/foundation/ScreenDevice.h"

class TppViewer;

// The paint box the page bitmap is copied onto.
class TppPaintBox : public TPaintBox {
  KOVAR_CLASS(TppPaintBox, TPaintBox)
  using OwnerType = TComponent;
  using TPaintBox::TPaintBox;
  TppScreenDevice* ScreenDevice = nullptr;
  // The canvas is reachable for the device's redraw of one command.
  TCanvas* PaintCanvas() { return Canvas(); }
};

using TppScrollEvent = TMethodRef<void(TObject* Sender, Integer aPosition, Integer aScrollCode)>;

// A scroll box that reports where its bars went.
class TppScrollBox : public TScrollBox {
  KOVAR_CLASS(TppScrollBox, TScrollBox)
  using OwnerType = TComponent;
  using TScrollBox::TScrollBox;

  virtual void DoVerticalScroll(Integer aPosition, Integer aScrollCode);
  virtual void DoHorizontalScroll(Integer aPosition, Integer aScrollCode);

  TppScrollEvent OnVerticalScroll;
  TppScrollEvent OnHorizontalScroll;

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_HSCROLL, WMHScrollReport)
    KOVAR_MESSAGE(WM_VSCROLL, WMVScrollReport)
  KOVAR_END_MESSAGE_MAP
  void WMHScrollReport(TMessage& Message);
  void WMVScrollReport(TMessage& Message);
};

class TppViewer : public TCustomPanel, public IppPageViewer, public IppZoomableViewer {
  KOVAR_CLASS(TppViewer, TCustomPanel)
  using OwnerType = TComponent;

  explicit TppViewer(TComponent* aOwner);
  ~TppViewer() override;

  // ---- properties ----
  TppProducer* GetReport() const { return report_; }
  void SetReport(TppProducer* value);
  TColor GetPageColor() const { return pageColor_; }
  void SetPageColor(TColor value);
  TppZoomSettingType GetZoomSetting() const { return zoomSetting_; }
  void SetZoomSetting(TppZoomSettingType value) override;
  Integer GetZoomPercentage() const { return zoomPercentage_; }
  // Clamped to 25..250; the zoom setting becomes zsPercentage.
  void SetZoomPercentage(Integer value) override;
  bool GetDesignerPreview() const { return designerPreview_; }
  void SetDesignerPreview(bool value) { designerPreview_ = value; }
  bool Suspended() const { return suspended_; }
  void SetSuspended(bool value) { suspended_ = value; }

  // ---- operations ----
  void InitPageDef();
  void ResetViewer();
  void RegenerateReport();
  void PerformAutoSearch();
  void CancelGeneration();
  void Print();
  void FirstPage();
  void PriorPage();
  void NextPage();
  void LastPage();
  void GotoPage(Integer aPageNo);
  // 0 one screen up, 1 down, 2 left, 3 right.
  void ScrollBy(Integer aDirection);

  Integer GetAbsolutePageNo() const;
  Integer GetCalculatedZoom() const;
  String GetStatus() const;
  TppPage* GetCurrentPage() const;
  bool IsBusy() const;
  bool IsReady();
  bool GetResizing() const { return resizing_ > 0; }
  void SetResizing(bool value);
  void CreateControls();
  // Whether a print from the preview waits for its job to finish.
  bool PrintingFromPreview() const { return savedSetup_ != nullptr; }

  TppScreenDevice* ScreenDevice() const { return screenDevice_; }
  TppCommunicator* Communicator() const;
  TppScrollBox* ScrollBox() const { return scrollBox_; }
  TppPaintBox* PaintBox() const { return paintBox_; }

  TNotifyEvent OnPageChange;
  TNotifyEvent OnPrintStateChange;
  TNotifyEvent OnStatusChange;
  std::function<void()> OnReset;

  // ---- what the screen device asks ----
  TSize ViewerSize() override { return TSize{Width(), Height()}; }
  bool ViewerEnabled() override { return Enabled(); }
  TSize ScrollBoxSize() override;
  bool ScrollBoxVisible() override { return scrollBox_ && scrollBox_->Visible(); }
  void ShowScrollBox() override;
  bool PaintBoxVisible() override { return paintBox_ && paintBox_->Visible(); }
  void ShowPaintBox() override;
  TCanvas* PaintBoxCanvas() override { return paintBox_ ? paintBox_->PaintCanvas() : nullptr; }
  void SetRedrawingCommand(bool value) override { redrawingCommand_ = value; }
  TppZoomSettingType ZoomSetting() override { return zoomSetting_; }
  Integer ZoomPercentage() override { return zoomPercentage_; }
  TColor PageColor() override { return pageColor_; }
  bool DesignerPreview() override { return designerPreview_; }
  TppCommunicator* Report() override { return report_; }
  void ClearReport() override { SetReport(nullptr); }
  void CancelReport() override;
  TppPrinterSetup* ReportPrinterSetup() override { return report_ ? report_->PrinterSetup() : nullptr; }
  void Reset() override { ResetViewer(); }
  void UpdateScrollBars() override;
  void RepaintPage() override;
  void DoOnPageChange() override;
  void DoOnStatusChange() override;

  void DoOnPrintStateChange();
  void DoOnReset();

  static void Publish(TPublisher<TppViewer>& p);

 protected:
  void Loaded() override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  class TViewerCommunicator;
  void ReportEventNotify(Integer aEventID);
  void RestoreAfterPrint();
  void DeviceStartJob(TObject* Sender);
  void DeviceEndJob(TObject* Sender);
  void DeviceCancelJob(TObject* Sender);
  void PaintBoxPaint(TObject* Sender);
  void PaintBoxClick(TObject* Sender);
  void PaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void PaintBoxMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void RefreshCursor();
  void PlacePaintBox();
  bool Reading() const { return ComponentState().Contains(csReading); }

  TppProducer* report_ = nullptr;
  TppScreenDevice* screenDevice_ = nullptr;  // owned as a component
  std::unique_ptr<TViewerCommunicator> communicator_;
  TppScrollBox* scrollBox_ = nullptr;  // owned as a component
  TppPaintBox* paintBox_ = nullptr;    // owned as a component, parented by the scroll box
  TColor pageColor_;
  TppZoomSettingType zoomSetting_ = zsWholePage;
  Integer zoomPercentage_ = 100;
  bool designerPreview_ = false;
  bool ready_ = false;
  bool suspended_ = false;
  bool scrollToOrigin_ = true;
  Integer resizing_ = 0;
  bool hitTesting_ = false;
  bool redrawingCommand_ = false;
  TCursor normalCursor_ = crDefault;
  TPoint lastMouseDown_{0, 0};
  // The command whose click handler runs; cleared if the handler frees it.
  TppDrawCommand* clickedCommand_ = nullptr;
  // The report's output settings while it prints from the preview.
  String savedDeviceType_;
  std::unique_ptr<TppPrinterSetup> savedSetup_;
  bool savedShowAutoSearchDialog_ = false;
  bool controlsCreated_ = false;
};
