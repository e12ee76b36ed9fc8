// A page viewer for the screen device's tests: what the preview's viewer answers, reduced to
// what the device reads and calls, with a paint box of its own.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "report/foundation/ScreenDevice.h"

// Stands in for the preview's viewer: it answers size, zoom and colour questions from plain fields
// that a test can set, and records what the device does to it in flags and counters. Each show
// call sets the flag that the matching visible query reads, so a box once shown stays visible
// until a test clears the flag. Drawing lands in a bitmap the viewer owns. There is no report or
// printer setup behind it, and resetting, clearing or cancelling leaves every field as it was.
class TTestViewer : public TComponent, public IppPageViewer {
  KOVAR_CLASS(TTestViewer, TComponent)
 public:
  using TComponent::TComponent;
  TSize ViewerSize() override { return Box; }
  bool ViewerEnabled() override { return true; }
  TSize ScrollBoxSize() override { return Box; }
  bool ScrollBoxVisible() override { return scrollBoxVisible; }
  void ShowScrollBox() override { scrollBoxVisible = true; }
  bool PaintBoxVisible() override { return paintBoxVisible; }
  void ShowPaintBox() override { paintBoxVisible = true; }
  // The canvas belongs to the PaintBox member, so the pointer must not outlive this viewer.
  TCanvas* PaintBoxCanvas() override { return PaintBox.Canvas(); }
  void SetRedrawingCommand(bool value) override { redrawing = value; }
  TppZoomSettingType ZoomSetting() override { return Zoom; }
  Integer ZoomPercentage() override { return Percentage; }
  TColor PageColor() override { return clWhite; }
  bool DesignerPreview() override { return false; }
  TppCommunicator* Report() override { return nullptr; }
  void ClearReport() override {}
  void CancelReport() override {}
  TppPrinterSetup* ReportPrinterSetup() override { return nullptr; }
  void Reset() override {}
  void UpdateScrollBars() override {}
  void RepaintPage() override { ++repaints; }
  void DoOnPageChange() override { ++pageChanges; }
  void DoOnStatusChange() override { ++statusChanges; }

  TSize Box{800, 600};
  TppZoomSettingType Zoom = zsWholePage;
  Integer Percentage = 100;
  // Wider and higher than the 800 by 600 box above, so drawing past the visible part still meets
  // real pixels.
  TBitmap PaintBox{1200, 1200, pf32bit};
  bool scrollBoxVisible = false;
  bool paintBoxVisible = false;
  bool redrawing = false;
  int repaints = 0;
  int pageChanges = 0;
  int statusChanges = 0;
};
