/*
 * Draws the master/detail links of a data page's views as lines between their tool windows, and
 * turns a field dragged from one window's list onto another's into a new link. The views hold the
 * links. The lines in links_ mirror them, so edits go to the view first and SyncLinksOfView then
 * brings the lines into step. A drag runs from BeginLinkDrag through DragOver and DragMessage to
 * Drop. It closes in two stages: EndDrag puts back the hooks and hides the hint, then ForgetDrag
 * drops the source that Drop still needs. The second stage must not come first, because EndDrag
 * does nothing once dragging_ is false.
 */
#include "report/dataaccess/design/LinkManager.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/gui/Keyboard.h"
#include "platform/gui/Messages.h"
#include "platform/gui/PointerFollowing.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/StringList.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/Link.h"
#include "report/dataaccess/QueryDataView.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/VisualLink.h"
#include "report/dataaccess/design/VisualLinkHint.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/MessageDialog.h"

TdaLinkManager::TdaLinkManager(TdaDataManager* aDataPage) : TppCommunicator(nullptr), dataPage_(aDataPage) {}

// The order matters: a running drag gives back the application's message handler first, and the
// key handler comes off the scroll box while the selection is still known. The workspace and the
// module are let go last, through their setters, which also withdraw the notifications.
TdaLinkManager::~TdaLinkManager() {
  EndDrag();
  ForgetDrag();
  if (selectedLink_ && scrollBox_) scrollBox_->OnKeyDown = nullptr;
  selectedLink_ = nullptr;
  links_.clear();
  // hint_ is emptied and its notification withdrawn before the delete, so Notification is not
  // called back for it during destruction.
  if (TdaVisualLinkHint* hint = std::exchange(hint_, nullptr)) {
    hint->RemoveFreeNotification(this);
    delete hint;
  }
  SetWorkspace(nullptr, nullptr);
  SetDataModule(nullptr);
}

void TdaLinkManager::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == hint_) hint_ = nullptr;
  if (AComponent == paintBox_) paintBox_ = nullptr;
  if (AComponent == scrollBox_) scrollBox_ = nullptr;
  // sourceWindow_ is cleared before the drag is ended, so that neither SetDragging in EndDrag nor
  // RemoveFreeNotification in ForgetDrag is called on a window being destroyed.
  if (AComponent == sourceWindow_) {
    // The drag's window is going: nothing can come of the drag any more.
    sourceWindow_ = nullptr;
    EndDrag();
    ForgetDrag();
  }
}

// The module is held by a plain pointer, so it is dropped here when it announces its removal;
// later calls then find null and do nothing.
void TdaLinkManager::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator == dataModule_) dataModule_ = nullptr;
}

// Takes the handlers and notifications off the old boxes before hooking the new ones. Passing null
// for both only detaches, which is how the destructor uses it. With a null paint box the scroll
// box is still taken on.
void TdaLinkManager::SetWorkspace(TScrollBox* aScrollBox, TPaintBox* aPaintBox) {
  if (paintBox_) {
    paintBox_->OnPaint = nullptr;
    paintBox_->OnClick = nullptr;
    paintBox_->OnDblClick = nullptr;
    paintBox_->RemoveFreeNotification(this);
  }
  if (scrollBox_) scrollBox_->RemoveFreeNotification(this);
  scrollBox_ = aScrollBox;
  paintBox_ = aPaintBox;
  if (scrollBox_) scrollBox_->FreeNotification(this);
  if (!paintBox_) return;
  paintBox_->FreeNotification(this);
  paintBox_->OnPaint = TNotifyEvent(this, &TdaLinkManager::PaintLinks);
  paintBox_->OnClick = TNotifyEvent(this, &TdaLinkManager::ClickLinks);
  paintBox_->OnDblClick = TNotifyEvent(this, &TdaLinkManager::DoubleClickLinks);
}

void TdaLinkManager::SetDataModule(TdaDataModule* aModule) {
  if (aModule == dataModule_) return;
  if (dataModule_) RemoveNotify(dataModule_);
  dataModule_ = aModule;
  if (!dataModule_) return;
  AddNotify(dataModule_);
  // Only a module without views starts the colours afresh here. For one that has views,
  // CreateVisualLinks resets the pool and marks the colours they already carry.
  if (dataModule_->DataViewCount() == 0) colorPool_.Reset();
}

