/*
 * Prints a child report inside a parent's band: flowing through the band's space, fixed to the
 * subreport's own box, or as a section whose pages replace the parent's. Generate picks the way
 * and GenerateChildPage runs the child's engine one page at a time, while nextChildPage_,
 * childPageCount_, childCachedPage_ and lastPageKnown_ carry the position between parent pages and
 * travel through the page cache. DrawCommandCreate then moves the child's draw commands to the
 * parent's page; a section instead copies its page in GenerateSection and settles it in
 * PageFinished. count_ numbers finished instances and forms drill-down's expansion keys.
 */
#include "report/engine/SubReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "report/engine/BandClasses.h"
#include "platform/runtime/Lists.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomComponent.h"
#include "report/engine/Outline.h"
#include "report/engine/Report.h"
#include "report/engine/BandLayout.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Page.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Pads to eight places, so 12 becomes six spaces and "12". The fixed width keeps the parts of a
// nested expansion key apart when they are joined.
String Count8(Integer aCount) {
  char text[16];
  std::snprintf(text, sizeof text, "%8d", static_cast<int>(aCount));
  return text;
}

}  // namespace

TppSubReport::TppSubReport(TComponent* AOwner)
    : TppStretchable(AOwner),
      expansions_(std::make_unique<TStringList>()),
      outlineSettings_(std::make_unique<TppOutlineSettings>(this)) {
  SetDefaultProp("DataPipeline", etPipeline);
  TppComponent::SetParentWidth(true);
  SetmmHeight(ppToMMThousandths(utScreenPixels, 1, nullptr, 19));
  StoreStretch(true);
  SetCacheRecordSize(SubReportRecordSize);
  // EventNotify needs this event to learn that the parent's engine has finished a section's page.
  EventNotifies().Include(ppEvent::EngineEvent);
}

TppSubReport::~TppSubReport() { EndPrintJob(); }

// The list belongs to the subreport and is refilled on each call, so a caller must not free it or
// count on it after the next call.
TList* TppSubReport::GetOutlineChildren() {
  if (!outlineChildren_) outlineChildren_ = std::make_unique<TList>();
  outlineChildren_->Clear();
  if (report_) report_->GetOutlineChildren(outlineChildren_.get());
  return outlineChildren_.get();
}

TClass TppSubReport::GetNodeCreatorClass() { return TppOutlineReportNodeCreator::StaticClass(); }

TComponent* TppSubReport::GetOutlineParent() {
  TppCustomReport* main = GetMainReport();
  return main ? TppCustomReport::FindOutlineOwner(main, this) : nullptr;
}

void TppSubReport::OutlineSettingsChanged() {
  if (report_) report_->Reset();
}

void TppSubReport::BeforeDestruction() {
  Destroying();
  // The handlers point at this object. Left in place, a later click on the component would call
  // into a destroyed subreport.
  SetDrillDownHandlers(drillDownComponent_, false);
  inherited::BeforeDestruction();
}

// ---- the child report ----

void TppSubReport::CreateReport(TppCustomReport* aMasterReport) {
  // An existing child is kept. report_ is not assigned in this method: UpdateChildBandKinds at the
  // end has an effect only once SetParent has led to SetChildReport.
  if (!aMasterReport || report_) return;
  auto* child = new TppChildReport(Owner());
  // The child is this subreport's before a designer hears of it, so that the designer finds it
  // among the report's subreports and gives it a tab.
  child->SetParent(this);
  child->PrinterSetup()->Assign(aMasterReport->PrinterSetup());
  child->SetReportDesigner(aMasterReport->ReportDesigner());
  child->SetUnits(Units());
  child->SetDataPipeline(GetDataPipeline());
  UpdateChildBandKinds();
}

void TppSubReport::UpdateChildBandKinds() {
  if (!report_) return;
  if (printBehavior_ == pbChild)
    report_->SetDefaultBandKinds({ppBandKindNo::Title, ppBandKindNo::Detail, ppBandKindNo::Summary});
  else
    report_->SetDefaultBandKinds({ppBandKindNo::Header, ppBandKindNo::Detail, ppBandKindNo::Footer});
}

void TppSubReport::HideChildPageBands() {
  // Bands hidden by an earlier run are shown first. Otherwise hide would find them invisible,
  // return false, and the flags would forget that they have to be shown again.
  ShowChildPageBands();
  const auto hide = [this](Integer aKind) {
    TppBand* band = report_->FindBand(aKind);
    // A band that was already invisible is not marked, so ShowChildPageBands does not reveal one
    // the report itself had switched off.
    if (!band || !band->Visible()) return false;
    band->StoreVisible(false);
    return true;
  };
  childHeaderHidden_ = hide(ppBandKindNo::Header);
  childFooterHidden_ = hide(ppBandKindNo::Footer);
}

void TppSubReport::ShowChildPageBands() {
  if (report_) {
    if (TppBand* band = childHeaderHidden_ ? report_->FindBand(ppBandKindNo::Header) : nullptr) band->StoreVisible(true);
    if (TppBand* band = childFooterHidden_ ? report_->FindBand(ppBandKindNo::Footer) : nullptr) band->StoreVisible(true);
  }
  childHeaderHidden_ = childFooterHidden_ = false;
}

