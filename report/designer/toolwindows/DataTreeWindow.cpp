/*
 * Builds a two-tab window around a data explorer and turns the fields selected there into layout
 * on a band. The window's own fonts and option fields are the working copy: LoadSettings fills
 * them, CreateLayout reads them, and SaveSettings writes them out. The options page is made only
 * when the first tab is left; it is seeded from those fields and copies its values back on each
 * change. Refresh brings the tree and the list back in step, and the dock and visibility handlers
 * decide when showing the window calls for it.
 */
#include "report/designer/toolwindows/DataTreeWindow.h"

#include "report/designer/toolwindows/AutoLayoutManager.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/designer/docks/FontStorage.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ResourceManager.h"

namespace {

const char* const kAutoLayoutSection = "AutoLayout";

void SetArial10(TFont* aFont, bool aBold) {
  aFont->SetName("Arial");
  aFont->SetSize(10);
  aFont->SetStyle(aBold ? TFontStyles{fsBold} : TFontStyles{});
}

}  // namespace

TppDataTreeWindow::TppDataTreeWindow(TComponent* AOwner)
    : TppToolWindow(AOwner), labelFont_(std::make_unique<TFont>()), fieldFont_(std::make_unique<TFont>()) {
  SetArial10(labelFont_.get(), true);
  SetArial10(fieldFont_.get(), false);

  pageControl_ = new TPageControl(this);
  pageControl_->SetParent(this);
  pageControl_->SetAlign(alClient);
  pageControl_->SetTabPosition(tpBottom);
  dataSheet_ = new TTabSheet(this);
  dataSheet_->SetPageControl(pageControl_);
  dataSheet_->SetCaption(ppLoadStr(141));
  layoutSheet_ = new TTabSheet(this);
  layoutSheet_->SetPageControl(pageControl_);
  layoutSheet_->SetCaption(ppLoadStr(612));
  pageControl_->SetActivePageIndex(0);
  pageControl_->OnChanging = TTabChangingEvent(this, &TppDataTreeWindow::PageChanging);

  explorer_ = std::make_unique<TppDataExplorer>(dataSheet_, true);
  explorer_->OnHelp = TppHelpEvent(this, &TppDataTreeWindow::HelpRequested);
  // Both views are borrowed from the explorer. The handlers and menus below are hooked straight
  // onto them.
  listView_ = explorer_->ListView();
  treeView_ = explorer_->TreeView();
  listView_->SetSortByColumn(true);
  listView_->OnMouseDown = TMouseEvent(this, &TppDataTreeWindow::ListMouseDown);
  listView_->OnMouseUp = TMouseEvent(this, &TppDataTreeWindow::ListMouseUp);

  popupMenu_ = new TPopupMenu(this);
  refreshItem_ = new TMenuItem(this);
  refreshItem_->SetName("mniRefresh");
  refreshItem_->SetCaption(ppLoadStr(638));
  refreshItem_->OnClick = TNotifyEvent(this, &TppDataTreeWindow::RefreshClick);
  popupMenu_->Items()->Add(refreshItem_);
  listView_->SetPopupMenu(popupMenu_);
  treeView_->SetPopupMenu(popupMenu_);

  SetCaption(ppLoadStr(639));
  SetBounds(3, 107, 180, 305);
}

TppDataTreeWindow::~TppDataTreeWindow() {
  // The controls are the window's; the manager and the explorer let go of them first.
  pageControl_->OnChanging = nullptr;
  // The handlers point at methods of this object, while the controls are destroyed later by the
  // base class, when this part of the window is already gone.
  listView_->OnMouseDown = nullptr;
  listView_->OnMouseUp = nullptr;
  manager_.reset();
  explorer_.reset();
}

void TppDataTreeWindow::SetReport(TppCustomReport* aReport) {
  report_ = aReport;
  explorer_->SetReport(aReport);
}

// The list lets go of its object before the tree is rebuilt, so it does not keep showing something
// the rebuild replaces. With an empty tree the method stops there and the list keeps no object.
void TppDataTreeWindow::Refresh() {
  listView_->SetObject(nullptr);
  treeView_->Refresh();
  TTreeNode* first = treeView_->Items()->GetFirstNode();
  if (!first) return;
  treeView_->SetSelected(first);
  // Node data is untyped, so the cast holds only as long as the tree stores TObject pointers in
  // it.
  listView_->SetObject(static_cast<TObject*>(first->Data()));
}

// The options come from the window's own fields rather than from the manager, so a drop works even
// if the Layout tab was never opened. The choice only borrows the two fonts, which stay owned by
// the window.
void TppDataTreeWindow::CreateLayout(TppBand* aBand, Integer aX, Integer aY, std::vector<TppComponent*>& aCreated) {
  std::vector<TppField*> fields;
  explorer_->GetSelectedFields(fields);
  TppAutoLayoutChoice choice;
  choice.LabelFont = labelFont_.get();
  choice.FieldFont = fieldFont_.get();
  choice.CreateLabels = CreateLabels;
  choice.CreateFields = CreateFields;
  choice.LabelGrid = LabelGrid;
  choice.FieldGrid = FieldGrid;
  choice.LayoutType = LayoutType;
  ppCreateAutoLayout(aBand, aX, aY, fields, choice, aCreated);
}

