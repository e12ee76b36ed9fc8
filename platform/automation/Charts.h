// A worksheet's embedded charts: the ChartObjects collection, each ChartObject (its place in
// points, Activate, Delete) and its Chart (type, ChartWizard over a source block).
#pragma once

#include "platform/automation/Range.h"

class ChartObjects final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return sheet_->Connected(); }
  explicit ChartObjects(Worksheet& sheet) : sheet_(&sheet) {}
  Worksheet& Sheet() const { return *sheet_; }

 private:
  ComPtr<Worksheet> sheet_;
};

class ChartObject final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return model_ && sheet_->Connected(); }
  static ComPtr<ChartObject> ViewOf(Worksheet& sheet, ChartModel* model);
  Worksheet& Sheet() const { return *sheet_; }
  ChartModel* Model() const { return model_; }
  void Disconnect() { model_ = nullptr; }

 private:
  ChartObject(Worksheet& sheet, ChartModel* model) : sheet_(&sheet), model_(model) { model_->objectView = this; }
  ~ChartObject() override {
    if (model_) model_->objectView = nullptr;
  }
  ComPtr<Worksheet> sheet_;
  ChartModel* model_;
};

class Chart final : public ServerObject {
 public:
  static const IID kIID;
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }
  bool Connected() const override { return model_ && sheet_->Connected(); }
  static ComPtr<Chart> ViewOf(Worksheet& sheet, ChartModel* model);
  Worksheet& Sheet() const { return *sheet_; }
  ChartModel* Model() const { return model_; }
  void Disconnect() { model_ = nullptr; }

  // The typed interface (_Chart), early-bound over the member table. The wizard takes the
  // arguments the server keeps: the source, gallery, format, plot order, label counts and legend.
  HRESULT get_ChartType(Integer* out);
  HRESULT put_ChartType(Integer value);
  HRESULT ChartWizard(const Variant& source, const Variant& gallery, const Variant& format, const Variant& plotBy,
                      const Variant& categoryLabels, const Variant& seriesLabels, const Variant& hasLegend);
  HRESULT get_Parent(ComPtr<ChartObject>* out);

 private:
  Chart(Worksheet& sheet, ChartModel* model) : sheet_(&sheet), model_(model) { model_->chartView = this; }
  ~Chart() override {
    if (model_) model_->chartView = nullptr;
  }
  ComPtr<Worksheet> sheet_;
  ChartModel* model_;
};

// True for a chart type the server keeps.
bool KnownChartType(Integer type);
// A sheet name as a reference writes it: quoted when it needs it.
String QuotedSheetName(const String& name);

enum : DISPID {
  kDispChartObjects = 0x424,
  kDispChart = 0x07,
  kDispChartType = 0x578,
  kDispChartWizard = 0xC4,
};
