/*
 * Keeps a band's components in one ordered list, back to front, and passes the report's work on to
 * them. AddObject and RemoveObject are where a component enters and leaves; they keep the
 * membership set, the report's user names and the side lists of subreports, saved texts and
 * variables in step with the list. Lengths are held in thousandths of a millimetre and converted
 * to the band's units or screen pixels on request. Changes made outside loading reset the report
 * through ResetReport. After a layout is read, ReadState puts the side lists in order, and
 * ConvertFromVersion brings older layouts up to the present measures.
 */
#include "report/engine/Band.h"

#include <algorithm>
#include <cmath>

#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "report/engine/BandLayout.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignerMessageNumbers.h"
#include "report/engine/SubReport.h"
#include "report/foundation/ReportPrinter.h"

TppBand::TppBand(TComponent* AOwner) : TppCacheable(AOwner) {}

// The report must stay attached until the components are gone, because their user names are taken
// out of it here; SetReport(nullptr) therefore comes near the end. The loop tests for an empty
// list each time round, so a component that takes others with it does no harm.
void TppBand::BeforeDestruction() {
  Destroying();
  if (report_) report_->SendDesignerMessage(ppDesignerMsg::BandDestroying, reinterpret_cast<LPARAM>(this));
  // Components go last to first; each leaves the band's lists as it goes.
  while (!objects_.empty()) {
    // The component leaves the list and the set before it is deleted, so a RemoveObject call made
    // while it is being destroyed finds no entry and cannot erase another one.
    TppComponent* component = objects_.back();
    objects_.pop_back();
    objectSet_.erase(component);
    if (report_) report_->LayoutUserNames().Remove(component);
    delete component;
  }
  saves_.clear();
  variables_.clear();
  FreeDesignPanel();
  SetReport(nullptr);
  inherited::BeforeDestruction();
}

// While the band is being read or loaded nothing is reset, so setters may call this without a
// check of their own.
void TppBand::ResetReport() {
  if (report_ && !IsReadingOrLoading()) report_->Reset();
}

// ---- components ----

void TppBand::AddObject(TComponent* aComponent) {
  // Null, an object that is not a TppComponent and a component already in the band all end here.
  // The insertion into the set is itself the duplicate test, so the set must always hold the same
  // components as the list.
  auto* component = ppAsClass<TppComponent>(aComponent);
  if (!component || !objectSet_.insert(component).second) return;
  objects_.push_back(component);
  if (report_) report_->LayoutUserNames().Add(component);
  if (ppAsClass<TppSubReport>(component)) subReports_.insert(component);
  // Components share the band's owner; ChangeOwner keeps this true when the band itself moves to
  // another owner.
  if (component->Owner() != Owner()) component->ChangeOwner(Owner());
  if (auto* text = dynamic_cast<IppSavingText*>(component); text && text->SaveEnabled()) AddSave(component);
  if (dynamic_cast<IppBandVariable*>(component)) AddVariable(component);
  // What follows is for components added by hand or by code. One that is being read brings its own
  // name and must neither change PrintHeight nor reset the report.
  if (IsReadingOrLoading() || component->IsLoading()) return;
  // A stretching component needs a band that can grow with it, so a static band turns dynamic.
  if (auto* stretching = dynamic_cast<IppStretching*>(component);
      stretching && stretching->Stretches() && printHeight_ == phStatic)
    SetPrintHeight(phDynamic);
  if (component->UserName().empty()) {
    String name;
    component->MakeUniqueUserName(component, name);
    component->SetUserName(name);
  }
  ResetReport();
  if (report_) report_->SendDesignerMessage(ppDesignerMsg::ComponentAdded, reinterpret_cast<LPARAM>(component));
}