// Null when the view or the page is null, so callers test the result instead of their arguments.
TdaDataViewToolWin* TdaLinkManager::WindowOf(TdaDataView* aView) const {
  return aView && dataPage_ ? dataPage_->GetWindowForDataView(aView) : nullptr;
}

std::vector<TdaCustomDataView*> TdaLinkManager::MasterCandidates(TdaCustomDataView* aView) const {
  std::vector<TdaCustomDataView*> candidates;
  if (dataModule_ && aView) dataModule_->GetMasterCandidates(candidates, aView);
  return candidates;
}

void TdaLinkManager::UpdateDataViewTools() {
  if (dataPage_) dataPage_->UpdateDataViewTools();
}

void TdaLinkManager::MarkModuleModified() {
  if (dataModule_) dataModule_->SetModified(true);
}

// The index is kept because the hint is made only at the first drag; BeginLinkDrag hands it on
// then.
void TdaLinkManager::LanguageChanged(Integer aLanguageIndex) {
  languageIndex_ = aLanguageIndex;
  if (hint_) hint_->LanguageChanged(aLanguageIndex);
}

// ---- the lines ----

void TdaLinkManager::CreateVisualLinks() {
  if (!dataModule_) return;
  // Lines of windows opened before go with them; any left would be drawn twice.
  std::vector<TdaVisualLink*> old;
  for (const auto& link : links_) old.push_back(link.get());
  RemoveLinks(old);
  colorPool_.Reset();
  for (int i = 0; i < dataModule_->DataViewCount(); ++i) {
    TdaCustomDataView* view = dataModule_->GetDataView(i);
    // Views that cannot be linked take no colour from the pool and get no lines.
    if (!view || !view->IsLinkable()) continue;
    colorPool_.MarkUsed(static_cast<TColor>(view->GetLinkColor()));
    CreateLinksOfView(view, WindowOf(view));
  }
}

// A line needs a window at both ends, so nothing is made while the view has no master or either
// window is absent. Field names are paired by position up to the shorter list: three master names
// against two detail names give two lines, with Index 0 and 1.
void TdaLinkManager::CreateLinksOfView(TdaCustomDataView* aView, TdaDataViewToolWin* aWindow) {
  if (!aView || !aWindow || !aView->MasterDataView()) return;
  TdaDataViewToolWin* masterWindow = WindowOf(aView->MasterDataView());
  if (!masterWindow) return;
  TStringList masterNames, detailNames;
  aView->GetLinkFieldNames(masterNames, detailNames);
  for (int i = 0; i < masterNames.Count() && i < detailNames.Count(); ++i)
    NewVisualLink(static_cast<TColor>(aView->GetFieldLinkColor(detailNames.Strings(i))), masterWindow, aWindow,
                  masterNames.Strings(i), detailNames.Strings(i), i);
  if (paintBox_ && masterNames.Count() > 0) paintBox_->Invalidate();
}

void TdaLinkManager::NewVisualLink(TColor aColor, TdaDataViewToolWin* aMasterWindow, TdaDataViewToolWin* aDetailWindow,
                                   const String& aMasterField, const String& aDetailField, int aIndex) {
  auto link = std::make_unique<TdaVisualLink>(paintBox_, scrollBox_);
  link->SetMasterWindow(aMasterWindow);
  link->MasterField = aMasterField;
  link->SetDetailWindow(aDetailWindow);
  link->DetailField = aDetailField;
  link->Index = aIndex;
  link->SetColor(aColor);
  // OnChange is hooked after the setters, so nothing they report reaches RepairOverlaps before the
  // line is complete.
  link->OnChange = TNotifyEvent(this, &TdaLinkManager::RepairOverlaps);
  links_.push_back(std::move(link));
}

