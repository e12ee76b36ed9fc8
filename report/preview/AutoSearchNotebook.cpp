/*
 * Turns groups of search criteria into panels inside a window and later checks and stores what was
 * entered. Build creates the containers first, then a panel per field, and measures the result
 * last; groups, design state and hooks must be set before it. The placed_ list ties each field to
 * its panel and container and serves measuring, fitting, lookup and storing. Tabs are tied to
 * their groups by caption, and the page order is kept in the groups' tab orders. ValidateAll works
 * in two passes, so values are stored after every placed panel has been checked.
 */
#include "report/preview/AutoSearchNotebook.h"

#include <algorithm>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Strings.h"
#include "report/engine/AutoSearchField.h"
#include "report/preview/AutoSearchPanels.h"

namespace {

TScrollBox* NewScrollBox(TWinControl* aParent, TComponent* aOwner) {
  auto* box = new TScrollBox(aOwner);
  box->SetParent(aParent);
  box->SetBorderStyle(bsNone);
  box->SetAlign(alClient);
  return box;
}

// The tab's error picture: a red bullet on white, which is transparent.
void AddErrorBullet(TImageList& aImages) {
  // This is the first picture in the list, so its index is the 0 that kErrorImage names.
  TBitmap bullet;
  bullet.SetSize(5, 5);
  TCanvas* c = bullet.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 5, 5));
  c->Brush()->SetColor(clRed);
  c->Pen()->SetColor(clRed);
  c->Ellipse(0, 0, 5, 5);
  // Drawing has to be finished before the image list reads the bitmap.
  c->ReleasePainter();
  aImages.AddMasked(&bullet, clWhite);
}

}  // namespace

TppAutoSearchNotebook::TppAutoSearchNotebook(TWinControl* aWindow) : window_(aWindow) {}

// The page control goes before tabImages_, which it uses: the image list is a member and is
// destroyed after this body has run. At most one of the two containers exists, and deleting a null
// pointer does nothing.
TppAutoSearchNotebook::~TppAutoSearchNotebook() {
  placed_.clear();
  // The panels go with their container, whose children they are.
  delete scrollBox_;
  delete pageControl_;
  delete tabMenu_;
}

// Meant to run once per notebook, since it creates containers without looking for earlier ones.
// With no groups it still makes an empty scroll box, so ComputeSize has something to measure.
void TppAutoSearchNotebook::Build() {
  CreateContainers();
  if (groups_)
    for (Integer i = 0; i < groups_->GroupCount(); ++i) CreateGroupPanels(groups_->GetGroup(i));
  ComputeSize();
}

void TppAutoSearchNotebook::CreateContainers() {
  // One group needs no tabs. From here on a non-null pageControl_ is the test for the tabbed
  // layout, and exactly one of pageControl_ and scrollBox_ is set.
  if (!groups_ || groups_->GroupCount() < 2) {
    scrollBox_ = NewScrollBox(window_, window_);
    return;
  }
  CreatePageControl();
  CreateSortedTabs();
}

void TppAutoSearchNotebook::CreatePageControl() {
  pageControl_ = new TPageControl(window_);
  pageControl_->SetParent(window_);
  pageControl_->SetAlign(alClient);
  // The popup menu and the error image exist in the design state alone, so other code may touch
  // tabMenu_ and tabImages_ only there.
  if (!design_) return;
  tabMenu_ = new TPopupMenu(window_);
  // TabPopup finds these items by position, so Left must stay item 0 and Right item 1.
  for (auto [caption, handler] : {std::pair{"Move Tab &Left", &TppAutoSearchNotebook::MoveTabLeftClick},
                                  std::pair{"Move Tab &Right", &TppAutoSearchNotebook::MoveTabRightClick}}) {
    auto* item = new TMenuItem(tabMenu_);
    item->SetCaption(caption);
    item->OnClick = TNotifyEvent(this, handler);
    tabMenu_->Items()->Add(item);
  }
  tabMenu_->OnPopup = TNotifyEvent(this, &TppAutoSearchNotebook::TabPopup);
  pageControl_->SetPopupMenu(tabMenu_);
  // Created without an owner because the unique_ptr owns it.
  tabImages_ = std::make_unique<TImageList>(nullptr);
  tabImages_->SetWidth(5);
  tabImages_->SetHeight(5);
  AddErrorBullet(*tabImages_);
  pageControl_->SetImages(tabImages_.get());
}

