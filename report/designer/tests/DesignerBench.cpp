/*
 * Builds a form that hosts a report designer: a File menu, four docks, a tab control with rulers
 * and a workspace, and two tool windows. The constructor creates a report with default bands, and
 * LayoutBands turns its band heights into rulers and divider bars. Tab events go to pages_, which
 * also rebuilds the tabs when design modules change. Drags from the data tree are matched to a
 * band by BandAt, and the outcome is kept in Dropped and DropPoint for the caller to inspect. Make
 * is the entry point that also runs AfterConstruction; ShowToolWindows is a separate, later step.
 */
#include "report/designer/tests/DesignerBench.h"

#include "platform/runtime/SysUtils.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/IniStorage.h"

TppDesignerBench::TppDesignerBench(TComponent* AOwner) : TppComponentDesigner(AOwner) {
  CreateNew();
  SetCaption("Designer bench");
  SetBounds(0, 0, 640, 480);

  auto* menu = new TMainMenu(this);
  fileMenu_ = new TMenuItem(this);
  fileMenu_->SetCaption("&File");
  menu->Items()->Add(fileMenu_);
  for (const char* caption : {"&New", "&Open..."}) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    fileMenu_->Add(item);
  }
  SetMenu(menu);

  AddDocks();

  pageControl_ = new TPageControl(this);
  pageControl_->SetParent(this);
  pageControl_->SetAlign(alClient);
  designSheet_ = new TTabSheet(this);
  designSheet_->SetPageControl(pageControl_);
  designSheet_->SetCaption("Design");
  previewSheet_ = new TTabSheet(this);
  previewSheet_->SetPageControl(pageControl_);
  previewSheet_->SetCaption("Preview");

  auto* rulerBar = new TPanel(this);
  rulerBar->SetParent(designSheet_);
  rulerBar->SetBevelOuter(bvNone);
  rulerBar->SetCaption("");
  rulerBar->SetAlign(alTop);
  rulerBar->SetHeight(RulerSize);
  horizontalRuler_ = new TppRuler(this);
  horizontalRuler_->SetParent(rulerBar);
  // Starts RulerSize in from the left, the same offset LayoutBands gives the workspace, so the
  // ruler's zero lines up with the workspace's left edge.
  horizontalRuler_->SetBounds(RulerSize, 0, 2000, RulerSize);
  scrollBox_ = new TScrollBox(this);
  scrollBox_->SetParent(designSheet_);
  scrollBox_->SetAlign(alClient);
  workspace_ = new TppWorkspace(this);
  workspace_->SetParent(scrollBox_);

  report_ = new TppReport(this);
  report_->SetDefaultBandKinds({ppBandKindNo::Title, ppBandKindNo::Header, ppBandKindNo::Detail, ppBandKindNo::Footer});
  report_->CreateDefaultBands();
  // Names the base method on purpose: the override in this class also calls pages_, which is not
  // created until further down.
  TppComponentDesigner::SetReport(report_);
  LayoutBands();

  // Needs fileMenu_ to be in place already, just as pages_ below needs pageControl_.
  history_ = std::make_unique<TppDocHistory>(this, fileMenu_);
  pages_ = std::make_unique<TppDesignPages>(this, pageControl_);
  pages_->Rebuild();
  // Both tab handlers dereference pages_, so they are attached only once it exists.
  pageControl_->OnChanging = TTabChangingEvent(this, &TppDesignerBench::PageChanging);
  pageControl_->OnChange = TNotifyEvent(this, &TppDesignerBench::PageChange);
  pageControl_->SetActivePage(designSheet_);
  AddToolWindows();
}

TppDesignerBench::~TppDesignerBench() {
  // When no storage can be created, the tool window settings are simply not saved.
  if (std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance()) {
    dataTree_->SaveSettings(storage.get());
    reportTree_->SaveSettings(storage.get());
  }
  // The workspace is a child component that outlives this destructor body, so its handlers into
  // this object are detached first.
  workspace_->OnDragOver = nullptr;
  workspace_->OnDragDrop = nullptr;
  // The history saves its list while the menu still exists; the pages go before their tabs.
  history_.reset();
  pages_.reset();
}

void TppDesignerBench::AddDocks() {
  struct TDockPlace {
    const char* name;
    TppDockPosition position;
    TppDock97** field;
  };
  // Each row carries the address of a dock field, so one loop can both configure a dock and store
  // it in its member.
  for (const TDockPlace& place : {TDockPlace{"dckDesignTop", ppdpTop, &dockTop_},
                                  TDockPlace{"dckDesignBottom", ppdpBottom, &dockBottom_},
                                  TDockPlace{"dckDesignLeft", ppdpLeft, &dockLeft_},
                                  TDockPlace{"dckDesignRight", ppdpRight, &dockRight_}}) {
    auto* dock = new TppDock97(this);
    dock->SetName(place.name);
    dock->SetPosition(place.position);
    dock->SetParent(this);
    *place.field = dock;
  }
}

void TppDesignerBench::AddToolWindows() {
  dataTree_ = new TppDataTreeWindow(this);
  dataTree_->SetName("DataTreeWindow");
  reportTree_ = new TppReportTreeWindow(this);
  reportTree_->SetName("ReportTreeWindow");
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  // The element type is spelled out because the two pointers have different classes and could not
  // be deduced to a common one.
  for (TppToolWindow* window : std::initializer_list<TppToolWindow*>{dataTree_, reportTree_}) {
    // Both windows start hidden and are made visible by ShowToolWindows.
    window->SetVisible(false);
    window->OnContentEvent = TppContentEvent(this, &TppDesignerBench::ContentEvent);
    window->LoadSettings(storage.get());
  }
  reportTree_->OnStatusMessage = TppStatusMessageEvent(this, &TppDesignerBench::StatusMessage);
  dataTree_->SetReport(report_);
  reportTree_->SetReport(report_);
  workspace_->OnDragOver = TDragOverEvent(this, &TppDesignerBench::WorkspaceDragOver);
  workspace_->OnDragDrop = TDragDropEvent(this, &TppDesignerBench::WorkspaceDragDrop);
}

