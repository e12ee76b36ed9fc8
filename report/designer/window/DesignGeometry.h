// The design page's geometry as plain values, so the window's mouse and key handlers stay thin: the
// stack of bands with their divider panels, grid snapping, dragging a selection, sizing by a
// handle, the band divider's limit, the rubber band and the status bar texts. Positions are
// workspace pixels. Everything here is tested as tables; the window turns its report into a
// `TppBandStack` on each use (a few bands).
#pragma once

#include <array>
#include <vector>

#include "platform/gui/Geometry.h"
#include "platform/runtime/Types.h"
#include "report/engine/DesignControls.h"
#include "report/foundation/Units.h"

// Option bits of a selection's combined rectangle, OR-ed from the design controls.
constexpr Byte ppboNoHorizontalMove = 1;
constexpr Byte ppboNoVerticalMove = 2;
constexpr Byte ppboFixedWidth = 4;
constexpr Byte ppboFixedHeight = 8;

// Bands stacked from 0 down, each followed by its divider panel.
// The divider panels are `ppDesignBandDividerHeight` (`report/engine/DesignControls.h`) high; a
// band placed by `TppBand::SetSpTop` moves its panel and its components' controls.
class TppBandStack {
 public:
  explicit TppBandStack(std::vector<Integer> aHeights, Integer aDividerHeight = ppDesignBandDividerHeight);

  int Count() const { return static_cast<int>(heights_.size()); }
  Integer Height(int aBand) const { return heights_.at(static_cast<std::size_t>(aBand)); }
  Integer Top(int aBand) const { return tops_.at(static_cast<std::size_t>(aBand)); }
  Integer DividerTop(int aBand) const { return Top(aBand) + Height(aBand); }
  Integer DividerHeight() const { return divider_; }
  // The last divider's top: nothing is moved below it (0 without bands).
  Integer BottomLimit() const;
  // The last divider's bottom: the workspace's height.
  Integer TotalHeight() const;

  // The band whose span (its top minus a divider down to its own divider's top) holds y, a
  // band of height 0 giving way to the nearest band of positive height before it, else after
  // it, else to the first band; -1 when no span holds y.
  int BandAt(Integer y) const;
  // The band at the rectangle's top edge, else at its bottom edge.
  int BandForRect(const TRect& aRect) const;
  // The band a position lies in for snapping (the last band whose top is at or above it) and
  // the position measured from that band's top.
  Integer BandRelative(Integer y) const;

 private:
  std::vector<Integer> heights_;
  std::vector<Integer> tops_;
  Integer divider_;
};

// Half a grid step rounded to the nearest integer, ties to even (5 gives 2, 7 gives 4).
Integer ppHalfGridStep(Integer aStep);
// A horizontal position on the grid: back to the line before it, or on to the next one when
// more than half a step past it.
Integer ppSnapHorizontal(Integer aPosition, Integer aStep);
// The same for a vertical position, the grid lines counted from the top of its band.
// Its band is the last band whose top is at or above the position.
Integer ppSnapVertical(const TppBandStack& aBands, Integer aPosition, Integer aStep);

// One drag step of a selection.
struct TppMoveRequest {
  TPoint Mouse;
  // Where in the primary component's control the mouse went down.
  TPoint MouseOffset;
  TRect Primary;
  TRect Combined;
  Byte Options = 0;
  bool SnapToGrid = false;
  Integer XGridSpace = 8;
  Integer YGridSpace = 8;
};
// The primary rectangle's new place: offsets locked by the options, the combined rectangle
// kept right of 0, below 0 and above the last divider, then snapped when asked. The other
// selected components follow its actual displacement.
// The limits hold also when snapping would move the selection on to the next line.
TRect ppMovePrimary(const TppBandStack& aBands, const TppMoveRequest& aRequest);

// Handle tags: 0 top-left, 1 top, 2 top-right, 3 left, 4 right, 5 bottom-left, 6 bottom,
// 7 bottom-right. The dragged edge follows the mouse; past the opposite edge the rectangle
// flips around that edge's last pixel. Fixed width or height keeps that axis; sizes are at
// least 1.
TRect ppSizeByHandle(const TRect& aBounds, int aHandle, TPoint aMouse, Byte aOptions);

// The lowest top a band's divider may be dragged to: below the band's lowest component, or the
// band's own top (the divider above) when it has none.
Integer ppBandResizeLimit(const TppBandStack& aBands, int aBand, Integer aLowestControlBottom);

// The controls a rubber band touches (the corners in any order, edges included).
bool ppRubberBandTouches(TPoint aStart, TPoint aEnd, const TRect& aControl);

// The status bar's five panels: the selection ("Ready.", "Object: <name>", "Objects: <n>")
// and the selection's Left, Top (from its band's top), Width and Height in the units.
struct TppStatusValues {
  Integer Count = 0;
  String UserName;
  Integer mmLeft = 0, mmTop = 0, mmWidth = 0, mmHeight = 0;
  TppUnitType Units = utInches;
  const IppDeviceResolution* Printer = nullptr;
};
std::array<String, 5> ppStatusTexts(const TppStatusValues& aValues);

class TComponent;
// The selection after a rubber band over aTouched: without adding, those components alone;
// adding, each of them toggled (a selected one leaves, any other joins at the end).
std::vector<TComponent*> ppRubberBandSelection(const std::vector<TComponent*>& aSelection,
                                               const std::vector<TComponent*>& aTouched, bool aAdds);
