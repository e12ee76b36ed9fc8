// TdaLinkManager: the master/detail links of the data page's views as lines between their windows.
// It owns the visual links (VisualLink.h), the colour pool of the linkable views (LinkColorPool.h)
// and the drag hint (VisualLinkHint.h); it selects a line on a click, deletes the selected link on
// Delete, opens the link dialog on a double click, and turns a field dragged from one view's list
// onto another's into a link. While a drag runs, the application's message handler is its own; the
// one before comes back when the drag ends.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "report/dataaccess/design/LinkColorPool.h"
#include "report/foundation/Communicator.h"

class TPaintBox;
class TScrollBox;
class TppDataDictionary;
class TdaCustomDataView;
class TdaDataManager;
class TdaDataModule;
class TdaDataView;
class TdaDataViewToolWin;
class TdaQueryDataView;
class TdaVisualLink;
class TdaVisualLinkHint;

class TdaLinkManager : public TppCommunicator {
  KOVAR_CLASS(TdaLinkManager, TppCommunicator)

  explicit TdaLinkManager(TdaDataManager* aDataPage);
  ~TdaLinkManager() override;

  // The paint box's painting, click and double click become the links'.
  void SetWorkspace(TScrollBox* aScrollBox, TPaintBox* aPaintBox);
  void SetDataModule(TdaDataModule* aModule);
  TdaDataModule* DataModule() const { return dataModule_; }

  // ---- the lines ----
  // All lines again, from the module's views and the page's windows in the same order.
  void CreateVisualLinks();
  void CreateLinksOfView(TdaCustomDataView* aView, TdaDataViewToolWin* aWindow);
  // Keeps the lines of the view's current field pairs, makes the missing and removes the rest.
  // One line per linked field pair of each detail view: the lines whose pair and master window
  // still hold are kept, and a removed selected line is deselected first.
  void SyncLinksOfView(TdaCustomDataView* aView);
  // A colour for a new linkable view, and its links to the others by the dictionary's joins.
  // Linked by the dictionary's joins when the settings use one; a deleted view's colour goes back
  // to the pool (ReturnColor).
  void NewDataViewLinks(TdaCustomDataView* aView, TppDataDictionary* aDictionary);
  void ReturnColor(TdaCustomDataView* aView);
  // The lines of the view and of every view it leads.
  void RemoveLinksOfView(TdaDataView* aView);
  // The view's link dialog over its candidate masters; its lines and tools follow.
  void EditLinks(TdaCustomDataView* aView);
  void LanguageChanged(Integer aLanguageIndex);

  int LinkCount() const { return static_cast<int>(links_.size()); }
  TdaVisualLink* Links(int aIndex) const { return links_.at(static_cast<std::size_t>(aIndex)).get(); }
  TdaVisualLink* SelectedLink() const { return selectedLink_; }
  void SelectLink(TdaVisualLink* aLink);
  const TdaLinkColorPool& ColorPool() const { return colorPool_; }

  // ---- the drag ----
  bool Dragging() const { return dragging_; }
  TdaVisualLinkHint* Hint() const { return hint_; }
  TdaDataView* TargetView() const { return targetView_; }
  const String& TargetField() const { return targetField_; }

  // The windows' events.
  void LinkChangeEvent(TdaDataViewToolWin* aWindow);
  void FieldMouseDownEvent(TdaDataViewToolWin* aWindow);
  // Delete, on the workspace or a field list, removes the selected line's pair from the detail
  // view.
  void DeleteKeyDown(TObject* aSender, Word aKey, TShiftState aShift);
  // The drag begins in a window's field list; from then until it ends the application's message
  // handler is the manager's (the one before is kept and put back), and the pointer follows
  // (platform/gui/PointerFollowing.h), so the list under the pointer hears the moves and reports
  // the drop, not the list pressed. The hint follows the pointer 5 right and 20 down and names the
  // master only over a view that can lead the source.
  void BeginLinkDrag(TdaDataViewToolWin* aWindow, TdaDataView* aView, const String& aField);
  void DragOver(TdaDataViewToolWin* aWindow, TdaDataView* aView, const String& aField);
  // A release over a field list lets that list report the drop: the source view's AddLink refuses
  // what it must, and the module is marked modified either way. Esc or the right button cancels. A
  // release anywhere but over a field list ends the drag there, so no drag stays armed for a later
  // release over a list to link its old source; a drag also ends when its window or view goes.
  void Drop(TdaDataViewToolWin* aWindow, TdaDataView* aView, const String& aField);

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 protected:
  // The hint, the workspace and the drag's window are forgotten when they go.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void RemoveLinks(const std::vector<TdaVisualLink*>& aLinks);
  void NewVisualLink(TColor aColor, TdaDataViewToolWin* aMasterWindow, TdaDataViewToolWin* aDetailWindow,
                     const String& aMasterField, const String& aDetailField, int aIndex);
  TdaDataViewToolWin* WindowOf(TdaDataView* aView) const;
  std::vector<TdaCustomDataView*> MasterCandidates(TdaCustomDataView* aView) const;
  void UpdateDataViewTools();
  void MarkModuleModified();
  TdaVisualLink* LinkAtCursor() const;

  // The paint box's handlers.
  void PaintLinks(TObject* Sender);
  void ClickLinks(TObject* Sender);
  void DoubleClickLinks(TObject* Sender);
  // A line that moved repaints the lines its box crosses; a full paint of the workspace draws every
  // line without erasing.
  void RepairOverlaps(TObject* Sender);
  void WorkspaceKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  // The drag.
  void UpdateHint();
  void DragMessage(TMsg& Msg, bool& Handled);
  void WorkspaceMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  // Hook and hint put back; the drag may still wait for the window under the pointer's drop.
  void EndDrag();
  // Nothing more will come of the drag.
  void ForgetDrag();
  bool IsDropTarget(HWND aWindow) const;
  // Why the dragged detail field cannot link to the master field (fields of different kinds),
  // empty when it can.
  String TypeRefusal(TdaQueryDataView* aDetail, TdaDataView* aMaster, const String& aMasterField) const;

  TdaDataManager* dataPage_;
  TdaDataModule* dataModule_ = nullptr;
  TScrollBox* scrollBox_ = nullptr;
  TPaintBox* paintBox_ = nullptr;
  std::vector<std::unique_ptr<TdaVisualLink>> links_;
  TdaVisualLink* selectedLink_ = nullptr;
  TdaLinkColorPool colorPool_;
  Integer languageIndex_ = 0;
  TdaVisualLinkHint* hint_ = nullptr;  // owned, on the scroll box

  bool dragging_ = false;
  bool hooked_ = false;
  TMessageEvent savedMessageHook_;
  TdaDataViewToolWin* sourceWindow_ = nullptr;
  TdaDataView* sourceView_ = nullptr;
  String sourceField_;
  TdaDataView* targetView_ = nullptr;
  String targetField_;
};