void TppSubReport::SetChildReport(TppChildReport* aReport) {
  if (report_ == aReport) return;
  if (TppChildReport* old = report_) {
    // Must run while report_ still points at the old child, because the bands to show again are
    // looked up through it.
    ShowChildPageBands();
    old->Engine()->SetGenerating(false);
    old->Engine()->Reset();
    // Cleared before the links are undone, so that whatever those calls set off finds no child
    // here.
    report_ = nullptr;
    RemoveNotify(old);
    old->SetParentReport(nullptr);
    old->SetPrintingAsSubReport(false);
  }
  report_ = aReport;
  if (!report_) return;
  if (GetReport()) report_->SetParentReport(GetReport());
  AddNotify(report_);
  if (!IsReadingOrLoading()) LanguageChanged();
}

void TppSubReport::LanguageChanged() {
  if (!report_ || !GetReport()) return;
  report_->SetLanguage(GetReport()->Language());
  report_->LanguageChanged();
}

void TppSubReport::SetBand(TppBand* aBand) {
  inherited::SetBand(aBand);
  // The child may have been attached before the subreport had a band, and so before it had a
  // parent report; moving to a band of another report also ends up here.
  if (report_ && GetReport() && report_->ParentReport() != GetReport()) {
    report_->SetParentReport(GetReport());
    report_->SetReportDesigner(GetMainReport() ? GetMainReport()->ReportDesigner() : nullptr);
  }
}

void TppSubReport::InitNewComponent() {
  if (GetReport()) CreateReport(GetReport()->MainReport());
}

void TppSubReport::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // Neither the child nor the drill-down component is owned through these pointers, so a removed
  // one must be forgotten here or the pointer would dangle.
  if (aOperation == ppopRemove) {
    if (aCommunicator == report_) report_ = nullptr;
    if (aCommunicator == drillDownComponent_) drillDownComponent_ = nullptr;
  }
  const bool designerCares =
      aOperation == ppopRemove || aOperation == ppopDataChange || aOperation == ppopUserNameChange;
  if (designerCares && InDesigner() && !IsPrinting()) NotifyDesigner();
}

void TppSubReport::NotifyDesigner() {
  InvalidateDesignControl();
  if (GetReport()) GetReport()->SendDesignerMessage(ppDesignerMsg::DataPipelineChanged, reinterpret_cast<LPARAM>(this));
}

namespace {

// Every component of the child report's bands.
template <class Visit>
void ForEachChildComponent(TppCustomReport* aReport, Visit aVisit) {
  // No child report counts as no components, which is why the callers pass report_ unchecked. The
  // visitor must not add or remove objects, since the loops go by index.
  if (!aReport) return;
  for (int b = 0; b < aReport->GetBandCount(); ++b) {
    TppBand* band = aReport->GetBand(b);
    for (int c = 0; c < band->GetObjectCount(); ++c) aVisit(band->GetObject(c));
  }
}

}  // namespace

void TppSubReport::ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName) {
  ForEachChildComponent(report_, [&](TppComponent* c) { c->ReplaceDataField(aPipeline, aOldName, aNewName); });
}

void TppSubReport::ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName) {
  ForEachChildComponent(report_, [&](TppComponent* c) { c->ReplaceDataPipeline(aPipeline, aUserName); });
}

void TppSubReport::GetDataPipelines(std::vector<TppCommunicator*>& aList) {
  if (!report_) return;
  // Keeps first-seen order and drops nulls and duplicates: a child on pipeline A with components
  // on A, B and B adds A, then B.
  const auto add = [&aList](TppCommunicator* pipeline) {
    if (pipeline && std::find(aList.begin(), aList.end(), pipeline) == aList.end()) aList.push_back(pipeline);
  };
  add(report_->DataPipeline());
  ForEachChildComponent(report_, [&](TppComponent* c) {
    std::vector<TppCommunicator*> own;
    c->GetDataPipelines(own);
    for (TppCommunicator* pipeline : own) add(pipeline);
  });
}

String TppSubReport::GetCaption() {
  TppCommunicator* pipeline = GetDataPipeline();
  return UserName() + ": " + (pipeline ? pipeline->UserName() : String("No Data Pipeline Assigned"));
}

void TppSubReport::SetUserName(const String& aUserName) {
  inherited::SetUserName(aUserName);
  if (GetReport()) GetReport()->SendDesignerMessage(ppDesignerMsg::DataPipelineChanged, reinterpret_cast<LPARAM>(this));
}

// ---- properties ----

void TppSubReport::SetDataPipeline(TppCommunicator* aPipeline) {
  if (aPipeline == GetDataPipeline()) return;
  inherited::SetDataPipeline(aPipeline);
  NotifyDesigner();
  // Checked again after the change because the child may already have the pipeline; without the
  // test it would be set a second time.
  if (report_ && report_->DataPipeline() != GetDataPipeline()) report_->SetDataPipeline(GetDataPipeline());
}

void TppSubReport::SetPrintBehavior(TppPrintBehaviorType value) {
  // A section cannot live in a region, as its pages replace the parent's whole page. SetRegion
  // keeps the same rule from the other side by turning a section into pbFixed.
  if (value == pbSection && Region()) return;
  printBehavior_ = value;
  StoreStretch(value == pbChild);
  if (value == pbFixed) TppStretchable::SetKeepTogether(false);
  // While loading, the related properties come from the stream themselves and must not be
  // overwritten here.
  if (!IsReadingOrLoading()) {
    if (value == pbFixed) SetmmStopPosition(0);
    if (value == pbSection) {
      SetDrillDownComponent(nullptr);
      // Calls the base class directly, past the guard in this class's SetParentWidth. A section
      // always spans the parent's width and is not shifted by another component.
      TppComponent::SetParentWidth(true);
      TppStretchable::SetShiftRelativeTo(nullptr);
    }
  }
  UpdateChildBandKinds();
  PropertyChanged();
  ReportChanged();
}

