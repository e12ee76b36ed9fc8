/*
 * Implements tabbed controls and a notebook that shows one page at a time without tabs.
 * TCustomTabControl measures, draws and handles mouse and keys, and asks its subclasses for the
 * tab count, captions, images and current tab. TTabControl answers from a string list,
 * TPageControl from its sheets, where tab numbers skip sheets with hidden tabs and so differ from
 * page indexes. A sheet and its page control point at each other, and both links must be changed
 * together. User changes run in the order CanChange, SelectTab, Change. TTabSet is a separate
 * strip with its own events, and TNotebook exposes its pages as a string list.
 */
#include "platform/gui/PageControl.h"

#include <algorithm>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Format.h"

namespace {

const char* const kPageIndexError = "List index out of bounds (%d)";
// Space on each side of a caption, so it counts twice in a tab's width.
constexpr Integer kTabPad = 6;

// Accepts 0 to count - 1. Callers that insert pass count + 1, so that the position after the last
// item is valid too.
void CheckIndex(Integer index, Integer count) {
  if (index < 0 || index >= count) throw EListError(Format(kPageIndexError, index));
}

// Measures on a throwaway 1 x 1 image, so widths can be asked for outside painting. The const_cast
// is there because Assign takes a non-const font pointer.
Integer MeasureText(const TFont* font, const String& text) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas c(&scratch);
  c.Font()->Assign(const_cast<TFont*>(font));
  return c.TextWidth(text);
}

}  // namespace

// --- TCustomTabControl ---------------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetTabStop(true);
  SetBounds(0, 0, 289, 193);
}

TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::Publish(TPublisher<TCustomTabControl>& p) {
  p.Property("TabPosition", &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition).Default(tpTop);
  p.Property("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages);
  p.Property("OnChange", &TCustomTabControl::OnChange);
  p.Property("OnChanging", &TCustomTabControl::OnChanging);
}

void TCustomTabControl::SetTabPosition(TTabPosition value) {
  tabPosition_ = value;
  // The tab strip moves to the other edge, which shifts DisplayRect, so the aligned children need
  // new places.
  Realign();
  Invalidate();
}

Integer TCustomTabControl::TabHeight() const {
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas c(&scratch);
  c.Font()->Assign(Font());
  // The taller of text and images decides, plus 6 pixels: text of 13 with images of 16 gives 22.
  return std::max(c.TextHeight("Wg"), images_ ? images_->Height() : 0) + 6;
}

void TCustomTabControl::SetImages(TCustomImageList* value) {
  if (images_ == value) return;
  // The old list must be released while images_ still points to it; the new one is then asked to
  // report its destruction, which Notification handles.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = value;
  if (images_) images_->FreeNotification(this);
  imagesLink_.OnChange = [this] { Invalidate(); };
  imagesLink_.SetSender(images_);
  // Image height counts in TabHeight, so the room left for children may have changed.
  Realign();
  Invalidate();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    // The list is being destroyed. Dropping the pointer here keeps later painting and measuring
    // from using it.
    images_ = nullptr;
    imagesLink_.SetSender(nullptr);
    Invalidate();
  }
}

Integer TCustomTabControl::ImageRoom() const { return images_ ? images_->Width() + 3 : 0; }

// Adds up the widths of all tabs to the left, starting at x = 2. Without images, captions 30 and
// 40 pixels wide give tabs from 2 to 44 and from 44 to 96. An index out of range gives an empty
// rectangle, which IndexOfTabAt and Paint do not meet because they stay below TabCount.
TRect TCustomTabControl::TabRect(Integer Index) {
  if (Index < 0 || Index >= TabCount()) return TRect{};
  const Integer pads = 2 * kTabPad + ImageRoom();
  Integer x = 2;
  for (Integer i = 0; i < Index; ++i) x += MeasureText(Font(), TabCaption(i)) + pads;
  const Integer w = MeasureText(Font(), TabCaption(Index)) + pads;
  const Integer h = TabHeight();
  const Integer y = tabPosition_ == tpTop ? 2 : Height() - h - 2;
  return Rect(x, y, x + w, y + h);
}

