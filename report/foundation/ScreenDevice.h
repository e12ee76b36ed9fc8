// TppScreenDevice: the device behind the preview's page viewer. It keeps a copy of the page
// shown, renders it into an off-screen bitmap at the viewer's zoom (the viewer paints from
// that bitmap), turns pages by asking its publisher, reports progress and finds clickable
// commands under the mouse. Without a viewer it renders at 100 % into its own bitmap.
#pragma once

#include <memory>

#include "platform/gui/Bitmap.h"
#include "report/foundation/Device.h"
#include "report/foundation/PreviewFormSettings.h"

class TppPageDef;
class TppDrawBarCode;
class TppDrawImage;
class TppDrawLine;
class TppDrawShape;
class TppDrawText;

// What the screen device reads from and asks of the viewer that owns it. The page viewer
// of the preview implements it; the device finds it as its owner.
class IppPageViewer {
 public:
  virtual ~IppPageViewer() = default;

  // The viewer control's own size, and whether it takes input.
  virtual TSize ViewerSize() = 0;
  virtual bool ViewerEnabled() = 0;
  // The scroll box the page bitmap is shown in.
  virtual TSize ScrollBoxSize() = 0;
  virtual bool ScrollBoxVisible() = 0;
  // Makes the scroll box visible (and repaints the viewer).
  virtual void ShowScrollBox() = 0;
  // The paint box inside the scroll box that shows the bitmap.
  virtual bool PaintBoxVisible() = 0;
  virtual void ShowPaintBox() = 0;
  virtual TCanvas* PaintBoxCanvas() = 0;
  // Set while the device copies one redrawn command onto the paint box.
  virtual void SetRedrawingCommand(bool value) = 0;

  virtual TppZoomSettingType ZoomSetting() = 0;
  virtual Integer ZoomPercentage() = 0;
  virtual TColor PageColor() = 0;
  // Pages are rendered while designing only when this is on.
  virtual bool DesignerPreview() = 0;

  // The report shown: its communicator (null when none), forgetting it, cancelling it, and
  // its printer setup (null when none).
  virtual TppCommunicator* Report() = 0;
  virtual void ClearReport() = 0;
  virtual void CancelReport() = 0;
  virtual TppPrinterSetup* ReportPrinterSetup() = 0;

  virtual void Reset() = 0;
  virtual void UpdateScrollBars() = 0;
  virtual void RepaintPage() = 0;
  virtual void DoOnPageChange() = 0;
  virtual void DoOnStatusChange() = 0;
};

class TppScreenDevice : public TppRasterDevice {
  KOVAR_CLASS(TppScreenDevice, TppRasterDevice)

  // An owner implementing IppPageViewer becomes the viewer.
  explicit TppScreenDevice(TComponent* aOwner);
  ~TppScreenDevice() override;

  static String DeviceName() { return "Screen"; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void SetStatus(const String& value) override;
  void CancelJob() override;
  // Draws texts, shapes, lines, images and barcodes; other classes answer false.
  bool Draw(TppDrawCommand* aDrawCommand) override;
  // Draws the command again (a transparent text opaque, covering its old text) and copies
  // its rectangle onto the viewer's paint box. Nothing before the first rendering.
  void RedrawDrawCommand(TppDrawCommand* aDrawCommand) override;
  void EndJob() override;
  bool FinalPagesOnly() override { return false; }
  void ReceivePage(TppPage* aPage) override;
  void Reset() override;
  void StartJob() override;

  // Page turning; each asks the publisher for the page unless it is the one shown.
  void FirstPage();
  void LastPage();
  void GotoPage(Integer aPageNo);
  void CancelProducer();

  // Sizes the bitmap for the zoom and draws the current page into it; nothing for a page
  // of zero size.
  void RenderPage();
  // The command's rectangle in bitmap pixels.
  void CalcDrawRect(TppDrawCommand* aDrawCommand);
  // The first clickable command whose rectangle holds the point, edges included.
  bool FindClickableDrawCommand(Integer x, Integer y, TppDrawCommand*& aDrawCommand);
  // An empty page at the viewer's size.
  void ClearPage();

  Integer GetAbsolutePageNo() const;
  TppPage* GetCurrentPage() const { return currentPage_.get(); }
  TBitmap* PageBitmap() const { return pageBitmap_.get(); }
  TCanvas* Canvas() const { return canvas_; }
  IppPageViewer* Viewer() const { return viewer_; }
  Integer CalculatedZoom() const { return calculatedZoom_; }
  // The zoom a page of this paper would be shown at, under the viewer's setting and size; 0 for
  // a paper of no size. What the viewer shows while no page came (a report that brings none).
  Integer ZoomOfPaper(const TppPageDef& aPageDef) const;
  Integer PageLeft() const { return pageLeft_; }
  Integer PageTop() const { return pageTop_; }
  Integer ZoomedPageWidth() const { return zoomedPageWidth_; }
  Integer ZoomedPageHeight() const { return zoomedPageHeight_; }
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }

  TNotifyEvent OnPageDrawn;

  void DrawShape(TppDrawShape* aDrawShape);
  void DrawLine(TppDrawLine* aDrawLine);
  void DrawImage(TppDrawImage* aDrawImage);
  void DrawImageDirect(TppDrawImage* aDrawImage);
  void DrawText(TppDrawText* aDrawText);
  // At the screen's resolution, stretched to the zoomed page.
  void DrawBarCode(TppDrawBarCode* aDrawBarCode);

 private:
  void PrepareBitmap();
  // A page of this size at 100 % zoomed as the viewer's setting and size ask: its size, the
  // bitmap that holds it and the zoom in per cent.
  struct TZoomed {
    Integer Width = 0;
    Integer Height = 0;
    TSize Bitmap{0, 0};
    Integer Zoom = 0;
  };
  TZoomed Zoomed(Integer w100, Integer h100) const;
  void CalcZoom();
  // The page's size in screen pixels at 100 %.
  Integer PageWidth100() const;
  Integer PageHeight100() const;
  String PageStatusText() const;
  String CalculatingText(TppPage* aPage) const;

  Integer calculatedZoom_ = 0;
  TCanvas* canvas_ = nullptr;  // the page bitmap's
  std::unique_ptr<TppPage> currentPage_;
  std::unique_ptr<TBitmap> pageBitmap_;
  Integer pageLeft_ = 0;
  Integer pageTop_ = 0;
  Integer zoomedPageHeight_ = 0;
  Integer zoomedPageWidth_ = 0;
  double scaleX_ = 1;
  double scaleY_ = 1;
  IppPageViewer* viewer_ = nullptr;
};
