// TppStretchable: the base of components whose printed height follows their content and that may
// continue over pages (memos, regions). It works out where the component starts on the page (below
// the band's top, below a stretched sibling, or at the page top when it continues), how far it may
// go (the page bottom or a stop position, less a bottom offset), reports partial printing back to
// its band or region, keeps itself together on request, and generates the components shifting
// relative to it directly below its own output.
#pragma once

#include <map>
#include <vector>

#include "report/engine/Band.h"

class TppStretchable : public TppComponent, public IppStretching {
  KOVAR_CLASS(TppStretchable, TppComponent)

  explicit TppStretchable(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  // The replaceable shift dialog over the band's stretchables this one may shift after; the
  // choice becomes ShiftRelativeTo on OK. Nothing when no dialog is registered.
  void EditShiftRelativeTo();
  void ShiftRelativeToClick(TObject* Sender);

  // ---- properties ----
  bool Stretch() const { return stretch_; }
  // Switching on clears the parent switches and makes a static band (or the region) stretch;
  // switching off is refused while components shift relative to this one.
  void SetStretch(bool value);
  bool KeepTogether() const { return keepTogether_; }
  void SetKeepTogether(bool value);
  // A target that has left the band is forgotten here.
  // The component named here generates this one below its own output; the band keeps this one out
  // of its lists.
  TppStretchable* ShiftRelativeTo();
  // A target making a cycle, or in the component's region, raises EInvalidPropertyError.
  virtual void SetShiftRelativeTo(TppStretchable* aTarget);
  // None always; never a component of the same region, nor one whose chain leads back here.
  bool CanShiftRelativeTo(TppStretchable* aTarget);
  Integer mmBottomOffset() const { return mmBottomOffset_; }
  void SetmmBottomOffset(Integer value);
  Integer mmOverFlowOffset() const { return mmOverFlowOffset_; }
  void SetmmOverFlowOffset(Integer value);
  Integer mmStopPosition() const { return mmStopPosition_; }
  void SetmmStopPosition(Integer value);
  Single BottomOffset() const { return FromMMThousandths(mmBottomOffset_, Units(), 1); }
  void SetBottomOffset(Single value) { SetmmBottomOffset(ToMMThousandths(Units(), 1, value)); }
  Single OverFlowOffset() const { return FromMMThousandths(mmOverFlowOffset_, Units(), 1); }
  void SetOverFlowOffset(Single value) { SetmmOverFlowOffset(ToMMThousandths(Units(), 1, value)); }
  Single StopPosition() const { return FromMMThousandths(mmStopPosition_, Units(), 1); }
  void SetStopPosition(Single value) { SetmmStopPosition(ToMMThousandths(Units(), 1, value)); }
  // The position dialog shows the offsets and the stop position beside the place and size.
  void PreparePositionDialog(TppCustomPositionDialog* aDialog) override;
  void ApplyPositionDialog(TppCustomPositionDialog* aDialog) override;

  // ---- run-time state, page coordinates in mm thousandths ----
  Integer CurrentPosition() const { return currentPosition_; }
  Integer PageBottom() const { return pageBottom_; }
  bool PartialGeneration() const { return partialGeneration_; }
  Integer PartialAdjustment() const { return partialAdjustment_; }
  bool KeptTogether() const { return keptTogether_; }
  int ShifterCount() const { return static_cast<int>(shifters_.size()); }
  TppStretchable* Shifter(int index) const { return shifters_.at(static_cast<std::size_t>(index)); }
  virtual void AddShifter(TppStretchable* aShifter);
  virtual void RemoveShifter(TppStretchable* aShifter);

  // The band prints the height this component reached (dynamic band, or stretching region).
  bool CanStretchInParent() const;
  // Stretch where it can, or a stop position.
  bool IsStretching() const;
  // Whether the component moves whole to the next page rather than split here.
  bool KeepTogetherApplies();
  // Detail output on this page, or output of the band above the component.
  bool SomethingPrintedAbove();
  // The stretching child that reached lowest (regions).
  virtual TppComponent* MaxStretchable() const { return nullptr; }

  // IppStretching
  bool Stretches() override { return stretch_; }
  TppComponent* ShiftSource() override { return shiftRelativeTo_; }

  // ---- generation ----
  void Print() override;
  // Lays the own content out into the print rectangle and sets SpaceUsed.
  virtual void Generate() {}
  void Init() override;
  void StartGeneration() override;
  void EndGeneration() override;
  void PrintToPage(TppPage* aPage) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;

  // ---- overrides ----
  void SetReprintOnOverFlow(bool value) override;
  void SetShiftWithParent(bool value) override;
  void SetStretchWithParent(bool value) override;
  void SetRegion(TppComponent* aRegion) override;
  void SetUserName(const String& aUserName) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void DefineProperties(TFiler* Filer) override;

 protected:
  void BeforeDestruction() override;
  // What the component reads of its band or region while placing itself.
  struct ParentFrame {
    Integer Left = 0, Top = 0;
    Integer CurrentPosition = 0, PageBottom = 0, SpaceUsed = 0, Height = 0;
    bool OverFlow = false, PartialGeneration = false;
    Integer PartialAdjustment = 0;
    TppComponent* MaxStretchable = nullptr;
  };
  ParentFrame ReadParent() const;
  void CalcLayout();
  Integer CalcTop();
  Integer CalcHeight(Integer aTop);
  void GenerateShifters();
  // Prints the components from the index on below this one; used for shifters and children.
  void GenerateList(const std::vector<TppComponent*>& aList, Integer aStart);
  void ProcessMessages();
  void NoteOnDrawList(TppComponent* aComponent);
  void ClearDrawList() { drawList_.clear(); }

  // The base's page-state fields, packed first in every descendant's record.
  static constexpr Integer StretchableRecordSize = 8;
  void PackStretchable(Byte* aRecord) const;
  void UnpackStretchable(const Byte* aRecord);

  void SetCurrentPosition(Integer value) { currentPosition_ = value; }
  void SetPageBottom(Integer value) { pageBottom_ = value; }
  void SetPartialGeneration(bool value) { partialGeneration_ = value; }
  void SetPartialAdjustment(Integer value) { partialAdjustment_ = value; }
  void SetKeptTogether(bool value) { keptTogether_ = value; }
  void StoreStretch(bool value) { stretch_ = value; }

  // Working state of a pass over shifters or children.
  bool shiftersStarted_ = false;
  bool allComplete_ = true;
  Integer resumeIndex_ = 0;
  bool continuingChildStretches_ = false;
  bool incompleteFound_ = false;
  Integer listResumeIndex_ = 0;
  bool listIncompleteFound_ = false;

 private:
  void SwitchParentModesOff();

  bool stretch_ = false;
  bool keepTogether_ = false;
  TppStretchable* shiftRelativeTo_ = nullptr;
  std::vector<TppStretchable*> shifters_;
  Integer mmBottomOffset_ = 0;
  Integer mmOverFlowOffset_ = 0;
  Integer mmStopPosition_ = 0;
  Integer currentPosition_ = 0;
  Integer pageBottom_ = 0;
  bool partialGeneration_ = false;
  Integer partialAdjustment_ = 0;
  bool keptTogether_ = false;
  // Drawn after the component itself, by z-order.
  std::multimap<Integer, TppComponent*> drawList_;
};

// What every stretchable publishes beyond the component basics.
template <class T>
void PublishStretchableBasics(TPublisher<T>& p) {
  p.Property("KeepTogether", &T::KeepTogether, [](T& c, bool v) { c.SetKeepTogether(v); }).Default(false);
  p.Property("ReprintOnOverFlow", &T::ReprintOnOverFlow, [](T& c, bool v) { c.SetReprintOnOverFlow(v); })
      .Default(false);
  p.Property("ShiftRelativeTo", [](T& c) { return static_cast<TComponent*>(c.ShiftRelativeTo()); },
             [](T& c, TComponent* v) { c.SetShiftRelativeTo(dynamic_cast<TppStretchable*>(v)); });
  p.Property("ShiftWithParent", &T::ShiftWithParent, [](T& c, bool v) { c.SetShiftWithParent(v); }).Default(false);
  p.Property("Stretch", &T::Stretch, [](T& c, bool v) { c.SetStretch(v); }).Default(false);
  p.Property("BottomOffset", &T::BottomOffset, [](T& c, Single v) { c.SetBottomOffset(v); }).Stored(false);
  p.Property("OverFlowOffset", &T::OverFlowOffset, [](T& c, Single v) { c.SetOverFlowOffset(v); }).Stored(false);
  p.Property("StopPosition", &T::StopPosition, [](T& c, Single v) { c.SetStopPosition(v); }).Stored(false);
}