// Tests the plain tab rectangles, not the enlarged one drawn for the active tab, and returns -1
// when no tab is hit.
Integer TCustomTabControl::IndexOfTabAt(Integer X, Integer Y) {
  for (Integer i = 0; i < TabCount(); ++i)
    if (TabRect(i).Contains(Point(X, Y))) return i;
  return -1;
}

// The area inside the frame. For a control of 289 x 193 with tabs 22 high at the top, the strip
// takes 24 and the inset 4, which leaves (4, 28, 285, 189).
TRect TCustomTabControl::DisplayRect() const {
  const Integer h = TabHeight() + 2;
  TRect r = Rect(0, 0, Width(), Height());
  if (tabPosition_ == tpTop) r.Top += h;
  else r.Bottom -= h;
  InflateRect(r, -4, -4);
  return r;
}

void TCustomTabControl::AlignControls(TControl* AControl, TRect& Rect) {
  // Replaces the rectangle handed in, so that children aligned to the client area, such as the
  // sheets, stay clear of the tabs.
  Rect = DisplayRect();
  TCustomControl::AlignControls(AControl, Rect);
}

bool TCustomTabControl::CanChange() {
  // Starts as true, so a control without an OnChanging handler permits the change.
  bool allow = true;
  OnChanging.CallIfAssigned(this, allow);
  return allow;
}

void TCustomTabControl::Change() { OnChange.CallIfAssigned(this); }

void TCustomTabControl::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  TRect frame = Rect(0, 0, Width(), Height());
  const Integer h = TabHeight() + 2;
  if (tabPosition_ == tpTop) frame.Top += h;
  else frame.Bottom -= h;
  DrawEdge(c, &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
  c->Font()->Assign(Font());
  const Integer current = CurrentTab();
  for (Integer i = 0; i < TabCount(); ++i) {
    TRect tab = TabRect(i);
    const bool active = i == current;
    // Growing by 2 makes the active tab cover the frame's edge and look joined to it. With tabs 22
    // high at the top, the tab ends at 24, where the frame begins, and the grown one reaches 26.
    if (active) InflateRect(tab, 2, 2);
    c->Brush()->SetColor(Color());
    c->FillRect(tab);
    // The side facing the frame gets no edge, which leaves the tab open towards its page.
    DrawEdge(c, &tab, EDGE_RAISED,
             (tabPosition_ == tpTop ? BF_LEFT | BF_TOP | BF_RIGHT : BF_LEFT | BF_BOTTOM | BF_RIGHT) | BF_SOFT);
    TRect text = tab;
    if (images_) {
      const Integer image = TabImage(i);
      if (image >= 0 && image < images_->Count())
        images_->Draw(c, tab.Left + kTabPad, tab.Top + (tab.Height() - images_->Height()) / 2, image);
      // The text is moved over even when this tab has no picture, because TabRect reserves the
      // image room for every tab.
      text.Left += ImageRoom();
    }
    // With a clear brush the text does not paint a background over the tab; the solid one is
    // needed again for the next fill.
    c->Brush()->SetStyle(bsClear);
    DrawText(c, TabCaption(i), -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    c->Brush()->SetStyle(bsSolid);
    if (active && Focused()) {
      TRect focus = tab;
      InflateRect(focus, -3, -3);
      c->DrawFocusRect(focus);
    }
  }
}

void TCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const Integer tab = IndexOfTabAt(X, Y);
  // A click on the current tab raises no events, and OnChanging is asked before anything is
  // altered.
  if (tab >= 0 && tab != CurrentTab() && CanChange()) {
    SelectTab(tab);
    Change();
  }
}

void TCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  Integer step = 0;
  if (Key == VK_LEFT) step = -1;
  else if (Key == VK_RIGHT) step = 1;
  else if (Key == VK_TAB && Shift.Contains(ssCtrl)) step = Shift.Contains(ssShift) ? -1 : 1;
  if (step == 0 || TabCount() == 0) return;
  // Adding the count before the modulo keeps the result from going negative at the left end: from
  // tab 0 of 3, a step of -1 gives (0 - 1 + 3) % 3 = 2.
  const Integer tab = (CurrentTab() + step + TabCount()) % TabCount();
  if (CanChange()) {
    SelectTab(tab);
    Change();
  }
  // Marks the key as used, even when OnChanging refused the change. Without tabs the method has
  // already returned and the key passes on.
  Key = 0;
}

// --- TTabControl --------------------------------------------------------------------------

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner), tabs_(std::make_unique<TStringList>()) {
  // Keeps tabIndex_ valid as the strings change. With index 2 of three tabs, removing one gives 1,
  // and emptying the list gives -1. The first string added to an empty list becomes the current
  // tab. OnChange is not raised for these corrections.
  tabs_->SetOnChange([this](TObject*) {
    if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
    if (tabIndex_ < 0 && tabs_->Count() > 0) tabIndex_ = 0;
    Invalidate();
  });
}

// The hook captures this, so it is removed before the list and the control are torn down.
TTabControl::~TTabControl() { tabs_->SetOnChange(nullptr); }

void TTabControl::Publish(TPublisher<TTabControl>& p) {
  p.Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
  p.Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
}

TStrings* TTabControl::Tabs() const { return tabs_.get(); }
void TTabControl::SetTabs(TStrings* value) { tabs_->Assign(value); }
Integer TTabControl::TabCount() const { return tabs_->Count(); }
String TTabControl::TabCaption(Integer Index) const { return tabs_->Strings(Index); }

void TTabControl::SetTabIndex(Integer value) {
  // During loading the index may arrive before the strings it refers to, so it is checked only
  // afterwards; -1 means no tab.
  if (!IsLoading() && (value < -1 || value >= tabs_->Count())) throw EListError(Format(kPageIndexError, value));
  // Raises no OnChange itself; the mouse and key handlers call Change after SelectTab.
  tabIndex_ = value;
  Invalidate();
}

void TTabControl::SelectTab(Integer Index) { SetTabIndex(Index); }

// --- TTabSheet -----------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  // A sheet stays hidden until its page control makes it the active page.
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  Destroying();
  // Takes the sheet out of the page list so that no pointer to it remains. The link is already
  // null if the page control was destroyed first.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::Publish(TPublisher<TTabSheet>& p) {
  p.Property("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
  // Not stored, because the order of the sheets in the stream carries it: GetChildren lists them
  // in page order and InsertPage appends them as they are read.
  p.Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
  p.Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
  p.Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
  p.Property("OnShow", &TTabSheet::OnShow);
  p.Property("OnHide", &TTabSheet::OnHide);
}

// The parent decides which page control a sheet belongs to. The base call comes first, so the
// sheet is already a child when InsertPage aligns and perhaps shows it. On a move between two page
// controls, the old one lets go before the new one takes over.
void TTabSheet::SetParent(TWinControl* AParent) {
  TCustomControl::SetParent(AParent);
  auto* pc = dynamic_cast<TPageControl*>(AParent);
  if (pc != pageControl_) {
    if (pageControl_) pageControl_->RemovePage(this);
    if (pc) pc->InsertPage(this);
  }
}

void TTabSheet::SetPageControl(TPageControl* value) { SetParent(value); }

// Position among all sheets, including those whose tabs are hidden; -1 without a page control.
Integer TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<Integer>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(Integer value) {
  if (pageControl_) pageControl_->MovePage(this, value);
}

void TTabSheet::SetImageIndex(Integer value) {
  if (imageIndex_ == value) return;
  imageIndex_ = value;
  // The picture is drawn on the tab, which belongs to the page control, so that is what needs
  // repainting.
  if (pageControl_) pageControl_->Invalidate();
}