void TppAutoSearchNotebook::CreateSortedTabs() {
  std::vector<std::pair<String, TppAutoSearchGroup*>> sorted;
  for (Integer i = 0; i < groups_->GroupCount(); ++i) {
    TppAutoSearchGroup* group = groups_->GetGroup(i);
    // Padding to eight places makes text order agree with number order: 2 becomes seven blanks and
    // a 2, which sorts before six blanks and 10. Unpadded, "10" would come before "2".
    sorted.emplace_back(Format("%8d", group->TabOrder()), group);
  }
  // The stable sort keeps groups with equal tab orders in their container's order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Integer order = 0;
  for (auto& [key, group] : sorted) {
    // Tab orders are renumbered without gaps, so 3, 7, 7 becomes 0, 1, 2. Each then equals its
    // tab's page index, which MoveTab relies on when it writes page indexes back as tab orders.
    group->SetTabOrder(order++);
    CreateTab(group->Description());
  }
}

TScrollBox* TppAutoSearchNotebook::CreateTab(const String& aCaption) {
  auto* tab = new TTabSheet(window_);
  tab->SetCaption(aCaption);
  tab->SetPageControl(pageControl_);
  tab->SetImageIndex(-1);
  // The scroll box must stay the first control of its tab: FindTab, ComputeSize and FocusFirst all
  // fetch it as Controls(0).
  return NewScrollBox(tab, window_);
}

TScrollBox* TppAutoSearchNotebook::FindTab(const String& aCaption) const {
  for (Integer i = 0; i < pageControl_->PageCount(); ++i) {
    TTabSheet* tab = pageControl_->Pages(i);
    // AnsiSameText ignores case, and the first match wins, so a group's description acts as the
    // key to its tab.
    if (AnsiSameText(tab->Caption(), aCaption) && tab->ControlCount() > 0)
      return dynamic_cast<TScrollBox*>(tab->Controls(0));
  }
  return nullptr;
}

void TppAutoSearchNotebook::CreateGroupPanels(TppAutoSearchGroup* aGroup) {
  TScrollBox* container = pageControl_ ? FindTab(aGroup->Description()) : scrollBox_;
  if (!container) return;
  for (Integer i = 0; i < aGroup->FieldCount(); ++i) {
    TppAutoSearchField* field = aGroup->GetField(i);
    TppAutoSearchPanel* panel = CreatePanel(field);
    // A field whose class gave no panel is left out: it gets no entry in placed_, and it does not
    // turn on the mandatory legend.
    if (!panel) continue;
    PlacePanel(container, field, panel);
    if (field->Mandatory()) hasMandatory_ = true;
  }
  // On a tab the panels lose their bevel, and a line parts them.
  if (pageControl_)
    for (Integer i = 0; i < container->ControlCount(); ++i)
      if (auto* panel = dynamic_cast<TppAutoSearchPanel*>(container->Controls(i))) {
        panel->SetBevelOuter(bvNone);
        if (i + 1 < container->ControlCount()) panel->AddBottomLine();
      }
}

TppAutoSearchPanel* TppAutoSearchNotebook::CreatePanel(TppAutoSearchField* aField) {
  TClass panelClass = TppSimpleSearchPanel::StaticClass();
  switch (aField->SearchOperator()) {
    case soBetween:
    case soNotBetween: panelClass = TppBetweenSearchPanel::StaticClass(); break;
    case soInList:
    case soNotInList: panelClass = TppInListSearchPanel::StaticClass(); break;
    default: break;
  }
  // The hook gets the class by reference, after the operator has suggested one, and can replace
  // it.
  if (BeforeCreatePanel) BeforeCreatePanel(aField, panelClass);
  std::unique_ptr<TObject> made(panelClass->NewInstance(window_));
  // If the chosen class is not a search panel, the unique_ptr still holds the object and frees it
  // on return.
  auto* panel = dynamic_cast<TppAutoSearchPanel*>(made.get());
  if (!panel) return nullptr;
  made.release();  // the window owns it
  // At this point the panel has not yet been given its field or controls; PlacePanel does that
  // next.
  if (AfterCreatePanel) AfterCreatePanel(aField, panel);
  return panel;
}

