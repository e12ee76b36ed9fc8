// TppWorkspace: the panel in the designer's scroll box on which the design bands lie. It paints
// the design grid band by band and, for a report with several columns, shades the area beyond
// the first column; after each paint it tells the designer, so the rulers follow the scroll.
//
// `Workspace.h`: `TppWorkspace`, the panel the bands lie on. Bands lie `DividerHeight` apart (16,
// the divider panels' height); the designer window's band layout and snapping must read the same
// value. The grid's dots are written only inside the canvas's clip, straight into the window's
// picture, so a small repaint costs a small area.
#pragma once

#include <memory>

#include "platform/gui/Panel.h"
#include "platform/runtime/StringList.h"
#include "report/engine/DesignControls.h"

// Adds the grid's one-pixel dots band by band over its background and shading.
class TppWorkspace : public TCustomPanel {
  KOVAR_CLASS(TppWorkspace, TCustomPanel)

  explicit TppWorkspace(TComponent* AOwner);
  ~TppWorkspace() override;

  bool DisplayGrid() const { return displayGrid_; }
  void SetDisplayGrid(bool value);
  Integer XGridSpace() const { return xGridSpace_; }
  void SetXGridSpace(Integer value);
  Integer YGridSpace() const { return yGridSpace_; }
  void SetYGridSpace(Integer value);

  // The height of the divider bar below each band (the band panel's at creation); the designer window lays
  // out its bands and snaps to the grid with the same value.
  Integer DividerHeight() const { return dividerHeight_; }
  void SetDividerHeight(Integer value);

  // The design height in screen pixels of each band, top to bottom, as decimal texts; the
  // designer refills it when the workspace is resized. Bands are a divider bar apart.
  TStringList* BandHeights() const { return bandHeights_.get(); }

  // Adds the grid's dots to what the canvas shows: rows from each band's top to its bottom
  // edge, columns across the width, short of the shaded area while shading is on. Only dots
  // inside the canvas's clip are drawn.
  void DrawGrid(TCanvas* aCanvas);

  // Written directly by the designer, which repaints afterwards.
  bool Shading = false;
  TRect ShadedRect;
  // Whether the report shown has a footer band.
  bool Footer = false;
  TNotifyEvent OnAfterPaint;

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TStringList> bandHeights_;
  bool displayGrid_ = true;
  Integer xGridSpace_ = 8;
  Integer yGridSpace_ = 8;
  Integer dividerHeight_ = ppDesignBandDividerHeight;
};
