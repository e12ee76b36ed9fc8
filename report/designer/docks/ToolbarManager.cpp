/*
 * Builds the designer's component palettes, fixed toolbars and tool windows, lists them in a popup
 * menu and a "Toolbars" submenu, and saves and restores their settings. SetDocks starts the work:
 * component bars from the component registry, then the fixed bars, then the menu. They share
 * bars_, the list of names and bars in order of registration; menu tags are indexes into it, and
 * lookups, the placing of new bars and translation read it. Registry changes arrive through Notify
 * and add or remove buttons, while the watcher clears freed bars and buttons out of the lists and
 * pointers that name them. Hiding and showing floating bars goes through hiddenBars_, which
 * LoadSettings fills too.
 */
#include "report/designer/docks/ToolbarManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/gui/ComboBox.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/Palettes.h"
#include "report/designer/docks/ToolWindow.h"
#include "report/designer/docks/ToolWindowRegistry.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/engine/ComponentRegistry.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

// Hears of the bars, buttons and menu item the manager points at going away, so none dangles.
class TppToolbarManager::TWatcher : public TComponent {
 public:
  // Without an owner, so only the manager's watcher_ frees it. It keeps a plain pointer back and
  // must not outlive the manager.
  explicit TWatcher(TppToolbarManager* aManager) : TComponent(nullptr), manager_(aManager) {}
  void Watch(TComponent* aComponent) {
    if (aComponent) aComponent->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    TppToolbarManager& m = *manager_;
    if (AComponent == m.selectButton_) m.selectButton_ = nullptr;
    if (AComponent == m.lastComponentButton_) m.lastComponentButton_ = nullptr;
    if (AComponent == m.toolbarsItem_) m.toolbarsItem_ = nullptr;
    // Compared as components: at this point the object is no longer of its own class.
    std::erase_if(m.colorButtons_, [&](TppColorButton* b) { return static_cast<TComponent*>(b) == AComponent; });
    // ForgetBar is called for whatever component goes away and finds nothing if it is not a bar.
    // When a named bar went, the menu is only marked here, as the component is still being
    // destroyed; MenuPopup makes the items anew later.
    if (m.ForgetBar(AComponent)) m.menuStale_ = true;
  }

 private:
  TppToolbarManager* manager_;
};

namespace toolbar_manager {

// Drops the space character alone, to turn a bar's title into a component name: "Data Components"
// gives "DataComponents".
String WithoutBlanks(const String& aName) {
  String result;
  for (char c : aName)
    if (c != ' ') result += c;
  return result;
}

// Docked in the top dock at a row and position, visible or not.
void DockBar(TppCustomToolWindow97* aBar, TppDock97* aDock, Integer aRow, bool aVisible) {
  aBar->SetVisible(aVisible);
  // Row and position come before the dock, so that the dock finds them set when the bar joins it.
  aBar->SetDockRow(aRow);
  aBar->SetDockPos(0);
  aBar->SetDockedTo(aDock);
}

// The registrations of the registry by class name, looked up once per change.
std::unordered_map<String, TppRegComponent*> RegistrationsByName() {
  std::unordered_map<String, TppRegComponent*> result;
  // An entry whose object is not a TppRegComponent is left out, so its lookup fails and
  // AddComponentButton makes no button for it. For a name listed twice, emplace keeps the first
  // registration.
  if (TppRegList* list = GetComponentRegList())
    for (int i = 0; i < list->Count(); ++i)
      if (auto* reg = dynamic_cast<TppRegComponent*>(list->Objects(i))) result.emplace(list->Strings(i), reg);
  return result;
}

}  // namespace toolbar_manager

TppToolbarManager::TppToolbarManager(TCustomForm* aDesigner)
    : designer_(aDesigner),
      popupMenu_(std::make_unique<TPopupMenu>(nullptr)),
      watcher_(std::make_unique<TWatcher>(this)) {
  if (TppRegList* list = GetComponentRegList()) {
    // The names are copied, not referred to: RegistryChanged needs the former list to tell what
    // was added and what was removed.
    for (int i = 0; i < list->Count(); ++i) registryNames_.push_back(list->Strings(i));
    list->AddSubscriber(this);
  }
  popupMenu_->OnPopup = TNotifyEvent(this, &TppToolbarManager::MenuPopup);
}