void TppBand::RemoveObject(TComponent* aComponent) {
  auto* component = ppAsClass<TppComponent>(aComponent);
  if (!component) return;
  // Objects are mostly freed last first: search from the end.
  if (objectSet_.erase(component)) {
    // User names are kept by the report's layout, so the name is released only if the component
    // was really in this band.
    if (report_) report_->LayoutUserNames().Remove(component);
    const auto it = std::find(objects_.rbegin(), objects_.rend(), component);
    // The base of a reverse iterator points one past its element, hence the step before taking it.
    // With A, B, C and a search for B, it.base() is at C and std::next(it).base() is at B.
    objects_.erase(std::next(it).base());
  }
  // The side lists are cleared even if the component was not in the main list, as happens when
  // BeforeDestruction has already popped it. Each of these removals does nothing for an absent
  // component.
  subReports_.erase(component);
  if (TppBandLayout* layout = GetLayout()) layout->ForgetComponent(component);
  RemoveSave(component);
  RemoveVariable(component);
  if (!IsDestroying()) ResetReport();
  if (report_) report_->SendDesignerMessage(ppDesignerMsg::ComponentRemoved, reinterpret_cast<LPARAM>(component));
}

// The end of the list is the front. A component that is not in the band is ignored.
void TppBand::BringObjectToFront(TppComponent* aComponent) {
  auto it = std::find(objects_.begin(), objects_.end(), aComponent);
  if (it == objects_.end()) return;
  objects_.erase(it);
  objects_.push_back(aComponent);
  ResetReport();
}

void TppBand::SendObjectToBack(TppComponent* aComponent) {
  auto it = std::find(objects_.begin(), objects_.end(), aComponent);
  if (it == objects_.end()) return;
  objects_.erase(it);
  objects_.insert(objects_.begin(), aComponent);
  ResetReport();
}

void TppBand::MoveObject(int aFromIndex, int aToIndex) {
  const int count = GetObjectCount();
  if (aFromIndex < 0 || aFromIndex >= count) return;
  // The target is the index the component has afterwards, counted once it has been taken out.
  // Moving 0 to 2 in A, B, C, D erases A and inserts it at 2 of B, C, D, giving B, C, A, D. A
  // target of count - 1 or more puts it last.
  aToIndex = std::clamp(aToIndex, 0, count - 1);
  TppComponent* moved = objects_[static_cast<std::size_t>(aFromIndex)];
  objects_.erase(objects_.begin() + aFromIndex);
  objects_.insert(objects_.begin() + aToIndex, moved);
}

int TppBand::IndexOfObject(const TppComponent* aComponent) const {
  // The set answers for strangers without a search, so the search below always finds its
  // component.
  if (!objectSet_.contains(aComponent)) return -1;
  auto it = std::find(objects_.begin(), objects_.end(), aComponent);
  return static_cast<int>(it - objects_.begin());
}

bool TppBand::FindObjectByName(const String& aName, int& aIndex) const {
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]->Name() == aName) {
      aIndex = static_cast<int>(i);
      return true;
    }
  aIndex = -1;
  return false;
}

void TppBand::ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName) {
  // The loop runs over a copy, so a component may change the band's list during its call. The copy
  // holds plain pointers: a call must not free a component that is still to come. The other loops
  // over a copied list follow the same rule.
  for (TppComponent* component : std::vector<TppComponent*>(objects_))
    component->ReplaceDataField(aPipeline, aOldName, aNewName);
}

// ---- calculation order and text-file list ----

