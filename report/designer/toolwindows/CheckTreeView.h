// TppCheckTreeView: a tree whose nodes carry a check box as their picture. A node's image (and
// selected image) is its check state: 0 unchecked, 1 checked, 2 and 3 the same disabled. A press
// on a node's picture toggles it; node texts cannot be edited.
//
// The check tree (`TppCheckTreeView`) keeps a node's check state as its picture index (0, 1; 2, 3
// the same greyed), so disabling the tree moves every node by 2 and enabling brings the checks back
// as they were; its four pictures are drawn in code and registered by name.
#pragma once

#include "platform/gui/TreeView.h"

class TCustomImageList;

class TppCheckTreeView : public TTreeView {
  KOVAR_CLASS(TppCheckTreeView, TTreeView)
  using OwnerType = TComponent;

  explicit TppCheckTreeView(TComponent* aOwner);
  ~TppCheckTreeView() override;

  static void SetChecked(TTreeNode* aNode, bool aChecked);
  // Checked whether enabled or not.
  static bool IsChecked(const TTreeNode* aNode);
  // Moves every node to its enabled or disabled picture, then enables or disables the tree.
  void SetEnabled(bool value) override;

  TNotifyEvent OnCheckChanged;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  void RefuseEditing(TObject* Sender, TTreeNode* Node, bool& AllowEdit);
  TCustomImageList* checkImages_ = nullptr;  // owned as a component
};

// The four check pictures by name ("UNCHECKED", "CHECKED", "DUNCHECKED", "DCHECKED").
void RegisterCheckTreePictures();