TppToolbarManager::~TppToolbarManager() {
  // The subscription ends first, so that no registry change reaches a manager that is half taken
  // down.
  if (TppRegList* list = GetComponentRegList()) list->RemoveSubscriber(this);
  popupMenu_->Items()->Clear();
  // The item itself belongs to the owner given to CreateToolbarsMenuItem; only the entries under
  // it, whose clicks lead to this manager, are removed.
  if (toolbarsItem_) toolbarsItem_->Clear();
  // Freeing a bar tells the watcher, which takes it out of the lists.
  while (!fixedToolbars_.empty()) delete fixedToolbars_.back();
  while (!componentBars_.empty()) delete componentBars_.back();
  while (!toolWindows_.empty()) delete toolWindows_.back();
  // The watcher must last until here: the loops above end only because its notification takes each
  // deleted bar off the list being emptied.
  watcher_.reset();
}

void TppToolbarManager::Notify() {
  TppRegListSubscriber::Notify();
  // Until the first dock is set there are no bars to change, so only the names are kept up to date
  // for BuildComponentBars to use. Afterwards the difference is applied to the bars, and a
  // registry that is gone counts as an empty one.
  if (docks_[0]) RegistryChanged(GetComponentRegList());
  else if (TppRegList* list = GetComponentRegList()) {
    registryNames_.clear();
    for (int i = 0; i < list->Count(); ++i) registryNames_.push_back(list->Strings(i));
  }
}

void TppToolbarManager::SetDocks(TppDock97* aDock1, TppDock97* aDock2, TppDock97* aDock3, TppDock97* aDock4) {
  docks_[0] = aDock1, docks_[1] = aDock2, docks_[2] = aDock3, docks_[3] = aDock4;
  for (TppDock97* dock : docks_)
    if (dock) dock->SetPopupMenu(popupMenu_.get());
  // Component bars go first because NewComponentBar places a bar after the last one registered:
  // with bars_ empty the first of them lands at row 0, position 0. The order is also that of the
  // menu entries.
  BuildComponentBars();
  CreateFixedBars();
  RebuildMenu();
}

// Compares the name given at registration, blanks included, not the component name or the
// translated caption. With equal names the first registered wins; an unknown name gives null.
TppCustomToolWindow97* TppToolbarManager::FindBar(const String& aName) const {
  for (const auto& [name, bar] : bars_)
    if (name == aName) return bar;
  return nullptr;
}

std::vector<String> TppToolbarManager::BarNames() const {
  std::vector<String> names;
  for (const auto& entry : bars_) names.push_back(entry.first);
  return names;
}

void TppToolbarManager::RegisterBar(const String& aName, TppCustomToolWindow97* aBar) {
  bars_.emplace_back(aName, aBar);
  watcher_->Watch(aBar);
  // Tags are indexes into bars_, so each registration fills the popup menu again.
  RebuildMenu();
}

// Takes the bar out of the lists without freeing it, and tells whether it was in bars_, that is,
// whether menu indexes have moved. The argument is compared by address only, so it may be an
// object already in destruction.
bool TppToolbarManager::ForgetBar(TComponent* aBar) {
  auto is = [aBar](TComponent* aComponent) { return aComponent == aBar; };
  const bool named = std::erase_if(bars_, [&](const auto& entry) { return is(entry.second); }) > 0;
  std::erase_if(componentBars_, is);
  std::erase_if(fixedToolbars_, is);
  std::erase_if(toolWindows_, is);
  std::erase_if(hiddenBars_, is);
  return named;
}

// ---- Component bars

String TppToolbarManager::TranslateBarName(const String& aName) {
  // The English names are the keys under which bars are registered; only the caption is
  // translated. A name not listed here is shown as it is.
  if (aName == "Standard Components") return ppLoadStr(464);
  if (aName == "Data Components") return ppLoadStr(465);
  if (aName == "Advanced Components") return ppLoadStr(466);
  return aName;
}

