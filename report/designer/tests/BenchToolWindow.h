// A tool window of the tests' own on the designers' base: a fixed client size answered by its
// layout (along and across the row it sits in; a floating one lies like a horizontal one), a
// fixed cross size per orientation and a 32 x 32 minimum.
#pragma once

#include "report/designer/docks/ToolWindow97.h"

class TBenchToolWindow : public TppCustomToolWindow97 {
  KOVAR_CLASS(TBenchToolWindow, TppCustomToolWindow97)

  explicit TBenchToolWindow(TComponent* AOwner, Integer Along = 40, Integer Across = 22)
      : TppCustomToolWindow97(AOwner), ClientAlong(Along), CrossHorz(Across), CrossVert(Across) {
    Relayout();
  }
  Integer ClientAlong;
  Integer CrossHorz;
  Integer CrossVert;
  int Placements = 0;

  Integer GetCrossSize(Integer Orientation) override { return Orientation == 2 ? CrossVert : CrossHorz; }
  void GetMinClientSize(Integer& Width, Integer& Height) override { Width = Height = 32; }
  void PlaceControls(bool CanMove, TppDock97* WasDockedTo, TPoint& ClientSize, TppDock97* DockingTo) override {
    (void)WasDockedTo;
    if (CanMove) ++Placements;
    if (ppDockOrientation(DockingTo) == 2) ClientSize = {CrossVert, ClientAlong};
    else ClientSize = {ClientAlong, CrossHorz};
  }
};
