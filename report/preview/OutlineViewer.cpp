/*
 * Fills a tree from the outline a page carries and turns clicks and selection changes in it into
 * page jumps in the linked viewer. UpdateForPage compares the page's node count with that of the
 * tree last built and calls Rebuild when the outline has grown; Clear sets the count to zero, so
 * the next outline with nodes is built afresh. Showing and hiding suspends the viewer, informs
 * listeners through the communicator and keeps the shared popup menu in step.
 */
#include "report/preview/OutlineViewer.h"

#include <cstdint>

#include "platform/gui/Menus.h"
#include "platform/gui/Screen.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScriptParams.h"
#include "report/preview/Viewer.h"

namespace {

// The page number itself is kept in the item's data pointer, so there is no allocation to free;
// ItemPage casts it back.
void* PageData(Integer aPageNo) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(aPageNo)); }

TppOutlineDrawCommand* OutlineOf(TppPage* aPage) {
  return aPage ? dynamic_cast<TppOutlineDrawCommand*>(aPage->GetOutlineDrawCommand()) : nullptr;
}

}  // namespace

TppOutlineViewer::TppOutlineViewer(TComponent* aOwner) : TTreeView(aOwner) {
  // Created without an owner, so the destructor has to delete it. The free notification reveals a
  // deletion by somebody else.
  communicator_ = new TppCommunicator(nullptr);
  communicator_->FreeNotification(this);
  SetHotTrack(true);
  SetReadOnly(true);
  SetShowRoot(false);
  SetTabStop(false);
  SetDoubleClickToggles(false);
  OnMouseDown = TMouseEvent(this, &TppOutlineViewer::ItemMouseDown);
  OnChange = TTVChangedEvent(this, &TppOutlineViewer::ItemChange);
}

TppOutlineViewer::~TppOutlineViewer() {
  // Unlinking comes first, while the popup menu still exists, so that the viewer can be relieved
  // of it before the menu is deleted.
  SetViewer(nullptr);
  FreePopupMenu();
  if (TppCommunicator* communicator = communicator_) {
    // Cleared before the delete, so Notification does not take this for a deletion from outside.
    communicator_ = nullptr;
    delete communicator;
  }
}

void TppOutlineViewer::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == viewer_) viewer_ = nullptr;
  if (AComponent == popupMenu_) popupMenu_ = nullptr;
  if (AComponent == communicator_) {
    // Freed from outside: nothing can be raised inside a free, so the next visibility change
    // raises; until then nobody hears from the viewer.
    communicator_ = nullptr;
    embeddedFreed_ = !ComponentState().Contains(csDestroying);
  }
}

void TppOutlineViewer::SetViewer(TppViewer* aViewer) {
  if (aViewer == viewer_) return;
  if (viewer_) {
    // The old viewer loses its menu just when it is ours; one set by other code stays.
    if (popupMenu_ && viewer_->PopupMenu() == popupMenu_) viewer_->SetPopupMenu(nullptr);
    viewer_->RemoveFreeNotification(this);
  }
  viewer_ = aViewer;
  if (viewer_) {
    viewer_->FreeNotification(this);
    viewer_->SetPopupMenu(nullptr);
  }
}

void TppOutlineViewer::WndProc(TMessage& Message) {
  if (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDOWN) return;
  inherited::WndProc(Message);
}

Integer TppOutlineViewer::ItemPage(const TTreeNode* aItem) {
  return aItem ? static_cast<Integer>(reinterpret_cast<std::intptr_t>(aItem->Data())) : 0;
}

void TppOutlineViewer::ItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  (void)Sender, (void)Button, (void)Shift;
  TTreeNode* item = GetNodeAt(X, Y);
  // The blank line and the closing text line carry no page, so they give 0 and are ignored.
  if (!item || !viewer_ || ItemPage(item) <= 0) return;
  // Only on the item's text: the button and the indent open and close items.
  const TRect text = item->DisplayRect(true);
  // Left and top edges belong to the text, right and bottom do not: for a text from 20 to 80, X =
  // 20 counts and X = 80 does not.
  if (X < text.Left || X >= text.Right || Y < text.Top || Y >= text.Bottom) return;
  viewer_->GotoPage(ItemPage(item));
}

