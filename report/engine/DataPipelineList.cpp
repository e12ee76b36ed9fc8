/*
 * Keeps a name-to-object list of pipelines that is rebuilt whole instead of being kept in step
 * with its sources. Refresh empties it, then walks the sources in a fixed order, and AddPipeline
 * filters what it is offered. The order counts, because both name lookups return the first match.
 * Construction and SetComponent refresh at once; a pipeline created or renamed later shows only
 * after another Refresh.
 */
#include "report/engine/DataPipelineList.h"

#include "platform/components/ClassRegistry.h"
#include "platform/gui/DataModule.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Strings.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/ReportModule.h"
#include "report/foundation/ReportUtils.h"

TppDataPipelineList::TppDataPipelineList(TComponent* aComponent) : component_(aComponent) { Refresh(); }

void TppDataPipelineList::SetComponent(TComponent* aComponent) {
  component_ = aComponent;
  Refresh();
}

// Callers install the resolver by assigning to the returned reference. The function-local static
// is built on first use, so it can also be assigned while other files' statics are being
// initialised.
std::function<TComponent*(TComponent*)>& TppDataPipelineList::MainReportResolver() {
  static std::function<TComponent*(TComponent*)> resolver;
  return resolver;
}

// Duplicates are judged by object, not by name: two pipelines sharing a user name can both be
// listed, and PipelineByName then finds the earlier one.
void TppDataPipelineList::AddPipeline(TppDataPipeline* pipeline) {
  if (!pipeline || !pipeline->Visible() || IndexOfObject(pipeline) >= 0) return;
  AddObject(pipeline->UserName(), pipeline);
}

// Only direct components are looked at; those of another type become null in the cast and
// AddPipeline drops them.
void TppDataPipelineList::AddPipelinesOwnedBy(TComponent* container) {
  if (!container) return;
  for (int i = 0; i < container->ComponentCount(); ++i)
    AddPipeline(dynamic_cast<TppDataPipeline*>(container->Components(i)));
}

namespace {

// The report's data module: the first pipeline source attached to the report as a module,
// else the first the report owns.
IppPipelineSource* FindPipelineSource(TComponent* aReport) {
  if (!aReport) return nullptr;
  if (auto* report = dynamic_cast<TppCustomReport*>(aReport))
    for (TppReportModule* module : report->Modules())
      if (auto* source = dynamic_cast<IppPipelineSource*>(module)) return source;
  // A main report that is not a TppCustomReport gets here too, as that cast guards only the module
  // search.
  for (int i = 0; i < aReport->ComponentCount(); ++i)
    if (auto* source = dynamic_cast<IppPipelineSource*>(aReport->Components(i))) return source;
  return nullptr;
}

}  // namespace

void TppDataPipelineList::Refresh() {
  Clear();
  if (!component_) return;
  // Only the data module is sought through the main report; the designer and owner steps below use
  // component_ itself.
  TComponent* mainReport = MainReportResolver() ? MainReportResolver()(component_) : component_;
  if (IppPipelineSource* source = FindPipelineSource(mainReport)) source->AddPipelinesTo(*this);
  auto* communicator = dynamic_cast<TppCommunicator*>(component_);
  // A designer link ends the search here, so the owner and the application's modules and forms are
  // not walked as well.
  if (IppComponentProvider* provider = communicator ? communicator->GetDesignerLink() : nullptr) {
    TStringList names;
    provider->GetComponentNames(TppDataPipeline::StaticClass(), &names);
    for (int i = 0; i < names.Count(); ++i) AddPipeline(dynamic_cast<TppDataPipeline*>(provider->GetComponent(names[i])));
    return;
  }
  TComponent* owner = component_->Owner();
  AddPipelinesOwnedBy(owner);
  if (!ppCanUseSharedPrinter()) return;
  // Skipping the owner merely saves a second walk, since AddPipeline would reject its pipelines as
  // already listed.
  for (int i = 0; i < Screen->DataModuleCount(); ++i)
    if (TComponent* module = Screen->DataModules(i); module != owner) AddPipelinesOwnedBy(module);
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (TComponent* form = Screen->Forms(i); form != owner) AddPipelinesOwnedBy(form);
}

TppDataPipeline* TppDataPipelineList::PipelineByName(const String& userName) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Strings(i), userName)) return GetPipeline(i);
  return nullptr;
}

TppDataPipeline* TppDataPipelineList::FindByComponentName(const String& name) const {
  for (int i = 0; i < Count(); ++i)
    if (TppDataPipeline* pipeline = GetPipeline(i); pipeline && AnsiSameText(pipeline->Name(), name)) return pipeline;
  return nullptr;
}

TppDataPipeline* TppDataPipelineList::GetPipeline(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<TppDataPipeline*>(Objects(index));
}
