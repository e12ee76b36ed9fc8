// A data view of the tests' own: its pipelines are its children, its kind describes itself
// as "Test View".
#pragma once

#include "report/engine/DataPipeline.h"
#include "report/engine/DataView.h"

class TChildPipelinesView : public TdaDataView {
  KOVAR_CLASS(TChildPipelinesView, TdaDataView)
  using TdaDataView::TdaDataView;

  int GetDataPipelineCount() const override {
    int count = 0;
    for (int i = 0; i < GetChildCount(); ++i) count += dynamic_cast<TppDataPipeline*>(GetChildAt(i)) ? 1 : 0;
    return count;
  }
  TppDataPipeline* GetDataPipeline(int index) const override {
    for (int i = 0; i < GetChildCount(); ++i)
      if (auto* pipeline = dynamic_cast<TppDataPipeline*>(GetChildAt(i)); pipeline && index-- == 0) return pipeline;
    return nullptr;
  }
  String GetClassDescription() const override { return "Test View"; }
};
