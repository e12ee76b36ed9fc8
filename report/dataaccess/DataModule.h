// TdaDataModule: the report's data module. It is a report module attached to the report whose
// children are the data views of the data-access designer; as the report's IppPipelineSource it
// gives the report's pipeline list the views' pipelines, so the engine need not know the class.
// Saved alone it is a "dtm" file. A child report's module (as older layouts stored them) hands
// its views over to the main report's module and, when read that way, frees itself in its Loaded
// (the reader skips a component freed there). How a view keeps its pipelines: README.md, Design.
//
// A module converted from a layout of version 5999 or lower starts a 50 ms timer whose first tick
// names unnamed views and passes each pipeline through the form's name check (a name the form
// already holds is replaced first instead of being refused halfway). With no message loop to tick
// it, the fix-up runs before the report's first print or the module's own first write; once.
#pragma once

#include <memory>
#include <vector>

#include "report/engine/DataPipelineList.h"
#include "report/engine/ReportModule.h"

class TdaCustomDataView;
class TdaDataView;
class TppDataDictionary;
class TppDataPipeline;
class TTimer;

class TdaDataModule : public TppReportModule, public IppPipelineSource {
  KOVAR_CLASS(TdaDataModule, TppReportModule)
  using OwnerType = TComponent;

  explicit TdaDataModule(TComponent* aOwner);
  ~TdaDataModule() override;

  // The report's first attached data module, nil when none.
  static TdaDataModule* FindDataModule(TppCustomReport* aReport);

  // ---- the views ----
  int DataViewCount() const { return GetChildCount(); }
  // Nil beyond the count or for a child that is no data view of this designer.
  TdaCustomDataView* GetDataView(int index) const;
  // The first view whose user name is the name (with case), nil when none.
  TdaCustomDataView* FindDataViewByUserName(const String& aUserName) const;
  // No pipeline of any view has that user name (with case).
  bool IsDataPipelineNameFree(const String& aUserName) const;
  // The views whose master is that view.
  void GetDetailDataViews(TdaDataView* aMaster, std::vector<TdaCustomDataView*>& aList) const;
  void GetLinkableDataViews(std::vector<TdaCustomDataView*>& aList) const;
  // The linkable views that may be the given view's master: not itself, not one of its
  // details anywhere down, and able to be a master.
  void GetMasterCandidates(std::vector<TdaCustomDataView*>& aList, TdaCustomDataView* aDataView) const;
  // Appends every pipeline of every view.
  void GetDataPipelines(std::vector<TppDataPipeline*>& aList) const;
  void AddPipelinesTo(TppDataPipelineList& list) override;

  // The dictionary the end-user designer on the module's form uses, when its data settings
  // say to use one; nil otherwise.
  TppDataDictionary* GetDesignerDataDictionary() const;
  // Outside loading: the main report shows its autosearch dialog exactly when a view has
  // autosearch fields.
  void UpdateAutoSearch();

  // ---- the module's own hooks ----
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  // Every view gets the report; a child report's module hands itself over to the main report.
  void SetReport(TppCustomReport* aReport) override;
  // Views placed off the workspace come back to 10; a child report's module hands over and,
  // once its views have moved to the main report's module, frees itself.
  void Loaded() override;
  // Layouts of version 5999 or lower get their views' names checked shortly after loading.
  void Convert(Integer aVersion) override;

  // The fix-up timer, nil except between a conversion that started it and its first tick.
  TTimer* FixUpTimer() const { return fixUpTimer_.get(); }
  // Runs the fix-up the timer waits for, once; a program without a message loop gets it before
  // the report first prints or the module is first written.
  void RunPendingFixUp();
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void WriteState(TWriter* Writer) override;

 private:
  // True when the views moved to the main report's module.
  bool HandOverToMainReport(TppCustomReport* aReport);
  void FixUpTimerTick(TObject* Sender);
  bool Reading() const;

  std::unique_ptr<TTimer> fixUpTimer_;
  // A timer is not freed inside its own tick; the spent one waits here.
  std::unique_ptr<TTimer> spentTimer_;
};