namespace {

int BandListIndex(const std::vector<TppComponent*>& list, const TppComponent* item) {
  auto it = std::find(list.begin(), list.end(), item);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Null and items already listed are ignored; an item in the list is not moved, so it must be
// removed first to get a new place. The index is clamped, so a too large one appends.
void BandListInsert(std::vector<TppComponent*>& list, int index, TppComponent* item) {
  if (!item || BandListIndex(list, item) >= 0) return;
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, item);
}

void BandListRemove(std::vector<TppComponent*>& list, TppComponent* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

int TppBand::IndexOfVariable(const TppComponent* aVariable) const { return BandListIndex(variables_, aVariable); }
void TppBand::AddVariable(TppComponent* aVariable) { BandListInsert(variables_, GetVariableCount(), aVariable); }
void TppBand::InsertVariable(int index, TppComponent* aVariable) { BandListInsert(variables_, index, aVariable); }
void TppBand::RemoveVariable(TppComponent* aVariable) { BandListRemove(variables_, aVariable); }
int TppBand::IndexOfSave(const TppComponent* aText) const { return BandListIndex(saves_, aText); }
void TppBand::AddSave(TppComponent* aText) { BandListInsert(saves_, GetSaveCount(), aText); }
void TppBand::InsertSave(int index, TppComponent* aText) { BandListInsert(saves_, index, aText); }
void TppBand::RemoveSave(TppComponent* aText) { BandListRemove(saves_, aText); }

// ---- services ----

Integer TppBand::GetLanguageIndex() const { return report_ ? report_->LanguageIndex() : 0; }
String TppBand::GetStatus() const { return report_ ? report_->GetStatus() : String(); }
void TppBand::SetStatus(const String& aStatus) {
  if (report_) report_->SetStatus(aStatus);
}
// A band without a report counts as being on a new page.
bool TppBand::IsPageNew() const { return !report_ || report_->IsFirstUncachedPage(); }

bool TppBand::IsMainReportGenerating() const {
  return report_ && report_->MainReport() && report_->MainReport()->GeneratingPage();
}

// ---- measures ----

namespace {

// Only printer pixels depend on a device, so other units get nullptr. Without a report the shared
// printer supplies the resolution.
IppDeviceResolution* BandUnitsPrinter(const TppCustomReport* report, TppUnitType units) {
  if (units != utPrinterPixels) return nullptr;
  return report ? const_cast<TppCustomReport*>(report)->GetPrinter() : ppGetSharedPrinter();
}

}  // namespace

Single TppBand::GetHeight() const { return ppFromMMThousandths(mmHeight_, units_, 1, BandUnitsPrinter(report_, units_)); }

void TppBand::SetHeight(Single value) {
  // During reading the number is stored as it stands, without conversion or checks. For layouts
  // before version 2097 ConvertFromVersion later takes it as screen pixels and converts it.
  if (ComponentState().Contains(csReading)) {
    mmHeight_ = static_cast<Integer>(std::lround(value));
    return;
  }
  SetmmHeight(ppToMMThousandths(units_, 1, BandUnitsPrinter(report_, units_), value));
}

void TppBand::SetmmHeight(Integer value) {
  // The designer shows messages 296 and 297 for the two refusals; here they only refuse.
  if (value <= 0 && !objects_.empty() && report_) return;
  // Only a static band is held to the page's printable height; a printable height of 0 or less
  // sets no limit.
  if (report_ && value != mmHeight_ && printHeight_ == phStatic) {
    const Integer printable = report_->PageDef()->GetPrintableHeight();
    if (printable > 0 && printable < value) return;
  }
  const Integer oldHeight = mmHeight_;
  // The new height must be stored before MoveComponentsInside, which measures the components
  // against it.
  mmHeight_ = std::max(value, 0);
  MoveComponentsInside();
  UpdateDesignWidth();
  if (report_ && mmHeight_ != oldHeight && !IsReadingOrLoading())
    report_->SendDesignerMessage(ppDesignerMsg::BandHeightChanged, reinterpret_cast<LPARAM>(this));
  ResetReport();
}

// A component that reaches below the band is moved up, never shrunk. In a band 10000 high, one
// with top 8000 and height 3000 goes to top 7000; one 12000 high goes to top 0 and still sticks
// out.
void TppBand::MoveComponentsInside() {
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) {
    if (component->mmTop() + component->mmHeight() <= mmHeight_) continue;
    if (component->mmHeight() > mmHeight_) component->SetmmTop(0);
    else component->SetmmTop(mmHeight_ - component->mmHeight());
  }
}

Integer TppBand::GetmmWidth() const {
  if (!report_) return 0;
  // Only a column band in a report of two or more columns has the column's width; others span the
  // printable page width.
  if (report_->Columns() >= 2 && const_cast<TppBand*>(this)->IsColumnBand()) return report_->mmColumnWidth();
  return report_->PageDef()->GetPrintableWidth();
}

Integer TppBand::GetSpHeight() const { return ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, mmHeight_); }

