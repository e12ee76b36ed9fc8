/*
 * Adds to the caller's list the pipelines found among the module's own components and among the
 * children of its views.
 */
#include "report/engine/DaDataModule.h"

#include "report/engine/DataPipeline.h"

void TdaDataModule::AddPipelinesTo(TppDataPipelineList& list) {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* view = Components(i);
    if (auto* pipeline = dynamic_cast<TppDataPipeline*>(view)) {
      list.AddPipeline(pipeline);
      // A pipeline is a TppRelative too; otherwise its children would be searched.
      continue;
    }
    if (auto* relative = dynamic_cast<TppRelative*>(view))
      for (int c = 0; c < relative->GetChildCount(); ++c)
        list.AddPipeline(dynamic_cast<TppDataPipeline*>(relative->GetChildAt(c)));
  }
}