void TppToolbarManager::BuildComponentBars() {
  while (!componentBars_.empty()) FreeComponentBar(componentBars_.back());
  // Cleared before buttons are added: AddComponentButton reads selectButton_ to learn whether the
  // bar already holds the select button.
  selectButton_ = lastComponentButton_ = nullptr;
  const auto registrations = toolbar_manager::RegistrationsByName();
  for (const String& name : registryNames_) {
    const auto found = registrations.find(name);
    AddComponentButton(name, found == registrations.end() ? nullptr : found->second);
  }
  // The select button needs a bar even when the registry gave no buttons.
  if (componentBars_.empty()) NewComponentBar("Standard Components");
  TppToolbar* first = componentBars_.front();
  first->SetDockPos(0);

  auto* select = new TppToolbarButton(first);
  select->SetName("SelectObject");
  select->SetGroupIndex(1);
  select->SetAllowAllUp(true);
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("PPSELECTOBJECT")) select->SetGlyph(glyph.get());
  select->SetTag(273);
  select->SetHint(ppLoadStr(273));
  select->OnClick = TNotifyEvent(this, &TppToolbarManager::ComponentButtonClick);
  select->SetParent(first);
  select->SetDown(true);
  // Put in last but ordered to the front, with the separator after it, which moves the component
  // buttons up by two: the one at index 0 ends at 2. AddComponentButton adds the same two for
  // buttons that come later.
  first->SetOrderIndex(select, 0);
  selectButton_ = select;
  watcher_->Watch(select);
  if (!registryNames_.empty()) {
    auto* separator = new TppToolbarSep97(first);
    separator->SetParent(first);
    first->SetOrderIndex(separator, 1);
  }
  ApplyComponentClasses();
}

TppToolbar* TppToolbarManager::NewComponentBar(const String& aName) {
  auto* bar = new TppToolbar(designer_);
  bar->SetName(toolbar_manager::WithoutBlanks(aName));
  bar->SetCaption(TranslateBarName(aName));
  // The bar registered before this one says where it goes.
  Integer row = 0, position = 0;
  if (!bars_.empty()) {
    TppCustomToolWindow97* previous = bars_.back().second;
    row = previous->DockRow();
    // Directly right of the previous bar: one at position 100 and 80 wide puts the new one at 180,
    // in the same row.
    position = previous->DockPos() + previous->Width();
  }
  bar->SetDockRow(row);
  bar->SetDockPos(position);
  bar->SetDockedTo(docks_[0]);
  componentBars_.push_back(bar);
  RegisterBar(aName, bar);
  return bar;
}

void TppToolbarManager::FreeComponentBar(TppToolbar* aBar) {
  // Forgotten before it is deleted, so the watcher no longer finds it and does not mark the menu
  // stale; the rebuild below brings the menu up to date at once.
  ForgetBar(aBar);
  delete aBar;
  RebuildMenu();
}

void TppToolbarManager::AddComponentButton(const String& aClassName, TppRegComponent* aRegistration) {
  TppRegComponent* reg = aRegistration;
  if (!reg) return;
  TppToolbar* bar = dynamic_cast<TppToolbar*>(FindBar(reg->ToolbarName));
  if (!bar) bar = NewComponentBar(reg->ToolbarName);
  // A bar made after the fixed ones took its row from the last of them, such as 2 from "Nudge";
  // component bars belong in row 0.
  if (bar->DockRow() != 0) bar->SetDockRow(0);

  auto* button = new TppToolbarButton(bar);
  // The class name serves as the component name: RemoveComponentButton finds the button by it, and
  // ApplyComponentClasses checks it against the allowed classes.
  button->SetName(aClassName);
  button->SetGroupIndex(1);
  button->SetAllowAllUp(true);
  button->OnClick = TNotifyEvent(this, &TppToolbarManager::ComponentButtonClick);
  std::unique_ptr<TBitmap> glyph = ppLoadBitmap(UpperCase(aClassName));
  if (!glyph) glyph = ppLoadBitmap("PPNOBITMAP");
  if (glyph) button->SetGlyph(glyph.get());
  if (reg->HintId > 0) {
    // The tag keeps the hint's string id, from which SetLanguage loads the hint again. Buttons
    // with a hint text of their own get no tag here, and their hint stays as registered.
    button->SetTag(reg->HintId);
    button->SetHint(ppLoadStr(reg->HintId));
  } else {
    button->SetHint(!reg->Hint.empty() ? reg->Hint : aClassName);
  }
  button->SetParent(bar);
  const bool holdsSelect = selectButton_ && selectButton_->Parent() == bar;
  bar->SetOrderIndex(button, reg->ToolbarPosition + (holdsSelect ? 2 : 0));
  if (componentClasses_) button->SetVisible(componentClasses_->count(aClassName) > 0);
}

void TppToolbarManager::RemoveComponentButton(const String& aClassName) {
  for (TppToolbar* bar : componentBars_) {
    TComponent* button = bar->FindComponent(aClassName);
    if (!button) continue;
    delete button;
    // The select button counts as a control, so the bar that holds it is kept when its last
    // component goes. Freeing a bar changes componentBars_ during the loop over it, hence the
    // return straight after.
    if (bar->ControlCount() == 0) FreeComponentBar(bar);
    return;
  }
}