void TppBand::SetSpHeight(Integer value) { SetmmHeight(ppToMMThousandths(utScreenPixels, 1, nullptr, value)); }

// In screen pixels, 0 for a band without components.
Integer TppBand::GetLowestControlBottom() const {
  Integer lowest = 0;
  for (const TppComponent* component : objects_) lowest = std::max(lowest, component->spTop() + component->spHeight());
  return lowest;
}

Integer TppBand::GetSpWidth() const { return ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, GetmmWidth()); }

// Only the units in which Height is read and set change; the stored height stays the same.
void TppBand::SetUnits(TppUnitType value) {
  units_ = value;
  for (TppComponent* component : objects_) component->SetUnits(value);
}

// ---- properties ----

void TppBand::SetVisible(bool value) {
  visible_ = value;
  if (IsReadingOrLoading()) return;
  PropertyChanged();
  ResetReport();
}

void TppBand::SetSave(bool value) {
  save_ = value;
  if (IsReadingOrLoading()) return;
  PropertyChanged();
  ResetReport();
}

void TppBand::SetPrintCount(Integer value) {
  printCount_ = value;
  // Any count but 0 forces this repeat mode, and setting 0 brings back the band's default one.
  repeatMode_ = value != 0 ? 3 : GetDefaultRepeatMode();
  if (IsReadingOrLoading()) return;
  PropertyChanged();
  ResetReport();
}

void TppBand::SetPrintHeight(TppPrintHeightType value) {
  if (printHeight_ == value) return;
  printHeight_ = value;
  PropertyChanged();
  ResetReport();
}

// ---- events ----

void TppBand::DoAfterGenerate() {
  // The handler runs before the listeners are notified, here and in the three methods below. It
  // must leave the band alive, since the notification still uses it.
  AfterGenerate.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::BandAfterGenerate, nullptr);
}

void TppBand::DoAfterPrint() {
  AfterPrint.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::BandAfterPrint, nullptr);
}

void TppBand::DoBeforeGenerate() {
  BeforeGenerate.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::BandBeforeGenerate, nullptr);
}

void TppBand::DoBeforePrint() {
  BeforePrint.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::BandBeforePrint, nullptr);
}

// ---- the report ----

void TppBand::SetReport(TppCustomReport* aReport) {
  if (report_ == aReport) return;
  if (report_) {
    if (designPanel_) FreeDesignControls();
    TppCustomReport* old = report_;
    // Cleared before RemoveBand, so a call back to SetReport(nullptr) from there returns at once
    // instead of removing the band twice.
    report_ = nullptr;
    old->RemoveBand(this);
  }
  report_ = aReport;
  if (!report_) return;
  report_->AddBand(this);
  SetCaption(GetDescription());
  // Passed on to the components too, so they measure in the report's units as soon as the band
  // joins it.
  SetUnits(report_->Units());
  if (report_->Flags() & ppcfLiveData) AddFlags(ppcfLiveData);
  else RemoveFlags(ppcfLiveData);
  if (report_->InDesignState()) CreateDesignControls();
  // A band read with its report is what the layout holds, not a change of it.
  const auto state = report_->ComponentState();
  if (!state.Contains(csReading) && !state.Contains(csLoading)) report_->SetModified(true);
}

TppCommunicator* TppBand::GetDataPipeline() const { return report_ ? report_->DataPipeline() : nullptr; }

TComponent* TppBand::GetParentComponent() const { return report_; }

