/*
 * Keeps a report's layout, bands in rank order and groups in list order, together with its column,
 * unit and data settings, and feeds changes to the engine that makes the pages. Changes to the
 * layout or to most settings end in Reset, which drops cached pages and restarts this engine and
 * those of nested child reports, unless the report is being read or printed. Adding and removing
 * bands also keeps a user name index in step, which the name lookups rely on. While a report is
 * read, the pipeline is held as a name and resolved in Loaded. Designer messages are held back
 * while a page is being generated.
 */
#include "report/engine/CustomReport.h"

#include <algorithm>
#include <cmath>

#include "platform/components/Reader.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/WinControl.h"
#include "platform/components/Writer.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Cache.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Group.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/ReportModule.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/SubReport.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/WindowUtils.h"
#include "report/foundation/ReaderUtils.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

TppCustomReport::TppCustomReport(TComponent* aOwner)
    : TppProducer(aOwner),
      workingColumnPositions_(std::make_unique<TStringList>()),
      engine_(std::make_unique<TppEngine>(this)),
      storedColumnPositions_(std::make_unique<TStringList>()) {
  // Asks for the pipeline's closing event, which EventNotify answers by dropping the cached pages.
  EventNotifies().Include(ppEvent::PipelineBeforeClose);
  engine_->OnPageEnd = [this] { PageEnd(); };
  engine_->OnSendPage = [this] { SendPage(); };
  // An edit to the working list comes back through this handler, which converts it into the stored
  // list. ColumnPositions takes the handler off while it refills the list itself.
  workingColumnPositions_->SetOnChange([this](TObject* sender) { ColumnPositionsChanged(sender); });
  PrinterSetup()->SetDocumentName("Report");
  template_ = std::make_unique<TppReportTemplate>(this);
}

String TppCustomReport::ClassDescription(TClass aClass) { return aClass ? aClass->ClassName() : String(); }

std::unique_ptr<TBitmap> TppCustomReport::ClassGlyph(TClass) { return ppLoadBitmap("PPNOREPORTBITMAP"); }

TppCustomReport::~TppCustomReport() { FreePopupMenus(); }

// Copies the settings into the report's own template object; the pointer held in template_ does
// not change, and value stays with the caller.
void TppCustomReport::SetTemplate(TppReportTemplate* value) { template_->Assign(value); }

// The order matters. The designer is told while the report is still whole, then the destroying
// state is set so that RemoveBand and RemoveGroup skip their Reset, and the engine is cancelled
// before the bands it works on are freed.
void TppCustomReport::BeforeDestruction() {
  SendDesignerMessage(ppDesignerMsg::Destroyed);
  Destroying();
  if (engine_->Generating()) engine_->Cancel();
  // The report frees its bands; its cache managers are its own components and go with it,
  // but must not reach back into a report that is being taken apart.
  FreeLayout();
  for (TppCacheManager* manager : cacheManagers_) manager->ReportDestroyed();
  cacheManagers_.clear();
  SetParentReport(nullptr);
  ReplaceSubscribedLink<TppCommunicator>(dataPipeline_, nullptr);
  inherited::BeforeDestruction();
}

// Clears the name index first, so RemoveBand finds nothing to take out of it for each object.
// Groups go before loose bands, because deleting a group also takes bands out of bands_.
void TppCustomReport::FreeLayout() {
  layoutUserNames_.Clear();
  while (!groups_.empty()) {
    TppGroup* group = groups_.back();
    delete group;  // leaves the list and frees its bands
    // Makes sure the loop ends even if the group did not take itself off the list; only the
    // pointer value is compared, the freed group is not read.
    if (!groups_.empty() && groups_.back() == group) groups_.pop_back();
  }
  while (!bands_.empty()) {
    TppBand* band = bands_.back();
    // Taken off the list before the delete, so a RemoveBand call made while the band is destroyed
    // finds no entry and returns before SetReport and Reset.
    bands_.pop_back();
    delete band;
  }
}

// Setters use this to store raw values while a stream is read, without the clamping, designer
// messages and follow-up changes that a live edit brings.
bool TppCustomReport::IsReadingOrLoading() const {
  return ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
}

// ---- bands ----

int TppCustomReport::IndexOfBand(TppBand* aBand) const {
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  return it == bands_.end() ? -1 : static_cast<int>(it - bands_.begin());
}

// Inserts the band before the first one with a higher rank, so equal ranks keep their order of
// arrival. With ranks 10, 20, 20, 30 a new 20 lands at index 3. Ranks are compared as strings, not
// as numbers. Null and duplicate bands are ignored.
void TppCustomReport::AddBand(TppBand* aBand) {
  if (!aBand || IndexOfBand(aBand) >= 0) return;
  const String rank = aBand->GetRank();
  auto it = std::find_if(bands_.begin(), bands_.end(), [&rank](TppBand* band) { return band->GetRank() > rank; });
  bands_.insert(it, aBand);
  layoutUserNames_.Add(aBand);
  // A band's fixed user name answers only once the band is whole; its owner may have read it before.
  aBand->UserNameChanged();
  for (int i = 0; i < aBand->GetObjectCount(); ++i) layoutUserNames_.Add(aBand->GetObject(i));
  // The band is already in the list at this point, so a call from SetReport back into AddBand
  // stops at the duplicate test instead of looping.
  if (aBand->Report() != this) aBand->SetReport(this);
  if (InDesignState() && !ComponentState().Contains(csLoading))
    PostDesignerMessage(ppDesignerMsg::BandAdded, reinterpret_cast<LPARAM>(aBand));
  Reset();
}

// Cleans the name index even when the band is not in the list, then does the rest only for a band
// that was found.
void TppCustomReport::RemoveBand(TppBand* aBand) {
  if (layoutUserNames_.Contains(aBand)) {
    layoutUserNames_.Remove(aBand);
    for (int i = 0; i < aBand->GetObjectCount(); ++i) layoutUserNames_.Remove(aBand->GetObject(i));
  }
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  if (it == bands_.end()) return;
  bands_.erase(it);
  // The band is already erased, so a call from SetReport back into this method ends at the search
  // above. The band itself is not freed here; that stays with the caller.
  if (aBand->Report() == this) aBand->SetReport(nullptr);
  if (ComponentState().Contains(csDestroying)) return;
  // Sent rather than posted, so the designer handles the pointer before this call returns and the
  // caller can free the band.
  if (InDesignState() && !ComponentState().Contains(csLoading))
    SendDesignerMessage(ppDesignerMsg::BandRemoved, reinterpret_cast<LPARAM>(aBand));
  Reset();
}

// Reads each rank once before sorting, so the comparisons work on fixed keys. The sort is stable
// and keeps bands of equal rank in their present order. The group methods call this after changing
// groups_.
void TppCustomReport::SortBands() {
  std::vector<std::pair<String, TppBand*>> keyed;
  keyed.reserve(bands_.size());
  for (TppBand* band : bands_) keyed.emplace_back(band->GetRank(), band);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) bands_[i] = keyed[i].second;
}