// Matches existing lines to the view's field pairs by name, not by position, so a line that
// survives keeps its object and its selection. For example, with pairs A-A at 0 and B-B at 1,
// removing A-A leaves the B-B line in place with its Index changed to 0, while the A-A line is
// removed.
void TdaLinkManager::SyncLinksOfView(TdaCustomDataView* aView) {
  TdaDataViewToolWin* window = WindowOf(aView);
  if (!window) return;
  std::vector<TdaVisualLink*> gathered;
  // Each pair maps to a list because the same two fields may be linked twice; every match takes
  // one line off the front.
  std::map<std::pair<String, String>, std::vector<TdaVisualLink*>> byFields;
  for (const auto& link : links_)
    if (link->DetailWindow() == window) {
      gathered.push_back(link.get());
      byFields[{link->MasterField, link->DetailField}].push_back(link.get());
    }
  std::set<TdaVisualLink*> kept;
  // Without a master, or without a window for it, nothing is kept and all the view's lines go.
  if (TdaDataViewToolWin* masterWindow = WindowOf(aView->MasterDataView())) {
    TStringList masterNames, detailNames;
    aView->GetLinkFieldNames(masterNames, detailNames);
    bool created = false;
    for (int i = 0; i < masterNames.Count() && i < detailNames.Count(); ++i) {
      const String& masterField = masterNames.Strings(i);
      const String& detailField = detailNames.Strings(i);
      auto same = byFields.find({masterField, detailField});
      if (same != byFields.end() && !same->second.empty()) {
        TdaVisualLink* link = same->second.front();
        link->Index = i;
        // A line with the right fields but another master window is not kept: a new one is made
        // below and the old one is removed with the rest.
        if (link->MasterWindow() == masterWindow) {
          kept.insert(link);
          same->second.erase(same->second.begin());
          continue;
        }
      }
      NewVisualLink(static_cast<TColor>(aView->GetFieldLinkColor(detailField)), masterWindow, window, masterField,
                    detailField, i);
      created = true;
    }
    if (created && paintBox_) paintBox_->Invalidate();
  }
  // Lines made in this call were never gathered, so only old lines that matched nothing remain to
  // be removed.
  gathered.erase(std::remove_if(gathered.begin(), gathered.end(), [&](TdaVisualLink* link) { return kept.count(link) > 0; }),
                 gathered.end());
  RemoveLinks(gathered);
}

// Moves the doomed lines out of links_ before touching them, so a repaint set off by hiding one
// walks only the surviving lines. The order of the survivors is preserved.
void TdaLinkManager::RemoveLinks(const std::vector<TdaVisualLink*>& aLinks) {
  if (aLinks.empty()) return;
  const std::set<TdaVisualLink*> doomed(aLinks.begin(), aLinks.end());
  std::vector<std::unique_ptr<TdaVisualLink>> kept, taken;
  for (auto& link : links_) (doomed.count(link.get()) ? taken : kept).push_back(std::move(link));
  links_ = std::move(kept);
  for (const auto& link : taken) {
    link->SetVisible(false);
    // The selection goes before the link does.
    if (link.get() == selectedLink_) SelectLink(nullptr);
  }
  taken.clear();
  if (paintBox_) paintBox_->Invalidate();
}

void TdaLinkManager::RemoveLinksOfView(TdaDataView* aView) {
  if (!aView) return;
  // The views are held by plain pointers without a notification of their own, so a drag that
  // involves this view must end before the view goes.
  if (aView == sourceView_ || aView == targetView_) {
    EndDrag();
    ForgetDrag();
  }
  TdaDataViewToolWin* window = WindowOf(aView);
  std::vector<TdaVisualLink*> doomed;
  for (const auto& link : links_) {
    TdaDataViewToolWin* detail = link->DetailWindow();
    TdaDataView* detailView = detail ? detail->DataView() : nullptr;
    // Three cases: the view is the detail by its window, it is the master by the detail view's own
    // record, or it is the master by its window. The second still works when the view's own window
    // can no longer be found.
    if ((window && detail == window) || (detailView && detailView->MasterDataView() == aView) ||
        (window && link->MasterWindow() == window))
      doomed.push_back(link.get());
  }
  RemoveLinks(doomed);
}

// Any linkable view gets a colour, but only query views are linked by the dictionary, and only
// against candidates that are query views too.
void TdaLinkManager::NewDataViewLinks(TdaCustomDataView* aView, TppDataDictionary* aDictionary) {
  if (!aView || !aView->IsLinkable()) return;
  aView->SetLinkColor(colorPool_.Allocate());
  auto* query = dynamic_cast<TdaQueryDataView*>(aView);
  const std::vector<TdaCustomDataView*> candidates = MasterCandidates(aView);
  if (!query || candidates.empty()) return;
  std::vector<TdaQueryDataView*> linked;
  for (TdaCustomDataView* candidate : candidates)
    if (auto* other = dynamic_cast<TdaQueryDataView*>(candidate)) linked.push_back(other);
  query->LinkByDictionary(linked, aDictionary);
  for (TdaQueryDataView* view : linked) SyncLinksOfView(view);
}