void TppBand::SetParentComponent(TComponent* Value) {
  // Null or a parent that is not a report changes nothing; SetReport(nullptr) is the way to detach
  // a band.
  if (auto* report = dynamic_cast<TppCustomReport*>(Value)) SetReport(report);
}

void TppBand::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  // Components whose parent is another object are in the band's list but are not reported as its
  // children.
  for (TppComponent* component : std::vector<TppComponent*>(objects_))
    if (component->GetParent() == this) Proc(component);
}

// ---- passing work on to the components ----

void TppBand::ReleaseLookAheads() {
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->UpdateLookAhead();
}

void TppBand::ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName) {
  for (TppComponent* component : std::vector<TppComponent*>(objects_))
    component->ReplaceDataPipeline(aPipeline, aUserName);
}

void TppBand::InitForGeneration() {
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->Init();
}

void TppBand::LanguageChanged() {
  SetCaption(GetDescription());
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->LanguageChanged();
}

void TppBand::PageStarted() {
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->PageStarted();
}

void TppBand::ResolveDataPipelines(const std::vector<TppCommunicator*>& aPipelines) {
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->ResolveDataPipeline(aPipelines);
}

void TppBand::ProductionStarted() {
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->ProductionStarted();
}

void TppBand::GenerationStarted() {
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->GenerationStarted();
}

void TppBand::AddFlags(Word aFlags) {
  TppCommunicator::AddFlags(aFlags);
  for (TppComponent* component : objects_) component->AddFlags(aFlags);
}

void TppBand::RemoveFlags(Word aFlags) {
  TppCommunicator::RemoveFlags(aFlags);
  for (TppComponent* component : objects_) component->RemoveFlags(aFlags);
}

void TppBand::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  inherited::ChangeOwner(aNewOwner);
  for (TppComponent* component : objects_) component->ChangeOwner(aNewOwner);
}

// ---- older layouts ----

void TppBand::ConvertFromVersion(Integer aVersion) {
  // The handler name was kept by DefineProperties when it met the old OnPrint property; it can be
  // bound only now that the report and its owner are known.
  if (aVersion < 1270 && report_ && report_->Owner() && !legacyPrintHandler_.empty()) {
    // Only a published method of the handler's own signature binds.
    BeforePrint = TNotifyEvent::FromMethod(MethodByName(report_->Owner(), legacyPrintHandler_));
  }
  // Older layouts hold the height in screen pixels. It is converted before the bottom offset below
  // is worked out from it.
  if (aVersion < 2097 && report_)
    mmHeight_ = ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(mmHeight_));
  for (TppComponent* component : std::vector<TppComponent*>(objects_)) component->ConvertFromVersion(aVersion);
  // This step needs the components already converted, because it compares their lengths with the
  // band's. A height of 20000 with the lowest component ending at 15000 gives a bottom offset of
  // 5000; without components the offset stays as read.
  if (aVersion < 3000 && report_ && printHeight_ == phDynamic) {
    Integer lowest = 0;
    for (TppComponent* component : objects_) lowest = std::max(lowest, component->mmTop() + component->mmHeight());
    if (lowest != 0) mmBottomOffset_ = mmHeight_ - lowest;
  }
}

// ---- streaming ----

void TppBand::ReadState(TReader* Reader) {
  inherited::ReadState(Reader);
  // Both lists are sorted out after the inherited read, since they depend on order numbers that
  // the components bring with them.
  RebuildSaves();
  RebuildVariables();
}

// Each text goes into the slot of its stored order, and the filled slots are then numbered anew
// without gaps: 0, 2 and 5 become 0, 1 and 2. A text whose order is negative or not below the
// component count is passed over.
void TppBand::RebuildSaves() {
  const int count = GetObjectCount();
  std::vector<TppComponent*> table(static_cast<std::size_t>(count), nullptr);
  for (TppComponent* component : objects_) {
    auto* text = dynamic_cast<IppSavingText*>(component);
    if (!text) continue;
    const Integer order = text->SaveOrder();
    if (order < 0 || order >= count) continue;
    table[static_cast<std::size_t>(order)] = component;
    AddSave(component);
  }
  Integer next = 0;
  for (TppComponent* component : table)
    if (component) dynamic_cast<IppSavingText*>(component)->SetSaveOrder(next++);
}

