// TppToolbarManager: every toolbar and tool window of a designer window. It makes the fixed bars
// and one component bar per toolbar name of the report component registry (kept in step with
// the registry), keeps the component buttons of all bars mutually exclusive, offers a menu to
// show and hide each bar, translates captions and hints, hides the floating bars while the
// designer is inactive and keeps the bars' places and the last colours in the settings storage.
//
// `TppToolbarManager` (`ToolbarManager.h`) subscribes to the component registration list and keeps
// a copy of its names, so a change is worked out as the names added and the names gone (one pass
// over each list). It names every fixed bar and tool window by its registration name, since saved
// places are kept per component name: the "Format" and "Draw" sections therefore hold the bars'
// places beside the colours. A private component of the manager takes the free notices of the bars,
// the select button, the last pressed component button, the colour buttons and the "Toolbars" menu
// item, and compares them as components (the class of an object going away is already gone), so
// nothing the manager points at dangles when the designer window frees its children first. A
// component bar's caption is translated from its registration name each time. The format toolbars
// are built after construction (`ppNewFormatToolbar`), since their `CreateControls` is virtual.
// Under Xvfb (`xtests/ToolbarManagerRealTest.cpp`) a floating bar is drawn with its inactive
// caption while the designer is inactive, and hides and comes back with `HideFloatingBars` and
// `ShowFloatingBars`.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "report/foundation/RegList.h"

class TComponent;
class TCustomForm;
class TMenuItem;
class TObject;
class TPopupMenu;
class TStrings;
class TppColorButton;
class TppCustomToolWindow97;
class TppDock97;
class TppRegComponent;
class TppToolWindow;
class TppToolbar;
class TppToolbarButton;

class TppToolbarManager : public TppRegListSubscriber {
  KOVAR_CLASS(TppToolbarManager, TppRegListSubscriber)

  // Copies the registry's names and subscribes to its changes. The designer owns every bar.
  explicit TppToolbarManager(TCustomForm* aDesigner);
  ~TppToolbarManager() override;

  // The designer's top, bottom, right and left docks; the top one receives every toolbar.
  // Builds the component bars, then the fixed bars.
  void SetDocks(TppDock97* aDock1, TppDock97* aDock2, TppDock97* aDock3, TppDock97* aDock4);

  // The bar registered under the name, or none.
  TppCustomToolWindow97* FindBar(const String& aName) const;
  // The registered names in registration order.
  std::vector<String> BarNames() const;

  // The registry's names changed: new names get their buttons, gone names lose them.
  void RegistryChanged(TStrings* aList);
  // A change of the registry list (one per entry added or deleted).
  void Notify() override;

  void SetLanguage(Integer aLanguage);
  Integer Language() const { return language_; }
  void DesignerActivated(bool aActive);
  void HideFloatingBars();
  void ShowFloatingBars();
  // The bars' places, the tool windows' own settings and sections "Format" and "Draw".
  void LoadSettings();
  void SaveSettings();

  // Limits the component buttons to the listed class names; none shows them all.
  void SetComponentClasses(std::optional<std::set<String>> aClassNames);

  TPopupMenu* PopupMenu() const { return popupMenu_.get(); }
  // Checks each item of the bar menu as its bar is visible (the menu's pop-up handler).
  void MenuPopup(TObject* Sender);
  // A "Toolbars" item owned by aOwner whose submenu lists the bars like the popup menu; the
  // designer inserts it into its View menu.
  TMenuItem* CreateToolbarsMenuItem(TComponent* aOwner);

  TppToolbarButton* SelectButton() const { return selectButton_; }
  TppToolbarButton* LastComponentButton() const { return lastComponentButton_; }
  const std::vector<TppToolbar*>& ComponentBars() const { return componentBars_; }
  const std::vector<TppToolbar*>& FixedToolbars() const { return fixedToolbars_; }
  const std::vector<TppToolWindow*>& ToolWindows() const { return toolWindows_; }
  const std::vector<TppColorButton*>& ColorButtons() const { return colorButtons_; }
  // The manager's copy of the registry's names.
  const std::vector<String>& RegistryNames() const { return registryNames_; }

  // The translated caption of a component bar's toolbar name.
  static String TranslateBarName(const String& aName);

 private:
  class TWatcher;

  void BuildComponentBars();
  void CreateFixedBars();
  void AddComponentButton(const String& aClassName, TppRegComponent* aRegistration);
  void RemoveComponentButton(const String& aClassName);
  TppToolbar* NewComponentBar(const String& aName);
  void RegisterBar(const String& aName, TppCustomToolWindow97* aBar);
  // Takes a bar out of every list; true when it was a named bar.
  bool ForgetBar(TComponent* aBar);
  void FreeComponentBar(TppToolbar* aBar);
  void ComponentButtonClick(TObject* Sender);
  void ApplyComponentClasses();
  void RebuildMenu();
  void FillBarMenu(TMenuItem* aParent);
  void BarMenuClick(TObject* Sender);
  void SubmenuClick(TObject* Sender);
  std::vector<TppCustomToolWindow97*> VisibleFloatingBars() const;

  TCustomForm* designer_;
  TppDock97* docks_[4] = {};
  std::vector<String> registryNames_;
  std::vector<std::pair<String, TppCustomToolWindow97*>> bars_;
  std::vector<TppToolbar*> componentBars_;
  std::vector<TppToolbar*> fixedToolbars_;
  std::vector<TppToolWindow*> toolWindows_;
  std::vector<TppColorButton*> colorButtons_;
  std::vector<TppCustomToolWindow97*> hiddenBars_;
  std::unique_ptr<TPopupMenu> popupMenu_;
  std::unique_ptr<TWatcher> watcher_;
  std::optional<std::set<String>> componentClasses_;
  TppToolbarButton* lastComponentButton_ = nullptr;
  TppToolbarButton* selectButton_ = nullptr;
  TMenuItem* toolbarsItem_ = nullptr;
  Integer language_ = 0;
  bool menuStale_ = false;
};