// The constructor loads these captions just once, so each is loaded again here. A caption added
// there needs its line here too.
void TppDataTreeWindow::SetLanguageIndex(Integer aLanguageIndex) {
  TppToolWindow::SetLanguageIndex(aLanguageIndex);
  SetCaption(ppLoadStr(639));
  dataSheet_->SetCaption(ppLoadStr(141));
  layoutSheet_->SetCaption(ppLoadStr(612));
  // The list's own title (its pipeline's fields), in the new language.
  explorer_->RefreshAll();
  refreshItem_->SetCaption(ppLoadStr(638));
  // Before the Layout tab is first opened there is no manager to tell.
  if (manager_) manager_->LanguageChanged();
}

// A null storage leaves the current values alone. The keys must match those in SaveSettings, or a
// saved choice comes back as its default. PageChanging hands these fields to the manager when it
// makes it.
void TppDataTreeWindow::LoadSettings(TppIniStorage* aStorage) {
  if (!aStorage) return;
  ppLoadFontFromStorage(aStorage, kAutoLayoutSection, "LabelFont", labelFont_.get());
  ppLoadFontFromStorage(aStorage, kAutoLayoutSection, "FieldFont", fieldFont_.get());
  LayoutType = aStorage->ReadInteger(kAutoLayoutSection, "LayoutType", 0);
  CreateLabels = aStorage->ReadBool(kAutoLayoutSection, "CreateLabels", true);
  CreateFields = aStorage->ReadBool(kAutoLayoutSection, "CreateFields", true);
  LabelGrid = aStorage->ReadBool(kAutoLayoutSection, "LabelGrid", false);
  FieldGrid = aStorage->ReadBool(kAutoLayoutSection, "FieldGrid", false);
}

void TppDataTreeWindow::SaveSettings(TppIniStorage* aStorage) {
  if (!aStorage) return;
  ppSaveFontToStorage(aStorage, kAutoLayoutSection, "LabelFont", labelFont_.get());
  ppSaveFontToStorage(aStorage, kAutoLayoutSection, "FieldFont", fieldFont_.get());
  aStorage->WriteInteger(kAutoLayoutSection, "LayoutType", LayoutType);
  aStorage->WriteBool(kAutoLayoutSection, "CreateLabels", CreateLabels);
  aStorage->WriteBool(kAutoLayoutSection, "CreateFields", CreateFields);
  aStorage->WriteBool(kAutoLayoutSection, "LabelGrid", LabelGrid);
  aStorage->WriteBool(kAutoLayoutSection, "FieldGrid", FieldGrid);
}

void TppDataTreeWindow::HelpRequested(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp) {
  // The call flag goes before the keyword here, the reverse of this handler's own parameters.
  DoContentEvent(Sender, aHelpFile, aCallHelp, aKeyword);
}

void TppDataTreeWindow::RefreshClick(TObject* Sender) {
  (void)Sender;
  Refresh();
}

void TppDataTreeWindow::PageChanging(TObject* Sender, bool& aAllowChange) {
  (void)Sender, (void)aAllowChange;
  // OnChanging comes before the switch, so the active index is still that of the page being left:
  // 0 means the Data tab. A manager already made is kept, with whatever the user set in it.
  if (manager_ || pageControl_->ActivePageIndex() != 0) return;
  manager_ = std::make_unique<TppAutoLayoutManager>(this, layoutSheet_);
  manager_->SetLabelFont(labelFont_.get());
  manager_->SetFieldFont(fieldFont_.get());
  manager_->SetLayoutType(LayoutType);
  manager_->SetCreateLabels(CreateLabels);
  manager_->SetCreateFields(CreateFields);
  manager_->SetLabelGrid(LabelGrid);
  manager_->SetFieldGrid(FieldGrid);
  manager_->EnableControls();
  // Hooked up last: a change reported during the setters above would run ManagerChanged, which
  // copies all the values back and would overwrite window fields not yet handed over.
  manager_->OnChange = TNotifyEvent(this, &TppDataTreeWindow::ManagerChanged);
}

void TppDataTreeWindow::ManagerChanged(TObject* Sender) {
  (void)Sender;
  // Assign copies into the existing font objects, so pointers handed out by LabelFont() and
  // FieldFont() stay valid.
  labelFont_->Assign(manager_->LabelFont());
  fieldFont_->Assign(manager_->FieldFont());
  LayoutType = manager_->LayoutType();
  CreateLabels = manager_->CreateLabels();
  CreateFields = manager_->CreateFields();
  LabelGrid = manager_->LabelGrid();
  FieldGrid = manager_->FieldGrid();
}

void TppDataTreeWindow::DoDockChanging() {
  // The flag is raised before the inherited call here and lowered after it in DoDockChanged, so a
  // visibility message sent from within either call still counts as part of the docking.
  docking_ = true;
  TppToolWindow::DoDockChanging();
}

void TppDataTreeWindow::DoDockChanged() {
  TppToolWindow::DoDockChanged();
  docking_ = false;
}

void TppDataTreeWindow::CMVisibleChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // explorer_ is null early in the constructor and after the destructor's reset, and Refresh needs
  // the views that come from it.
  if (Visible() && !docking_ && !IsDestroying() && explorer_) Refresh();
}

void TppDataTreeWindow::ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  (void)Sender, (void)Button, (void)Shift, (void)X, (void)Y;
  // It is the window that is dragged, not the list, so a drop target receives this window as the
  // source and can ask it for the layout. A press with nothing selected starts no drag.
  if (listView_->Selected()) BeginDrag(false, 5);
}

void TppDataTreeWindow::ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  (void)Sender, (void)Button, (void)Shift, (void)X, (void)Y;
  if (listView_->Selected() && Dragging()) EndDrag(true);
}