void TppDesignerBench::ShowToolWindows() {
  dataTree_->SetDockedTo(dockLeft_);
  reportTree_->SetDockedTo(dockLeft_);
  dataTree_->SetDockRow(0);
  reportTree_->SetDockRow(0);
  // Both windows share row 0 of the left dock, so the second is offset by the first one's height:
  // with a data tree 200 high, the report tree is placed at 200.
  reportTree_->SetDockPos(dataTree_->Height());
  dataTree_->Show();
  reportTree_->Show();
}

void TppDesignerBench::ContentEvent(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword) {
  // DoHelp takes the keyword before the call flag, the reverse of the event's order.
  DoHelp(aView, aHelpFile, aKeyword, aCallHelp);
}

void TppDesignerBench::StatusMessage(TObject* Sender, const String& aText) {
  (void)Sender;
  StatusText = aText;
}

// Walks the bands from the top, using the same height-plus-divider steps as LayoutBands. With
// heights 50 and 30 and a divider of 10, aY 65 gives the second band and aBandY 5, while 55 falls
// on a divider and gives null. On null, aBandY is left untouched.
TppBand* TppDesignerBench::BandAt(Integer aY, Integer& aBandY) const {
  const Integer divider = workspace_->DividerHeight();
  Integer top = 0;
  for (int i = 0; i < report_->BandCount(); ++i) {
    TppBand* band = report_->GetBand(i);
    const Integer height = band->GetSpHeight();
    if (aY >= top && aY < top + height) {
      aBandY = aY - top;
      return band;
    }
    top += height + divider;
  }
  return nullptr;
}

void TppDesignerBench::WorkspaceDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                         bool& Accept) {
  (void)Sender, (void)X, (void)State;
  Integer bandY = 0;
  Accept = Source == dataTree_ && BandAt(Y, bandY);
}

void TppDesignerBench::WorkspaceDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y) {
  (void)Sender;
  Integer bandY = 0;
  TppBand* band = BandAt(Y, bandY);
  // A refused drop returns before Dropped is cleared, so the result of the previous drop stays.
  if (Source != dataTree_ || !band) return;
  Dropped.clear();
  // DropPoint keeps the workspace coordinates, whereas CreateLayout gets Y relative to the band.
  DropPoint = TPoint{X, Y};
  dataTree_->CreateLayout(band, X, bandY, Dropped);
}

std::unique_ptr<TppDesignerBench> TppDesignerBench::Make() {
  auto bench = std::make_unique<TppDesignerBench>(nullptr);
  // make_unique runs only the C++ constructor, so this step has to be called by hand. With a null
  // owner, the returned pointer alone owns the bench.
  bench->AfterConstruction();
  return bench;
}

void TppDesignerBench::DesignModulesChanged() {
  ++ModulesChangedCount;
  pages_->Rebuild();
}

void TppDesignerBench::SetReport(TppCustomReport* aReport) {
  TppComponentDesigner::SetReport(aReport);
  pages_->SetReport(aReport);
}

void TppDesignerBench::LanguageChanged(Integer aLanguageIndex) { pages_->LanguageChanged(aLanguageIndex); }

// AllowChange is passed on by reference, so pages_ can veto the tab switch.
void TppDesignerBench::PageChanging(TObject*, bool& AllowChange) { pages_->TabChanging(AllowChange); }

void TppDesignerBench::PageChange(TObject*) { pages_->TabChanged(); }

// Can be run repeatedly: the old rulers and dividers are deleted before new ones are made, and the
// height list is refilled from empty. The first band's width is used for the whole workspace; with
// no bands, width and height are both 0.
void TppDesignerBench::LayoutBands() {
  for (TppRuler* ruler : verticalRulers_) delete ruler;
  for (TPanel* divider : dividers_) delete divider;
  verticalRulers_.clear();
  dividers_.clear();
  const Integer width = report_->BandCount() > 0 ? report_->GetBand(0)->GetSpWidth() : 0;
  const Integer divider = workspace_->DividerHeight();
  workspace_->BandHeights()->Clear();
  Integer top = 0;
  for (int i = 0; i < report_->BandCount(); ++i) {
    TppBand* band = report_->GetBand(i);
    const Integer height = band->GetSpHeight();
    workspace_->BandHeights()->Add(IntToStr(height));
    auto* ruler = new TppRuler(this);
    ruler->SetParent(scrollBox_);
    ruler->SetOrientation(roVertical);
    ruler->SetBounds(0, top, RulerSize, height);
    verticalRulers_.push_back(ruler);
    auto* bar = new TPanel(this);
    bar->SetParent(workspace_);
    // The bar sits directly below its band and carries that band's description. With heights 50
    // and 30 and a divider of 10, the bars are at 50 and 90, and the workspace ends up 100 high.
    bar->SetBounds(0, top + height, width, divider);
    bar->SetCaption(band->GetDescription());
    bar->SetAlignment(taLeftJustify);
    dividers_.push_back(bar);
    top += height + divider;
  }
  workspace_->SetBounds(RulerSize, 0, width, top);
}

std::vector<String> TppDesignerBench::TabCaptions() const {
  std::vector<String> captions;
  for (Integer i = 0; i < pageControl_->PageCount(); ++i) captions.push_back(pageControl_->Pages(i)->Caption());
  return captions;
}