void TppSubReport::SetParentPrinterSetup(bool value) {
  parentPrinterSetup_ = value;
  PropertyChanged();
  if (value && report_ && GetReport()) report_->PrinterSetup()->Assign(GetReport()->PrinterSetup());
}

void TppSubReport::SetResetPageNo(bool value) {
  // The value means something for sections alone and is dropped otherwise, so the behavior has to
  // be pbSection before this is set.
  if (printBehavior_ != pbSection) return;
  resetPageNo_ = value;
  PropertyChanged();
  ReportChanged();
}

void TppSubReport::SetNewPrintJob(bool value) {
  newPrintJob_ = value;
  if (value && printBehavior_ != pbSection) printBehavior_ = pbSection;
  PropertyChanged();
  ReportChanged();
}

void TppSubReport::SetTraverseAllData(bool value) {
  traverseAllData_ = value;
  if (!IsReadingOrLoading()) PropertyChanged();
  ReportChanged();
}

void TppSubReport::SetRegion(TppComponent* aRegion) {
  inherited::SetRegion(aRegion);
  if (Region() && printBehavior_ == pbSection) SetPrintBehavior(pbFixed);
}

void TppSubReport::SetShiftRelativeTo(TppStretchable* aTarget) {
  // Refused for a section, except while loading, when PrintBehavior may not have its final value
  // yet. SetParentWidth follows the same rule.
  if (aTarget && printBehavior_ == pbSection && !IsReadingOrLoading()) return;
  inherited::SetShiftRelativeTo(aTarget);
}

void TppSubReport::SetParentWidth(bool value) {
  if (!value && printBehavior_ == pbSection && !IsReadingOrLoading()) return;
  inherited::SetParentWidth(value);
}

// ---- drill-down ----

void TppSubReport::SetDrillDownHandlers(TppComponent* aComponent, bool aSet) {
  if (!aComponent) return;
  if (aSet) {
    aComponent->OnDrawCommandCreate = TppDrawCommandEvent(this, &TppSubReport::TagDrillDownCommand);
    aComponent->OnDrawCommandClick = TppDrawCommandEvent(this, &TppSubReport::ToggleExpansion);
  } else {
    aComponent->OnDrawCommandCreate = TppDrawCommandEvent();
    aComponent->OnDrawCommandClick = TppDrawCommandEvent();
  }
}

TppComponent* TppSubReport::DrillDownComponent() {
  // A component that has moved to another band is let go when next asked for. Not while writing,
  // so that saving a report does not change it.
  if (drillDownComponent_ && !ComponentState().Contains(csWriting) && drillDownComponent_->Band() != Band())
    SetDrillDownComponent(nullptr);
  return drillDownComponent_;
}

void TppSubReport::SetDrillDownComponent(TppComponent* aComponent) {
  if (aComponent == drillDownComponent_) return;
  // Assigning is refused unless the behavior is pbChild; null passes for any behavior, which
  // SetPrintBehavior relies on to clear the component.
  if (aComponent && printBehavior_ != pbChild) return;
  if (TppComponent* old = drillDownComponent_) {
    // The old component no longer expands or collapses this subreport.
    SetDrillDownHandlers(old, false);
    drillDownComponent_ = nullptr;
    RemoveNotify(old);
  }
  drillDownComponent_ = aComponent;
  if (aComponent) {
    AddNotify(aComponent);
    if (TppBand* band = Band())
      for (int c = 0; c < band->GetObjectCount(); ++c)
        if (auto* other = dynamic_cast<TppSubReport*>(band->GetObject(c));
            other && other != this && other->drillDownComponent_ == aComponent) {
          // A component has one pair of handlers, so it can serve one subreport: another in the
          // same band that held it gives it up.
          other->drillDownComponent_ = nullptr;
          other->RemoveNotify(aComponent);
        }
    // With everything expanded a click has nothing to toggle, so the handlers stay off until
    // SetExpandAll(false) puts them on.
    if (!expandAll_) SetDrillDownHandlers(aComponent, true);
  }
  PropertyChanged();
  ReportChanged();
}

void TppSubReport::SetExpandAll(bool value) {
  expandAll_ = value;
  // Single expansions lose their meaning when the overall switch changes. During loading the list
  // is left alone.
  if (!IsReadingOrLoading()) expansions_->Clear();
  SetDrillDownHandlers(drillDownComponent_, !value);
  PropertyChanged();
  ReportChanged();
}

bool TppSubReport::IsDrillDown() const { return drillDownComponent_ && printBehavior_ != pbSection; }

bool TppSubReport::DrillDownExpanded() const {
  // Expansion belongs to one instance, not to the subreport: the key holds count_, so the same
  // subreport can be open under one record and closed under the next.
  return IsDrillDown() && (expandAll_ || expansions_->IndexOf(CurrentExpansionKey()) >= 0);
}