// Group headers and footers are found through the group at aGroupIndex, with null for an index out
// of range. Other kinds ignore the index and return the first band in rank order whose class is,
// or descends from, the kind's class.
TppBand* TppCustomReport::FindBand(Integer aKind, Integer aGroupIndex) const {
  if (aKind == ppBandKindNo::GroupHeader || aKind == ppBandKindNo::GroupFooter) {
    if (aGroupIndex < 0 || aGroupIndex >= GetGroupCount()) return nullptr;
    TppGroup* group = GetGroup(aGroupIndex);
    return aKind == ppBandKindNo::GroupHeader ? group->HeaderBand() : group->FooterBand();
  }
  TClass kindClass = ppBandClassOfKind(aKind);
  if (!kindClass) return nullptr;
  for (TppBand* band : bands_)
    if (band->ClassType()->InheritsFrom(kindClass)) return band;
  return nullptr;
}

// Creates and names the band under the report's owner but does not attach it; the callers do that
// with SetReport. An unknown kind gives null.
TppBand* TppCustomReport::NewBandOfKind(Integer aKind) {
  TClass kindClass = ppBandClassOfKind(aKind);
  if (!kindClass) return nullptr;
  auto* band = static_cast<TppBand*>(kindClass->NewInstance(Owner()));
  String name;
  GetUniqueName(band, name);
  band->SetName(name);
  return band;
}

// Fills an empty report only. Column header and footer are taken out of the default kinds and
// added back by column count: one column gets neither, two or more get both, whatever the defaults
// list.
void TppCustomReport::CreateDefaultBands() {
  if (!bands_.empty()) return;
  std::vector<Integer> kinds;
  for (Integer kind : defaultBandKinds_)
    if (kind != ppBandKindNo::ColumnHeader && kind != ppBandKindNo::ColumnFooter) kinds.push_back(kind);
  if (columns_ >= 2) {
    kinds.push_back(ppBandKindNo::ColumnHeader);
    kinds.push_back(ppBandKindNo::ColumnFooter);
  }
  std::sort(kinds.begin(), kinds.end());
  // The update bracket covers the creation of all bands. It is closed on the error path as well,
  // and the report is marked modified there because some bands may already have been added.
  BeginUpdate();
  try {
    for (Integer kind : kinds)
      if (!FindBand(kind)) NewBandOfKind(kind)->SetReport(this);
  } catch (...) {
    EndUpdate();
    SetModified(true);
    throw;
  }
  EndUpdate();
  SetModified(true);
}

// Both indexes are set to 0 when nothing is found, which is also a valid position, so callers must
// test the result and not the indexes.
bool TppCustomReport::FindComponentByName(const String& aName, int& aBandIndex, int& aComponentIndex) const {
  aBandIndex = 0;
  aComponentIndex = 0;
  for (int i = 0; i < BandCount(); ++i) {
    int index = 0;
    if (GetBand(i)->FindObjectByName(aName, index)) {
      aBandIndex = i;
      aComponentIndex = index;
      return true;
    }
  }
  return false;
}

// Hands over the bands outside groups first, then the groups in place of their header and footer
// bands, then the modules. Bands and groups are walked as copies, so Proc may change the lists.
void TppCustomReport::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  for (TppBand* band : std::vector<TppBand*>(bands_))
    if (!dynamic_cast<TppGroupBand*>(band)) Proc(band);
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) Proc(group);
  // An empty module of a main report is stored only at design time.
  const bool keepEmpty = IsDesigning() || GetMainReport() != this;
  for (TppReportModule* module : Modules())
    if (keepEmpty || !module->IsEmpty()) Proc(module);
}

// ---- modules ----

std::vector<TppReportModule*> TppCustomReport::Modules() const {
  std::vector<TppReportModule*> modules;
  for (int i = 0; i < NotifyCount(); ++i)
    if (auto* module = dynamic_cast<TppReportModule*>(GetNotify(i)); module && module->Report() == this)
      modules.push_back(module);
  return modules;
}

TppReportModule* TppCustomReport::FindModule(TClass aModuleClass) const {
  if (!aModuleClass) return nullptr;
  for (TppReportModule* module : Modules())
    if (module->InheritsFrom(aModuleClass)) return module;
  return nullptr;
}

void TppCustomReport::FreeModules() {
  // Modules() returns a separate vector, so deleting a module cannot disturb this loop when it
  // leaves the notification list.
  for (TppReportModule* module : Modules()) delete module;
}

// ---- groups ----

int TppCustomReport::IndexOfGroup(TppGroup* aGroup) const {
  auto it = std::find(groups_.begin(), groups_.end(), aGroup);
  return it == groups_.end() ? -1 : static_cast<int>(it - groups_.begin());
}

// The new group goes to the end of the list. SortBands runs after SetReport, so that bands the
// group brought with it or whose rank its place affects end up in order.
void TppCustomReport::AddGroup(TppGroup* aGroup) {
  if (!aGroup || IndexOfGroup(aGroup) >= 0) return;
  groups_.push_back(aGroup);
  layoutUserNames_.Add(aGroup);
  if (aGroup->Report() != this) aGroup->SetReport(this);
  SortBands();
  Reset();
}

// Unknown groups are ignored. The bands are sorted again even during destruction, while Reset and
// the band order notice are left out then.
void TppCustomReport::RemoveGroup(TppGroup* aGroup) {
  auto it = std::find(groups_.begin(), groups_.end(), aGroup);
  if (it == groups_.end()) return;
  groups_.erase(it);
  layoutUserNames_.Remove(aGroup);
  if (aGroup->Report() == this) aGroup->SetReport(nullptr);
  SortBands();
  if (ComponentState().Contains(csDestroying)) return;
  Reset();
  NotifyGroupBandOrder();
}

// aIndex is the group's final position. With groups A, B, C, moving A to 2 first leaves B, C and
// then gives B, C, A. An unknown group, an index out of range or an unchanged position does
// nothing.
void TppCustomReport::MoveGroup(TppGroup* aGroup, int aIndex) {
  const int from = IndexOfGroup(aGroup);
  if (from < 0 || from == aIndex || aIndex < 0 || aIndex >= GetGroupCount()) return;
  groups_.erase(groups_.begin() + from);
  groups_.insert(groups_.begin() + aIndex, aGroup);
  SortBands();
  Reset();
  NotifyGroupBandOrder();
}

void TppCustomReport::NotifyGroupBandOrder() {
  for (TppGroup* group : groups_) group->NotifyBandOrder();
}

// ---- outline ----

void TppCustomReport::GetOutlineChildren(TList* aList) const {
  const auto addSubReports = [aList](TppBand* aBand) {
    std::vector<TppSubReport*> subReports;
    aBand->GetSubReports(subReports);
    // Cast to TComponent before it enters the untyped list, because FindOutlineOwner casts the
    // entries back to exactly that type. Storing a pointer to another base could give a different
    // address.
    for (TppSubReport* subReport : subReports) aList->Add(static_cast<TComponent*>(subReport));
  };
  TppBand* detail = FindBand(ppBandKindNo::Detail);
  // Before the detail band, the detail band or the groups around it, after it.
  auto band = bands_.begin();
  for (; band != bands_.end() && *band != detail && !dynamic_cast<TppGroupBand*>(*band); ++band) addSubReports(*band);
  if (!groups_.empty()) aList->Add(static_cast<TComponent*>(groups_.front()));
  else if (detail) addSubReports(detail);
  for (; band != bands_.end(); ++band)
    if (*band != detail && !dynamic_cast<TppGroupBand*>(*band)) addSubReports(*band);
}