void TdaLinkManager::ReturnColor(TdaCustomDataView* aView) {
  if (aView) colorPool_.Free(static_cast<TColor>(aView->GetLinkColor()));
}

void TdaLinkManager::EditLinks(TdaCustomDataView* aView) {
  auto* query = dynamic_cast<TdaQueryDataView*>(aView);
  if (!query) return;
  const std::vector<TdaCustomDataView*> candidates = MasterCandidates(aView);
  // Without candidates the dialog is skipped, but the lines and tools are still brought up to
  // date.
  if (!candidates.empty()) query->EditLinks(candidates);
  SyncLinksOfView(aView);
  UpdateDataViewTools();
  MarkModuleModified();
}

// ---- the paint box ----

void TdaLinkManager::PaintLinks(TObject*) {
  // The whole box is painted afresh: drawing each line is enough, and erasing one where it was
  // would wipe the lines drawn before it.
  for (const auto& link : links_)
    if (link->Visible()) link->Paint();
}

// The sender is left out because it has drawn itself; only visible lines that overlap it are
// redrawn.
void TdaLinkManager::RepairOverlaps(TObject* Sender) {
  auto* changed = dynamic_cast<TdaVisualLink*>(Sender);
  if (!changed) return;
  for (const auto& link : links_)
    if (link.get() != changed && link->Visible() && link->Overlaps(changed)) link->Redraw();
}

// Works in screen coordinates. The first hit in links_ wins, so where lines cross, the one made
// earlier is picked.
TdaVisualLink* TdaLinkManager::LinkAtCursor() const {
  TPoint at;
  GetCursorPos(at);
  for (const auto& link : links_)
    if (link->Visible() && link->HitTest(at.X, at.Y)) return link.get();
  return nullptr;
}

// A click away from every line finds null and so clears the selection.
void TdaLinkManager::ClickLinks(TObject*) { SelectLink(LinkAtCursor()); }

// The scroll box listens for keys only while a line is selected. Selecting the same line again
// skips the clearing step. The line being replaced must still exist here, which is why RemoveLinks
// calls this before it destroys anything.
void TdaLinkManager::SelectLink(TdaVisualLink* aLink) {
  if (selectedLink_ && selectedLink_ != aLink) {
    selectedLink_->SetSelected(false);
    if (scrollBox_) scrollBox_->OnKeyDown = nullptr;
  }
  selectedLink_ = aLink;
  if (!aLink) return;
  aLink->SetSelected(true);
  if (scrollBox_) scrollBox_->OnKeyDown = TKeyEvent(this, &TdaLinkManager::WorkspaceKeyDown);
}

// The key is handed on by value, so it stays unchanged for the caller.
void TdaLinkManager::WorkspaceKeyDown(TObject* Sender, Word& Key, TShiftState Shift) { DeleteKeyDown(Sender, Key, Shift); }

void TdaLinkManager::DeleteKeyDown(TObject*, Word aKey, TShiftState) {
  if (aKey != VK_DELETE || !selectedLink_) return;
  TdaDataViewToolWin* detail = selectedLink_->DetailWindow();
  auto* view = dynamic_cast<TdaQueryDataView*>(detail ? detail->DataView() : nullptr);
  if (!view) return;
  // The view reports its link change, and its lines follow through its window.
  view->RemoveLink(selectedLink_->Index);
  MarkModuleModified();
}

// Does nothing away from a line, or when the line's detail window does not show a query view.
void TdaLinkManager::DoubleClickLinks(TObject*) {
  TdaVisualLink* link = LinkAtCursor();
  TdaDataViewToolWin* detail = link ? link->DetailWindow() : nullptr;
  auto* view = dynamic_cast<TdaQueryDataView*>(detail ? detail->DataView() : nullptr);
  if (!view) return;
  view->EditLinks(MasterCandidates(view));
  SyncLinksOfView(view);
  UpdateDataViewTools();
}

