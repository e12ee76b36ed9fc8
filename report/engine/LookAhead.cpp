/*
 * Carries texts that become final late in a report back to where they are printed earlier. In the
 * first pass Update makes an entry for a new key or broadcasts the new text through the owner,
 * whose listeners are the list's entries and the draw commands registered by FillDrawCommand. In
 * the second pass FillDrawCommand only reads the stored text. The helper functions build the keys
 * and decide whether look-ahead is in force, so filling and updating must use the same key for an
 * interval.
 */
#include "report/engine/LookAhead.h"

#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Group.h"
#include "report/engine/Engine.h"
#include "report/foundation/DrawCommands.h"
#include "platform/runtime/Format.h"
#include "report/foundation/ReportUtils.h"

TppLookAheadList::TppLookAheadList(TppCommunicator* aOwner) : owner_(aOwner) {}

TppLookAheadList::~TppLookAheadList() { Clear(); }

void TppLookAheadList::Unlisten(TppDrawVariable* aEntry) {
  if (owner_ && aEntry->LookAheadListener()) owner_->RemoveEventNotify(aEntry->LookAheadListener());
}

void TppLookAheadList::Clear() {
  for (auto& entry : entries_) {
    // The listener has to leave the owner before its entry is freed, or the owner would go on
    // notifying a destroyed object.
    Unlisten(entry.get());
    entry.reset();
  }
  entries_.clear();
}

void TppLookAheadList::FillDrawCommand(TppDrawVariable* aCommand, const String& aKey,
                                       TppCustomReport* aMainReport) {
  // The command's own text is the default, so it stays when the key has no entry yet.
  aCommand->SetText(GetValue(aKey, aCommand->Text()));
  if (!ppFirstPassRunning(aMainReport)) return;
  aCommand->SetLookAheadKey(aKey);
  aCommand->SetLookAhead(true);
  owner_->AddEventNotify(aCommand->LookAheadListener());
}

void TppLookAheadList::Restart(std::unique_ptr<TppLookAheadList>& aList, TppCommunicator* aOwner,
                               bool aActive) {
  // The old list goes first even when no new one follows, so an inactive look-ahead leaves aList
  // null.
  aList.reset();
  if (aActive) aList = std::make_unique<TppLookAheadList>(aOwner);
}

TppDrawVariable* TppLookAheadList::Find(const String& aKey) {
  for (auto& entry : entries_) {
    if (entry->LookAheadKey() == aKey) return entry.get();
    // This lookup changes state: with entries A and B, finding B makes A stop listening, which
    // freezes A's text as final. GetValue is the lookup without this effect.
    Unlisten(entry.get());
  }
  return nullptr;
}

void TppLookAheadList::Update(const String& aKey, Integer aCount, const String& aText) {
  // For a known key nothing is written to the entry here; it receives the text as a listener, like
  // the draw commands. An entry already released keeps its old text.
  if (Find(aKey)) SendUpdate(aKey, aCount, aText);
  else AddEntry(aKey, aCount, aText);
}

void TppLookAheadList::AddEntry(const String& aKey, Integer aCount, const String& aText) {
  // Held by the list rather than by the owner component: the list frees its entries itself.
  auto entry = std::make_unique<TppDrawVariable>(nullptr);
  entry->SetText(aText);
  entry->SetLookAheadKey(aKey);
  entry->SetLookAhead(true);
  // The entry takes the texts of later counts; its own count is where it started.
  (void)aCount;
  if (owner_) owner_->AddEventNotify(entry->LookAheadListener());
  entries_.push_back(std::move(entry));
}

