// TdaDataView: what the report engine knows of a data view, an object that owns one or more
// pipelines (its children) and the definition that feeds them. The data-access designer
// supplies the concrete views; the engine relies on the pipelines a view offers, its
// description and tab position (which group its autosearch fields), and its report link.
//
// A data view (`TdaDataView`, `report/engine/DataView.h`) is the engine's abstract view of an
// object owning pipelines (its children) and the definition that feeds them; the concrete views
// come with the data-access designer. A pipeline takes a data view, and only a data view, as its
// parent, known by its class. The engine relies on a view's pipelines, its description (its only
// pipeline's user name, else its kind's) and tab position, and its report link: a report without a
// pipeline whose components read no data yet is given the view's first one; one whose layout
// already reads a pipeline of its own (a crosstab report) keeps the data it was given.
#pragma once

#include <memory>

#include "report/foundation/Relative.h"

class TBitmap;
class TppCustomReport;
class TppDataPipeline;

// A set of the data view window's tools: bit n stands for tool n (1 Preview, 8 Link, 9 SQL, ...).
using TdaToolSet = Word;
constexpr TdaToolSet daTool(int aTool) { return static_cast<TdaToolSet>(1u << aTool); }
// Tools 1 to 7 and 9.
inline constexpr TdaToolSet daDefaultTools = 0x02FE;

class TdaDataView : public TppRelative {
  KOVAR_CLASS(TdaDataView, TppRelative)

  explicit TdaDataView(TComponent* AOwner);
  ~TdaDataView() override;

  virtual int GetDataPipelineCount() const = 0;
  // Nullptr past the end.
  virtual TppDataPipeline* GetDataPipeline(int index) const = 0;
  // One pipeline: its user name; otherwise the kind's description.
  virtual String GetDescription() const;
  virtual String GetClassDescription() const { return {}; }
  // As a template class of the New items gallery (ppTemplateClass): no caption and no
  // picture of the base kind; the concrete kinds give theirs.
  static String ClassDescription(TClass) { return {}; }
  static std::unique_ptr<TBitmap> ClassGlyph(TClass);
  String Description() const { return GetDescription(); }

  Integer AutoSearchTabOrder() const { return autoSearchTabOrder_; }
  virtual void SetAutoSearchTabOrder(Integer value) { autoSearchTabOrder_ = value; }
  bool Active() const { return active_; }
  // Descendants open or close their pipelines.
  virtual void SetActive(bool value) { active_ = value; }

  // The tools the view's window offers, those of them it enables, and the one chosen.
  TdaToolSet AvailableTools() const { return availableTools_; }
  virtual void SetAvailableTools(TdaToolSet value) { availableTools_ = value; }
  TdaToolSet EnabledTools() const { return enabledTools_; }
  virtual void SetEnabledTools(TdaToolSet value) { enabledTools_ = value; }
  Byte SelectedTool() const { return selectedTool_; }
  void SetSelectedTool(Byte value) { selectedTool_ = value; }
  // The step a wizard goes on with after the view's design dialog closed; 0 when none.
  Byte NextStep() const { return nextStep_; }
  void SetNextStep(Byte value) { nextStep_ = value; }
  // The class of the session through which the view reads its data; nil for a view without one.
  virtual TClass SessionClass() const { return nullptr; }

  TppCustomReport* Report() const { return report_; }
  // Outside loading, a report without a pipeline, none of whose components reads a pipeline,
  // is given the view's first one.
  virtual void SetReport(TppCustomReport* value);
  TdaDataView* MasterDataView() const { return master_; }
  virtual void SetMasterDataView(TdaDataView* value);
  // The report's DataPipeline becomes the view's first pipeline.
  virtual void AssignReportPipeline();
  void SetReportModified();

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void DefineProperties(TFiler* Filer) override;

 private:
  Integer autoSearchTabOrder_ = 0;
  bool active_ = false;
  TdaToolSet availableTools_ = daDefaultTools;
  TdaToolSet enabledTools_ = daDefaultTools;
  Byte selectedTool_ = 0;
  Byte nextStep_ = 0;
  TppCustomReport* report_ = nullptr;
  TdaDataView* master_ = nullptr;
};