void TppAutoSearchNotebook::PlacePanel(TScrollBox* aContainer, TppAutoSearchField* aField,
                                       TppAutoSearchPanel* aPanel) {
  // Looked up before the new panel gets its parent, since afterwards the last control would be the
  // new panel itself.
  TControl* before = aContainer->ControlCount() > 0 ? aContainer->Controls(aContainer->ControlCount() - 1) : nullptr;
  // The order matters: CreateControls reads the parent to learn whether the panel comes first and
  // the field for its texts, and the two calls after it need the controls to exist.
  aPanel->SetParent(aContainer);
  aPanel->SetField(aField);
  aPanel->CreateControls();
  aPanel->SetTabOrders();
  aPanel->UpdateEnabled();
  // Placed rather than aligned, so that the scroll box scrolls over panels past its edges.
  aPanel->SetBounds(0, before ? before->Top() + before->Height() : 0, aPanel->Width(), aPanel->Height());
  placed_.push_back({aField, aContainer, aPanel});
}

void TppAutoSearchNotebook::MeasureContainer(TScrollBox* aContainer, Integer& aWidth, Integer& aHeight) const {
  aWidth = 0;
  aHeight = 0;
  // Panels are stacked, so widths give a maximum and heights a sum: 493 by 73 and 548 by 183 need
  // 548 by 256, or 284 in height with the 28 added for tabs.
  for (const Placed& p : placed_) {
    if (p.container != aContainer) continue;
    aWidth = std::max(aWidth, p.panel->GetRequiredWidth());
    aHeight += p.panel->GetPanelHeight();
  }
  if (pageControl_) aHeight += 28;
}

void TppAutoSearchNotebook::ComputeSize() {
  if (scrollBox_) {
    MeasureContainer(scrollBox_, requiredWidth_, requiredHeight_);
    return;
  }
  // All tabs share one page area, so the largest width and the largest height count, even if they
  // come from different tabs.
  Integer width = 0, height = 0;
  for (Integer i = 0; i < pageControl_->PageCount(); ++i) {
    Integer w = 0, h = 0;
    MeasureContainer(dynamic_cast<TScrollBox*>(pageControl_->Pages(i)->Controls(0)), w, h);
    width = std::max(width, w);
    height = std::max(height, h);
  }
  requiredWidth_ = width + 20;
  requiredHeight_ = height + 20;
}

void TppAutoSearchNotebook::FitPanelWidths() {
  for (const Placed& p : placed_) {
    // Every panel gets the same width within its container: with a client width of 500 and panels
    // of 478 and 533, both become 533. As its own width is among those compared, a panel is never
    // narrowed.
    Integer width = p.container->ClientWidth();
    for (const Placed& other : placed_)
      if (other.container == p.container) width = std::max(width, other.panel->Width());
    p.panel->SetBounds(p.panel->Left(), p.panel->Top(), width, p.panel->Height());
  }
}

TScrollBox* TppAutoSearchNotebook::ContainerOf(const TppAutoSearchField* aField) const {
  for (const Placed& p : placed_)
    if (p.field == aField) return p.container;
  return nullptr;
}

TppAutoSearchPanel* TppAutoSearchNotebook::PanelOf(const TppAutoSearchField* aField) const {
  for (const Placed& p : placed_)
    if (p.field == aField) return p.panel;
  return nullptr;
}