// Returns the participant whose direct children include aObject, or null. Direct children are
// checked before the search goes down into them, depth first.
TComponent* TppCustomReport::FindOutlineOwner(TComponent* aParticipant, TComponent* aObject) {
  auto* participant = dynamic_cast<IppOutlineParticipant*>(aParticipant);
  if (!participant || !aObject) return nullptr;
  TList* list = participant->GetOutlineChildren();
  // A copy: the search below asks other participants, which refill their own lists.
  std::vector<TComponent*> children;
  for (int i = 0; i < list->Count(); ++i) children.push_back(static_cast<TComponent*>(list->Get(i)));
  if (std::find(children.begin(), children.end(), aObject) != children.end()) return aParticipant;
  for (TComponent* child : children)
    if (TComponent* owner = FindOutlineOwner(child, aObject)) return owner;
  return nullptr;
}

// ---- cache managers ----

void TppCustomReport::AddCacheManager(TppCacheManager* aManager) {
  if (!aManager || std::find(cacheManagers_.begin(), cacheManagers_.end(), aManager) != cacheManagers_.end())
    return;
  cacheManagers_.push_back(aManager);
}

void TppCustomReport::RemoveCacheManager(TppCacheManager* aManager) {
  auto it = std::find(cacheManagers_.begin(), cacheManagers_.end(), aManager);
  if (it != cacheManagers_.end()) cacheManagers_.erase(it);
}

// Goes up to the parent reports first, because a parent's cached pages include the output of its
// subreports. The managers are walked as a copy, so one may deregister itself during the call.
void TppCustomReport::DiscardCachedPages() {
  if (TppCustomReport* parent = ParentReport()) parent->DiscardCachedPages();
  for (TppCacheManager* manager : std::vector<TppCacheManager*>(cacheManagers_)) manager->DiscardFrom(0);
}

void TppCustomReport::Reset() {
  inherited::Reset();
  // Counted before the early return below, so the count also shows resets that came while the
  // report was being read or printed and left the engine alone.
  ++resetCount_;
  // The saved page states and the engine's counters go together: an engine left alone while a
  // job prints would otherwise look for states that are gone and never find its page.
  if (IsReadingOrLoading() || Printing()) return;
  DiscardCachedPages();
  engine_->Reset();
  // The child engines keep no state the parent's pages no longer match.
  std::vector<TppSubReport*> subReports;
  GetAllSubReports(subReports);
  for (TppSubReport* subReport : subReports)
    if (TppCustomReport* child = subReport->Report()) {
      // The generating state is cleared before the child engine is reset, so the child does not
      // appear to be in the middle of a run that the parent has dropped.
      child->Engine()->SetGenerating(false);
      child->Engine()->Reset();
    }
}

namespace {

// Whether a component or group following the report may take the new pipeline: it names no
// field, or one the pipeline has.
bool PipelineHasField(TppCommunicator* aPipeline, const String& aField) {
  if (aField.empty()) return true;
  auto* pipeline = dynamic_cast<TppDataPipeline*>(aPipeline);
  return pipeline && pipeline->GetFieldForName(aField);
}

}  // namespace

// Moves components and data groups from the old pipeline to the new one; aNew may be null, which
// clears the links that pointed to aOld.
void TppCustomReport::UpdatePipelineReferences(TppCommunicator* aNew, TppCommunicator* aOld) {
  for (TppBand* band : bands_)
    for (int c = 0; c < band->GetObjectCount(); ++c) {
      TppComponent* component = band->GetObject(c);
      if (!component->IsDataAware() || !component->ParentDataPipeline()) continue;
      TppCommunicator* own = component->GetDataPipeline();
      // A component on the old pipeline follows the report, one on a different pipeline stays. One
      // without a pipeline joins only if the new one has its field. Going from A to B: a component
      // on A moves to B, one on C is untouched, and an unlinked one with field Name joins if B has
      // Name.
      if (own ? own == aOld : aNew && PipelineHasField(aNew, component->DataField()))
        component->SetDataPipeline(aNew);
    }
  for (TppGroup* group : groups_) {
    // Groups that do not break on a data field have no field name to look up in a pipeline and are
    // skipped.
    if (group->BreakType() != btDataField) continue;
    if (group->DataPipeline() == aOld || (aNew && PipelineHasField(aNew, group->BreakName())))
      group->SetDataPipeline(aNew);
  }
}

// Appends to aList without clearing it and covers this report's own bands only; GetAllSubReports
// also goes into the child reports.
void TppCustomReport::GetSubReports(std::vector<TppSubReport*>& aList) const {
  for (TppBand* band : bands_) band->GetSubReports(aList);
}

// Depth first: a subreport comes before those nested in its child report. A subreport without a
// child report is still listed, which is why callers test Report() for null.
void TppCustomReport::GetAllSubReports(std::vector<TppSubReport*>& aList) const {
  std::vector<TppSubReport*> own;
  GetSubReports(own);
  for (TppSubReport* subReport : own) {
    aList.push_back(subReport);
    if (TppCustomReport* child = subReport->Report()) child->GetAllSubReports(aList);
  }
}

// ---- settings ----

void TppCustomReport::SetDataPipeline(TppCommunicator* aPipeline) {
  TppCommunicator* old = dataPipeline_;
  if (!ReplaceSubscribedLink(dataPipeline_, aPipeline)) return;
  if (auto* subReport = dynamic_cast<TppSubReport*>(Parent()); subReport && subReport->GetDataPipeline() != aPipeline)
    subReport->SetDataPipeline(aPipeline);
  // While a report or template is read, the component links and AutoStop come from the stream and
  // must not be overwritten here.
  if (IsReadingOrLoading() || (Flags() & ppcfTemplateLoading)) return;
  UpdatePipelineReferences(dataPipeline_, old);
  // Without a pipeline there is no end of data to stop at, so the report stops by itself; with
  // one, the data decides. Transfer copies autoStop_ after calling this method because of this
  // line.
  autoStop_ = dataPipeline_ == nullptr;
  Reset();
  SendDesignerMessage(ppDesignerMsg::DataPipelineChanged);
}

// Blank page and blank report exclude each other, and the one newly added wins. With blank page
// set, a value holding both becomes blank report alone; with blank report set, the same value
// becomes blank page. If neither is given, blank page is put in.
void TppCustomReport::SetNoDataBehaviors(TppNoDataBehaviors value) {
  const TppNoDataBehaviors old = noDataBehaviors_;
  if (old.Contains(ndBlankPage) && value.Contains(ndBlankReport)) value.Exclude(ndBlankPage);
  if (old.Contains(ndBlankReport) && value.Contains(ndBlankPage)) value.Exclude(ndBlankReport);
  if (!value.Contains(ndBlankPage) && !value.Contains(ndBlankReport)) value.Include(ndBlankPage);
  // A message on the page is dropped together with a blank page; it can remain only beside a blank
  // report.
  if (value.Contains(ndBlankPage)) value.Exclude(ndMessageOnPage);
  noDataBehaviors_ = value;
  Reset();
}