// ---- the windows' events ----

void TdaLinkManager::LinkChangeEvent(TdaDataViewToolWin* aWindow) {
  if (!aWindow || !aWindow->DataView()) return;
  SyncLinksOfView(aWindow->DataView());
  UpdateDataViewTools();
}

// Pressing in a field list clears the line selection, which also takes the key handler off the
// scroll box.
void TdaLinkManager::FieldMouseDownEvent(TdaDataViewToolWin*) { SelectLink(nullptr); }

// ---- the drag ----

void TdaLinkManager::BeginLinkDrag(TdaDataViewToolWin* aWindow, TdaDataView* aView, const String& aField) {
  if (!scrollBox_) return;
  if (!hint_) {
    hint_ = new TdaVisualLinkHint(nullptr);
    hint_->FreeNotification(this);
    hint_->SetParent(scrollBox_);
    hint_->LanguageChanged(languageIndex_);
  }
  if (sourceWindow_ && sourceWindow_ != aWindow) sourceWindow_->RemoveFreeNotification(this);
  sourceWindow_ = aWindow;
  // The notification lets the drag be cancelled if this window is destroyed before the release.
  if (sourceWindow_) sourceWindow_->FreeNotification(this);
  sourceView_ = aView;
  sourceField_ = aField;
  targetView_ = nullptr;
  targetField_.clear();
  dragging_ = true;
  UpdateHint();
  hint_->Show();
  hint_->BringToFront();
  scrollBox_->OnMouseMove = TMouseMoveEvent(this, &TdaLinkManager::WorkspaceMouseMove);
  // The paint box covers the workspace, so the moves over it are its own.
  if (paintBox_) paintBox_->OnMouseMove = TMouseMoveEvent(this, &TdaLinkManager::WorkspaceMouseMove);
  // The guard matters when a drag starts while the hook is still in place: saving again would
  // store this manager's own handler as the one to put back.
  if (!hooked_) {
    savedMessageHook_ = Application->OnMessage;
    Application->OnMessage = TMessageEvent(this, &TdaLinkManager::DragMessage);
    hooked_ = true;
  }
  // The windows under the pointer hear the moves and the release, not the pressed list.
  BeginPointerFollowing();
}

void TdaLinkManager::DragOver(TdaDataViewToolWin*, TdaDataView* aView, const String& aField) {
  auto* view = dynamic_cast<TdaCustomDataView*>(aView);
  // A target is accepted only if it can lead the source: not the source itself, not a view that
  // already has the source as its master, which would close a circle, and one that can be a master
  // at all.
  if (!sourceView_ || !view || view == sourceView_ || view->HasMaster(sourceView_) || !view->CanBeMaster()) return;
  targetView_ = view;
  targetField_ = aField;
  UpdateHint();
}

// A move over the bare workspace means no field list is under the pointer, so the hint stops
// naming a master.
void TdaLinkManager::WorkspaceMouseMove(TObject*, TShiftState, Integer, Integer) {
  targetView_ = nullptr;
  targetField_.clear();
  UpdateHint();
}

void TdaLinkManager::UpdateHint() {
  auto* source = dynamic_cast<TdaCustomDataView*>(sourceView_);
  if (!hint_ || !source) return;
  const String master = targetView_ && !targetField_.empty() ? targetView_->GetDescription() : String();
  hint_->ShowLink(source->GetDescription(), sourceField_, master, targetField_,
                  static_cast<TColor>(source->GetLinkColor()));
}

// True only if the window handle belongs to the field list of one of the page's windows and that
// window's view can be linked. Other controls, and handles with no control behind them, give
// false.
bool TdaLinkManager::IsDropTarget(HWND aWindow) const {
  TWinControl* control = FindControl(aWindow);
  if (!control || !dataPage_) return false;
  for (int i = 0; i < dataPage_->Windows().Count(); ++i) {
    TdaDataViewToolWin* window = dataPage_->Windows().GetWindow(i);
    if (static_cast<TWinControl*>(window->FieldList()) == control) return window->DataView() && window->DataView()->IsLinkable();
  }
  return false;
}