void TppAutoSearchNotebook::FocusFirst() {
  TppAutoSearchPanel* first = nullptr;
  if (pageControl_ && pageControl_->PageCount() > 0) {
    // The first page is asked rather than placed_, because placed_ follows the order of the
    // groups, which may differ from that of the tabs.
    TTabSheet* tab = pageControl_->Pages(0);
    pageControl_->SetActivePage(tab);
    auto* box = dynamic_cast<TScrollBox*>(tab->Controls(0));
    if (box && box->ControlCount() > 0) first = dynamic_cast<TppAutoSearchPanel*>(box->Controls(0));
  } else if (!placed_.empty()) {
    first = placed_.front().panel;
  }
  if (first) first->SetFocus();
}

bool TppAutoSearchNotebook::ValidateAll() {
  bool all = true;
  if (groups_)
    for (Integer g = 0; g < groups_->GroupCount(); ++g) {
      TppAutoSearchGroup* group = groups_->GetGroup(g);
      // True until a panel of this group is refused, so MarkTab can tell the first refusal from
      // later ones.
      bool earlier = true;
      for (Integer f = 0; f < group->FieldCount(); ++f) {
        const auto found = std::find_if(placed_.begin(), placed_.end(),
                                        [&](const Placed& p) { return p.field == group->GetField(f); });
        if (found == placed_.end()) continue;
        // Checking goes on after a refusal, so that all faulty entries show their messages at
        // once.
        const bool ok = found->panel->ValidateValues();
        MarkTab(earlier, ok, *found);
        earlier = earlier && ok;
      }
      all = all && earlier;
    }
  // Stored only now, so a refused OK leaves every criterion as it was.
  if (all)
    for (const Placed& p : placed_) p.panel->StoreValues();
  return all;
}

void TppAutoSearchNotebook::MarkTab(bool aEarlierOk, bool aOk, const Placed& aPlaced) {
  if (!pageControl_) return;
  auto* tab = dynamic_cast<TTabSheet*>(aPlaced.container->Parent());
  if (!tab) return;
  // The first panel of a tab clears the mark left by the previous check. Panels are checked in
  // order, so a later refusal sets it again and a later success leaves it alone.
  if (aPlaced.panel->IsFirstInContainer()) tab->SetImageIndex(-1);
  if (!aOk) {
    if (design_) tab->SetImageIndex(kErrorImage);
    // The first refused panel of a group is brought into view.
    if (aEarlierOk && pageControl_->ActivePage() != tab) pageControl_->SetActivePage(tab);
  }
}

TppAutoSearchGroup* TppAutoSearchNotebook::GroupOfTab(TTabSheet* aTab) const {
  if (!aTab || !groups_) return nullptr;
  for (Integer i = 0; i < groups_->GroupCount(); ++i)
    if (AnsiSameText(groups_->GetGroup(i)->Description(), aTab->Caption())) return groups_->GetGroup(i);
  return nullptr;
}

void TppAutoSearchNotebook::MoveTab(Integer aStep) {
  if (!pageControl_ || !pageControl_->ActivePage()) return;
  TTabSheet* moved = pageControl_->ActivePage();
  const Integer from = moved->PageIndex();
  const Integer to = from + aStep;
  if (to < 0 || to >= pageControl_->PageCount()) return;
  // Fetched before the move, since afterwards the page at this index is the moved tab.
  TTabSheet* displaced = pageControl_->Pages(to);
  moved->SetPageIndex(to);
  // With the tab at 2 moved left, its group gets 1 and the displaced group gets 2. Both groups are
  // found by caption, so the move does not affect the lookup.
  if (TppAutoSearchGroup* group = GroupOfTab(moved)) group->SetTabOrder(to);
  if (TppAutoSearchGroup* group = GroupOfTab(displaced)) group->SetTabOrder(from);
}

void TppAutoSearchNotebook::MoveTabLeft() { MoveTab(-1); }
void TppAutoSearchNotebook::MoveTabRight() { MoveTab(1); }

void TppAutoSearchNotebook::TabPopup(TObject* Sender) {
  (void)Sender;
  const Integer index = pageControl_->ActivePageIndex();
  // With three tabs, the first can go right only, the middle one both ways and the last left only.
  tabMenu_->Items()->Items(0)->SetEnabled(index > 0);
  tabMenu_->Items()->Items(1)->SetEnabled(index >= 0 && index + 1 < pageControl_->PageCount());
}