void TppCustomReport::SetPageLimit(Integer value) {
  pageLimit_ = value;
  Reset();
}

void TppCustomReport::SetPassSetting(TppPassSettingType value) {
  passSetting_ = value;
  if (!IsReadingOrLoading()) SetModified(true);
  Reset();
}

// Column width and positions need no conversion here: they are kept in millimetre-based integers
// and turned into the report's units when they are asked for.
void TppCustomReport::SetUnits(TppUnitType value) {
  units_ = value;
  // The page setup shows and steps the paper and margins in the report's units.
  PrinterSetup()->SetUnits(value);
  for (TppGroup* group : groups_) group->SetUnits(value);
  for (TppBand* band : bands_) band->SetUnits(value);
  if (!IsReadingOrLoading()) SendDesignerMessage(ppDesignerMsg::UnitsChanged, static_cast<LPARAM>(value));
}

Integer TppCustomReport::PrintableWidth() const { return PageDef()->GetPrintableWidth(); }

// ---- columns ----

Integer TppCustomReport::ToMM(Single aValue) {
  return ppToMMThousandths(units_, 0, units_ == utPrinterPixels ? GetPrinter() : nullptr, aValue);
}

Single TppCustomReport::FromMM(Integer aValue) {
  return ppFromMMThousandths(aValue, units_, 0, units_ == utPrinterPixels ? GetPrinter() : nullptr);
}

// Counts below 1 become 1. For two or more columns the width becomes an equal share of the
// printable width, rounded down: 190000 over 3 columns gives 63333, so the columns together stay
// within the page. While reading, only the count is taken.
void TppCustomReport::SetColumns(Integer value) {
  const Integer oldColumns = columns_;
  const Integer oldWidth = mmColumnWidth_;
  columns_ = value < 1 ? 1 : value;
  if (IsReadingOrLoading()) return;
  bool allowed = true;
  const Integer printable = PrintableWidth();
  if (columns_ >= 2) {
    mmColumnWidth_ = printable / columns_;
    allowed = ConfirmDeleteBeyond(printable, 292);
    // Column bands are added only on the step from one column to several, outside the designer,
    // and when bands already exist; an empty report gets them from CreateDefaultBands.
    if (allowed && !(Flags() & ppcfDesigning) && oldColumns == 1 && !bands_.empty()) {
      if (!FindBand(ppBandKindNo::ColumnHeader)) NewBandOfKind(ppBandKindNo::ColumnHeader)->SetReport(this);
      if (!FindBand(ppBandKindNo::ColumnFooter)) NewBandOfKind(ppBandKindNo::ColumnFooter)->SetReport(this);
    }
  }
  if (allowed) LayoutChanged();
  else {
    // A refused change restores both the count and the width, since both were already overwritten
    // above.
    columns_ = oldColumns;
    mmColumnWidth_ = oldWidth;
  }
}

Single TppCustomReport::GetColumnWidth() { return FromMM(mmColumnWidth_); }

void TppCustomReport::SetColumnWidth(Single value) {
  // This property is not written any more, so a value read here comes from an older stream. It is
  // kept in its original units until ConvertFromVersion converts it.
  if (ComponentState().Contains(csReading)) {
    legacyColumnWidth_ = value;
    return;
  }
  const Integer oldWidth = mmColumnWidth_;
  mmColumnWidth_ = ToMM(value);
  bool allowed = true;
  if (!ComponentState().Contains(csLoading)) {
    const Integer printable = PrintableWidth();
    if (mmColumnWidth_ > printable) mmColumnWidth_ = printable;
    // With several columns, a width of zero or less falls back to a single column. The width is
    // set to 0 first, as SetColumns leaves it alone for one column.
    if (mmColumnWidth_ <= 0 && columns_ >= 2) {
      mmColumnWidth_ = 0;
      SetColumns(1);
      allowed = columns_ == 1;
    }
    if (allowed && columns_ > 1) {
      allowed = ConfirmDeleteBeyond(printable, 292);
      // Lowers the column count to what fits: with 190000 printable and a width of 70000, 3
      // columns become 2. The test for a width above 0 prevents a division by zero, and the clamp
      // above keeps the width within the page.
      if (allowed && mmColumnWidth_ > 0 && columns_ > printable / mmColumnWidth_) columns_ = printable / mmColumnWidth_;
    }
  }
  if (allowed) LayoutChanged();
  else mmColumnWidth_ = oldWidth;
}

// While reading or writing, the stored list is handed out as it is. Otherwise the working list is
// filled again in the report's units on each call, so callers share one list and should not expect
// earlier contents to survive the next call.
TStrings* TppCustomReport::ColumnPositions() {
  if (IsReadingOrLoading() || ComponentState().Contains(csWriting)) return storedColumnPositions_.get();
  TNotifyEventFn handler = workingColumnPositions_->OnChange();
  // Without this, each line added below would fire the change handler, which would overwrite the
  // stored list being read here and reset the report.
  workingColumnPositions_->SetOnChange(nullptr);
  workingColumnPositions_->Clear();
  for (int i = 0; i < storedColumnPositions_->Count(); ++i) {
    Integer mm = 0;
    // An entry that is not a whole number leaves mm at 0, so the list keeps its length and its
    // indexes still match the columns.
    TryStrToInt(storedColumnPositions_->Strings(i), mm);
    workingColumnPositions_->Add(FloatToStr(FromMM(mm)));
  }
  workingColumnPositions_->SetOnChange(handler);
  return workingColumnPositions_.get();
}

void TppCustomReport::SetColumnPositions(TStrings* value) {
  if (IsReadingOrLoading()) {
    storedColumnPositions_->Assign(value);
    return;
  }
  // The assignment fires the change handler, and that stores the converted values and resets the
  // report.
  workingColumnPositions_->Assign(value);
}

// Copies the edited texts into the stored list and converts each from the report's units to the
// stored integer. Text that is not a number becomes 0.
void TppCustomReport::ColumnPositionsChanged(TObject* Sender) {
  (void)Sender;
  storedColumnPositions_->Assign(workingColumnPositions_.get());
  if (IsReadingOrLoading()) return;
  for (int i = 0; i < storedColumnPositions_->Count(); ++i) {
    const Extended value = StrToFloatDef(storedColumnPositions_->Strings(i), 0);
    storedColumnPositions_->SetStrings(i, IntToStr(ToMM(static_cast<Single>(value))));
  }
  Reset();
}

// A false result makes SetColumns and SetColumnWidth roll back their change.
bool TppCustomReport::ConfirmDeleteBeyond(Integer aWidth, Integer aMessage) {
  (void)aWidth, (void)aMessage;
  // Only a designer asks the user; without one nothing is deleted and the change holds.
  return true;
}

// ---- production ----

void TppCustomReport::SetSubReportPageArea(Integer aWidth, Integer aHeight) {
  if (!pageArea_) pageArea_ = std::make_unique<TppPageDef>();
  pageArea_->SetmmWidth(aWidth);
  pageArea_->SetmmHeight(aHeight);
}