void TppLookAheadList::SendUpdate(const String& aKey, Integer aCount, const String& aText) {
  if (!owner_) return;
  // The parameters are set by address, so the const arguments are put into local variables that
  // live until the send is over.
  String key = aKey;
  Integer count = aCount;
  String text = aText;
  TraParamList params;
  params.AddParam("aLookAheadKey", daString, nullptr, String(), false, false);
  params.AddParam("aTraversalCount", daInteger, nullptr, String(), false, false);
  params.AddParam("aText", daString, nullptr, String(), false, false);
  params.SetParamValue(0, &key);
  params.SetParamValue(1, &count);
  params.SetParamValue(2, &text);
  owner_->SendEventNotify(owner_, ppEvent::LookAheadText, &params);
}

String TppLookAheadList::GetValue(const String& aKey, const String& aDefault) {
  for (auto& entry : entries_)
    if (entry->LookAheadKey() == aKey) return entry->Text();
  return aDefault;
}

void TppLookAheadList::ReleaseAll() {
  for (auto& entry : entries_) Unlisten(entry.get());
}

// ---- keys ----

String ppLookAheadKey(const String& aPrefix, Integer aResetNo, Integer aColumn) {
  // Numbers are padded with spaces to eight places: reset 3 and column 1 give seven spaces, "3",
  // "|", seven spaces, "1".
  return aPrefix + Format("%8d", aResetNo) + "|" + Format("%8d", aColumn);
}

String ppLookAheadPrefix(TppCustomReport* aReport) {
  String prefix;
  if (aReport && aReport->MainReport() != aReport) aReport->GetDrillDownKey(prefix);
  return prefix;
}

Integer ppGroupBreakNo(TppCommunicator* aGroup, Integer aFallback) {
  if (!aGroup) return aFallback;
  if (auto* group = dynamic_cast<TppGroup*>(aGroup)) return group->BreakNo();
  if (TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aGroup->ClassType())) {
    TraPropRec rec;
    Integer value = 0;
    // The value counts only when the description both knows the property and delivers it;
    // otherwise the published property is tried next.
    if (rtti->GetPropRec(aGroup->ClassType(), "BreakNo", rec) && rtti->GetPropValue(aGroup, "BreakNo", &value))
      return value;
  }
  if (ppPropertyExists(aGroup, "BreakNo")) return static_cast<Integer>(ppGetOrdProp(aGroup, "BreakNo"));
  return aFallback;
}

Integer ppPipelineTraversalCount(TppCommunicator* aPipeline) {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(aPipeline);
  return pipeline ? pipeline->TraversalCount() : -1;
}

bool ppFirstPassRunning(TppCustomReport* aMainReport) {
  return aMainReport && (aMainReport->Engine()->State() & ppEngineState::FirstPass) != 0;
}

bool ppLookAheadActive(TppCustomReport* aMainReport, bool aLookAhead) {
  return aMainReport && aMainReport->PassSetting() == psTwoPass && aLookAhead;
}

Integer ppLookAheadCount(TppCommunicator* aOwnPipeline, TppBand* aBand, TppCustomReport* aReport) {
  // A count of 0 is a real answer and ends the search; only -1, meaning no pipeline, moves on to
  // the next source.
  if (const Integer count = ppPipelineTraversalCount(aOwnPipeline); count >= 0) return count;
  if (aBand && aBand->GetBandType() == btDetail)
    if (const Integer count = ppPipelineTraversalCount(aBand->GetDataPipeline()); count >= 0) return count;
  const Integer count = aReport ? ppPipelineTraversalCount(aReport->DataPipeline()) : -1;
  return count >= 0 ? count : 0;
}

void ppSetLookAhead(TppComponent* aText, bool& aLookAhead, bool aValue) {
  if (aText->IsPrinting()) return;
  aLookAhead = aValue;
  const bool loading = aText->ComponentState().Contains(csReading) || aText->ComponentState().Contains(csLoading);
  // While loading, the pass setting is left alone. Switching look-ahead off does not return the
  // report to one pass.
  if (aValue && !loading)
    if (TppCustomReport* main = aText->GetMainReport()) main->SetPassSetting(psTwoPass);
  aText->PropertyChanged();
  aText->ReportChanged();
}