String TppSubReport::CurrentReportKey() const {
  TppCustomReport* report = GetReport();
  // A subreport directly in the main report needs no prefix. In a nested report the report's own
  // key goes first, so that instance 3 under one parent record differs from instance 3 under
  // another.
  if (!report || report == report->MainReport()) return String();
  String key;
  report->GetDrillDownKey(key);
  return key;
}

// For a subreport of the main report with count_ 3 the key is seven spaces and "3".
String TppSubReport::CurrentExpansionKey() const { return CurrentReportKey() + Count8(count_); }

void TppSubReport::TagDrillDownCommand(TObject* aComponent, TObject* aDrawCommand) {
  (void)aComponent;
  // The key is stored with the command when it is made, because count_ will have moved on to other
  // instances by the time somebody clicks.
  if (auto* command = dynamic_cast<TppDrawCommand*>(aDrawCommand)) command->SetExpansionKey(CurrentExpansionKey());
}

void TppSubReport::ToggleExpansion(TObject* aComponent, TObject* aDrawCommand) {
  (void)aComponent;
  auto* command = dynamic_cast<TppDrawCommand*>(aDrawCommand);
  TppCustomReport* main = GetMainReport();
  // Pages cannot be thrown away while the engine is making them, so a click during generation is
  // ignored.
  if (!command || !main || main->GeneratingPage() || main->Engine()->Generating()) return;
  const int index = expansions_->IndexOf(command->ExpansionKey());
  if (index < 0) expansions_->Add(command->ExpansionKey());
  else expansions_->Delete(index);
  command->SetRedrawPage(true);
  // In a two-pass report the expansion can change the page count shown on any page, so everything
  // is generated again. In one pass the pages before the clicked one stay valid: a click on page 4
  // discards from page 4 on. A command without a page discards from page 1.
  if (main->PassSetting() == psTwoPass) {
    main->DiscardCachedPages();
    main->Engine()->Reset();
  } else if (auto* report = dynamic_cast<TppReport*>(main)) {
    report->DiscardPagesFrom(command->Page() ? command->Page()->AbsolutePageNo() : 1);
  }
}

// ---- generation ----

void TppSubReport::ProductionStarted() {
  inherited::ProductionStarted();
  childCachedPage_ = 0;
  if (!report_) return;
  report_->SetPrintingAsSubReport(true);
  if (printBehavior_ == pbChild) HideChildPageBands();
  if (printBehavior_ == pbSection) {
    report_->ClearSubReportPageArea();
    inMainReport_ = GetReport() && GetReport() == GetReport()->MainReport();
  }
  // Puts the handlers back at the start of each production, in case they were lost since the
  // component was assigned.
  if (IsDrillDown() && !expandAll_) SetDrillDownHandlers(drillDownComponent_, true);
  // SetPrintBehavior stores no stretch for pbFixed, but a fixed subreport that traverses all its
  // data runs through GenerateChild and has to be able to overflow there.
  if (printBehavior_ == pbFixed && traverseAllData_) StoreStretch(true);
  // GenerateChildPage leaves the child marked as generating between pages, and a reset waits while
  // it is. The mark therefore has to go before the Reset, here and wherever this pair of calls
  // appears.
  report_->Engine()->SetGenerating(false);
  report_->Engine()->Reset();
}

void TppSubReport::GenerationStarted() {
  inherited::GenerationStarted();
  // Numbering restarts so that the same instance gets the same key in every generation and stays
  // expanded.
  count_ = 0;
}

void TppSubReport::Init() {
  inherited::Init();
  EndPrintJob();
  sectionStarted_ = lastPageKnown_ = sectionPagePending_ = done_ = inProgress_ = false;
  nextChildPage_ = 1;
  childPageCount_ = 0;
  if (printBehavior_ == pbSection && Band()) {
    wholeBandIsSections_ = true;
    for (int c = 0; c < Band()->GetObjectCount(); ++c) {
      auto* other = dynamic_cast<TppSubReport*>(Band()->GetObject(c));
      // One component that is not a section is enough to make this false. GenerateSection then
      // leaves the current page to the band's other output and starts the section on the next.
      if (!other || other->printBehavior_ != pbSection) wholeBandIsSections_ = false;
    }
  }
}

void TppSubReport::StartGeneration() {
  inherited::StartGeneration();
  generatedInPass_ = false;
  if (printBehavior_ == pbFixed && traverseAllData_) {
    savedStopPosition_ = mmStopPosition();
    const Integer marginTop = GetReport() ? GetReport()->PageDef()->mmMarginTop() : 0;
    // The subreport's box ends at its lower edge measured from the top of the paper: top 10000,
    // height 50000 and a top margin of 6000 give 66000. EndGeneration puts the saved position
    // back, so the two must be called in pairs.
    SetmmStopPosition(mmTop() + mmHeight() + marginTop);
  }
}

void TppSubReport::EndGeneration() {
  inherited::EndGeneration();
  // Counts an instance once, when it is finished: one that runs over three pages keeps the same
  // count_, and so the same key, on all three. Sections are counted in GenerateSection.
  if (printBehavior_ != pbSection && generatedInPass_ && done_) ++count_;
  if (printBehavior_ == pbFixed && traverseAllData_) SetmmStopPosition(savedStopPosition_);
}

