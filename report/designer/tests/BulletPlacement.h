// Where a picture of one bulleted line puts its bullet against its text, read from the ink:
// the first run of inked columns is the bullet, the columns after the blank gap the text.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <algorithm>
#include <cstdlib>
#include <string>

struct TBulletPlacement {
  QRect Bullet, Text;  // empty when not found

  // What is wrong with the placement, as a word processor draws a bullet: just before the line's
  // first character, vertically on the line, whole; empty when nothing is.
  std::string Fault() const {
    if (Bullet.isEmpty() || Text.isEmpty()) return "no bullet and text found";
    const int gap = Text.left() - Bullet.right() - 1;
    if (gap < 1 || gap > Text.height() / 2) return "the bullet stands " + std::to_string(gap) + " pixels before the text";
    const int middle = (Text.top() + Text.bottom()) / 2, bulletMiddle = (Bullet.top() + Bullet.bottom()) / 2;
    if (std::abs(bulletMiddle - middle) > Text.height() / 4)
      return "the bullet's middle is at " + std::to_string(bulletMiddle) + ", the text's at " + std::to_string(middle);
    if (std::abs(Bullet.width() - Bullet.height()) > 2 || Bullet.height() < Text.height() / 8)
      return "the bullet is cut: " + std::to_string(Bullet.width()) + " by " + std::to_string(Bullet.height());
    return {};
  }
};

// aArea: the part of the picture to read (inside any frame drawn around it).
inline TBulletPlacement PlacementIn(const QImage& aPicture, const QRect& aArea) {
  const auto inked = [&](int x, int y) { return qGray(aPicture.pixel(x, y)) < 128; };
  const auto columnInked = [&](int x) {
    for (int y = aArea.top(); y <= aArea.bottom(); ++y)
      if (inked(x, y)) return true;
    return false;
  };
  // The box of the ink in columns [from, to].
  const auto inkBox = [&](int from, int to) {
    QRect box;
    for (int x = from; x <= to; ++x)
      for (int y = aArea.top(); y <= aArea.bottom(); ++y)
        if (inked(x, y)) box |= QRect(x, y, 1, 1);
    return box;
  };
  TBulletPlacement placement;
  int x = aArea.left();
  while (x <= aArea.right() && !columnInked(x)) ++x;
  const int bulletLeft = x;
  while (x <= aArea.right() && columnInked(x)) ++x;
  const int bulletRight = x - 1;
  while (x <= aArea.right() && !columnInked(x)) ++x;
  if (x > aArea.right()) return placement;
  // A bullet touching the area's edge is cut there.
  placement.Bullet = bulletLeft == aArea.left() ? QRect() : inkBox(bulletLeft, bulletRight);
  placement.Text = inkBox(x, aArea.right());
  return placement;
}