void TppOutlineViewer::ItemChange(TObject* Sender, TTreeNode* Node) {
  (void)Sender;
  // Selection changes made without the mouse, by the arrow keys for example, arrive here. A click
  // on the item already selected changes no selection and is served by ItemMouseDown.
  if (Node && viewer_ && ItemPage(Node) > 0) viewer_->GotoPage(ItemPage(Node));
}

void TppOutlineViewer::UpdateForPage(TppPage* aPage) {
  if (!aPage) return;
  // A selection left from another page would also keep ScrollToPage from moving the tree.
  if (Selected() && ItemPage(Selected()) != aPage->AbsolutePageNo()) SetSelected(nullptr);
  TppOutlineDrawCommand* command = OutlineOf(aPage);
  if (!command) return;
  completed_ = command->Completed();
  TppOutlineNode* root = command->Outline();
  const int nodes = root ? root->AbsoluteChildNodeCount() : 0;
  // With 12 nodes in the tree, a page carrying 12 or fewer keeps it, and one carrying 20 replaces
  // it.
  if (nodes > nodeCount_) {
    Rebuild(command);
    return;
  }
  if (!completed_) return;
  auto* first = root ? dynamic_cast<TppOutlineNode*>(root->GetFirstChild()) : nullptr;
  if (!root || !first || first->NodeType() == ntNoOutline) DisableHotTrack();
  // The outline became complete without growing, so no rebuild removes the closing line. It is the
  // last top-level item, recognised by the text Rebuild gave it.
  TTreeNode* last = Items()->GetFirstNode();
  while (last && last->GetNextSibling()) last = last->GetNextSibling();
  if (last && last->Text() == ppLoadStr(1045)) last->Delete();
}

void TppOutlineViewer::AddNodes(const TppOutlineNode* aNode, TTreeNode* aParent) {
  TTreeNode* item = aParent;
  // The root gets no item of its own; its children are added under aParent, which at the first
  // call is null and so means the top level.
  if (aNode->NodeType() != ntRoot) {
    item = Items()->AddChildObject(aParent, aNode->Caption(), PageData(aNode->PageReference()));
  }
  for (int i = 0; i < aNode->GetChildCount(); ++i)
    if (auto* child = dynamic_cast<TppOutlineNode*>(aNode->GetChildAt(i))) AddNodes(child, item);
}

void TppOutlineViewer::Rebuild(TppOutlineDrawCommand* aCommand) {
  Items()->BeginUpdate();
  try {
    Items()->Clear();
    TppOutlineNode* root = aCommand ? aCommand->Outline() : nullptr;
    if (root) AddNodes(root, nullptr);
    for (TTreeNode* item = Items()->GetFirstNode(); item; item = item->GetNext()) item->SetExpanded(true);
    // The filler lines below are left out of the count, which keeps it comparable with the
    // outline's own count in UpdateForPage.
    nodeCount_ = root ? root->AbsoluteChildNodeCount() : 0;
    completed_ = aCommand && aCommand->Completed();
    if (nodeCount_ > 0 && !completed_) {
      Items()->Add(nullptr, String());
      Items()->Add(nullptr, ppLoadStr(1045));
    }
  } catch (...) {
    // EndUpdate must match BeginUpdate on the failure path too, or the tree would stay frozen.
    Items()->EndUpdate();
    throw;
  }
  Items()->EndUpdate();
  if (nodeCount_ == 1 && completed_) DisableHotTrack();
}

void TppOutlineViewer::DisableHotTrack() {
  SetHotTrack(false);
  SetShowHint(false);
}

void TppOutlineViewer::ScrollToPage(Integer aPageNo) {
  if (Selected()) return;
  // GetNext walks parents before their children, so the first match is the topmost item for the
  // page.
  for (TTreeNode* item = Items()->GetFirstNode(); item; item = item->GetNext())
    if (ItemPage(item) == aPageNo) {
      SetTopItem(item);
      return;
    }
}

void TppOutlineViewer::Clear() {
  Items()->BeginUpdate();
  SetSelected(nullptr);
  Items()->Clear();
  Items()->EndUpdate();
  nodeCount_ = 0;
  completed_ = false;
  // The menu goes as well; AttachPopupMenu makes a new one when the outline is next offered.
  FreePopupMenu();
}

void TppOutlineViewer::FreePopupMenu() {
  TPopupMenu* menu = popupMenu_;
  if (!menu) return;
  // Forgotten and taken off both controls before the delete, so that neither keeps a pointer to a
  // freed menu.
  popupMenu_ = nullptr;
  if (viewer_ && viewer_->PopupMenu() == menu) viewer_->SetPopupMenu(nullptr);
  if (PopupMenu() == menu) SetPopupMenu(nullptr);
  delete menu;
}