void TppToolbarManager::RegistryChanged(TStrings* aList) {
  std::vector<String> names;
  if (aList)
    for (int i = 0; i < aList->Count(); ++i) names.push_back(aList->Strings(i));
  // Sets of the names before and after give the difference. With A, B before and B, C now, C is
  // added, A is removed and the button of B is left alone.
  const std::unordered_set<String> before(registryNames_.begin(), registryNames_.end());
  const std::unordered_set<String> after(names.begin(), names.end());
  const std::vector<String> old = std::move(registryNames_);
  registryNames_ = std::move(names);
  const auto registrations = toolbar_manager::RegistrationsByName();
  for (const String& name : registryNames_) {
    if (before.count(name)) continue;
    const auto found = registrations.find(name);
    AddComponentButton(name, found == registrations.end() ? nullptr : found->second);
  }
  // Removal follows the additions, so a bar that loses its last old button but gains a new one is
  // kept, with its place, instead of being freed and made again.
  for (const String& name : old)
    if (!after.count(name)) RemoveComponentButton(name);
  RebuildMenu();
}

void TppToolbarManager::ComponentButtonClick(TObject* Sender) {
  auto* clicked = dynamic_cast<TppToolbarButton*>(Sender);
  // A group press reaches only the buttons of the same parent, while component buttons are spread
  // over several bars. The button that was down on another bar is therefore released by hand.
  if (lastComponentButton_ && lastComponentButton_->Down() && lastComponentButton_ != clicked)
    lastComponentButton_->SetDown(false);
  else if (selectButton_ && selectButton_->Down() && selectButton_ != clicked)
    selectButton_->SetDown(false);
  if (clicked == selectButton_) {
    // AllowAllUp lets a second click release the select button, so it is pressed again: clicking
    // it leaves it down in either case.
    if (selectButton_) selectButton_->SetDown(true);
  } else if (clicked) {
    lastComponentButton_ = clicked;
    watcher_->Watch(clicked);
  }
}

void TppToolbarManager::SetComponentClasses(std::optional<std::set<String>> aClassNames) {
  // No value shows all component buttons; an empty set hides them all. The set is kept for buttons
  // that AddComponentButton makes later.
  componentClasses_ = std::move(aClassNames);
  ApplyComponentClasses();
}

void TppToolbarManager::ApplyComponentClasses() {
  for (TppToolbar* bar : componentBars_)
    for (int i = 0; i < bar->ControlCount(); ++i) {
      auto* button = dynamic_cast<TppToolbarButton*>(bar->Controls(i));
      // Separators fail the cast, and the select button stays visible whatever the classes are.
      if (!button || button == selectButton_) continue;
      button->SetVisible(!componentClasses_ || componentClasses_->count(button->Name()) > 0);
    }
}

// ---- Fixed bars

void TppToolbarManager::CreateFixedBars() {
  using toolbar_manager::DockBar;
  for (const TppToolWindowKind& kind : ppToolWindowKinds()) {
    TppToolWindow* window = kind.Create(designer_);
    window->SetVisible(false);
    // Tool windows get a row and position but no dock here, unlike the toolbars below.
    window->SetDockRow(2);
    window->SetDockPos(0);
    toolWindows_.push_back(window);
    // Saved places are kept under the bars' names.
    window->SetName(kind.Name);
    RegisterBar(kind.Name, window);
  }

  auto* standard = new TppStandardToolbar(designer_);
  auto* format = ppNewFormatToolbar<TppFormatToolbar>(designer_);
  auto* edit = new TppEditToolbar(designer_);
  auto* draw = new TppDrawToolbar(designer_);
  auto* align = new TppAlignToolbar(designer_);
  auto* size = new TppSizeToolbar(designer_);
  auto* nudge = new TppNudgeToolbar(designer_);
  const struct {
    const char* Name;
    TppToolbar* Bar;
    bool Visible;
    Integer Row;
  } fixed[] = {{"Standard", standard, false, 2}, {"Format", format, true, 1}, {"Edit", edit, true, 1},
               {"Draw", draw, false, 2},         {"Align", align, false, 2},  {"Size", size, false, 2},
               {"Nudge", nudge, false, 2}};
  for (const auto& f : fixed) {
    f.Bar->SetName(f.Name);
    DockBar(f.Bar, docks_[0], f.Row, f.Visible);
    fixedToolbars_.push_back(f.Bar);
    RegisterBar(f.Name, f.Bar);
  }
  for (TppColorButton* button : {format->TextColorButton(), format->HighlightColorButton(), draw->LineColorButton(),
                                 draw->FillColorButton()}) {
    // VisibleFloatingBars reaches the floating palettes through these buttons, as the palettes'
    // windows are not registered in bars_.
    colorButtons_.push_back(button);
    watcher_->Watch(button);
  }
}

