// The code page's main menu (File, Edit, View, Help), which stands in for the designer
// window's menu while the page is active, and the program popup menu of the code editor's text
// and the code explorer's list.
#pragma once

#include "platform/gui/Menus.h"
#include "report/designer/code/CodeEditor.h"

class TraCodeExplorer;
class TraCodeManager;

class TraCodeManagerMenu : public TMainMenu {
  KOVAR_CLASS(TraCodeManagerMenu, TMainMenu)

  // Owned by aOwner (the designer window); the items act on the page.
  TraCodeManagerMenu(TComponent* aOwner, TraCodeManager* aPage);

  // Every item's caption again from its message, with an appended "..." kept.
  void LanguageChanged();

  TMenuItem* FileMenu() const { return file_; }
  TMenuItem* EditMenu() const { return edit_; }
  TMenuItem* ViewMenu() const { return view_; }
  TMenuItem* HelpMenu() const { return help_; }
  // The item of a top menu by its tag (separators carry -1).
  static TMenuItem* ItemByTag(TMenuItem* aMenu, Integer aTag);

  // What opening each menu does (the top item's click).
  void EditMenuOpening(TObject* Sender);
  void ViewMenuOpening(TObject* Sender);

 private:
  TMenuItem* AddTop(Integer aTag, Byte aGroupIndex, TNotifyEvent aOpening);
  TMenuItem* AddItem(TMenuItem* aParent, Integer aTag, TShortCut aShortCut, TNotifyEvent aClick);

  void FileClick(TObject* Sender);
  void EditClick(TObject* Sender);
  void ViewClick(TObject* Sender);
  void HelpClick(TObject* Sender);

  TraCodeManager* page_;
  TMenuItem* file_ = nullptr;
  TMenuItem* edit_ = nullptr;
  TMenuItem* view_ = nullptr;
  TMenuItem* help_ = nullptr;
};

// The editor's popup menu with the opening rule of the explorer's selection.
class TraProgramPopupMenu : public TraCodeEditorPopupMenu {
  KOVAR_CLASS(TraProgramPopupMenu, TraCodeEditorPopupMenu)

  TraProgramPopupMenu(TraCodeEditor* aEditor, TraCodeExplorer* aExplorer);

  void UpdateItems() override;

 private:
  TraCodeEditor* editor_;
  TraCodeExplorer* explorer_;
};
