// TppBand: the base of every band, a horizontal strip of the page. It owns the ordered list of
// its components (their z-order and the order in which their draw commands reach the page),
// the calculation order of its variables and the list of texts that write to a text file; it
// holds its height, bottom offset and print position in mm thousandths, its visibility and
// height mode, and four events. How a band is generated is the band engines' business.
#pragma once

#include <unordered_set>
#include <vector>

#include "report/engine/Component.h"
#include "report/foundation/ReportTypes.h"
#include "report/foundation/Units.h"

class TControl;
class TppBandLayout;
class TppPopupMenu;
class TppCustomReport;
class TppSubReport;

// What a band asks of a text component that writes to a text file.
class IppSavingText {
 public:
  virtual ~IppSavingText() = default;
  virtual bool SaveEnabled() = 0;
  virtual Integer SaveOrder() = 0;
  virtual void SetSaveOrder(Integer value) = 0;
};

// What a band asks of a variable: its place in the band's calculation order.
class IppBandVariable {
 public:
  virtual ~IppBandVariable() = default;
  virtual Integer CalcOrder() = 0;
};

// What a band asks of a stretchable component: whether it grows with its content, and the
// component it is placed below (which then generates it; none for the band's own lists).
class IppStretching {
 public:
  virtual ~IppStretching() = default;
  virtual bool Stretches() = 0;
  virtual TppComponent* ShiftSource() { return nullptr; }
};

class TppBand : public TppCacheable {
  KOVAR_CLASS(TppBand, TppCacheable)

  explicit TppBand(TComponent* AOwner);