// ---- Menus

void TppToolbarManager::FillBarMenu(TMenuItem* aParent) {
  aParent->Clear();
  for (size_t i = 0; i < bars_.size(); ++i) {
    auto* item = new TMenuItem(aParent);
    item->SetCaption(bars_[i].second->Caption());
    // The index holds only while bars_ keeps its order and length, so items must be made anew
    // after a bar comes or goes.
    item->SetTag(static_cast<Integer>(i));
    item->SetChecked(bars_[i].second->Visible());
    item->OnClick = TNotifyEvent(this, &TppToolbarManager::BarMenuClick);
    aParent->Add(item);
  }
}

void TppToolbarManager::RebuildMenu() {
  menuStale_ = false;
  FillBarMenu(popupMenu_->Items());
}

void TppToolbarManager::MenuPopup(TObject* Sender) {
  (void)Sender;
  // A bar freed by someone else leaves items that no longer match the bars.
  if (menuStale_) RebuildMenu();
  TMenuItem* items = popupMenu_->Items();
  // Only the check marks are refreshed, since bars may have been shown or hidden elsewhere; both
  // counts bound the loop.
  for (int i = 0; i < items->Count() && i < static_cast<int>(bars_.size()); ++i)
    items->Items(i)->SetChecked(bars_[static_cast<size_t>(i)].second->Visible());
}

void TppToolbarManager::BarMenuClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  // Entries of a stale popup are ignored because their tags have shifted: once the bar at index 2
  // is gone, tag 3 means the bar that was at 4. The range check covers entries of the submenu as
  // well.
  if (!item || (menuStale_ && item->Parent() == popupMenu_->Items()) || item->Tag() < 0 || item->Tag() >= static_cast<Integer>(bars_.size())) return;
  TppCustomToolWindow97* bar = bars_[static_cast<size_t>(item->Tag())].second;
  bar->SetVisible(!bar->Visible());
}

TMenuItem* TppToolbarManager::CreateToolbarsMenuItem(TComponent* aOwner) {
  // There is one such item at a time: later calls return it whatever owner they pass, until its
  // owner frees it and the watcher clears the pointer.
  if (toolbarsItem_) return toolbarsItem_;
  toolbarsItem_ = new TMenuItem(aOwner);
  toolbarsItem_->SetCaption("Toolbars");
  toolbarsItem_->OnClick = TNotifyEvent(this, &TppToolbarManager::SubmenuClick);
  watcher_->Watch(toolbarsItem_);
  // Filled at once, since an item without entries would not open as a submenu.
  FillBarMenu(toolbarsItem_);
  return toolbarsItem_;
}

// Opening the submenu clicks its item: the items are made anew, checked as the bars are.
void TppToolbarManager::SubmenuClick(TObject* Sender) {
  (void)Sender;
  if (toolbarsItem_) FillBarMenu(toolbarsItem_);
}

// ---- Language

void TppToolbarManager::SetLanguage(Integer aLanguage) {
  language_ = aLanguage;
  for (TppToolWindow* window : toolWindows_) window->SetLanguageIndex(aLanguage);
  for (TppToolbar* bar : fixedToolbars_) bar->SetLanguageIndex(aLanguage);
  for (TppToolbar* bar : componentBars_) {
    // From the registration's name, not the caption: a caption already translated would stay.
    for (const auto& [name, registered] : bars_)
      if (registered == bar) bar->SetCaption(TranslateBarName(name));
    for (int i = 0; i < bar->ControlCount(); ++i)
      if (TControl* control = bar->Controls(i); control->Tag() > 0) control->SetHint(ppLoadStr(control->Tag()));
  }
  // The entries hold copies of the captions, which have just changed.
  RebuildMenu();
}

// ---- Floating bars

std::vector<TppCustomToolWindow97*> TppToolbarManager::VisibleFloatingBars() const {
  std::vector<TppCustomToolWindow97*> result;
  for (const auto& entry : bars_)
    if (!entry.second->DockedTo() && entry.second->Visible()) result.push_back(entry.second);
  for (TppColorButton* button : colorButtons_)
    if (TppColorPalette* palette = button->ColorPalette())
      if (TppToolWindow97* window = palette->ToolWindow(); window && window->Visible()) result.push_back(window);
  return result;
}