void TTabSheet::SetTabVisible(bool value) {
  tabVisible_ = value;
  if (pageControl_) pageControl_->Invalidate();
}

void TTabSheet::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// --- TPageControl --------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

TPageControl::~TPageControl() {
  Destroying();
  // The sheets' destructors may run after this body. Without a back pointer they do not call
  // RemovePage on a page control that is going away.
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
  pages_.clear();
}

void TPageControl::Publish(TPublisher<TPageControl>& p) {
  p.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
}

TTabSheet* TPageControl::Pages(Integer Index) const {
  CheckIndex(Index, PageCount());
  return pages_[static_cast<size_t>(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  pages_.push_back(Page);
  // Must be set before SetActivePage below, which ignores sheets that belong to another control.
  Page->pageControl_ = this;
  Page->SetAlign(alClient);
  Page->SetVisible(false);
  // The first sheet inserted becomes the active one; later ones stay hidden.
  if (!activePage_) SetActivePage(Page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  const auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it == pages_.end()) return;
  const bool wasActive = activePage_ == Page;
  // Looked up before the erase, because FindNextPage starts from the sheet's position in the list.
  // Removing active B from A, B, C picks C; removing active C wraps round to A.
  TTabSheet* next = wasActive && !IsDestroying() ? FindNextPage(Page, true, true) : nullptr;
  pages_.erase(it);
  Page->pageControl_ = nullptr;
  if (wasActive) {
    // Cleared first so that SetActivePage does not hide the departing sheet or raise its OnHide.
    activePage_ = nullptr;
    // The search can come round to the sheet being removed when no other has a visible tab; then
    // no page is active.
    if (next != Page) SetActivePage(next);
  }
  Invalidate();
}

void TPageControl::MovePage(TTabSheet* Page, Integer Index) {
  const auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it == pages_.end()) return;
  // Checked before the erase, so a bad index throws with the list unchanged. Index is the final
  // position: moving A to 2 in A, B, C, D gives B, C, A, D.
  CheckIndex(Index, PageCount());
  pages_.erase(it);
  pages_.insert(pages_.begin() + Index, Page);
  Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* value) {
  // While loading, the named sheet may not be attached yet, so just its name is kept and Loaded
  // finds the sheet later.
  if (IsLoading() && value && value->PageControl() != this) {
    activeName_ = value->Name();
    return;
  }
  if (value && value->PageControl() != this) return;
  if (activePage_ == value) return;
  TTabSheet* old = activePage_;
  // Set before any event, so OnShow and OnHide handlers already see the new page. The new sheet is
  // shown and gets OnShow before the old one is hidden and gets OnHide. OnChange is not raised
  // here.
  activePage_ = value;
  if (value) {
    value->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(), DisplayRect().Height());
    value->SetVisible(true);
    value->BringToFront();
    value->OnShow.CallIfAssigned(value);
  }
  if (old) {
    old->SetVisible(false);
    old->OnHide.CallIfAssigned(old);
  }
  Realign();
  Invalidate();
}

Integer TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