void TppSubReport::Generate() {
  generatedInPass_ = true;
  if (!report_) {
    // Without a child the subreport finishes at once and takes no space, so the band is not held
    // up.
    done_ = true;
    SetOverFlow(false);
    SetSpaceUsed(0);
    return;
  }
  switch (printBehavior_) {
    case pbChild:
      GenerateChild();
      break;
    case pbSection:
      GenerateSection();
      break;
    case pbFixed:
      if (traverseAllData_) GenerateChild();
      else GenerateFixed();
      break;
  }
}

void TppSubReport::TakeParentPrinterSetup() {
  TppCustomReport* parent = GetReport();
  if (!parent) return;
  // The child's page is a part of the parent's: a setup changed after the child was made counts.
  if (!report_->PrinterSetup()->IsEqual(parent->PrinterSetup())) report_->PrinterSetup()->Assign(parent->PrinterSetup());
  report_->Engine()->Page()->SetPrinterSetup(parent->PrinterSetup());
}

void TppSubReport::SizeChildPage(Integer aWidth, Integer aHeight) { report_->SetSubReportPageArea(aWidth, aHeight); }

// Generates page nextChildPage_ of the child and no other. The engine's cache handlers are swapped
// out for the call and put back on success and on failure alike; the result is left in the
// engine's page for the caller.
void TppSubReport::GenerateChildPage() {
  TppEngine* engine = report_->Engine();
  // The child keeps no page states of its own: the main report's cache saves its objects with
  // the parent's pages, and the child engine knows its pages up to the one last finished.
  auto reset = std::move(engine->OnResetCache);
  auto restore = std::move(engine->OnRestorePageState);
  auto save = std::move(engine->OnSavePageState);
  auto lastCached = std::move(engine->OnLastCachedPage);
  // Moving a handler out does not promise that the engine's own is empty afterwards, so each is
  // cleared explicitly.
  engine->OnResetCache = nullptr;
  engine->OnRestorePageState = nullptr;
  engine->OnSavePageState = nullptr;
  // Tells the engine where it stands: after child page 1 this returns 1, and the request for page
  // 2 goes on from there instead of starting over.
  engine->OnLastCachedPage = [this] { return childCachedPage_; };
  const auto putBack = [&] {
    engine->OnResetCache = std::move(reset);
    engine->OnRestorePageState = std::move(restore);
    engine->OnSavePageState = std::move(save);
    engine->OnLastCachedPage = std::move(lastCached);
  };
  TppPageRequest request;
  request.SetPageSetting(psSinglePage);
  request.SetPageRequested(nextChildPage_);
  engine->SetGenerating(false);
  try {
    engine->GeneratePages(&request);
  } catch (...) {
    // The handlers go back before the Reset, so that the engine is whole again when the exception
    // leaves.
    putBack();
    engine->SetGenerating(false);
    engine->Reset();
    throw;
  }
  putBack();
  if (engine->Cancelled()) {
    engine->Reset();
  } else {
    // Busy between pages: a reset reaching the child while the parent runs must wait.
    engine->SetGenerating(true);
  }
}

void TppSubReport::GenerateChild() {
  TppEngine* engine = report_->Engine();
  // With no child in progress, a pending overflow is taken up only when it comes from the
  // kept-together move further down.
  if (!inProgress_ && OverFlow() && !KeptTogether()) return;
  if (IsDrillDown() && !DrillDownExpanded()) {
    engine->SetGenerating(false);
    engine->Reset();
    // A collapsed instance counts as done too. EndGeneration then advances count_, and the next
    // instance gets its own key.
    done_ = true;
    SetOverFlow(false);
    SetSpaceUsed(0);
    return;
  }
  TakeParentPrinterSetup();
  const TRect rect = PrintRect();
  SizeChildPage(rect.Right - rect.Left, rect.Bottom - rect.Top);
  if (inProgress_) {
    // The engine keeps no page states of its own, so the counts from the previous page, possibly
    // restored from the cache, are handed back before it continues.
    engine->SetPageCountKnown(lastPageKnown_);
    engine->SetAbsolutePageCount(childPageCount_);
  } else {
    inProgress_ = true;
    lastPageKnown_ = done_ = false;
    nextChildPage_ = 1;
    childPageCount_ = 1;
    childCachedPage_ = 0;
    engine->SetGenerating(false);
    engine->Reset();
  }
  // A fixed subreport that traverses its data also comes through here, and it never moves as a
  // whole.
  const bool keep = KeepTogetherApplies() && printBehavior_ != pbFixed;
  GenerateChildPage();
  // A stretching child takes as many parent pages as it needs. Otherwise one child page is printed
  // in the subreport's own height and the rest of its data is not.
  if (IsStretching()) {
    done_ = engine->LastPageReached();
    SetOverFlow(!done_);
    SetSpaceUsed(engine->UsedPageHeight());
  } else {
    done_ = true;
    SetOverFlow(false);
    SetSpaceUsed(mmHeight());
  }
  if (SpaceUsed() == 0) {
    // Nothing was placed, so nextChildPage_ stays as it is and a pending overflow tries the same
    // child page again on the next parent page.
    childCachedPage_ = 0;
  } else if (OverFlow()) {
    childPageCount_ = report_->Engine()->AbsolutePageCount();
    if (keep) {
      // Moves whole to the next page and starts there again.
      SetKeptTogether(true);
      SetSpaceUsed(0);
      // Makes the next call start at child page 1 again; KeptTogether is what lets that call past
      // the check at the top. The child's page is emptied so that DrawCommandCreate has nothing to
      // move to the page being left.
      inProgress_ = false;
      engine->Page()->Clear();
      return;
    }
    // After the first child page overflows, nextChildPage_ goes from 1 to 2 while childCachedPage_
    // takes the number of the page just made.
    ++nextChildPage_;
    childCachedPage_ = engine->AbsolutePageNo();
  }
  lastPageKnown_ = engine->PageCountKnown();
  if (done_) inProgress_ = false;
  // The move is over once the rest fits, and the next instance may be moved again.
  if (!OverFlow() && KeepTogether()) SetKeptTogether(false);
}

