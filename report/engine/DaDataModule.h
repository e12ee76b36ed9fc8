// TdaDataModule: the report's data module as far as the pipelines need it. The report owns
// it; it holds data views (the components it owns), and hands the pipeline list every
// pipeline of its views: those a view holds as children, and those the module owns itself.
#pragma once

#include "report/engine/DataPipelineList.h"
#include "report/foundation/Communicator.h"

class TdaDataModule : public TppCommunicator, public IppPipelineSource {
  KOVAR_CLASS(TdaDataModule, TppCommunicator)

  explicit TdaDataModule(TComponent* AOwner) : TppCommunicator(AOwner) {}

  void AddPipelinesTo(TppDataPipelineList& list) override;
};