  // ---- components ----
  // Ignored unless a TppComponent. The component calls these from SetBand.
  void AddObject(TComponent* aComponent);
  void RemoveObject(TComponent* aComponent);
  void BringObjectToFront(TppComponent* aComponent);
  void SendObjectToBack(TppComponent* aComponent);
  // The target index is clamped to the last one; a source outside the list is ignored.
  void MoveObject(int aFromIndex, int aToIndex);
  TppComponent* GetObject(int index) const { return objects_.at(static_cast<std::size_t>(index)); }
  int GetObjectCount() const { return static_cast<int>(objects_.size()); }
  // Appends the band's subreports in component order.
  void GetSubReports(std::vector<TppSubReport*>& aList) const;
  int IndexOfObject(const TppComponent* aComponent) const;
  // Exact, case-sensitive comparison with each component's Name; the first match.
  bool FindObjectByName(const String& aName, int& aIndex) const;
  void ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName);

  // ---- calculation order and text-file list ----
  TppComponent* GetVariable(int index) const { return variables_.at(static_cast<std::size_t>(index)); }
  int GetVariableCount() const { return static_cast<int>(variables_.size()); }
  int IndexOfVariable(const TppComponent* aVariable) const;
  void AddVariable(TppComponent* aVariable);
  void InsertVariable(int index, TppComponent* aVariable);
  void RemoveVariable(TppComponent* aVariable);
  TppComponent* GetSave(int index) const { return saves_.at(static_cast<std::size_t>(index)); }
  int GetSaveCount() const { return static_cast<int>(saves_.size()); }
  int IndexOfSave(const TppComponent* aText) const;
  void AddSave(TppComponent* aText);
  void InsertSave(int index, TppComponent* aText);
  void RemoveSave(TppComponent* aText);

  // ---- services for the components (neutral answers without report) ----
  Integer GetLanguageIndex() const;
  String GetStatus() const;
  void SetStatus(const String& aStatus);
  bool IsPageNew() const;
  bool IsMainReportGenerating() const;

  // ---- measures ----
  Integer mmHeight() const { return mmHeight_; }
  // Refuses 0 or less with components, and a static height above the printable height.
  void SetmmHeight(Integer value);
  Single GetHeight() const;
  // While reading, stored unconverted and rounded (ConvertFromVersion converts).
  void SetHeight(Single value);
  Integer mmBottomOffset() const { return mmBottomOffset_; }
  void SetmmBottomOffset(Integer value) { mmBottomOffset_ = value; }
  Integer mmPrintPosition() const { return mmPrintPosition_; }
  void SetmmPrintPosition(Integer value) { mmPrintPosition_ = value; }
  // The report's column width for a column band of a multi-column report, else the printable
  // width of its page; 0 without report.
  Integer GetmmWidth() const;
  Integer GetSpHeight() const;
  void SetSpHeight(Integer value);
  Integer GetSpWidth() const;
  // The band's top in the designer's workspace (screen pixels); 0 outside the designer.
  Integer GetSpTop() const { return spTop_; }
  // Moves the band's divider panel below its area and its components' controls along.
  void SetSpTop(Integer value);
  // The lowest bottom edge of the band's components in screen pixels from the band's top; 0
  // without components, so a divider dragged up stops at the last component or at the band's
  // own top.
  Integer GetLowestControlBottom() const;
  Integer GetmmTop() const;
  TppUnitType Units() const { return units_; }
  // Stored and passed to every component.
  void SetUnits(TppUnitType value);

  // ---- properties ----
  const String& Caption() const { return caption_; }
  Integer CaptionIndex() const { return captionIndex_; }
  bool DrawPage() const { return drawPage_; }
  void SetDrawPage(bool value) { drawPage_ = value; }
  bool LastBand() const { return false; }
  Integer PrintCount() const { return printCount_; }
  // A count sets RepeatMode 3; 0 restores the band's default mode.
  void SetPrintCount(Integer value);
  TppPrintHeightType PrintHeight() const { return printHeight_; }
  Integer RepeatMode() const { return repeatMode_; }
  TppCustomReport* Report() const { return report_; }
  bool Save() const { return save_; }
  void SetSave(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // Visibility decided for a page or a run while generating: no page reset, no change notice.
  void StoreVisible(bool value) { visible_ = value; }
  const String& LegacyPrintHandler() const { return legacyPrintHandler_; }

  TNotifyEvent AfterGenerate;
  TNotifyEvent AfterPrint;
  TNotifyEvent BeforeGenerate;
  TNotifyEvent BeforePrint;

  // ---- virtual operations ----
  virtual void DoAfterGenerate();
  virtual void DoAfterPrint();
  virtual void DoBeforeGenerate();
  virtual void DoBeforePrint();
  virtual Integer GetDefaultRepeatMode() { return 1; }
  // The band's sort key among the report's bands.
  virtual String GetRank() = 0;
  virtual Integer GetKindFlags() = 0;
  virtual bool IsColumnBand() { return true; }
  virtual void SetCaption(const String& value) { caption_ = value; }
  virtual void SetPrintHeight(TppPrintHeightType value);
  virtual void SetReport(TppCustomReport* aReport);
  virtual void ReleaseLookAheads();
  virtual void CompleteColumns() {}
  virtual void ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName);
  virtual void Generate() = 0;
  // After Generate: the band did not print completely on this page, and the height it took.
  virtual bool OutOfSpace() { return false; }
  virtual Integer SpaceUsed() { return 0; }
  // Where the band lays itself out while it generates; none for a band that does not.
  // How components reach their band's layout; the engine keeps the print area (left, top, current
  // position, right) that each band moves down. A band's resume state goes into its page-state
  // record, so any page can be generated again on its own.
  virtual TppBandLayout* GetLayout() { return nullptr; }
  // The report's pipeline (a TppDataPipeline).
  virtual TppCommunicator* GetDataPipeline() const;
  virtual String GetDescription() = 0;
  virtual void InitForGeneration();
  virtual bool IsDataBand() { return false; }
  virtual void LanguageChanged();
  virtual void PageStarted();
  virtual void UpdateDesignWidth() {}
  virtual void ResolveDataPipelines(const std::vector<TppCommunicator*>& aPipelines);
  virtual void ProductionStarted();
  virtual void GenerationStarted();
  virtual void ConvertFromVersion(Integer aVersion);
  // The code its components record as BandType, and the number of its group (-1 for none).
  virtual TppBandType GetBandType() const = 0;
  virtual Integer GetGroupNo() const { return -1; }

  // ---- design time ----
  // The designer's panel of the band; the band frees it, and forgets it when freed otherwise.
  TControl* DesignPanel() const { return designPanel_; }
  void SetDesignPanel(TControl* aPanel);
  // With the report attached to a designer and no panel yet: enters the designer (flag 1),
  // asks for its panel (message 1137), gives it the band class's menu and lets every
  // component create its control.
  void CreateDesignControls();
  // Leaves the designer: the components' controls and the panel go.
  void FreeDesignControls();
  // The design-time menu of the band's class; the report caches it.
  virtual TppPopupMenu* CreatePopupMenu();
  // Before the menu pops up: the height items show the height mode, and the items act on
  // this band.
  virtual void UpdatePopupMenu(TppPopupMenu* aMenu);
  // The replaceable band-position dialog; nothing when none is registered.
  void EditPosition();
  // The replaceable calc-order dialog; nothing when none is registered.
  void EditCalcOrder();
  // Menu and dialog handlers.
  void DynamicHeightClick(TObject* Sender);
  void StaticHeightClick(TObject* Sender);
  void CalcOrderClick(TObject* Sender);
  void PositionClick(TObject* Sender);
  void PositionDialogApply(TObject* Sender);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Applied to the band, then to every component.
  void AddFlags(Word aFlags);
  void RemoveFlags(Word aFlags);
  void ChangeOwner(TComponent* aNewOwner) override;
  bool IsValidUserName(const String& aUserName) override { (void)aUserName; return true; }

  void ReadState(TReader* Reader) override;
  void DefineProperties(TFiler* Filer) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // Only a report is accepted.
  void SetParentComponent(TComponent* Value) override;
  // The components whose parent is the band itself; a region streams its own.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  static void Publish(TPublisher<TppBand>& p);

 protected:
  void SetCaptionIndex(Integer value) { captionIndex_ = value; }
  bool IsReadingOrLoading() const {
    return ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
  }
  // The report's generated pages no longer hold.
  void ResetReport();
  void BeforeDestruction() override;

 private:
  void MoveComponentsInside();
  void FreeDesignPanel();
  void RebuildSaves();
  void RebuildVariables();

  Integer mmBottomOffset_ = 0;
  TControl* designPanel_ = nullptr;
  String caption_;
  Integer captionIndex_ = 0;
  bool drawPage_ = false;
  Integer mmHeight_ = 13229;
  std::vector<TppComponent*> objects_;
  Integer spTop_ = 0;
  // The same objects, for a membership check that does not walk the list.
  std::unordered_set<const TppComponent*> objectSet_;
  // The objects that are subreports: the report asks for them on every reset, which comes
  // with every change of a component, so a band without any answers at once.
  std::unordered_set<const TppComponent*> subReports_;
  Integer printCount_ = 0;
  TppPrintHeightType printHeight_ = phStatic;
  Integer mmPrintPosition_ = 0;
  Integer repeatMode_ = 1;
  TppCustomReport* report_ = nullptr;
  bool save_ = false;
  std::vector<TppComponent*> saves_;
  TppUnitType units_ = utInches;
  std::vector<TppComponent*> variables_;
  bool visible_ = true;
  String legacyPrintHandler_;
};