// -1 leaves no page active; any other value goes through Pages, which throws when it is out of
// range.
void TPageControl::SetActivePageIndex(Integer value) {
  if (value == -1) {
    SetActivePage(nullptr);
    return;
  }
  SetActivePage(Pages(value));
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  if (pages_.empty()) return nullptr;
  const auto n = static_cast<Integer>(pages_.size());
  // Starting one step before the first candidate: with no current page, going forward begins at
  // the last index so that the first step lands on 0, and going back begins at 0 and lands on the
  // last.
  Integer start = CurPage ? CurPage->PageIndex() : (GoForward ? n - 1 : 0);
  if (start < 0 || start >= n) start = GoForward ? n - 1 : 0;
  Integer i = start;
  for (Integer k = 0; k < n; ++k) {
    // Going back adds n - 1, which avoids negative numbers: from 0 of 3, (0 + 2) % 3 = 2. After n
    // steps the search is back at its start, so it may return CurPage itself.
    i = (i + (GoForward ? 1 : n - 1)) % n;
    if (!CheckTabVisible || pages_[static_cast<size_t>(i)]->TabVisible()) return pages_[static_cast<size_t>(i)];
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward) {
  TTabSheet* page = FindNextPage(activePage_, GoForward, true);
  // Excludes the case where the search came back to the active page, so no events are raised
  // without a change.
  if (page && page != activePage_ && CanChange()) {
    SetActivePage(page);
    Change();
  }
}

void TPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Sheets go first and in page order, which is what preserves that order in a stream. The second
  // loop skips sheets so that none is handed out twice.
  for (TTabSheet* page : pages_) Proc(page);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!dynamic_cast<TTabSheet*>(c) && c->Owner() == Root) Proc(c);
  }
}

void TPageControl::Loaded() {
  TCustomTabControl::Loaded();
  // A name was kept by SetActivePage because its sheet was not attached then. By now the sheets
  // are in pages_, so it can be looked up.
  if (!activeName_.empty()) {
    for (TTabSheet* page : pages_)
      if (page->Name() == activeName_) {
        activePage_ = nullptr;
        SetActivePage(page);
      }
    activeName_.clear();
  }
}

// Turns a tab number into a sheet by counting just the sheets with visible tabs. With A, B hidden
// and C, tab 1 is C although its page index is 2. Returns null when there are too few tabs.
TTabSheet* TPageControl::PageOfTab(Integer Tab) const {
  Integer t = -1;
  for (TTabSheet* page : pages_) {
    if (!page->TabVisible()) continue;
    if (++t == Tab) return page;
  }
  return nullptr;
}

Integer TPageControl::TabCount() const {
  return static_cast<Integer>(std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->TabVisible(); }));
}

String TPageControl::TabCaption(Integer Index) const {
  TTabSheet* page = PageOfTab(Index);
  return page ? page->Caption() : String();
}

// The reverse of PageOfTab: gives -1 when no page is active or when the active page's tab is
// hidden.
Integer TPageControl::CurrentTab() const {
  Integer t = -1;
  for (TTabSheet* page : pages_) {
    if (!page->TabVisible()) continue;
    ++t;
    if (page == activePage_) return t;
  }
  return -1;
}

void TPageControl::SelectTab(Integer Index) { SetActivePage(PageOfTab(Index)); }

Integer TPageControl::TabImage(Integer Index) const {
  TTabSheet* page = PageOfTab(Index);
  return page ? page->ImageIndex() : -1;
}

// --- TTabSet -------------------------------------------------------------------------------

TTabSet::TTabSet(TComponent* AOwner) : TCustomControl(AOwner), tabs_(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 185, 21);
  SetColor(clBtnFace);
  // Lowers the index when the list gets shorter, down to -1 for an empty list. Unlike TTabControl,
  // it does not select a tab when the first string is added.
  tabs_->SetOnChange([this](TObject*) {
    if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
    Invalidate();
  });
}

TTabSet::~TTabSet() { tabs_->SetOnChange(nullptr); }

void TTabSet::Publish(TPublisher<TTabSet>& p) {
  p.Property("Tabs", &TTabSet::Tabs, &TTabSet::SetTabs);
  p.Property("TabIndex", &TTabSet::TabIndex, &TTabSet::SetTabIndex).Default(-1);
  p.Property("OnChange", &TTabSet::OnChange);
  PublishParentColorOff(p);
}

TStrings* TTabSet::Tabs() const { return tabs_.get(); }
void TTabSet::SetTabs(TStrings* value) { tabs_->Assign(value); }

