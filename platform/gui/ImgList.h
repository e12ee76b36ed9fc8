// TCustomImageList and TImageList: images of one size kept with their masks. Images are added from
// bitmaps (with a mask bitmap or a transparent colour), replaced, deleted and drawn normally,
// transparently or as the mask.
#pragma once

#include <functional>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/components/Component.h"

constexpr UINT ILD_NORMAL = 0x0000, ILD_TRANSPARENT = 0x0001, ILD_MASK = 0x0010;
KOVAR_ENUM_TYPE(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
KOVAR_ENUM_TYPE(TImageType, itImage, itMask)

class TCustomImageList;

// Tells one user of an image list (a view, a menu) that its images changed. A link removes
// itself from its list when freed; a list going clears its links' Sender.
class TChangeLink {
 public:
  TChangeLink() = default;
  ~TChangeLink();
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  TCustomImageList* Sender() const { return sender_; }
  // Registers with Value (none for null), leaving the list it was registered with.
  void SetSender(TCustomImageList* Value);
  std::function<void()> OnChange;

 private:
  friend class TCustomImageList;
  TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
  KOVAR_CLASS(TCustomImageList, TComponent)

  explicit TCustomImageList(TComponent* AOwner);
  ~TCustomImageList() override;
  // A new list of the given size, without owner: the caller frees it.
  static TCustomImageList* CreateSize(Integer AWidth, Integer AHeight);

  Integer Width() const { return width_; }
  void SetWidth(Integer value);
  Integer Height() const { return height_; }
  void SetHeight(Integer value);
  Integer Count() const { return static_cast<Integer>(images_.size()); }
  TDrawingStyle DrawingStyle() const { return drawingStyle_; }
  void SetDrawingStyle(TDrawingStyle value) { drawingStyle_ = value; }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor value) { bkColor_ = value; }

  // Wider images are cut into several of the list's width. Returns the first new index.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // Pixels of MaskColor become transparent.
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  // Indexes outside the list raise the list index error.
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
  void Delete(Integer Index);
  void Clear();
  void Move(Integer CurIndex, Integer NewIndex);
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  // ILD_NORMAL fills the transparent parts with BkColor; ILD_TRANSPARENT leaves them;
  // ILD_MASK draws the mask (black where the image is, white elsewhere).
  void DrawStyled(TCanvas* Canvas, Integer X, Integer Y, Integer Index, UINT Style);
  void GetBitmap(Integer Index, TBitmap* Image);
  // The image with its transparency (alpha 0 where the mask is set), for Qt views and menus.
  const QImage& ImageData(Integer Index) const;
  void GetMask(Integer Index, TBitmap* Mask);
  void Assign(TPersistent* Source) override;
  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  TNotifyEvent OnChange;

  static void Publish(TPublisher<TCustomImageList>& p);

 private:
  void Check(Integer index) const;
  std::vector<QImage> Slice(TBitmap* image, TBitmap* mask, bool useColor, TColor maskColor) const;
  void Changed();
  Integer width_ = 16, height_ = 16;
  TDrawingStyle drawingStyle_ = dsNormal;
  TColor bkColor_ = clNone;
  std::vector<QImage> images_;  // ARGB: alpha 0 where the mask is set
  std::vector<TChangeLink*> links_;  // not owned: each removes itself when freed
};

class TImageList : public TCustomImageList {
  KOVAR_CLASS(TImageList, TCustomImageList)
  explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};