// Registers for the parent's notices, so that Notify can clear the pointer when the parent is
// freed before this report.
void TppCustomReport::SetParentReport(TppCustomReport* aReport) {
  if (parentReport_ == aReport) return;
  if (parentReport_) RemoveNotify(parentReport_);
  parentReport_ = aReport;
  if (parentReport_) AddNotify(parentReport_);
}

// The page's end event goes out before the limit is tested, so handlers still see the last page.
// With a limit of 5 the engine is told once page 5 has ended; 0 or less means no limit.
void TppCustomReport::PageEnd() {
  DoOnEndPage();
  if (pageLimit_ > 0 && engine_->AbsolutePageNo() >= pageLimit_) engine_->PageLimitReached();
}

void TppCustomReport::LayoutChanged() {
  for (TppBand* band : bands_) band->UpdateDesignWidth();
  PostDesignerMessage(ppDesignerMsg::LayoutChanged);
  Reset();
}

void TppCustomReport::EndFirstPass() {
  for (TppBand* band : bands_) band->ReleaseLookAheads();
}

// Goes down one level at a time: each child's BeginProduction reaches its own subreports, so
// GetSubReports is enough here.
void TppCustomReport::BeginProduction() {
  inherited::BeginProduction();
  BeginPrinting();
  std::vector<TppSubReport*> subReports;
  GetSubReports(subReports);
  for (TppSubReport* subReport : subReports)
    if (TppCustomReport* child = subReport->Report()) {
      child->BeginProduction();
      // The child's BeginProduction has already called BeginPrinting once. EndProduction likewise
      // leads to two EndPrinting calls for a child, so a change on one side must be matched on the
      // other.
      child->BeginPrinting();
    }
}

void TppCustomReport::EndProduction() {
  std::vector<TppSubReport*> subReports;
  GetSubReports(subReports);
  for (TppSubReport* subReport : subReports)
    if (TppCustomReport* child = subReport->Report()) {
      child->EndPrinting();
      child->EndProduction();
    }
  EndPrinting();
  inherited::EndProduction();
}

// Does nothing while this report's engine generates, because the pipelines are in use then. Child
// engines are handled at every depth through GetAllSubReports.
void TppCustomReport::CloseEngineDataPipelines() {
  if (engine_->Generating()) return;
  engine_->CloseDataPipelines();
  std::vector<TppSubReport*> subReports;
  GetAllSubReports(subReports);
  for (TppSubReport* subReport : subReports)
    if (TppCustomReport* child = subReport->Report()) child->Engine()->CloseDataPipelines();
}

void TppCustomReport::ProductionStarted() {
  for (TppBand* band : bands_) band->ProductionStarted();
  for (TppGroup* group : groups_) group->PrepareKeepTogether();
}

void TppCustomReport::GenerationStarted() {
  for (TppBand* band : bands_) band->GenerationStarted();
}

// Does not return: after cancelling the engine it throws a print error made of a resource text, a
// blank line and the original message.
void TppCustomReport::CancelOnError(const Exception& aError) {
  inherited::CancelOnError(aError);
  if (engine_->Generating()) engine_->Cancel();
  throw EPrintError(ppLoadStr(1023) + "\r\n\r\n" + aError.Message());
}

// ---- events ----

namespace {
// The report's own handler runs before the event listeners, so they see whatever it changed.
void FireReportEvent(TppCustomReport* report, const TNotifyEvent& handler, Integer id) {
  handler.CallIfAssigned(report);
  report->SendEventNotify(report, id, nullptr);
}
}  // namespace

void TppCustomReport::DoOnEndColumn() { FireReportEvent(this, OnEndColumn, ppEvent::ReportEndColumn); }
void TppCustomReport::DoOnEndFirstPass() { FireReportEvent(this, OnEndFirstPass, ppEvent::ReportEndFirstPass); }
void TppCustomReport::DoOnEndPage() { FireReportEvent(this, OnEndPage, ppEvent::ReportEndPage); }
void TppCustomReport::DoOnEndSecondPass() { FireReportEvent(this, OnEndSecondPass, ppEvent::ReportEndSecondPass); }
void TppCustomReport::DoOnStartColumn() { FireReportEvent(this, OnStartColumn, ppEvent::ReportStartColumn); }
void TppCustomReport::DoOnStartFirstPass() { FireReportEvent(this, OnStartFirstPass, ppEvent::ReportStartFirstPass); }
void TppCustomReport::DoOnStartPage() { FireReportEvent(this, OnStartPage, ppEvent::ReportStartPage); }
void TppCustomReport::DoOnStartSecondPass() {
  FireReportEvent(this, OnStartSecondPass, ppEvent::ReportStartSecondPass);
}
void TppCustomReport::SendGenerationStart() { SendEventNotify(this, ppEvent::EnginePageLoopStart, nullptr); }

// The handler can change both flags through the references. Listeners are told afterwards and do
// not receive the dialog or the draw command.
void TppCustomReport::DoOnNoData(TObject* aDialog, bool& aShowDialog, TObject* aDrawCommand, bool& aAddDrawCommand) {
  if (OnNoData) OnNoData(this, aDialog, aShowDialog, aDrawCommand, aAddDrawCommand);
  SendEventNotify(this, ppEvent::ReportNoData, nullptr);
}

// ---- names ----

TCanvas* TppCustomReport::ScreenMeasuringCanvas() {
  if (!screenMeasuring_) screenMeasuring_ = std::make_unique<TBitmap>(1, 1);
  return screenMeasuring_->Canvas();
}

// A scan that ignores case. A band comes before its own objects and groups come last, which
// decides who answers when a name is held twice.
TppCommunicator* TppCustomReport::FindUserNameInLayout(const String& aUserName) {
  for (TppBand* band : bands_) {
    if (SameText(band->UserName(), aUserName)) return band;
    for (int i = 0; i < band->GetObjectCount(); ++i)
      if (SameText(band->GetObject(i)->UserName(), aUserName)) return band->GetObject(i);
  }
  for (TppGroup* group : groups_)
    if (SameText(group->UserName(), aUserName)) return group;
  return nullptr;
}

void TppCustomReport::DescendantUserNameChanged(TppCommunicator* aDescendant) {
  layoutUserNames_.Changed(aDescendant);
}

TppCommunicator* TppCustomReport::FindUserName(const String& aUserName) {
  if (SameText(aUserName, "Report")) return this;
  TppCommunicator* held = nullptr;
  // During destruction the index may no longer match the layout, so it is left out and the scan of
  // the layout is used instead.
  switch (IsDestroying() ? TppUserNameIndex::TFound::Several : layoutUserNames_.Find(aUserName, held)) {
    case TppUserNameIndex::TFound::One:
      return held;
    case TppUserNameIndex::TFound::Several:
      // Held twice: the first in the layout's order answers.
      if (TppCommunicator* first = FindUserNameInLayout(aUserName)) return first;
      break;
    case TppUserNameIndex::TFound::None:
      break;
  }
  TComponent* found = Owner() ? FindUserNameIn(aUserName, Owner()) : nullptr;
  // Bands, components and groups of this report would have been found above, so one found through
  // the owner is outside this layout and is turned down. Other communicators, such as pipelines,
  // are accepted.
  if (dynamic_cast<TppBand*>(found) || dynamic_cast<TppComponent*>(found) || dynamic_cast<TppGroup*>(found))
    return nullptr;
  return dynamic_cast<TppCommunicator*>(found);
}