void TTabSet::SetTabIndex(Integer value) {
  if (!IsLoading() && (value < -1 || value >= tabs_->Count())) throw EListError(Format(kPageIndexError, value));
  if (value == tabIndex_) return;
  bool allow = true;
  // Asked before the change and given the new index, so a handler can refuse it; OnChange follows
  // once tabIndex_ is set. Assignments from code pass through here too, and setting the current
  // index again raises nothing.
  OnChangeTab.CallIfAssigned(this, value, allow);
  if (!allow) return;
  tabIndex_ = value;
  Invalidate();
  OnChange.CallIfAssigned(this);
}

// Tabs start at x = 8 and lie side by side: captions 30 and 40 pixels wide give 8 to 50 and 50 to
// 102.
TRect TTabSet::ItemRect(Integer Index) {
  if (Index < 0 || Index >= tabs_->Count()) return TRect{};
  Integer x = 8;
  for (Integer i = 0; i < Index; ++i) x += MeasureText(Font(), tabs_->Strings(i)) + 2 * kTabPad;
  return Rect(x, 0, x + MeasureText(Font(), tabs_->Strings(Index)) + 2 * kTabPad, Height() - 1);
}

Integer TTabSet::ItemAtPos(TPoint Pos) {
  for (Integer i = 0; i < tabs_->Count(); ++i)
    if (ItemRect(i).Contains(Pos)) return i;
  return -1;
}

void TTabSet::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->Pen()->SetColor(clBlack);
  c->MoveTo(0, 0);
  c->LineTo(Width(), 0);
  c->Font()->Assign(Font());
  for (Integer i = 0; i < tabs_->Count(); ++i) {
    const TRect r = ItemRect(i);
    const bool active = i == tabIndex_;
    c->Brush()->SetColor(active ? clWindow : clBtnFace);
    // Each tab is 4 pixels wider on both sides at the top than at the bottom, so it seems to hang
    // from the line above, and neighbouring slants overlap. Clicks are tested against the plain
    // rectangle of ItemRect.
    c->Polygon({{r.Left - 4, r.Top}, {r.Left, r.Bottom}, {r.Right, r.Bottom}, {r.Right + 4, r.Top}});
    c->Brush()->SetStyle(bsClear);
    TRect text = r;
    DrawText(c, tabs_->Strings(i), -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    c->Brush()->SetStyle(bsSolid);
  }
}

void TTabSet::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  const Integer tab = ItemAtPos(Point(X, Y));
  if (Button == mbLeft && tab >= 0) {
    bool allow = true;
    // A click can be refused twice: here, without knowing the target tab, and again by OnChangeTab
    // inside SetTabIndex.
    OnChanging.CallIfAssigned(this, allow);
    if (allow) SetTabIndex(tab);
  }
}

// --- TNotebook -----------------------------------------------------------------------------

TPage::TPage(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  // The pages of a notebook all fill the same area, so ShowPage has to keep all but one hidden.
  SetAlign(alClient);
  SetVisible(false);
  SetColor(clBtnFace);
}

void TPage::Publish(TPublisher<TPage>& p) {
  p.Property("Caption", &TPage::Caption, &TPage::SetCaption);
  PublishParentColorOff(p);
}

void TPage::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// The page names of a notebook; each string is a page.
class TNotebook::TPageStrings : public TStrings {
 public:
  // Holds no strings of its own: captions are read from and written to the notebook's pages, so
  // adding or deleting a string creates or destroys a page.
  explicit TPageStrings(TNotebook* book) : book_(book) {}
  void Clear() override {
    while (!book_->pages_.empty()) Delete(static_cast<int>(book_->pages_.size()) - 1);
  }
  void Delete(int index) override {
    CheckIndex(index, GetCount());
    TPage* page = book_->pages_[static_cast<size_t>(index)];
    // The page leaves the vector before it is deleted, so the vector never holds a dead pointer.
    book_->pages_.erase(book_->pages_.begin() + index);
    delete page;
    // Deleting the last of three pages while it is shown moves the index from 2 to 1. For an empty
    // notebook the index rests at 0, not -1.
    if (book_->pageIndex_ >= GetCount()) book_->pageIndex_ = std::max(GetCount() - 1, 0);
    book_->ShowPage();
  }
  void Insert(int index, const String& s) override {
    // One more than the count is allowed, so that a string can be appended.
    CheckIndex(index, GetCount() + 1);
    auto* page = new TPage(book_);
    page->SetCaption(s);
    page->SetParent(book_);
    book_->pages_.insert(book_->pages_.begin() + index, page);
    book_->ShowPage();
  }

