/*
 * Computes positions and sizes for windows, link rectangles and toolbar controls from plain
 * numbers, without touching a control. The functions work only on their arguments and keep no
 * state, so they need no order of calls. The one tie between them is daToolbarLayout, which asks
 * daToolStartsGroup where a bevel goes.
 */
#include "report/dataaccess/design/DataViewGeometry.h"

#include <algorithm>
#include <cstdlib>

TdaWindowPlace daPlaceNewWindow(const std::vector<TdaPlacedWindow>& aWindows, Integer aContentHeight,
                                Integer aClientWidth, Integer aClientHeight) {
  TdaWindowPlace place;
  place.Top = 10;
  place.Height = aContentHeight + 60;
  place.Width = 200;
  if (aWindows.empty()) {
    place.Left = 10;
  } else {
    // By number, not by the Left edges written as text: text puts -300 after 100.
    std::vector<TdaPlacedWindow> sorted = aWindows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TdaPlacedWindow& a, const TdaPlacedWindow& b) { return a.Left < b.Left; });
    Integer previousRight = 0;
    Integer largestRight = 0;
    bool first = true;
    for (const TdaPlacedWindow& window : sorted) {
      // The gap is measured from the window just before, not from the furthest right edge. After
      // one ending at 210, a window at Left 398 still belongs to the cluster and one at 399 ends
      // it.
      if (!first && window.Left > previousRight + daClusterGap) break;
      previousRight = window.Left + window.Width;
      // The first right edge replaces the starting 0, so a cluster wholly left of 0 keeps its
      // negative edge.
      largestRight = first ? previousRight : std::max(largestRight, previousRight);
      first = false;
    }
    place.Left = largestRight + 50;
  }
  if (place.Left >= aClientWidth) place.Left = aClientWidth - 25;
  if (place.Top + place.Height >= aClientHeight) place.Height = aClientHeight - place.Top - 25;
  return place;
}

TdaWindowPlace daPullBackStoredPlace(TdaWindowPlace aStored, Integer aClientWidth, Integer aClientHeight) {
  if (aStored.Left >= aClientWidth) aStored.Left = aClientWidth - 25;
  if (aStored.Top >= aClientHeight) aStored.Top = aClientHeight - 25;
  return aStored;
}

Integer daGrowScrollRange(Integer aRange, Integer aStart, Integer aLength) {
  return aRange < aStart ? aStart + aLength + 10 : aRange;
}

TRect daFieldLinkRect(const TdaWindowPlace& aWindow, Integer aListTop, Integer aItemTop) {
  TRect rect;
  rect.Left = aWindow.Left;
  rect.Right = aWindow.Left + aWindow.Width;
  rect.Top = aItemTop < 0 ? aWindow.Top : aItemTop + aListTop + aWindow.Top + 27;
  rect.Bottom = rect.Top + 10;
  const Integer windowBottom = aWindow.Top + aWindow.Height;
  // A row at 295 in a window from 100 to 300 would end at 305, so the rectangle becomes 290 to
  // 300.
  if (windowBottom < rect.Bottom) {
    rect.Top = windowBottom - 10;
    rect.Bottom = windowBottom;
  }
  return rect;
}

bool daLinkDragBegins(TPoint aPress, TPoint aAt) {
  return std::abs(aAt.X - aPress.X) > 3 || std::abs(aAt.Y - aPress.Y) > 3;
}

bool daAcceptWindowHeight(Integer& aHeight) {
  if (aHeight >= daMinWindowHeight) return true;
  aHeight = daMinWindowHeight;
  return false;
}

bool daToolStartsGroup(int aTool) { return aTool == 2 || aTool == 8 || aTool == 9; }

std::vector<TdaToolbarItem> daToolbarLayout(unsigned aAvailableTools, Integer aButtonWidth, Integer aButtonHeight,
                                            Integer aPanelHeight) {
  std::vector<TdaToolbarItem> items;
  Integer x = 0;
  for (int tool = 0; tool <= 9; ++tool) {
    if ((aAvailableTools & (1u << tool)) == 0) continue;
    // A bevel comes only with an offered tool. With tools 1 and 2 and width 23: button 2 to 25,
    // bevel 32 to 34, button 43 to 66.
    if (daToolStartsGroup(tool)) {
      const TRect bevel{x + 7, 3, x + 9, 3 + aPanelHeight - 6};
      items.push_back({true, tool, bevel});
      x = bevel.Right + 7;
    }
    const TRect button{x + 2, 2, x + 2 + aButtonWidth, 2 + aButtonHeight};
    items.push_back({false, tool, button});
    x = button.Right;
  }
  return items;
}