// Bands keep the name they report. Others get the default base plus the lowest free number: with
// Label1, Label2 and Label4 in use, the next label becomes Label3.
void TppCustomReport::MakeUniqueUserName(TComponent* aComponent, String& aUserName) {
  if (!aComponent) return;
  if (auto* band = dynamic_cast<TppBand*>(aComponent)) {
    aUserName = band->UserName();
    return;
  }
  const String base = ppGetDefaultUserNameBase(aComponent);
  // The first number no other component of the class holds. Those the index holds of the
  // class are the bands' objects: bands and groups are no components.
  if (dynamic_cast<TppComponent*>(aComponent) && !IsDestroying()) {
    aUserName = base + IntToStr(layoutUserNames_.FirstFreeNumberOfClass(base, aComponent->ClassType(), aComponent, 1));
    return;
  }
  // Among n components it is at most n + 1, so a flag per number up to there finds it in one pass.
  std::size_t components = 0;
  for (TppBand* band : bands_) components += static_cast<std::size_t>(band->GetObjectCount());
  // With 4 components the first free number is at most 5, so numbers from 6 up cannot matter.
  // Skipping them also keeps a name with a huge number from growing the flag list.
  const std::size_t bound = components + 2;
  std::vector<bool> used;
  for (TppBand* band : bands_)
    for (int i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* other = band->GetObject(i);
      if (other == aComponent || other->ClassType() != aComponent->ClassType()) continue;
      String name;
      other->GetUserName(name);
      // The name must be longer than the base and start with it, ignoring case; what follows has
      // to be a positive whole number or the name is skipped.
      if (name.size() <= base.size() || !SameText(name.substr(0, base.size()), base)) continue;
      Integer number = 0;
      if (!TryStrToInt(name.substr(base.size()), number) || number <= 0) continue;
      if (static_cast<std::size_t>(number) >= bound) continue;
      if (static_cast<std::size_t>(number) >= used.size()) {
        used.resize(static_cast<std::size_t>(number) + 1, false);
      }
      used[static_cast<std::size_t>(number)] = true;
    }
  Integer candidate = 1;
  while (static_cast<std::size_t>(candidate) < used.size() && used[static_cast<std::size_t>(candidate)]) ++candidate;
  aUserName = base + IntToStr(candidate);
}

// Groups go first, since they may take their bands along; the owner test below then skips bands
// that have already moved. The copies allow either list to change during the calls.
void TppCustomReport::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  inherited::ChangeOwner(aNewOwner);
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) group->ChangeOwner(aNewOwner);
  for (TppBand* band : std::vector<TppBand*>(bands_))
    if (band->Owner() != aNewOwner) band->ChangeOwner(aNewOwner);
}

// ---- transfer and conversion ----

void TppCustomReport::Transfer(TppRelative* aSource) {
  inherited::Transfer(aSource);
  auto* source = dynamic_cast<TppCustomReport*>(aSource);
  if (!source || source == this) return;
  try {
    columns_ = source->columns_;
    storedColumnPositions_->Assign(source->storedColumnPositions_.get());
    mmColumnWidth_ = source->mmColumnWidth_;
    SetDataPipeline(source->dataPipeline_);
    // Copied after SetDataPipeline, which sets AutoStop by itself whenever the pipeline changes.
    autoStop_ = source->autoStop_;
    modified_ = source->modified_;
    noDataBehaviors_ = source->noDataBehaviors_;
    pageLimit_ = source->pageLimit_;
    passSetting_ = source->passSetting_;
    saveAsTemplate_ = source->saveAsTemplate_;
    SetUnits(source->units_);
    OnEndColumn = source->OnEndColumn;
    OnEndFirstPass = source->OnEndFirstPass;
    OnEndPage = source->OnEndPage;
    OnEndSecondPass = source->OnEndSecondPass;
    OnNoData = source->OnNoData;
    OnStartColumn = source->OnStartColumn;
    OnStartFirstPass = source->OnStartFirstPass;
    OnStartPage = source->OnStartPage;
    OnStartSecondPass = source->OnStartSecondPass;
    FreeLayout();
    // Walked from the end because each band leaves the source's list during the loop; going
    // forward would skip the band after each one moved.
    for (int i = source->BandCount() - 1; i >= 0; --i) {
      TppBand* band = source->GetBand(i);
      // Group bands are only taken off the source here; their groups bring them over in the next
      // loop.
      if (dynamic_cast<TppGroupBand*>(band)) {
        source->RemoveBand(band);
        continue;
      }
      band->SetReport(this);
      if (band->Owner() != Owner()) band->ChangeOwner(Owner());
    }
    for (TppGroup* group : std::vector<TppGroup*>(source->groups_)) {
      group->SetReport(this);
      if (group->Owner() != Owner()) group->ChangeOwner(Owner());
    }
    // This report's own modules are freed before the source's arrive; afterwards Modules() would
    // return both sets.
    FreeModules();
    const std::vector<TppReportModule*> modules = source->Modules();
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
      (*it)->SetReport(this);
      if ((*it)->Owner() != Owner()) (*it)->ChangeOwner(Owner());
    }
  } catch (...) {
    // Part of the layout may already have moved when an error comes up, so the engine and cached
    // pages are reset before the error is passed on.
    Reset();
    throw;
  }
  Reset();
}

// Brings data read from older streams up to the present form. Before 3000, column positions and
// width were held in the report's units and are converted to the stored integers; before 4100,
// AutoStop is switched off.
void TppCustomReport::ConvertFromVersion(Integer aVersionNo) {
  inherited::ConvertFromVersion(aVersionNo);
  if (aVersionNo < 4100) autoStop_ = false;
  if (aVersionNo < 3000) {
    for (int i = 0; i < storedColumnPositions_->Count(); ++i) {
      const String entry = storedColumnPositions_->Strings(i);
      if (entry.empty()) continue;
      Extended value = 0;
      try {
        value = StrToFloat(entry);
      } catch (const Exception&) {
        // Text that is not a number is replaced by an empty entry rather than removed, so the
        // later positions keep their indexes.
        storedColumnPositions_->SetStrings(i, String());
        continue;
      }
      storedColumnPositions_->SetStrings(i, IntToStr(ToMM(static_cast<Single>(value))));
    }
    mmColumnWidth_ = ToMM(legacyColumnWidth_);
    const Integer printable = PrintableWidth();
    // Without explicit positions, columns that together exceed the printable width are narrowed to
    // equal shares. The product is computed in 64 bits because width times count could overflow a
    // 32-bit integer.
    if (storedColumnPositions_->Count() == 0 && columns_ > 1 &&
        static_cast<Int64>(mmColumnWidth_) * columns_ > printable)
      SetColumnWidth(FromMM(printable / columns_));
    passSetting_ = psTwoPass;
  }
  for (TppBand* band : bands_) band->ConvertFromVersion(aVersionNo);
  for (TppGroup* group : groups_) group->ConvertFromVersion(aVersionNo);
  for (TppReportModule* module : Modules()) module->Convert(aVersionNo);
  modified_ = true;
}

