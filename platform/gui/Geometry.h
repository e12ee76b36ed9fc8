// Points, sizes and rectangles in device pixels, with the class library's conventions:
// a rectangle's Right and Bottom lie just outside it.
#pragma once

#include "platform/runtime/Types.h"

// Plain value types compared field by field, with free helpers that build, intersect, shift and
// grow them. Nothing here puts swapped edges in order.
struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;

  // Right is exclusive, so no 1 is added: Left 10 and Right 15 give 5. An inverted rectangle gives
  // a negative width.
  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  // Empty or inverted rectangles cover no pixel.
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(Integer x, Integer y) { return {x, y}; }
inline TRect Rect(Integer left, Integer top, Integer right, Integer bottom) {
  return {left, top, right, bottom};
}
inline TRect Bounds(Integer left, Integer top, Integer width, Integer height) {
  return {left, top, left + width, top + height};
}
inline bool IntersectRect(TRect& dest, const TRect& a, const TRect& b) {
  // All four edges are worked out before dest is assigned, so dest may be the same object as a or
  // b.
  dest = {a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
          a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
  if (dest.IsEmpty()) {
    // Rectangles that only touch, such as 0 to 10 and 10 to 20, also end here with a zeroed dest.
    dest = {};
    return false;
  }
  return true;
}
inline void OffsetRect(TRect& r, Integer dx, Integer dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}
// Both sides move, so 10 to 20 with dx 3 becomes 7 to 23.
inline void InflateRect(TRect& r, Integer dx, Integer dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}
