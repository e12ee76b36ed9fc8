/*
 * Draws four check box pictures in memory, registers them by name and uses them as the node images
 * of a tree. The picture index is the only record of a node's state, so clicking, enabling and
 * disabling all work by changing that index. Registration has to come before the tree loads the
 * pictures, and their order in the name table must stay in step with the index arithmetic.
 */
#include "report/designer/toolwindows/CheckTreeView.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"
#include "report/designer/pictures/BmpBytes.h"
#include "report/foundation/WindowUtils.h"

namespace {

constexpr int kCheckPictureSize = 16;
// The distance from an enabled picture to its disabled twin in the table below: 0 becomes 2 and 1
// becomes 3.
constexpr int kCheckDisabledShift = 2;
const char* const kCheckPictureNames[4] = {"UNCHECKED", "CHECKED", "DUNCHECKED", "DCHECKED"};

// A 13-pixel box on white (the mask colour), ticked or not; grey when disabled.
std::vector<Byte> DrawCheckPicture(bool aChecked, bool aDisabled) {
  std::array<std::uint32_t, kCheckPictureSize * kCheckPictureSize> p{};
  p.fill(0xFFFFFF);
  const std::uint32_t frame = aDisabled ? 0x808080 : 0x000000;
  // The enabled inside is just off white because pure white is the mask colour; with 0xFFFFFF the
  // box would turn transparent.
  const std::uint32_t inside = aDisabled ? 0xC0C0C0 : 0xFEFEFE;
  const std::uint32_t tick = aDisabled ? 0x808080 : 0x000000;
  auto set = [&](int x, int y, std::uint32_t c) { p[static_cast<std::size_t>(y * kCheckPictureSize + x)] = c; };
  for (int y = 2; y < 15; ++y)
    for (int x = 1; x < 14; ++x) set(x, y, (x == 1 || x == 13 || y == 2 || y == 14) ? frame : inside);
  if (aChecked)
    for (int i = 0; i < 7; ++i) {
      // Down from (4, 7) to (6, 9), then up to (10, 5), three pixels thick.
      const int x = 4 + i;
      // The rows for i from 0 to 6 are 7, 8, 9, 8, 7, 6, 5. With the thickness the lowest is 11,
      // still inside the box.
      const int y = i < 3 ? 7 + i : 11 - i;
      for (int t = 0; t < 3; ++t) set(x, y + t, tick);
    }
  return ppEncodeBmp24(kCheckPictureSize, kCheckPictureSize, p.data());
}

// Adding to the end of a deque leaves its earlier elements in place, so pointers into them stay
// valid.
std::deque<std::vector<Byte>>& EncodedCheckPictures() {
  static std::deque<std::vector<Byte>> pictures;
  return pictures;
}

}  // namespace

void RegisterCheckTreePictures() {
  // Encoded once; the registry keeps pointers into them for the program's life.
  if (EncodedCheckPictures().empty())
    for (int i = 0; i < 4; ++i) EncodedCheckPictures().push_back(DrawCheckPicture(i % 2 == 1, i >= 2));
  for (std::size_t i = 0; i < EncodedCheckPictures().size(); ++i)
    RegisterGraphicResource(kCheckPictureNames[i], EncodedCheckPictures()[i].data(), EncodedCheckPictures()[i].size());
}

TppCheckTreeView::TppCheckTreeView(TComponent* aOwner) : TTreeView(aOwner) {
  // The pictures are loaded by name below, so they must be registered first. They are added in
  // table order, which makes their list index the check state.
  RegisterCheckTreePictures();
  checkImages_ = new TCustomImageList(this);
  checkImages_->SetWidth(kCheckPictureSize);
  checkImages_->SetHeight(kCheckPictureSize);
  for (const char* name : kCheckPictureNames) {
    std::unique_ptr<TBitmap> picture = ppLoadBitmap(name);
    checkImages_->AddMasked(picture.get(), clWhite);
  }
  SetImages(checkImages_);
  OnEditing = TTVEditingEvent(this, &TppCheckTreeView::RefuseEditing);
}

// The image list is a child component, so the tree lets go of it before the base class frees its
// components.
TppCheckTreeView::~TppCheckTreeView() { SetImages(nullptr); }

// Sets both images so that a node looks the same when selected. It writes the enabled pictures and
// does not raise OnCheckChanged.
void TppCheckTreeView::SetChecked(TTreeNode* aNode, bool aChecked) {
  const Integer state = aChecked ? 1 : 0;
  aNode->SetImageIndex(state);
  aNode->SetSelectedIndex(state);
}

bool TppCheckTreeView::IsChecked(const TTreeNode* aNode) {
  return aNode->ImageIndex() == 1 || aNode->ImageIndex() == 3;
}

void TppCheckTreeView::SetEnabled(bool value) {
  // Without this test a repeated call would shift the indexes twice. Enabled() still gives the old
  // state here because the inherited call comes last.
  if (value != Enabled()) {
    const Integer shift = value ? -kCheckDisabledShift : kCheckDisabledShift;
    for (TTreeNode* node = Items()->GetFirstNode(); node; node = node->GetNext()) {
      node->SetImageIndex(node->ImageIndex() + shift);
      node->SetSelectedIndex(node->SelectedIndex() + shift);
    }
  }
  inherited::SetEnabled(value);
}

void TppCheckTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  TTreeNode* node = GetNodeAt(X, Y);
  if (!node || !Enabled()) return;
  // The picture sits just left of the node's text.
  const TRect text = node->DisplayRect(true);
  // With the text starting at 40, presses from 20 to 39 count: 16 pixels of picture and 4 of gap.
  const Integer iconLeft = text.Left - kCheckPictureSize - 4;
  if (X < iconLeft || X >= text.Left || Y < text.Top || Y >= text.Bottom) return;
  SetChecked(node, !IsChecked(node));
  Invalidate();
  OnCheckChanged.CallIfAssigned(this);
}

void TppCheckTreeView::RefuseEditing(TObject*, TTreeNode*, bool& AllowEdit) { AllowEdit = false; }