void TppSubReport::GenerateFixed() {
  TppEngine* engine = report_->Engine();
  // A fixed box is not split. With the page bottom at 270000, a top of 250000 and a height of
  // 30000, only 20000 are left, so the subreport waits for the next page without running the
  // child.
  if (PageBottom() - PrintRect().Top < mmHeight()) {
    SetOverFlow(true);
    return;
  }
  TakeParentPrinterSetup();
  SizeChildPage(mmWidth(), mmHeight());
  nextChildPage_ = 1;
  childCachedPage_ = 0;
  childPageCount_ = 1;
  engine->SetGenerating(false);
  engine->Reset();
  GenerateChildPage();
  // One child page is all a fixed subreport prints, whether or not the child has more.
  done_ = true;
  SetOverFlow(false);
  SetSpaceUsed(mmHeight());
  lastPageKnown_ = engine->PageCountKnown();
}

// Both arguments are state masks, and 0 changes nothing. Removal comes before adding.
// inMainReport_ decides whether the change goes through the report or straight to its engine, and
// is set for sections in ProductionStarted.
void TppSubReport::ChangeEngineStates(Integer aAdd, Integer aRemove) {
  TppCustomReport* report = GetReport();
  if (!report) return;
  if (inMainReport_) {
    if (aRemove) report->ClearEngineStates(aRemove);
    if (aAdd) report->SetEngineStates(aAdd);
  } else {
    report->GetEngine()->RemoveStates(aRemove);
    report->GetEngine()->AddStates(aAdd);
  }
}

void TppSubReport::GenerateSection() {
  TppCustomReport* parent = GetReport();
  TppEngine* engine = report_->Engine();
  TppBandLayout* layout = Band() ? Band()->GetLayout() : nullptr;
  SetSpaceUsed(0);
  if (!sectionStarted_) {
    sectionStarted_ = true;
    SetOverFlow(true);
    // For a section inProgress_ means that the child has yet to be started, unlike in
    // GenerateChild. It stays set while the section waits for a new page and is cleared when the
    // child starts below.
    inProgress_ = true;
    done_ = false;
    ChangeEngineStates(ppEngineState::SectionBreak, 0);
    if (layout) layout->SetPrintingSection(true);
    // A section starts at the top of a page: after other output it waits for the next one.
    const bool outputAbove = (layout && layout->SpaceUsed() > 0) || parent->Engine()->BodyPrinted();
    if (outputAbove || !wholeBandIsSections_) return;
  }
  // A page generated again after the section was first printed restarts the child with the
  // section's final page count known (written back by FixUpSectionRecords).
  Integer knownPageCount = 0;
  if (inProgress_) {
    if (lastPageKnown_) knownPageCount = childPageCount_;
    inProgress_ = false;
    nextChildPage_ = 1;
    childPageCount_ = childCachedPage_ = 0;
    lastPageKnown_ = done_ = false;
    engine->SetGenerating(false);
    engine->Reset();
  } else {
    engine->SetPageCountKnown(lastPageKnown_);
    engine->SetAbsolutePageCount(childPageCount_);
  }
  // The break has now been carried out, so its state gives way to the one that asks for further
  // section pages.
  ChangeEngineStates(ppEngineState::SectionContinue, ppEngineState::SectionBreak);
  if (layout) layout->SetPrintingSection(true);
  GenerateChildPage();
  TppPage* childPage = engine->Page();
  // The child's first page knows of 1 page, while the corrected record may say 5. The larger count
  // is written to the engine and the page, and commands that waited for the count are updated.
  if (knownPageCount > engine->AbsolutePageCount()) {
    engine->SetAbsolutePageCount(knownPageCount);
    engine->SetPageCountKnown(true);
    childPage->SetAbsolutePageCount(knownPageCount);
    childPage->SetPageCount(knownPageCount);
    childPage->UpdateDeferredDrawCommands(nullptr);
  }
  // An empty child page does not replace the parent's, and PageFinished then has no page to
  // settle.
  sectionPagePending_ = childPage->DrawCommandCount() > 0;
  SetOverFlow(!engine->LastPageReached());
  SetSpaceUsed(engine->UsedPageHeight());
  done_ = !OverFlow();
  // The section's last page gets no footer from the parent; PageFinished takes this state away
  // again.
  if (done_) ChangeEngineStates(ppEngineState::SectionNoFooter, ppEngineState::SectionContinue);
  if (SpaceUsed() < 1) {
    childCachedPage_ = 0;
  } else {
    if (OverFlow()) ++nextChildPage_;
    childCachedPage_ = engine->AbsolutePageNo();
    childPageCount_ = engine->AbsolutePageCount();
  }
  lastPageKnown_ = engine->PageCountKnown();
  // Has to come after childPageCount_ and lastPageKnown_ are set and before the block below clears
  // them and advances count_, because the records are matched by count_.
  FixUpSectionRecords();
  parent->AddEventNotify(this);
  TppPage* page = parent->Engine()->Page();
  // The copy brings the child's numbering along, and the absolute number and count of the parent
  // are put back. If the section begins on absolute page 5, the page stays 5 there, while its page
  // number is the child's own, or the parent's when resetPageNo_ is off.
  if (sectionPagePending_) {
    // The section's page takes the place of the parent's.
    const Integer absoluteNo = page->AbsolutePageNo(), absoluteCount = page->AbsolutePageCount();
    page->Assign(childPage);
    page->SetAbsolutePageNo(absoluteNo);
    page->SetAbsolutePageCount(absoluteCount);
    if (!resetPageNo_) {
      page->SetPageNo(parent->Engine()->GetPageNo());
      page->SetPageCount(parent->Engine()->GetPageCount());
      page->UpdateDeferredDrawCommands(nullptr);
    }
    if (newPrintJob_ && MainReportPrints()) StartPrintJob();
  }
  if (done_) {
    ++count_;
    // Prepares the next instance in the same band. done_ stays true on purpose: PageFinished still
    // reads it to remove SectionNoFooter and to end the print job.
    sectionStarted_ = false;
    nextChildPage_ = 1;
    childPageCount_ = childCachedPage_ = 0;
    lastPageKnown_ = false;
    engine->SetGenerating(false);
    engine->Reset();
  }
}

