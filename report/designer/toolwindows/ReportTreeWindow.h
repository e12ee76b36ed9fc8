// TppReportTreeWindow: the designer's tool window of a report's outline (main report and
// subreports) above its object outline (bands, groups, components). It keeps both trees and
// their selections in step with the designer and renames objects through their nodes.
//
// `TppReportTreeWindow` (`report/designer/toolwindows/ReportTreeWindow.h`) shows the report outline (100 high,
// above a splitter) only while the report has subreports, and the object outline with band captions
// and group descriptions. Its own selecting (the designer's `SelectObject` and `SelectReport`,
// nodes added and removed, rebuilds) runs with sync off, so only a user's choice fires the object-
// or report-selected event. Around a dock change the window's recreation events save both trees'
// open nodes and selections in slots 0 and 1 of its tree states, empty the trees and rebuild and
// restore them. A child report's node is renamed through its subreport; a name the component
// refuses or makes unique is reported as a status message and the node shows the name the component
// has.
#pragma once

#include <memory>

#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/designer/docks/ToolWindow.h"

class TppBevel;
class TppClassImageList;
class TppCustomReport;
class TppReportObjectTreeBuilder;
class TppReportOutlineTreeBuilder;

class TppReportTreeWindow : public TppToolWindow {
  KOVAR_CLASS(TppReportTreeWindow, TppToolWindow)

  explicit TppReportTreeWindow(TComponent* AOwner);
  ~TppReportTreeWindow() override;

  void SetReport(TppCustomReport* aReport);
  TppCustomReport* Report() const { return report_; }
  // The designer's selection: selects the node without telling the designer back.
  void SelectObject(TObject* aComponent);
  void SelectReport(TppCustomReport* aReport);
  TObject* GetSelectedObject() const;
  TObject* GetSelectedReport() const;
  // Keep the trees in step with objects the designer added, removed or renamed.
  void AddReportNode(TObject* aChildReport);
  void RemoveReportNode(TObject* aChildReport);
  void AddObjectNode(TObject* aObject);
  void RemoveObjectNode(TObject* aObject);
  void ObjectRenamed(TObject* aObject);
  // Rebuilds both outlines, the report outline keeping its selection.
  void Refresh();
  // Either outline or both (report outline on top); neither means the object outline.
  void ShowTrees(bool aReportOutline, bool aObjectOutline);
  bool TitleBarVisible() const { return titleBarVisible_; }
  void SetTitleBarVisible(bool aVisible);

  void SetLanguageIndex(Integer aLanguageIndex) override;
  // Section "ReportOutline", key "TitleBarVisible".
  void LoadSettings(TppIniStorage* aStorage) override;
  void SaveSettings(TppIniStorage* aStorage) override;

  // Around a change of parent: the trees' open nodes and selections are kept while emptied.
  void SaveAndClearTrees(TObject* Sender);
  void RestoreTrees(TObject* Sender);

  TNotifyEvent OnObjectSelected;
  TNotifyEvent OnReportSelected;
  TppStatusMessageEvent OnStatusMessage;

  TppReportTreeView* ObjectTree() const { return objectTree_; }
  TppReportTreeView* OutlineTree() const { return outlineTree_; }
  TPanel* ObjectPanel() const { return objectPanel_; }
  TPanel* OutlinePanel() const { return outlinePanel_; }
  TppBevel* ObjectCaption() const { return objectCaption_; }
  TppBevel* OutlineCaption() const { return outlineCaption_; }
  TSplitter* Splitter() const { return splitter_; }
  TPopupMenu* Popup() const { return popupMenu_; }

 private:
  void TreeChange(TObject* Sender, TTreeNode* aNode);
  void TreeEditing(TObject* Sender, TTreeNode* aNode, bool& aAllowEdit);
  void TreeEdited(TObject* Sender, TTreeNode* aNode, String& aText);
  void HelpRequested(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp);
  void PopupShowing(TObject* Sender);
  void ReportOutlineClick(TObject* Sender);
  void ObjectOutlineClick(TObject* Sender);
  void ShowTitleClick(TObject* Sender);
  void RenameClick(TObject* Sender);
  // The tree with the focus, the object outline first; null when neither has it.
  TppReportTreeView* FocusedTree() const;
  void BuildPanel(TPanel*& aPanel, TppBevel*& aCaption, TppReportTreeView*& aTree, Integer aMessage);
  TMenuItem* AddItem(const char* aName, const String& aCaption, bool aChecked, void (TppReportTreeWindow::*aClick)(TObject*));

  TPanel* objectPanel_ = nullptr;
  TppBevel* objectCaption_ = nullptr;
  TppReportTreeView* objectTree_ = nullptr;
  TPanel* outlinePanel_ = nullptr;
  TppBevel* outlineCaption_ = nullptr;
  TppReportTreeView* outlineTree_ = nullptr;
  TppCustomReport* report_ = nullptr;
  bool sync_ = true;
  TSplitter* splitter_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  TMenuItem* reportOutlineItem_ = nullptr;
  TMenuItem* objectOutlineItem_ = nullptr;
  TMenuItem* showTitleItem_ = nullptr;
  TMenuItem* renameItem_ = nullptr;
  bool titleBarVisible_ = true;
  TppClassImageList* objectImages_ = nullptr;
  std::unique_ptr<TppReportOutlineTreeBuilder> outlineBuilder_;
  std::unique_ptr<TppReportObjectTreeBuilder> objectBuilder_;
  std::unique_ptr<TppTreeStates> treeStates_;
};