// ---- streaming ----

void TppCustomReport::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* ancestor = dynamic_cast<TppCustomReport*>(Filer->Ancestor());
  Filer->DefineProperty(
      "mmColumnWidth", [this](TReader& reader) { mmColumnWidth_ = ppReadInteger(reader); },
      [this](TWriter& writer) { writer.WriteInteger(mmColumnWidth_); },
      !ancestor || ancestor->mmColumnWidth_ != mmColumnWidth_);
  Filer->DefineProperty(
      "DataPipelineName", [this](TReader& reader) { pendingPipelineName_ = reader.ReadString(); },
      [this](TWriter& writer) { writer.WriteString(dataPipeline_ ? dataPipeline_->Name() : String()); },
      ancestor ? ancestor->dataPipeline_ != dataPipeline_ : dataPipeline_ != nullptr);
  // The value is read and dropped so that streams holding it still load; it is not written.
  Filer->DefineProperty("UserName", [](TReader& reader) { reader.ReadString(); }, nullptr, false);
  // Read only: unit names from older streams are mapped to the present units. An unknown name
  // leaves the units as they are.
  Filer->DefineProperty(
      "RulerUnits",
      [this](TReader& reader) {
        const String ident = reader.ReadIdent();
        if (ident == "utPixels") units_ = utScreenPixels;
        else if (ident == "utInches") units_ = utInches;
        else if (ident == "utMillimeters") units_ = utMillimeters;
      },
      nullptr, false);
}

// Returns a reference to the one shared function object, so assigning to it replaces the step for
// all reports. Loaded calls it only if it is not empty.
std::function<void(TppCustomReport*, char)>& TppCustomReport::MemoTabStopLocalizer() {
  static std::function<void(TppCustomReport*, char)> localizer = [](TppCustomReport* aReport, char) {
    ppLocalizeMemoTabStops(aReport);
  };
  return localizer;
}

// Fetches the pipeline's name from the stream before the inherited reading, so that
// FixUpDataPipelines has it even if the link cannot be resolved during reading.
void TppCustomReport::ReadState(TReader* Reader) {
  String pipelineName;
  TppHReaderUtils::GetIdentPropValue(*Reader, "DataPipeline", pipelineName);
  if (!pipelineName.empty()) pendingPipelineName_ = pipelineName;
  inherited::ReadState(Reader);
}

// Resolves the pipelines before the inherited step, so code running there already finds them
// linked.
void TppCustomReport::Loaded() {
  FixUpDataPipelines();
  // Stored positions written with '.' are read with the separator of the format settings.
  const char separator = FormatSettings().DecimalSeparator;
  if (separator != '.') {
    for (int i = 0; i < storedColumnPositions_->Count(); ++i) {
      String entry = storedColumnPositions_->Strings(i);
      // Changes 12.5 to 12,5 where the separator is a comma. Only the first point is replaced, and
      // whole numbers are left alone.
      if (auto point = entry.find('.'); point != String::npos) {
        entry[point] = separator;
        storedColumnPositions_->SetStrings(i, entry);
      }
    }
    if (MemoTabStopLocalizer()) MemoTabStopLocalizer()(this, separator);
  }
  inherited::Loaded();
  LoadTemplateLayout();
}

void TppCustomReport::LoadTemplateLayout() {
  // A report read by a template load carries flag 128, so a layout that names itself as its
  // template loads once.
  if (!saveAsTemplate_ || (Flags() & ppcfTemplateLoading) != 0) return;
  TppCustomReport* main = GetMainReport();
  // A child report tells its main report and loads even at design time, while a main report in the
  // designer keeps the layout it was read with.
  if (main != this) main->SubReportTemplateLoaded(this);
  else if (IsDesigning()) return;
  template_->Load();
}

// Looks for the pending name among the component names first, then through PipelineByName. A link
// that is already set is kept.
void TppCustomReport::FixUpDataPipelines() {
  TppDataPipelineList list(this);
  if (!dataPipeline_ && !pendingPipelineName_.empty()) {
    TppDataPipeline* pipeline = list.FindByComponentName(pendingPipelineName_);
    if (!pipeline) pipeline = list.PipelineByName(pendingPipelineName_);
    if (pipeline) {
      // Set directly and not through SetDataPipeline, so the AutoStop value just read is kept and
      // no Reset follows. Both subscriptions must therefore be made here: one for Notify, the
      // other for EventNotify.
      dataPipeline_ = pipeline;
      AddNotify(pipeline);
      pipeline->AddEventNotify(this);
    }
  }
  std::vector<TppCommunicator*> pipelines;
  for (int i = 0; i < list.Count(); ++i) pipelines.push_back(list.GetPipeline(i));
  for (TppBand* band : bands_) band->ResolveDataPipelines(pipelines);
  for (TppGroup* group : groups_) group->ResolveDataPipeline(pipelines);
}

void TppCustomReport::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aCommunicator == dataPipeline_ && dataPipeline_) {
    if (aOperation == ppopRemove) {
      // The link is cleared before Reset and the designer message, so nothing they call can reach
      // the pipeline that is going away.
      dataPipeline_ = nullptr;
      // Called on its own because Reset returns before dropping pages while the report is read or
      // printed, and pages made from the lost pipeline must go in that case too.
      DiscardCachedPages();
      autoStop_ = true;
      Reset();
      SendDesignerMessage(ppDesignerMsg::DataPipelineChanged);
    } else if (aOperation == ppopDataChange) {
      // The engine's own moves change the pipeline's state; they must not discard the run.
      if (!engine_->Generating()) Reset();
    } else if (aOperation == ppopUserNameChange) {
      SendDesignerMessage(ppDesignerMsg::DataPipelineChanged);
    }
  }
  if (aOperation == ppopRemove && aCommunicator == parentReport_) parentReport_ = nullptr;
}

void TppCustomReport::Publish(TPublisher<TppCustomReport>& p) {
  p.Property("AutoStop", &TppCustomReport::AutoStop, &TppCustomReport::SetAutoStop).Default(true);
  p.Property("Columns", &TppCustomReport::Columns, &TppCustomReport::SetColumns).Default(1);
  p.Property("ColumnPositions", &TppCustomReport::ColumnPositions, &TppCustomReport::SetColumnPositions);
  // Not stored, since the width is written under mmColumnWidth; the property remains readable for
  // older streams.
  p.Property("ColumnWidth", &TppCustomReport::GetColumnWidth, &TppCustomReport::SetColumnWidth).Stored(false);
  p.Property("DataPipeline", &TppCustomReport::DataPipeline, &TppCustomReport::SetDataPipeline);
  p.Property("NoDataBehaviors", &TppCustomReport::NoDataBehaviors, &TppCustomReport::SetNoDataBehaviors)
      .Default(TppNoDataBehaviors{ndBlankPage});
  p.Property("OnEndColumn", &TppCustomReport::OnEndColumn);
  p.Property("OnEndFirstPass", &TppCustomReport::OnEndFirstPass);
  p.Property("OnEndPage", &TppCustomReport::OnEndPage);
  p.Property("OnEndSecondPass", &TppCustomReport::OnEndSecondPass);
  p.Property("OnNoData", &TppCustomReport::OnNoData);
  p.Property("OnStartColumn", &TppCustomReport::OnStartColumn);
  p.Property("OnStartFirstPass", &TppCustomReport::OnStartFirstPass);
  p.Property("OnStartPage", &TppCustomReport::OnStartPage);
  p.Property("OnStartSecondPass", &TppCustomReport::OnStartSecondPass);
  p.Property("PageLimit", &TppCustomReport::PageLimit, &TppCustomReport::SetPageLimit).Default(0);
  p.Property("PassSetting", &TppCustomReport::PassSetting, &TppCustomReport::SetPassSetting).Default(psOnePass);
  p.Property("SaveAsTemplate", &TppCustomReport::SaveAsTemplate, &TppCustomReport::SetSaveAsTemplate)
      .Default(false);
  p.Property("Template", &TppCustomReport::Template, &TppCustomReport::SetTemplate);
  p.Property("Units", &TppCustomReport::Units, &TppCustomReport::SetUnits).Default(utInches);
}

