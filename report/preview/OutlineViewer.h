// TppOutlineViewer: the tree in the preview's left panel showing the outline carried by the page
// on screen (its TppOutlineDrawCommand). An item shows a node's caption and keeps its page;
// choosing an item shows that page. Pages arrive on demand, so the tree is rebuilt whenever the
// page shown carries a larger outline, and ends with "...more..." until the outline is
// complete. Showing or hiding it sends event 101 through its own communicator.
#pragma once

#include "platform/gui/TreeView.h"
#include "report/foundation/Communicator.h"

class TPopupMenu;
class TppOutlineDrawCommand;
class TppOutlineNode;
class TppPage;
class TppViewer;

class TppOutlineViewer : public TTreeView {
  KOVAR_CLASS(TppOutlineViewer, TTreeView)
  using OwnerType = TComponent;

  explicit TppOutlineViewer(TComponent* aOwner);
  ~TppOutlineViewer() override;

  TppViewer* Viewer() const { return viewer_; }
  // Linked by free notification; the page viewer's popup menu is taken off.
  void SetViewer(TppViewer* aViewer);
  // The preview that made the viewer; not owned.
  TObject* Preview = nullptr;
  // The viewer's own communicator: event 101 with the parameter Visible.
  TppCommunicator* Communicator() const { return communicator_; }

  // Clears a selection of another page, takes the page's completed flag and rebuilds when
  // the page's outline is larger than the one shown.
  void UpdateForPage(TppPage* aPage);
  // Without a selection, the first item of the page becomes the top item.
  void ScrollToPage(Integer aPageNo);
  void Clear();
  void Rebuild(TppOutlineDrawCommand* aCommand);
  bool GetOutlineVisible() const { return Visible(); }
  // Nothing while a change is under way; the page viewer does not render meanwhile.
  void SetOutlineVisible(bool value);
  // Made once, shared with the page viewer so that the outline can be shown again from it.
  void AttachPopupMenu();
  TPopupMenu* OutlinePopupMenu() const { return popupMenu_; }
  void LanguageChanged(TppOutlineDrawCommand* aCommand);

  // The number of outline nodes in the tree last built.
  int NodeCount() const { return nodeCount_; }
  bool Completed() const { return completed_; }
  // The page an item stands for; 0 for none.
  static Integer ItemPage(const TTreeNode* aItem);

  // ---- the popup menu's actions ----
  void ToggleVisible(TObject* Sender);
  void OpenAll(TObject* Sender);
  void CollapseAll(TObject* Sender);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Double-clicks and right button presses never reach the tree: items neither open nor
  // close on a double-click and the right button leaves the selection alone.
  void WndProc(TMessage& Message) override;

 private:
  void ItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ItemChange(TObject* Sender, TTreeNode* Node);
  void DisableHotTrack();
  void AddNodes(const TppOutlineNode* aNode, TTreeNode* aParent);
  void UpdateMenuCaptions();
  void FreePopupMenu();

  TppViewer* viewer_ = nullptr;
  TppCommunicator* communicator_ = nullptr;  // owned
  TPopupMenu* popupMenu_ = nullptr;          // owned; made on first use
  int nodeCount_ = 0;
  bool completed_ = false;
  int updateLock_ = 0;
  bool embeddedFreed_ = false;
};
