// TppDataPipelineList: the pipelines a report can reach, by user name: those of the report's
// data module, then those its designer shows or else those of its owner and (when the
// shared printer may be used) of the application's other data modules and forms. Each
// visible pipeline is listed once, the string being its user name.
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