void TppToolbarManager::DesignerActivated(bool aActive) {
  for (TppCustomToolWindow97* bar : VisibleFloatingBars()) bar->SetInactiveCaption(!aActive);
}

void TppToolbarManager::HideFloatingBars() {
  // Replaces the former list, so hiding twice without ShowFloatingBars in between loses the first
  // set: those bars are no longer visible and are not collected again.
  hiddenBars_ = VisibleFloatingBars();
  for (TppCustomToolWindow97* bar : hiddenBars_) {
    // Palette windows are not watched through RegisterBar; without this, one freed while hidden
    // would stay in hiddenBars_.
    watcher_->Watch(bar);
    bar->SetVisible(false);
  }
}

void TppToolbarManager::ShowFloatingBars() {
  // The list is moved to a local one first, so that changes to hiddenBars_ while bars are shown do
  // not disturb the loop. A second call finds it empty and does nothing.
  const std::vector<TppCustomToolWindow97*> bars = std::move(hiddenBars_);
  hiddenBars_.clear();
  for (TppCustomToolWindow97* bar : bars) {
    bar->SetHiddenWhileInactive(false);
    bar->SetVisible(true);
  }
}

// ---- Settings

void TppToolbarManager::SaveSettings() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (!storage) return;
  ppSaveToolWindowPositions(designer_, storage.get());
  for (TppToolWindow* window : toolWindows_) window->SaveSettings(storage.get());
  auto write = [&](const char* aSection, const char* aColorKey, const char* aClearKey, TppColorButton* aButton) {
    TColor color;
    bool clear;
    aButton->GetColor(color, clear);
    storage->WriteInteger(aSection, aColorKey, color);
    storage->WriteBool(aSection, aClearKey, clear);
  };
  // Looked up by name and cast, since the bar may have been freed; its keys are then left as they
  // are.
  if (auto* format = dynamic_cast<TppCustomFormatToolbar*>(FindBar("Format"))) {
    write("Format", "FontColor", "FontIsClear", format->TextColorButton());
    write("Format", "HighlightColor", "HighlightIsClear", format->HighlightColorButton());
  }
  if (auto* draw = dynamic_cast<TppDrawToolbar*>(FindBar("Draw"))) {
    write("Draw", "LineColor", "LineIsClear", draw->LineColorButton());
    write("Draw", "FillColor", "FillIsClear", draw->FillColorButton());
  }
}

void TppToolbarManager::LoadSettings() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  if (!storage) return;
  ppLoadToolWindowPositions(designer_, storage.get());
  // Taken after the positions are loaded, so it holds the bars that are now floating and visible.
  // They are not hidden here, only noted for the next ShowFloatingBars.
  hiddenBars_ = VisibleFloatingBars();
  for (TppCustomToolWindow97* bar : hiddenBars_) watcher_->Watch(bar);
  for (TppToolWindow* window : toolWindows_) window->LoadSettings(storage.get());
  auto read = [&](const char* aSection, const char* aColorKey, TColor aColor, const char* aClearKey, bool aClear,
                  TppColorButton* aButton) {
    // The defaults passed in apply where the storage has no such key: text and line start in the
    // window text colour, highlight and fill as clear.
    aButton->SetColor(static_cast<TColor>(storage->ReadInteger(aSection, aColorKey, aColor)),
                      storage->ReadBool(aSection, aClearKey, aClear));
  };
  if (auto* format = dynamic_cast<TppCustomFormatToolbar*>(FindBar("Format"))) {
    read("Format", "FontColor", clWindowText, "FontIsClear", false, format->TextColorButton());
    read("Format", "HighlightColor", clWhite, "HighlightIsClear", true, format->HighlightColorButton());
    format->FontComboBox()->SetText(storage->ReadString("Format", "DefaultFontName", "Arial"));
    // A damaged file gives no size a font cannot have.
    format->FontSizeComboBox()->SetText(
        IntToStr(TppCustomFormatToolbar::FontSizeOr(storage->ReadInteger("Format", "DefaultFontSize", 10), 10)));
  }
  if (auto* draw = dynamic_cast<TppDrawToolbar*>(FindBar("Draw"))) {
    read("Draw", "LineColor", clWindowText, "LineIsClear", false, draw->LineColorButton());
    read("Draw", "FillColor", clWhite, "FillIsClear", true, draw->FillColorButton());
  }
}
