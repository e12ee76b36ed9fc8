/*
 * Walks a report's bands and their objects to fill lists for a designer, and makes new components
 * that carry unique names. The functions that take a plain TObject cast it first, and a null or
 * unsuitable one ends the call with the list or number untouched. List functions append to what
 * the caller's list holds, and each entry carries its component or pipeline as its object. The
 * shift-relative list filters through the same chain test that callers can ask directly. Nothing
 * is kept between calls.
 */
#include "report/engine/ReportTreeFunctions.h"

#include <memory>
#include <unordered_set>

#include "platform/runtime/SysUtils.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Memo.h"
#include "report/engine/Stretchable.h"
#include "report/engine/Text.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/ReportUtils.h"

namespace {

void AddComponentEntry(TStrings* aList, TppComponent* aComponent, bool aUseDescriptions) {
  aList->AddObject(aUseDescriptions ? aComponent->GetDescription() : aComponent->Name(), aComponent);
}

// Appends without clearing, so that two pipelines can be gathered in one list. For a pipeline with
// user name Orders and a field OrderNo with alias Number, the entry is "Orders.Number" when
// qualified and "OrderNo" when not.
void AppendFieldNames(TppDataPipeline* aPipeline, TStrings* aList, bool aQualified) {
  // The pipeline clears the list it fills, so it fills one of its own.
  TStringList names;
  aPipeline->GetFieldNames(&names);
  for (int i = 0; i < names.Count(); ++i) {
    const String entry = aQualified ? aPipeline->UserName() + "." + aPipeline->GetFieldAlias(names[i]) : names[i];
    aList->AddObject(entry, aPipeline);
  }
}

// The designer that makes components for the object: for a report only its own, for any
// other object its own or its nearest parent's.
IppComponentCreator* ComponentCreatorOf(TppCommunicator* aCommunicator) {
  if (auto* report = dynamic_cast<TppCustomReport*>(aCommunicator))
    return report->ReportDesigner() ? QueryInterface<IppComponentCreator>(report->DesignerLink()) : nullptr;
  // The walk ends at the first link found, whatever the query on it gives; a designer further up
  // is not asked.
  for (TppCommunicator* c = aCommunicator; c; c = c->GetParentCommunicator())
    if (c->DesignerLink()) return QueryInterface<IppComponentCreator>(c->DesignerLink());
  return nullptr;
}

// The next link of a shift-relative chain, as the component's class gives it, once the getter
// has dropped a target that left the band.
TppComponent* ShiftTargetOf(TppComponent* aComponent) {
  auto* stretchable = dynamic_cast<TppStretchable*>(aComponent);
  if (!stretchable) return nullptr;
  stretchable->ShiftRelativeTo();
  return stretchable->ShiftSource();
}

// Climbs from the candidate's own region outwards, so a text in region B inside region A lies in
// both, while a region does not lie in itself. The visited set ends a loop of regions.
bool LiesInRegion(TppComponent* aCandidate, TppComponent* aRegion) {
  std::unordered_set<TppComponent*> seen;
  for (TppComponent* r = aCandidate->Region(); r && seen.insert(r).second; r = r->Region())
    if (r == aRegion) return true;
  return false;
}

}  // namespace

bool ppCanShiftRelativeTo(TppComponent* aComponent, TppComponent* aCandidate) {
  if (!aCandidate) return true;
  // The chain walk below follows shift targets and does not look at regions, so containment needs
  // its own test.
  if (aComponent && aComponent->IsRegion() && LiesInRegion(aCandidate, aComponent)) return false;
  std::unordered_set<TppComponent*> seen;
  // With A shifting relative to B and B to C, asking whether C may follow A visits A, B, then C
  // and answers false, since the new link would close a circle.
  for (TppComponent* link = aCandidate; link && seen.insert(link).second; link = ShiftTargetOf(link))
    if (link == aComponent) return false;
  return true;
}

void ppListShiftRelativeCandidates(TObject* aComponent, TStrings* aList, bool aUseDescriptions) {
  auto* component = dynamic_cast<TppComponent*>(aComponent);
  if (!component || !aList || !component->Band()) return;
  const bool stretchable = dynamic_cast<TppStretchable*>(component) != nullptr;
  TppBand* band = component->Band();
  for (int i = 0; i < band->GetObjectCount(); ++i) {
    TppComponent* candidate = band->GetObject(i);
    if (!dynamic_cast<TppStretchable*>(candidate)) continue;
    // This also keeps a stretchable out of its own list, because the chain starts at the candidate
    // and meets the component at once.
    if (stretchable && !ppCanShiftRelativeTo(component, candidate)) continue;
    AddComponentEntry(aList, candidate, aUseDescriptions);
  }
}