// Variables are sorted by their stored calculation order. With A at 1, C at 7 and B at 0 the count
// is 3, so C gets no slot; B is moved to index 0 and A to 1, and C ends up last.
void TppBand::RebuildVariables() {
  const int count = GetVariableCount();
  std::vector<TppComponent*> table(static_cast<std::size_t>(count), nullptr);
  for (TppComponent* variable : variables_) {
    const Integer order = dynamic_cast<IppBandVariable*>(variable)->CalcOrder();
    if (order >= 0 && order < count) table[static_cast<std::size_t>(order)] = variable;
  }
  int index = 0;
  for (TppComponent* variable : table) {
    if (!variable) continue;
    // Removal has to come first, because inserting a variable that is still listed does nothing.
    RemoveVariable(variable);
    InsertVariable(index++, variable);
  }
}

void TppBand::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // With an ancestor, as in an inherited form, a length is written only where it differs from the
  // ancestor's; without one it is always written.
  auto* ancestor = dynamic_cast<TppBand*>(Filer->Ancestor());
  struct Length {
    const char* Name;
    Integer TppBand::*Field;
  };
  static const Length lengths[] = {{"mmBottomOffset", &TppBand::mmBottomOffset_},
                                   {"mmHeight", &TppBand::mmHeight_},
                                   {"mmPrintPosition", &TppBand::mmPrintPosition_}};
  for (const Length& length : lengths) {
    Integer TppBand::*field = length.Field;
    Filer->DefineProperty(
        length.Name, [this, field](TReader& reader) { this->*field = reader.ReadInteger(); },
        [this, field](TWriter& writer) { writer.WriteInteger(this->*field); },
        !ancestor || this->*field != ancestor->*field);
  }
  // Read from older layouts but never written: there is no writer and the last argument is false.
  // ConvertFromVersion binds the name.
  Filer->DefineProperty("OnPrint", [this](TReader& reader) { legacyPrintHandler_ = reader.ReadIdent(); }, nullptr,
                        false);
  // These values are no longer used, but they must still be read with the right type so that the
  // reader stands at the next property.
  for (const char* discarded : {"OnSaveLineEnd", "OnSaveLineStart"})
    Filer->DefineProperty(discarded, [](TReader& reader) { reader.ReadIdent(); }, nullptr, false);
  for (const char* discarded : {"Left", "Top"})
    Filer->DefineProperty(discarded, [](TReader& reader) { reader.ReadInteger(); }, nullptr, false);
}

void TppBand::Publish(TPublisher<TppBand>& p) {
  p.Property("AfterGenerate", &TppBand::AfterGenerate);
  p.Property("AfterPrint", &TppBand::AfterPrint);
  p.Property("BeforePrint", &TppBand::BeforePrint);
  p.Property("BeforeGenerate", &TppBand::BeforeGenerate);
  // Not stored, since mmHeight carries the height independently of the units; it remains published
  // so that older layouts and inspectors can set it.
  p.Property("Height", &TppBand::GetHeight, &TppBand::SetHeight).Stored(false);
  p.Property("Save", &TppBand::Save, &TppBand::SetSave).Default(false);
  p.Property("Visible", &TppBand::Visible, &TppBand::SetVisible).Default(true);
}

void TppBand::GetSubReports(std::vector<TppSubReport*>& aList) const {
  // The set serves only as a quick way out. The list is walked instead, so that subreports come in
  // the band's order; they are appended to what aList already holds.
  if (subReports_.empty()) return;
  for (TppComponent* component : objects_)
    if (auto* subReport = dynamic_cast<TppSubReport*>(component)) aList.push_back(subReport);
}