void TppOutlineViewer::SetOutlineVisible(bool value) {
  if (embeddedFreed_) throw EDozudoDeduzuvError("TppOutlineViewer.Notification: Do not try to free the embedded walkie talkie.");
  // A call made from within SetVisible below returns here instead of nesting.
  if (updateLock_ > 0) return;
  ++updateLock_;
  TWinControl* host = viewer_ ? viewer_->Parent() : nullptr;
  // Windows locks one window at a time. The result is kept so that a lock that was not obtained is
  // not released either.
  const bool locked = host && host->HandleAllocated() && LockWindowUpdate(host->Handle());
  if (viewer_) viewer_->SetSuspended(true);
  try {
    SetVisible(value);
  } catch (...) {
    --updateLock_;
    if (locked) LockWindowUpdate(nullptr);
    if (viewer_) viewer_->SetSuspended(false);
    throw;
  }
  --updateLock_;
  if (locked) LockWindowUpdate(nullptr);
  // Hiding leaves the menu on the viewer, from which the outline can then be shown again.
  if (value) AttachPopupMenu();
  UpdateMenuCaptions();
  TraParamList params;
  params.AddParam("Visible", daBoolean, nullptr, String(), false, false);
  params.SetParamValue(0, &value);
  // The lock count is already back down, so a listener may change the visibility again. The viewer
  // is still suspended while listeners run.
  if (communicator_) communicator_->SendEventNotify(this, ppEvent::OutlineVisibilityChange, &params);
  if (viewer_) viewer_->SetSuspended(false);
}

void TppOutlineViewer::AttachPopupMenu() {
  if (!popupMenu_) {
    popupMenu_ = new TPopupMenu(this);
    // The order matters: UpdateMenuCaptions addresses these items by index 0, 1 and 2.
    const TNotifyEvent actions[] = {TNotifyEvent(this, &TppOutlineViewer::ToggleVisible),
                                    TNotifyEvent(this, &TppOutlineViewer::OpenAll),
                                    TNotifyEvent(this, &TppOutlineViewer::CollapseAll)};
    for (const TNotifyEvent& action : actions) {
      auto* item = new TMenuItem(popupMenu_);
      item->OnClick = action;
      popupMenu_->Items()->Add(item);
    }
    UpdateMenuCaptions();
  }
  if (viewer_) viewer_->SetPopupMenu(popupMenu_);
  SetPopupMenu(popupMenu_);
}

void TppOutlineViewer::UpdateMenuCaptions() {
  if (!popupMenu_) return;
  const bool visible = Visible();
  TMenuItem* items = popupMenu_->Items();
  // The first item names the opposite of the present state; the other two are disabled while the
  // tree is hidden.
  items->Items(0)->SetCaption(ppLoadStr(visible ? 1041 : 1042));
  items->Items(1)->SetCaption(ppLoadStr(1043));
  items->Items(2)->SetCaption(ppLoadStr(1044));
  items->Items(1)->SetEnabled(visible);
  items->Items(2)->SetEnabled(visible);
}

void TppOutlineViewer::LanguageChanged(TppOutlineDrawCommand* aCommand) {
  UpdateMenuCaptions();
  if (aCommand) aCommand->LanguageChanged();
}

void TppOutlineViewer::ToggleVisible(TObject* Sender) {
  (void)Sender;
  SetOutlineVisible(!Visible());
}

void TppOutlineViewer::OpenAll(TObject* Sender) {
  (void)Sender;
  Items()->BeginUpdate();
  for (TTreeNode* item = Items()->GetFirstNode(); item; item = item->GetNext()) item->SetExpanded(true);
  Items()->EndUpdate();
}

void TppOutlineViewer::CollapseAll(TObject* Sender) {
  (void)Sender;
  TTreeNode* first = Items()->GetFirstNode();
  if (!first) return;
  // A single report node at the top stays open: its children close.
  TTreeNode* next = first->GetNextSibling();
  // The blank filler line does not count as a second report. With one report the walk starts at
  // its children, with several at the reports themselves.
  TTreeNode* start = next && !next->Text().empty() ? first : first->GetFirstChild();
  for (TTreeNode* item = start; item; item = item->GetNextSibling()) item->Collapse(true);
}
