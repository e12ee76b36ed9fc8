// The marks the designer puts round a selected component: the XOR rectangle shown while it is
// dragged or sized, the eight sizing handles of a single selection (shared, one set per
// workspace) and the four small marks inside the corners of each member of a multiple
// selection. Rectangles are in the workspace's pixels.
#pragma once

#include <array>

#include "platform/gui/Shapes.h"

class TWinControl;

// The marks own their shapes, so they go with their set whatever order an owner frees things in.
class TppBoundsRect : public TShape {
  KOVAR_CLASS(TppBoundsRect, TShape)
  using OwnerType = TComponent;

  // Hidden; a 2-pixel XOR pen in the button-shadow colour, clear inside.
  explicit TppBoundsRect(TComponent* AOwner);

  // Stores the bounds in mm thousandths and moves the shape to their screen pixels.
  void SetmmBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  Integer mmLeft() const { return mmLeft_; }
  Integer mmTop() const { return mmTop_; }
  Integer mmWidth() const { return mmWidth_; }
  Integer mmHeight() const { return mmHeight_; }
  Byte Options() const { return options_; }
  void SetOptions(Byte value) { options_ = value; }

 private:
  Integer mmLeft_ = 0, mmTop_ = 0, mmWidth_ = 0, mmHeight_ = 0;
  Byte options_ = 0;
};

class TppSizingHandles : public TComponent {
  KOVAR_CLASS(TppSizingHandles, TComponent)
  using OwnerType = TComponent;

  static constexpr Integer kSide = 5;

  // Eight hidden 5 x 5 shapes, tags 0..7: top-left, top, top-right, left, right, bottom-left,
  // bottom, bottom-right, each with the sizing cursor of its direction.
  explicit TppSizingHandles(TComponent* AOwner);

  TShape* Handle(int aIndex) const { return handles_.at(static_cast<std::size_t>(aIndex)); }
  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* aParent);
  TColor Color() const { return color_; }
  // Brush and pen of all eight.
  void SetColor(TColor aColor);
  void SetOnDragOver(const TDragOverEvent& aHandler);
  void SetOnEndDrag(const TEndDragEvent& aHandler);
  void SetOnMouseDown(const TMouseEvent& aHandler);

  // Centred on the rectangle's corners and the middles of its sides, in front and shown.
  void ShowHandles(const TRect* aBounds);
  void HideHandles();

 private:
  std::array<TShape*, 8> handles_{};
  TWinControl* parent_ = nullptr;
  TColor color_ = clBlack;
};

class TppSelectionHandles : public TComponent {
  KOVAR_CLASS(TppSelectionHandles, TComponent)
  using OwnerType = TComponent;

  static constexpr Integer kSide = 5;

  // Four hidden silver 5 x 5 shapes of its own, tags 0..3.
  explicit TppSelectionHandles(TComponent* AOwner);

  TShape* Handle(int aIndex) const { return handles_.at(static_cast<std::size_t>(aIndex)); }
  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* aParent);
  // Inside the rectangle's corners: top-left, top-right, bottom-left, bottom-right.
  void ShowHandles(const TRect* aBounds);
  void HideHandles();

 private:
  std::array<TShape*, 4> handles_{};
  TWinControl* parent_ = nullptr;
};
