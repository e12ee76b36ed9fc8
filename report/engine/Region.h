// Regions: a framed rectangle in a band that holds other components as one block. Its
// children move with it, stay directly behind it in the band's order, and are generated inside
// it like a small band (fixed children first, then stretching ones, then those stretching or
// shifting with it); the region grows with its stretching children, continues with them on
// the next page, and with KeepTogether is taken off the page and printed whole on the next
// one rather than split. Regions do not nest.
//
// Regions (`report/engine/Region.h`) hold their children in their own order, directly behind
// themselves in the band's list, and generate them like a small band in the same four lists;
// self-drawing children place themselves from the region rather than the band while it generates. A
// keep-together region saves its children's state in a cache manager of its own and remembers how
// many draw commands the page held; when it does not fit below other output it restores both and
// continues whole on the next page.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/GraphicsObjects.h"
#include "report/engine/Stretchable.h"

class TppCacheManager;

class TppCustomRegion : public TppStretchable {
  KOVAR_CLASS(TppCustomRegion, TppStretchable)

  explicit TppCustomRegion(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  ~TppCustomRegion() override;

  // ---- children, in their order (also their z-order within the region) ----
  TppComponent* GetObject(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  int GetObjectCount() const { return static_cast<int>(children_.size()); }
  int IndexOfObject(const TppComponent* aComponent) const { return IndexOfRegionChild(aComponent); }
  // Moves the child to the end (front) or start (back) of the children, and in the band's
  // list directly after the region's block, or directly after the region.
  void MoveChildToFront(TppComponent* aChild);
  void MoveChildToBack(TppComponent* aChild);

  TBrush* Brush() const { return brush_.get(); }
  TPen* Pen() const { return pen_.get(); }
  void SetBrush(TBrush* value);
  void SetPen(TPen* value);

  TppComponent* MaxStretchable() const override { return maxStretchable_; }
  Integer ListResumeIndex() const { return listResumeIndex_; }

  // ---- overrides ----
  bool IsRegion() const override { return true; }
  int IndexOfRegionChild(const TppComponent* aChild) const override;
  void AddRegionChild(TppComponent* aChild) override;
  void RemoveRegionChild(TppComponent* aChild) override;
  void MoveRegionChild(TppComponent* aChild, bool aToFront) override;
  // Regions do not nest.
  void SetRegion(TppComponent* aRegion) override { (void)aRegion; }
  void SetBand(TppBand* aBand) override;
  void BringToFront() override;
  void SendToBack() override;
  TppComponent* GetNextSibling() const override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetTransparent(bool value) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void BoundsChanged() override;
  void Loaded() override;

  // ---- generation ----
  void Init() override;
  void MarkToDraw() override;
  void StartGeneration() override;
  void EndGeneration() override;
  void Generate() override;
  void CacheStateChanged(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;

 protected:
  void BeforeDestruction() override;

 private:
  static constexpr Integer RegionRecordSize = StretchableRecordSize + 9;
  void GraphicChanged();
  void BuildLists();
  void GenerateChildren(Integer aListIndex, Integer aChildIndex);
  void GenerateChildList(int aList, Integer aStart, Integer& aPosition);
  void TakeSnapshot();
  void RollBack();
  void MoveChildren();
  void RecordPosition();

  std::vector<TppComponent*> children_;
  // Kinds 1 to 4: fixed, stretching, stretching with the region, shifting with it.
  std::vector<TppComponent*> lists_[4];
  TppComponent* maxStretchable_ = nullptr;
  TRect lastPosition_{0, 0, 0, 0};
  // The keep-together snapshot: the children's state and the page's draw commands.
  TppCacheManager* cacheManager_ = nullptr;
  int snapshotCommandCount_ = 0;
  Integer nextPartialAdjustment_ = 0;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
};

class TppRegion : public TppCustomRegion {
  KOVAR_CLASS(TppRegion, TppCustomRegion)
  using OwnerType = TComponent;

  explicit TppRegion(TComponent* AOwner) : TppCustomRegion(AOwner) {}

  static void Publish(TPublisher<TppRegion>& p);
};
