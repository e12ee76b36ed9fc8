// TppDataPipelineList: the pipelines a report can reach, by user name: those of the report's
// data module, then those its designer shows or else those of its owner and (when the
// shared printer may be used) of the application's other data modules and forms. Each
// visible pipeline is listed once, the string being its user name.
//
// `TppDataPipelineList` (`report/engine/DataPipelineList.h`) is what a report can reach: the
// pipelines of its data module (the first module attached to the main report, or owned by it, that
// is an `IppPipelineSource`), then those its designer offers or else those of its owner and of the
// application's data modules and forms. The report classes install
// `TppDataPipelineList::MainReportResolver` so that a child report finds its main report's module.
// After loading, `ResolveMasterByName` finds a master by the name the stream stored
// ("MasterDataPipelineName"), also in another module; a name not yet in the list stays pending.
#pragma once

#include <functional>

#include "platform/runtime/StringList.h"

class TComponent;
class TppDataPipeline;
class TppDataPipelineList;

// What a report's data module does for the list: add the pipelines of its data views.
class IppPipelineSource {
 public:
  virtual void AddPipelinesTo(TppDataPipelineList& list) = 0;

 protected:
  ~IppPipelineSource() = default;
};

class TppDataPipelineList : public TStringList {
  KOVAR_CLASS(TppDataPipelineList, TStringList)

  explicit TppDataPipelineList(TComponent* aComponent = nullptr);

  TComponent* Component() const { return component_; }
  void SetComponent(TComponent* aComponent);
  void Refresh();
  // Lists a visible pipeline that is not listed yet.
  void AddPipeline(TppDataPipeline* pipeline);
  // By user name, ignoring case; null when none.
  TppDataPipeline* PipelineByName(const String& userName) const;
  // By component Name, ignoring case; null when none.
  TppDataPipeline* FindByComponentName(const String& name) const;
  TppDataPipeline* GetPipeline(int index) const;

  // The main report of a component; the report classes install it (until then the component
  // itself stands for its report).
  static std::function<TComponent*(TComponent*)>& MainReportResolver();

 private:
  void AddPipelinesOwnedBy(TComponent* container);

  TComponent* component_ = nullptr;
};