// ---- designer ----

void TppCustomReport::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == reportDesigner_) reportDesigner_ = nullptr;
  // template_ is created last in the constructor and may still be null when a notice arrives. The
  // cast makes both sides TComponent pointers, so the addresses can be compared.
  if (Operation == opRemove && template_ && AComponent &&
      static_cast<TComponent*>(template_->DatabaseSettings()->DataPipeline()) == AComponent)
    template_->DatabaseSettings()->SetDataPipeline(nullptr);
  if (Operation == opRemove && template_) template_->ComponentFreed(AComponent);
}

// The old designer is told before the link changes and the new one after it, so each message
// reaches the window it concerns. The free notification lets Notification clear the pointer when
// the window is destroyed first.
void TppCustomReport::SetReportDesigner(TWinControl* aDesigner) {
  if (reportDesigner_ == aDesigner) return;
  SendDesignerMessage(ppDesignerMsg::DesignerChanging);
  if (reportDesigner_) reportDesigner_->RemoveFreeNotification(this);
  reportDesigner_ = aDesigner;
  if (reportDesigner_) reportDesigner_->FreeNotification(this);
  SetDesignerLink(aDesigner);
  SendDesignerMessage(ppDesignerMsg::DesignerAttached);
}

// Waits until the designer has handled the message; PostDesignerMessage queues it and returns.
// Both stay silent without a designer and while the main report generates a page.
void TppCustomReport::SendDesignerMessage(Cardinal aMessage, LPARAM aLParam) {
  if (!reportDesigner_ || MainReport()->GeneratingPage()) return;
  SendMessage(reportDesigner_->Handle(), aMessage, ppDesignerMessageParam, aLParam);
}

void TppCustomReport::PostDesignerMessage(Cardinal aMessage, LPARAM aLParam) {
  if (!reportDesigner_ || MainReport()->GeneratingPage()) return;
  PostMessage(reportDesigner_->Handle(), aMessage, ppDesignerMessageParam, aLParam);
}

// The state is a single flag, not a counter, so the first EndUpdate ends it even inside an outer
// pair.
void TppCustomReport::BeginUpdate() {
  AddFlags(ppcfUpdating);
  SendDesignerMessage(ppDesignerMsg::UpdateBegins);
}

void TppCustomReport::EndUpdate() {
  RemoveFlags(ppcfUpdating);
  SendDesignerMessage(ppDesignerMsg::UpdateEnds);
}

void TppCustomReport::SetName(const String& NewName) {
  const String oldName = Name();
  inherited::SetName(NewName);
  if (InDesignState() && !oldName.empty() && oldName != NewName) {
    // Children named after the report follow its new name.
    auto follow = [&](TComponent* child) {
      // Renaming Report1 to Invoice turns Report1Label2 into InvoiceLabel2. A child must have text
      // after the old name, so one called exactly Report1 is left alone. Bands themselves keep
      // their names; their objects and the groups follow.
      const String& name = child->Name();
      if (name.size() > oldName.size() && name.compare(0, oldName.size(), oldName) == 0)
        child->SetName(NewName + name.substr(oldName.size()));
    };
    for (TppGroup* group : groups_) follow(group);
    for (TppBand* band : bands_)
      for (int i = 0; i < band->GetObjectCount(); ++i) follow(band->GetObject(i));
  }
  SendDesignerMessage(ppDesignerMsg::NameChanged);
}

void TppCustomReport::LanguageChanged() {
  inherited::LanguageChanged();
  // Items whose tag is a message number take its text in the new language.
  for (const auto& cached : popupMenus_)
    for (int i = 0; i < cached.second->Items()->Count(); ++i) {
      TMenuItem* item = cached.second->Items()->Items(i);
      // A tag of 0 means the item has no message number, so its caption is kept.
      if (item->Tag() != 0) item->SetCaption(ppLoadStr(static_cast<int>(item->Tag())));
    }
  for (TppBand* band : bands_) band->LanguageChanged();
  SendDesignerMessage(ppDesignerMsg::LanguageChanged);
  SendNotify(ppopSettingsChange);
}

void TppCustomReport::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  // Cached pages are dropped before the pipeline closes. During page generation they stay, because
  // the close may be part of the run that is making them.
  if (aEventID == ppEvent::PipelineBeforeClose && aSender == dataPipeline_ && !MainReport()->GeneratingPage())
    DiscardCachedPages();
}

// ---- design state ----

void TppCustomReport::CreateDesignControls() {
  // The designing flag stays until FreeDesignControls, while the second flag holds only during the
  // loop over the bands.
  AddFlags(ppcfDesigning | ppcfDesignControlsBeingMade);
  for (TppBand* band : bands_) band->CreateDesignControls();
  RemoveFlags(ppcfDesignControlsBeingMade);
}

void TppCustomReport::FreeDesignControls() {
  RemoveFlags(ppcfDesigning | ppcfLiveData);
  for (TppBand* band : bands_) band->FreeDesignControls();
  FreePopupMenus();
}

// Menus are cached by class name, so components of one class share a menu. The report owns the
// cached menus and frees them in FreePopupMenus. If aCreate gives no menu nothing is cached, and
// the next call tries again.
TppPopupMenu* TppCustomReport::GetPopupMenu(TComponent* aComponent, const std::function<TppPopupMenu*()>& aCreate) {
  if (!aComponent) return nullptr;
  const String className = aComponent->ClassName();
  for (const auto& cached : popupMenus_)
    if (cached.first == className) return cached.second;
  TppPopupMenu* menu = aCreate ? aCreate() : nullptr;
  if (!menu) return nullptr;
  menu->OnPopup = popupMenuHandler_;
  popupMenus_.emplace_back(className, menu);
  return menu;
}

void TppCustomReport::FreePopupMenus() {
  std::vector<std::pair<String, TppPopupMenu*>> menus;
  // Empties the member list before deleting, so code that runs while a menu is destroyed finds no
  // freed pointers there. A second call finds an empty list and does nothing.
  menus.swap(popupMenus_);
  for (const auto& cached : menus) delete cached.second;
}