void TppSubReport::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  // Engine events of other reports can arrive too; the one that counts comes from the engine of
  // the report that holds this section.
  if (aEventID == ppEvent::EngineEvent && printBehavior_ == pbSection && GetReport() &&
      aSender == GetReport()->GetEngine())
    PageFinished();
}

void TppSubReport::PageFinished() {
  if (done_) ChangeEngineStates(0, ppEngineState::SectionNoFooter);
  if (!sectionPagePending_) return;
  sectionPagePending_ = false;
  TppPublisher* publisher = GetReport() ? GetReport()->GetMainReport()->Publisher() : nullptr;
  if (done_ || (publisher && publisher->RequestSatisfied())) EndPrintJob();
  // GenerateSection overwrote the main report's page with the child's, so the page is tied to the
  // main report and its printer setup again.
  if (inMainReport_) {
    TppPage* page = GetReport()->Engine()->Page();
    page->SetPrinterSetup(GetReport()->PrinterSetup());
    page->SetReport(GetReport());
  }
}

void TppSubReport::DrawCommandCreate(TppPage* aPage) {
  // A section's page was already copied whole, and a collapsed subreport must leave no commands
  // behind.
  if (!report_ || printBehavior_ == pbSection || (IsDrillDown() && !DrillDownExpanded())) return;
  TppPage* childPage = report_->Engine()->Page();
  const TppPageDef* def = report_->PageDef();
  const TRect rect = PrintRect();
  // The box's edges: the band's space for a child, the subreport's own size when fixed.
  const Integer right = printBehavior_ == pbChild ? rect.Right : rect.Left + mmWidth();
  const Integer bottom = printBehavior_ == pbChild ? rect.Bottom : rect.Top + mmHeight();
  const TRect printable{rect.Left + def->mmMarginLeft(), rect.Top + def->mmMarginTop(), right - def->mmMarginRight(),
                        bottom - def->mmMarginBottom()};
  // Takes the first command until none is left: moving it to aPage, or deleting it, removes it
  // from the child's page. Positions shift by the box's corner, so a left of 5000 in a box at
  // 20000 becomes 25000.
  while (childPage->DrawCommandCount() > 0) {
    TppDrawCommand* command = childPage->GetDrawCommand(0);
    command->SetLeft(command->Left() + rect.Left);
    command->SetTop(command->Top() + rect.Top);
    command->SetDrawRect(printable);
    if (aPage) {
      command->SetPage(aPage);
    } else {
      delete command;
    }
  }
}

// ---- page state ----

namespace {
// Where the subreport's own fields lie after the stretchable's part of its record.
constexpr int kCountAt = 2;
// The offsets follow the order in SaveStateToCache, with one byte per flag and four per integer:
// flags at 0 and 1, count_ at 2, a flag at 6, an integer at 7, a flag at 11, integers at 12 and
// 16, a flag at 20. A field added or moved there shifts these constants.
constexpr int kChildPageCountAt = 16;
constexpr int kLastPageKnownAt = 20;
}  // namespace

bool TppSubReport::MainReportPrints() {
  TppPublisher* publisher = GetReport() ? GetReport()->GetMainReport()->Publisher() : nullptr;
  if (!publisher) return false;
  for (int i = 0; i < publisher->DeviceCount(); ++i) {
    auto* device = dynamic_cast<TppPrinterDevice*>(publisher->GetDevice(i));
    // The section's own device is left out, since its job alone does not show that the main report
    // is being printed.
    if (device && device != printJobDevice_.get() && device->Busy()) return true;
  }
  return false;
}

void TppSubReport::StartPrintJob() {
  // A job already open is kept, so one job takes in the section's pages until EndPrintJob.
  if (printJobDevice_ || !report_ || !GetReport()) return;
  TppPublisher* publisher = GetReport()->GetMainReport()->Publisher();
  if (!publisher) return;
  printJobDevice_ = std::make_unique<TppPrinterDevice>(nullptr);
  printJobDevice_->SetSeparateJob(true);
  printJobDevice_->Printer()->SetPrinterSetup(report_->PrinterSetup());
  printJobDevice_->SetPublisher(publisher);
  printJobDevice_->StartJob();
}