// Sees messages before they are dispatched. Cancelling by right button or Esc sets Handled, so no
// control receives that message; the left button's release is left unhandled, because the field
// list must still get it to report the drop.
void TdaLinkManager::DragMessage(TMsg& Msg, bool& Handled) {
  switch (Msg.message) {
    case WM_MOUSEMOVE:
      if (hint_ && scrollBox_) {
        TPoint at;
        GetCursorPos(at);
        // The hint lives on the scroll box, so the screen position is converted first: a pointer
        // at client 100, 50 puts the hint at 105, 70.
        at = scrollBox_->ScreenToClient(at);
        hint_->SetBounds(at.X + 5, at.Y + 20, hint_->Width(), hint_->Height());
      }
      break;
    case WM_LBUTTONUP: {
      // A field list under the pointer reports the drop; anywhere else the drag ends here.
      const bool dropTarget = IsDropTarget(Msg.hwnd);
      // After this dragging_, sourceView_ and sourceField_ are still set, and that is what lets
      // the coming Drop make the link.
      EndDrag();
      if (!dropTarget) ForgetDrag();
      break;
    }
    case WM_RBUTTONDOWN:
      EndDrag();
      ForgetDrag();
      Handled = true;
      break;
    case WM_KEYUP:
      if (Msg.wParam != VK_ESCAPE) break;
      EndDrag();
      ForgetDrag();
      Handled = true;
      break;
    default:
      break;
  }
}

void TdaLinkManager::Drop(TdaDataViewToolWin*, TdaDataView* aView, const String& aField) {
  if (dragging_) {
    // The view refuses an empty field, a missing master, itself and a master that follows it.
    if (auto* source = dynamic_cast<TdaQueryDataView*>(sourceView_)) {
      // The check reads sourceField_, so it has to run before ForgetDrag.
      if (const String refusal = TypeRefusal(source, aView, aField); !refusal.empty()) {
        // The drag is closed before the message box opens, since the box runs its own message loop
        // and must not find a drag still pending. No link is added and the module is not marked.
        EndDrag();
        ForgetDrag();
        ppShowMessageDialog(String(), refusal, mtWarning, TMsgDlgButtons{mbOK});
        return;
      }
      source->AddLink(aView, aField, sourceField_);
      SyncLinksOfView(source);
    }
    UpdateDataViewTools();
    MarkModuleModified();
  }
  EndDrag();
  ForgetDrag();
}

// Objects only when both fields are found and their types cannot be linked. A view that is not a
// query, a missing SQL object or an unknown alias gives an empty string, which leaves the decision
// to AddLink.
String TdaLinkManager::TypeRefusal(TdaQueryDataView* aDetail, TdaDataView* aMaster, const String& aMasterField) const {
  auto* master = dynamic_cast<TdaQueryDataView*>(aMaster);
  if (!master || !master->SQL() || !aDetail->SQL()) return String();
  TdaField* masterField = master->SQL()->FindFieldByAlias(aMasterField);
  TdaField* detailField = aDetail->SQL()->FindFieldByAlias(sourceField_);
  if (!masterField || !detailField || daLinkableTypes(masterField->DataType(), detailField->DataType())) return String();
  return daUnlinkableTypesMessage(masterField, detailField);
}

// Can run twice for one drag, at the button's release and again from Drop, because dragging_ stays
// true until ForgetDrag. The hooked_ test keeps the second run from overwriting the restored
// handler with the emptied saved one.
void TdaLinkManager::EndDrag() {
  if (!dragging_) return;
  if (hooked_) {
    Application->OnMessage = savedMessageHook_;
    savedMessageHook_ = TMessageEvent();
    hooked_ = false;
  }
  EndPointerFollowing();
  if (scrollBox_) scrollBox_->OnMouseMove = nullptr;
  if (paintBox_) paintBox_->OnMouseMove = nullptr;
  if (hint_) hint_->Hide();
  if (sourceWindow_) sourceWindow_->SetDragging(false);
  targetView_ = nullptr;
  targetField_.clear();
}

// Clears dragging_, after which a late Drop adds nothing. It can be called with no drag running.
void TdaLinkManager::ForgetDrag() {
  dragging_ = false;
  if (sourceWindow_) sourceWindow_->RemoveFreeNotification(this);
  sourceWindow_ = nullptr;
  sourceView_ = nullptr;
  sourceField_.clear();
}
