// Where the data page puts its data view windows and where a window's field rows lie for the
// links between them: plain rules over numbers, so that the page and the windows only apply them.
//
// DataViewGeometry.h holds where the data page and its data view windows put things, as plain
// functions the windows will apply: daPlaceNewWindow (a new window 200 wide at top 10 beside the
// first cluster of windows, walked in the numeric order of their Left edges; a cluster ends at a
// window more than 188 pixels right of the one before; pulled back 25 pixels inside the client
// area), daPullBackStoredPlace and daGrowScrollRange (a stored place brought into the visible
// workspace, the scroll range grown to show it), daFieldLinkRect (a field row's rectangle for a
// link, the window's top edge or its last 10 pixels for a row scrolled out), daLinkDragBegins (more
// than 3 pixels from the press), daAcceptWindowHeight (no height below 53) and daToolbarLayout
// (tool buttons and the bevels before tools 2, 8 and 9, in the order the popup menu repeats).
#pragma once

#include <vector>

#include "platform/gui/Geometry.h"
#include "platform/runtime/Types.h"

// A window already on the workspace, as the placement sees it.
struct TdaPlacedWindow {
  Integer Left = 0;
  Integer Width = 0;
};

struct TdaWindowPlace {
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
};

// A cluster of windows ends at the first one lying further than this right of the one before it.
inline constexpr Integer daClusterGap = 188;
// The lowest height a data view window may be sized to.
inline constexpr Integer daMinWindowHeight = 53;

// The place of a new window aContentHeight pixels tall inside (its field rows + 30) beside the
// first cluster of aWindows, in a workspace aClientWidth by aClientHeight. The windows are
// walked in the numeric order of their Left edges.
TdaWindowPlace daPlaceNewWindow(const std::vector<TdaPlacedWindow>& aWindows, Integer aContentHeight,
                                Integer aClientWidth, Integer aClientHeight);

// A stored window place pulled back inside the visible workspace: a Left (Top) at or beyond the
// client width (height) becomes the client width (height) - 25.
TdaWindowPlace daPullBackStoredPlace(TdaWindowPlace aStored, Integer aClientWidth, Integer aClientHeight);

// The scroll range that shows a window at aStart (aLength long) along one axis: grown to
// aStart + aLength + 10 when the range is smaller than aStart, else kept.
Integer daGrowScrollRange(Integer aRange, Integer aStart, Integer aLength);

// The rectangle of a field row for a link, in the workspace's client coordinates, of a window
// at aWindow whose list lies aListTop below the window's client top; aItemTop is the row's top
// in the list (negative when scrolled out above). A row above the visible rows gives the
// window's top edge, one below its last 10 pixels.
TRect daFieldLinkRect(const TdaWindowPlace& aWindow, Integer aListTop, Integer aItemTop);

// Whether a move from the press point to aAt starts dragging a link: more than 3 pixels away
// horizontally or vertically.
bool daLinkDragBegins(TPoint aPress, TPoint aAt);

// One control of a data view window's toolbar: a tool button or the bevel before a group.
struct TdaToolbarItem {
  bool Bevel = false;
  int Tool = 0;  // the tool the button runs, or the tool the bevel stands before
  TRect Bounds;
};

// The toolbar of a window offering the tools of aAvailableTools (bit n for tool n, 0..9), its
// buttons aButtonWidth by aButtonHeight on a panel aPanelHeight high: bevels before tools 2, 8
// and 9. The popup menu follows the same order, so item i belongs to control i.
std::vector<TdaToolbarItem> daToolbarLayout(unsigned aAvailableTools, Integer aButtonWidth = 23,
                                            Integer aButtonHeight = 22, Integer aPanelHeight = 26);

// Whether a tool is preceded by a bevel on the toolbar and a separator in the popup menu.
bool daToolStartsGroup(int aTool);

// Whether a resize to aHeight is allowed; a refused one proposes daMinWindowHeight instead.
bool daAcceptWindowHeight(Integer& aHeight);
