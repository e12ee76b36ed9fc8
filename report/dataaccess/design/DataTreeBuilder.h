// TdaDataTreeBuilder: the pipeline tree of a data view window, one node per pipeline of the
// window's view, in order.
#pragma once

#include "report/designer/toolwindows/TreeBuilders.h"

class TdaCustomDataView;

class TdaDataTreeBuilder : public TppDataTreeBuilder {
  KOVAR_CLASS(TdaDataTreeBuilder, TppDataTreeBuilder)

  explicit TdaDataTreeBuilder(TppReportTreeView* aTreeView) : TppDataTreeBuilder(aTreeView) {}

  // Not owned; the window clears it when the view goes.
  TdaCustomDataView* DataView = nullptr;

  void Build() override;
};