void TppSubReport::EndPrintJob() {
  if (!printJobDevice_) return;
  // Taken out of the member first, so that a call arriving while the job ends finds no device and
  // returns.
  std::unique_ptr<TppPrinterDevice> device = std::move(printJobDevice_);
  device->EndJob();
  device->SetPublisher(nullptr);
}

// Writes the section's final page count into the records of the pages before this one. If the
// section ends on page 5 with 3 child pages, the walk goes back over pages 4, 3 and so on until a
// record is missing or carries another count_. A page generated again from such a record knows the
// total from the start.
void TppSubReport::FixUpSectionRecords() {
  TppCustomReport* main = GetMainReport();
  if (!generatedInPass_ || !lastPageKnown_ || !main) return;
  TppEngine* mainEngine = main->Engine();
  // Only a page made for the first time: the records before it are the ones it can correct.
  if (mainEngine->AbsolutePageNo() < mainEngine->AbsolutePageCount()) return;
  Byte record[SubReportRecordSize] = {};
  for (Integer pageNo = mainEngine->AbsolutePageNo() - 1; pageNo >= 1; --pageNo) {
    if (!ReadCacheRecord(pageNo, record)) break;
    Byte* own = record + StretchableRecordSize;
    Integer count = 0;
    // The fields are packed without alignment, so they are copied bytewise and not read through a
    // pointer.
    std::memcpy(&count, own + kCountAt, sizeof count);
    if (count != count_) break;
    own[kLastPageKnownAt] = 1;
    std::memcpy(own + kChildPageCountAt, &childPageCount_, sizeof childPageCount_);
    WriteCacheRecord(pageNo, record);
  }
}

// Packs the base class's part, then this class's fields. RestoreStateFromCache must read them in
// the same order and sizes, and SubReportRecordSize must have room for both parts.
void TppSubReport::SaveStateToCache(Integer aPageNo) {
  Byte record[SubReportRecordSize] = {};
  PackStretchable(record);
  Byte* at = record + StretchableRecordSize;
  const auto flag = [&at](bool value) { *at++ = value ? 1 : 0; };
  const auto integer = [&at](Integer value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  };
  flag(KeptTogether());
  flag(sectionStarted_);
  integer(count_);
  flag(inProgress_);
  integer(childCachedPage_);
  flag(done_);
  integer(nextChildPage_);
  integer(childPageCount_);
  flag(lastPageKnown_);
  WriteCacheRecord(aPageNo, record);
}

void TppSubReport::RestoreStateFromCache(Integer aPageNo) {
  Byte record[SubReportRecordSize] = {};
  // Without a record for the page the current state stays untouched.
  if (!ReadCacheRecord(aPageNo, record)) return;
  UnpackStretchable(record);
  const Byte* at = record + StretchableRecordSize;
  const auto flag = [&at] { return *at++ != 0; };
  const auto integer = [&at] {
    Integer value = 0;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
  };
  SetKeptTogether(flag());
  sectionStarted_ = flag();
  count_ = integer();
  inProgress_ = flag();
  childCachedPage_ = integer();
  done_ = flag();
  nextChildPage_ = integer();
  childPageCount_ = integer();
  lastPageKnown_ = flag();
}

// ---- streaming ----

void TppSubReport::Publish(TPublisher<TppSubReport>& p) {
  PublishComponentBasics(p);
  PublishStretchableBasics(p);
  p.Property("DataPipeline", &TppSubReport::DataPipeline,
             [](TppSubReport& c, TppCommunicator* v) { c.SetDataPipeline(v); });
  // The getter goes through DrillDownComponent(), which does not drop a component from another
  // band while the report is being written.
  p.Property("DrillDownComponent", [](TppSubReport& c) { return static_cast<TComponent*>(c.DrillDownComponent()); },
             [](TppSubReport& c, TComponent* v) { c.SetDrillDownComponent(dynamic_cast<TppComponent*>(v)); });
  p.Property("ExpandAll", &TppSubReport::ExpandAll, &TppSubReport::SetExpandAll).Default(false);
  p.Property("OutlineSettings", &TppSubReport::OutlineSettings, &TppSubReport::SetOutlineSettings);
  p.Property("NewPrintJob", &TppSubReport::NewPrintJob, &TppSubReport::SetNewPrintJob).Default(false);
  p.Property("ParentPrinterSetup", &TppSubReport::ParentPrinterSetup, &TppSubReport::SetParentPrinterSetup)
      .Default(true);
  p.Property("ParentWidth", &TppSubReport::ParentWidth, [](TppSubReport& c, bool v) { c.SetParentWidth(v); })
      .Default(true);
  p.Property("PrintBehavior", &TppSubReport::PrintBehavior, &TppSubReport::SetPrintBehavior).Default(pbChild);
  // Listed after PrintBehavior because the setter ignores the value unless the subreport is
  // already a section.
  p.Property("ResetPageNo", &TppSubReport::ResetPageNo, &TppSubReport::SetResetPageNo).Default(true);
  p.Property("TraverseAllData", &TppSubReport::TraverseAllData, &TppSubReport::SetTraverseAllData).Default(false);
  p.Property("Visible", &TppSubReport::Visible, [](TppSubReport& c, bool v) { c.SetVisible(v); }).Default(true);
}