 protected:
  String Get(int index) const override {
    CheckIndex(index, GetCount());
    return book_->pages_[static_cast<size_t>(index)]->Caption();
  }
  int GetCount() const override { return static_cast<int>(book_->pages_.size()); }
  void Put(int index, const String& s) override {
    CheckIndex(index, GetCount());
    book_->pages_[static_cast<size_t>(index)]->SetCaption(s);
  }
  void SetUpdateState(bool) override {}

 private:
  TNotebook* book_;
};

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner), pageList_(std::make_unique<TPageStrings>(this)) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetColor(clBtnFace);
  SetBounds(0, 0, 150, 150);
  // Goes through the page list, so it creates a real page and the notebook does not start empty.
  // Loaded replaces that page if the stream brings others.
  pageList_->Add("Default");
}

TNotebook::~TNotebook() { Destroying(); }

void TNotebook::Publish(TPublisher<TNotebook>& p) {
  p.Property("PageIndex", &TNotebook::PageIndex, &TNotebook::SetPageIndex).Default(0);
  p.Property("OnPageChanged", &TNotebook::OnPageChanged);
  PublishParentColorOff(p);
}

TStrings* TNotebook::Pages() const { return pageList_.get(); }
void TNotebook::SetPages(TStrings* value) { pageList_->Assign(value); }

TPage* TNotebook::PageControls(Integer Index) const {
  CheckIndex(Index, static_cast<Integer>(pages_.size()));
  return pages_[static_cast<size_t>(Index)];
}

void TNotebook::SetPageIndex(Integer value) {
  // The pages may not have been read yet, so the value is taken unchecked and without an event;
  // Loaded checks it against the page count.
  if (IsLoading()) {
    pageIndex_ = value;
    return;
  }
  CheckIndex(value, static_cast<Integer>(pages_.size()));
  if (value == pageIndex_) return;
  pageIndex_ = value;
  ShowPage();
  OnPageChanged.CallIfAssigned(this);
}

String TNotebook::ActivePage() const {
  return pageIndex_ >= 0 && pageIndex_ < static_cast<Integer>(pages_.size()) ? pages_[static_cast<size_t>(pageIndex_)]->Caption()
                                                                            : String();
}

void TNotebook::SetActivePage(const String& value) {
  const int index = pageList_->IndexOf(value);
  // A name that matches no page is ignored.
  if (index >= 0) SetPageIndex(index);
}

// Sets every page's visibility anew from pageIndex_, so it can be called after any change to the
// list or the index.
void TNotebook::ShowPage() {
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetVisible(static_cast<Integer>(i) == pageIndex_);
}

void TNotebook::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TPage* page : pages_) Proc(page);
}

void TNotebook::Loaded() {
  TCustomControl::Loaded();
  // Pages read from a stream replace the default one.
  std::vector<TPage*> read;
  // Pages from a stream arrive as child controls without passing through the page list, so a TPage
  // missing from pages_ is one that was read.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* page = dynamic_cast<TPage*>(Controls(i)); page && std::find(pages_.begin(), pages_.end(), page) == pages_.end())
      read.push_back(page);
  if (!read.empty()) {
    // Deleting inside the loop works because a page does not remove itself from pages_; the vector
    // is replaced right after.
    for (TPage* page : pages_) delete page;
    pages_ = read;
  }
  // An index stored for more pages than were read falls back to the first page.
  if (pageIndex_ >= static_cast<Integer>(pages_.size())) pageIndex_ = 0;
  ShowPage();
}
