// TdaDataView: what the report engine knows of a data view, an object that owns one or more
// pipelines (its children) and the definition that feeds them. The data-access designer
// supplies the concrete views; the engine relies on the pipelines a view offers, its
// description and tab position (which group its autosearch fields), and its report link.
#pragma once

#include "report/foundation/Relative.h"

class TppCustomReport;
class TppDataPipeline;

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
  String Description() const { return GetDescription(); }

  Integer AutoSearchTabOrder() const { return autoSearchTabOrder_; }
  virtual void SetAutoSearchTabOrder(Integer value) { autoSearchTabOrder_ = value; }
  bool Active() const { return active_; }
  // Descendants open or close their pipelines.
  virtual void SetActive(bool value) { active_ = value; }

  TppCustomReport* Report() const { return report_; }
  // Outside loading, a report without a pipeline is given the view's first one.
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
  TppCustomReport* report_ = nullptr;
  TdaDataView* master_ = nullptr;
};