void ppLocalizeMemoTabStops(TObject* aReport) {
  auto* report = dynamic_cast<TppCustomReport*>(aReport);
  if (!report) return;
  for (int b = 0; b < report->GetBandCount(); ++b) {
    TppBand* band = report->GetBand(b);
    for (int i = 0; i < band->GetObjectCount(); ++i) {
      auto* memo = dynamic_cast<TppCustomMemo*>(band->GetObject(i));
      if (!memo) continue;
      TStrings* stops = memo->GetTabStopPositions();
      // Works in place on the list: with a comma as decimal separator, "1.5" becomes "1,5".
      if (stops && stops->Count() > 0) ppLocalizeDecimalPoints(*stops);
    }
  }
}

bool ppUserNameNumber(const String& aPrefix, TObject* aCommunicator, Integer& aNumber) {
  auto* communicator = dynamic_cast<TppCommunicator*>(aCommunicator);
  if (!communicator) return false;
  const String userName = communicator->UserName();
  if (userName.compare(0, aPrefix.size(), aPrefix) != 0) return false;
  Integer number = 0;
  // With prefix "Label", "Label12" gives 12 and true; "Label" and "LabelX" give 0 and false;
  // "Label-3" hands back -3 but still answers false.
  if (!TryStrToInt(userName.substr(aPrefix.size()), number)) number = 0;
  aNumber = number;
  return number > 0;
}

void ppListTextComponents(TObject* aReport, TStrings* aList, bool aUseDescriptions) {
  auto* report = dynamic_cast<TppCustomReport*>(aReport);
  if (!report || !aList) return;
  for (int b = 0; b < report->GetBandCount(); ++b) {
    TppBand* band = report->GetBand(b);
    for (int i = 0; i < band->GetObjectCount(); ++i)
      if (auto* text = dynamic_cast<TppCustomText*>(band->GetObject(i))) AddComponentEntry(aList, text, aUseDescriptions);
  }
}

void ppListDrillDownCandidates(TObject* aComponent, TStrings* aList, bool aUseDescriptions) {
  auto* component = dynamic_cast<TppComponent*>(aComponent);
  if (!component || !aList || !component->Band()) return;
  TppBand* band = component->Band();
  for (int i = 0; i < band->GetObjectCount(); ++i) {
    TppComponent* candidate = band->GetObject(i);
    // Each component answers for itself whether it qualifies, so a new kind of candidate needs no
    // change here.
    if (candidate != component && candidate->IsDrillDownCandidate())
      AddComponentEntry(aList, candidate, aUseDescriptions);
  }
}

void ppListReportFieldNames(TObject* aReport, TStrings* aList, bool aQualified) {
  auto* report = dynamic_cast<TppCustomReport*>(aReport);
  if (!report || !aList) return;
  auto* pipeline = dynamic_cast<TppDataPipeline*>(report->DataPipeline());
  if (pipeline) AppendFieldNames(pipeline, aList, aQualified);
  // The detail band follows the report's pipeline unless it has one of its own; the report's
  // fields are listed once.
  TppBand* detail = report->FindBand(ppBandKindNo::Detail);
  // Without a report pipeline the detail band's fields stand alone in the list; without a detail
  // band only the report's are listed.
  auto* detailPipeline = detail ? dynamic_cast<TppDataPipeline*>(detail->GetDataPipeline()) : nullptr;
  if (detailPipeline && detailPipeline != pipeline) AppendFieldNames(detailPipeline, aList, aQualified);
}

TComponent* ppCreateReportComponent(TObject* aReport, TClass aComponentClass) {
  auto* report = dynamic_cast<TppCommunicator*>(aReport);
  // The class test is what makes the static_cast of the new instance below valid.
  if (!report || !aComponentClass || !aComponentClass->InheritsFrom(TComponent::StaticClass())) return nullptr;
  TComponent* component = nullptr;
  String name;
  if (IppComponentCreator* creator = ComponentCreatorOf(report)) {
    // The designer owns what it makes.
    component = creator->CreateComponent(aComponentClass, nullptr, -1, -1, -1, -1);
    // A designer that makes nothing ends the call; there is no falling back to direct
    // construction.
    if (!component) return nullptr;
    report->GetUniqueName(component, name);
    component->SetName(name);
  } else {
    // Held by the unique_ptr until the owner has taken it, so an exception while naming or
    // inserting frees the component. It is named first and so enters its owner under its unique
    // name.
    std::unique_ptr<TComponent> made(static_cast<TComponent*>(aComponentClass->NewInstance(nullptr)));
    report->GetUniqueName(made.get(), name);
    made->SetName(name);
    TComponent* owner = report->Owner() ? report->Owner() : report;
    owner->InsertComponent(made.get());
    component = made.release();
  }
  // Only communicators have a user name; another component class keeps just its component name.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(component)) {
    String userName;
    report->MakeUniqueUserName(component, userName);
    communicator->SetUserName(userName);
  }
  return component;
}
