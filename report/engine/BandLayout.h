// TppBandLayout: how one band lays itself out on the current page. It holds the layout state
// (where the band prints, how far its output reached, whether it must continue on the next
// page) and runs the generation cycle over the band's components, sorted into four lists:
// static components first, then stretching ones, then those that stretch or shift with their
// parent. Bands generate through it directly; the detail band through its band engine, which
// keeps its own copy of the state. The hooks are where band kinds and engines differ.
#pragma once

#include <vector>

#include "report/engine/Component.h"

class TppBand;
class TppCustomReport;
class TppEngine;
class TppPage;

class TppBandLayout {
 public:
  virtual ~TppBandLayout() = default;

  // ---- the layout state, positions in mm thousandths on the page ----
  bool AllObjectsPrinted() const { return allObjectsPrinted_; }
  void SetAllObjectsPrinted(bool value) { allObjectsPrinted_ = value; }
  Integer Count() const { return count_; }
  void SetCount(Integer value) { count_ = value; }
  Integer CurrentPosition() const { return currentPosition_; }
  void SetCurrentPosition(Integer value) { currentPosition_ = value; }
  Integer CumulativeCurrentPosition() const { return cumulativeCurrentPosition_; }
  void SetCumulativeCurrentPosition(Integer value) { cumulativeCurrentPosition_ = value; }
  bool Generating() const { return generating_; }
  void SetGenerating(bool value) { generating_ = value; }
  bool GenerationComplete() const { return generationComplete_; }
  void SetGenerationComplete(bool value) { generationComplete_ = value; }
  // The stretching component whose output reached lowest in the cycle (dynamic bands).
  TppComponent* MaxStretchable() const { return maxStretchable_; }
  void SetMaxStretchable(TppComponent* value) { maxStretchable_ = value; }
  Integer ObjectListIndex() const { return objectListIndex_; }
  void SetObjectListIndex(Integer value) { objectListIndex_ = value; }
  Integer ObjectIndex() const { return objectIndex_; }
  void SetObjectIndex(Integer value) { objectIndex_ = value; }
  bool OutOfSpace() const { return outOfSpace_; }
  void SetOutOfSpace(bool value) { outOfSpace_ = value; }
  bool OverFlow() const { return overFlow_; }
  void SetOverFlow(bool value) { overFlow_ = value; }
  Integer PageBottom() const { return pageBottom_; }
  void SetPageBottom(Integer value) { pageBottom_ = value; }
  bool PartialGeneration() const { return partialGeneration_; }
  void SetPartialGeneration(bool value) { partialGeneration_ = value; }
  Integer PartialAdjustment() const { return partialAdjustment_; }
  void SetPartialAdjustment(Integer value) { partialAdjustment_ = value; }
  bool PrintingSection() const { return printingSection_; }
  void SetPrintingSection(bool value) { printingSection_ = value; }
  bool PrintPositionBreak() const { return printPositionBreak_; }
  void SetPrintPositionBreak(bool value) { printPositionBreak_ = value; }
  const TRect& PrintRect() const { return printRect_; }
  void SetPrintRect(const TRect& value) { printRect_ = value; }
  Integer SpaceUsed() const { return spaceUsed_; }
  void SetSpaceUsed(Integer value) { spaceUsed_ = value; }
  Integer StartingPosition() const { return startingPosition_; }
  void SetStartingPosition(Integer value) { startingPosition_ = value; }

  // The components of one list, in band order; lists are numbered from 0 in key order.
  int LayoutListCount() const { return static_cast<int>(lists_.size()); }
  // "1" static, "2" stretching, "3" stretching with the parent, "4" shifting with the parent.
  int LayoutListKey(int aList) const { return lists_.at(static_cast<std::size_t>(aList)).Key; }
  const std::vector<TppComponent*>& LayoutList(int aList) const {
    return lists_.at(static_cast<std::size_t>(aList)).Components;
  }
  // The components that produced output in the current cycle.
  const std::vector<TppComponent*>& OutputList() const { return output_; }

  // A component leaves the band: no list keeps it.
  void ForgetComponent(TppComponent* aComponent);

  // The resume state a page boundary must survive: list and object index, overflow,
  // partial generation and adjustment, print-position break and section printing.
  static constexpr Integer LayoutRecordSize = 16;
  void PackLayout(Byte* aRecord) const;
  void UnpackLayout(const Byte* aRecord);

 protected:
  // The band whose components and measures are laid out.
  virtual TppBand* LayoutBand() const = 0;
  TppEngine* LayoutEngine() const;
  TppCustomReport* LayoutReport() const;

  // One call: the band generates as often as its repeat mode and the engine allow.
  void GenerateCycles();
  // Start of a run: resume state cleared, component lists rebuilt.
  void InitLayout();
  bool IsFinished();

  // ---- the hooks, in the order of the cycle ----
  virtual void PrepareGeneration() {}
  virtual void StartCycle();
  virtual void ComputeSpace();
  virtual void CheckPrintPosition();
  virtual void GenerationStarting() { FireBeforeGenerate(); }
  virtual void GenerationFinished() { FireAfterGenerate(); }
  virtual void UpdatePrintPosition();
  virtual void BeforeDrawCommands(TppPage* aPage) { (void)aPage; }
  virtual void EndCycle();
  virtual void EndGenerate() {}
  virtual bool CommitsPendingRecord() { return false; }
  virtual void FireBeforePrint() = 0;
  virtual void FireAfterPrint() = 0;
  virtual void FireBeforeGenerate() = 0;
  virtual void FireAfterGenerate() = 0;

  // ---- steps ----
  void GenerateObjects(Integer aListIndex, Integer aIndex);
  void GenerateList(int aList, Integer aIndex);
  void NoteUnfinished(TppComponent* aComponent, Integer aIndex);
  void NoteOutput(TppComponent* aComponent);
  void CheckSection(TppComponent* aComponent, Integer aIndex, int aList);
  void DrawObjects(TppPage* aPage);
  void SortObjects();
  // Whether a component is still in one of the lists (a handler may remove one meanwhile).
  bool StillListed(TppComponent* aComponent) const;
  // The band's components the cycle starts and ends (those outside regions).
  std::vector<TppComponent*> CycleComponents() const;
  void ProcessMessages();
  // The working values a cycle starts from, once the print rectangle is placed.
  void ResetWorkingValues();

 private:
  struct ComponentList {
    int Key = 0;
    std::vector<TppComponent*> Components;
  };

  bool allObjectsPrinted_ = true;
  Integer count_ = 0;
  Integer currentPosition_ = 0;
  Integer cumulativeCurrentPosition_ = 0;
  bool generating_ = false;
  bool generationComplete_ = true;
  TppComponent* maxStretchable_ = nullptr;
  Integer objectListIndex_ = 0;
  Integer objectIndex_ = 0;
  bool outOfSpace_ = false;
  bool overFlow_ = false;
  Integer pageBottom_ = 0;
  bool partialGeneration_ = false;
  Integer partialAdjustment_ = 0;
  bool printingSection_ = false;
  bool printPositionBreak_ = false;
  TRect printRect_{0, 0, 0, 0};
  Integer spaceUsed_ = 0;
  Integer startingPosition_ = 0;

  // Working fields of a cycle.
  Integer nextPartialAdjustment_ = 0;
  Integer lowestStretchBottom_ = 0;
  bool firstUnfinishedNoted_ = false;
  bool firstUnfinishedListNoted_ = false;
  bool firstUnfinishedStretches_ = false;

  std::vector<ComponentList> lists_;
  std::vector<TppComponent*> output_;
};
