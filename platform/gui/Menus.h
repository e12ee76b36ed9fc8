// Menus: TMenuItem (caption with accelerator, shortcut, check marks, radio groups, breaks,
// sub-items, images, owner drawing), TMainMenu and TPopupMenu. A popup menu shows as a Qt menu
// whose owner-drawn items are measured and painted by their handlers on our canvas; shortcuts are
// found with TMenu::IsShortCut. Every change to an item reaches its menu (MenuChanged, OnChange); a
// main menu passes it on to the forms showing it as their bar. Items are looked up by command id
// and sub-item handle (TMenu::FindItem, DispatchCommand, DispatchPopup), and TrackPopupMenu runs a
// menu modally, telling its owner window by messages.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/OwnerDraw.h"
#include "platform/gui/WinControl.h"

class TCustomImageList;
class TMenu;
class TMenuItem;
class TMainMenu;
class QMenu;
class QMenuBar;

KOVAR_ENUM_TYPE(TMenuBreak, mbNone, mbBreak, mbBarBreak)
KOVAR_ENUM_TYPE(TFindItemKind, fkCommand, fkHandle, fkShortCut)

// A menu handle: an item's list of sub-items. Handles are never reused.
struct HMENU__;
using HMENU = HMENU__*;

// TrackPopupMenu: where the menu stands against x.
constexpr Cardinal TPM_LEFTALIGN = 0x0000, TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008,
                   TPM_RIGHTBUTTON = 0x0002;
// WM_MENUSELECT flags (high word of WParam); 0xFFFF with a null menu: the menu closed or
// nothing is highlighted.
constexpr Word MF_POPUP = 0x0010, MF_HILITE = 0x0080, MF_DISABLED = 0x0002;
// The record WM_HELP points its LParam at.
constexpr Integer HELPINFO_WINDOW = 1, HELPINFO_MENUITEM = 2;
struct HELPINFO {
  Cardinal cbSize = sizeof(HELPINFO);
  Integer iContextType = 0;
  Integer iCtrlId = 0;      // a menu item's command id
  void* hItemHandle = nullptr;  // the menu that holds the item
  Cardinal dwContextId = 0;
  TPoint MousePos;
};
KOVAR_ENUM_TYPE(TPopupAlignment, paLeft, paRight, paCenter)

using TMenuDrawItemEvent = TMethodRef<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TMenuMeasureItemEvent = TMethodRef<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;
using TAdvancedMenuDrawItemEvent =
    TMethodRef<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;
// Source is the item that changed (null for the menu itself); Rebuild when items came,
// went or changed their place rather than only their look.
using TMenuChangeEvent = TMethodRef<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;

class TMenuItem : public TComponent {
  KOVAR_CLASS(TMenuItem, TComponent)

  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& value);
  bool Checked() const { return checked_; }
  // A checked radio item unchecks the others of its group.
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  const String& Hint() const { return hint_; }
  void SetHint(const String& value) { hint_ = value; }
  // Main menus merge by the group index of their top items (TMainMenu::Merge); sub-items
  // with RadioItem check by group.
  Byte GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Byte value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool value);
  TMenuBreak Break() const { return break_; }
  void SetBreak(TMenuBreak value);
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer value);
  Integer HelpContext() const { return helpContext_; }
  void SetHelpContext(Integer value) { helpContext_ = value; }
  bool IsLine() const { return caption_ == "-"; }
  // This item alone is owner-drawn (the menu's OwnerDraw makes all its items so).
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool value);
  bool IsOwnerDrawn() const;
  // The image list the item's ImageIndex refers to: its menu's Images, or null.
  TCustomImageList* GetImageList() const;

  // --- Sub-items ---------------------------------------------------------------------------
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises the list index error outside the items.
  TMenuItem* Items(int Index) const;
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  // Takes the item out (it is not freed); Delete frees it.
  void Remove(TMenuItem* Item);
  void Delete(int Index);
  void Clear();
  int IndexOf(TMenuItem* Item) const;
  TMenuItem* Find(const String& ACaption) const;
  TMenu* GetParentMenu() const;
  // The id WM_COMMAND carries for this item, unique among the program's items.
  // Reused only after the item is freed.
  Word Command() const { return command_; }
  // The handle of this item's list of sub-items.
  HMENU Handle() const { return handle_; }

  virtual void Click();
  // Owner drawing: OnMeasureItem, then OnAdvancedDrawItem, else OnDrawItem (told whether
  // the item is selected), else the default look (image, check mark, caption, shortcut).
  // Width and Height come in as the default look's size.
  virtual void MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height);
  virtual void AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel);
  virtual void DrawItem(TCanvas* ACanvas, TRect ARect, bool Selected);

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

  static void Publish(TPublisher<TMenuItem>& p);

 protected:
  // Tells the menu the item belongs to that it changed.
  virtual void MenuChanged(bool Rebuild);

 private:
  friend class TMenu;
  void DrawDefault(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
  String caption_;
  bool checked_ = false, enabled_ = true, visible_ = true, default_ = false, radioItem_ = false;
  bool ownerDraw_ = false;
  TShortCut shortCut_ = 0;
  String hint_;
  Byte groupIndex_ = 0;
  TMenuBreak break_ = mbNone;
  Integer imageIndex_ = -1;
  Integer helpContext_ = 0;
  std::vector<TMenuItem*> items_;  // owned: freed with this item unless removed first
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on a menu's root item
  Word command_ = 0;
  HMENU handle_ = nullptr;
};

class TMenu : public TComponent {
  KOVAR_CLASS(TMenu, TComponent)

  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return items_.get(); }
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* value);
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool value);
  // The enabled, visible item with the shortcut (searching sub-items, and for a main menu
  // the items merged into it), or null.
  TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;
  HMENU Handle() const { return items_->Handle(); }
  // The item (this menu's, at any depth) with the command id, the sub-item handle or the
  // shortcut, or null.
  TMenuItem* FindItem(std::intptr_t Value, TFindItemKind Kind) const;
  // Clicks the item with the command id: false when the menu has none.
  bool DispatchCommand(Word ACommand);
  // Clicks the item whose sub-items the handle names (it is about to open): false when none.
  bool DispatchPopup(HMENU AMenuHandle);
  // A key message (WM_KEYDOWN, CN_KEYDOWN …) that is an item's shortcut clicks the item, as
  // opening its menus and choosing it would: the items above it are clicked first, outermost
  // first, and the item only when it is then still visible and enabled. False when no item
  // takes the key.
  bool IsShortCut(TMessage& Message);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Fires after any change to the menu's items (not while it is loaded or freed).
  TMenuChangeEvent OnChange;

  static void Publish(TPublisher<TMenu>& p);

 protected:
  friend class TMenuItem;
  // An item (Source, or the menu itself when null) changed: fires OnChange.
  virtual void MenuChanged(TMenuItem* Source, bool Rebuild);
  // The top items as the menu shows them.
  virtual std::vector<TMenuItem*> ShownItems() const;

 private:
  std::unique_ptr<TMenuItem> items_;
  TCustomImageList* images_ = nullptr;
  bool ownerDraw_ = false;

  // The first visible item that Match accepts, each level before its sub-items as the menu
  // shows them, passing hidden items by; with Enabled, disabled items too.
  template <typename Match>
  TMenuItem* FindShown(Match&& match, bool Enabled) const;
};

// A form's menu bar. Another main menu can be merged into it by the group index of the top
// items: the merged menu's items take the place of this menu's items with the same group
// index and are put in group order between the others; Unmerge brings this menu's items
// back. Changes reach the forms whose Menu it is (CM_MENUCHANGED).
class TMainMenu : public TMenu {
  KOVAR_CLASS(TMainMenu, TMenu)
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  ~TMainMenu() override;

  // Merges Menu into this one (in place of any menu merged before); null unmerges.
  // EInvalidOperation for this menu itself or a menu that this one is merged into.
  void Merge(TMainMenu* Menu);
  // Takes Menu out again if it is the one merged.
  void Unmerge(TMainMenu* Menu);
  TMainMenu* Merged() const { return merged_; }
  // The menu this one is merged into, or null.
  TMainMenu* MergedInto() const { return mergedInto_; }
  // The top items as the bar shows them: this menu's, with the merged menu's in their
  // groups. Hidden items keep their group's place; the bar leaves them out.
  std::vector<TMenuItem*> MergedItems() const { return ShownItems(); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void MenuChanged(TMenuItem* Source, bool Rebuild) override;
  std::vector<TMenuItem*> ShownItems() const override;

 private:
  TMainMenu* merged_ = nullptr;
  TMainMenu* mergedInto_ = nullptr;
};

class TPopupMenu : public TMenu {
  KOVAR_CLASS(TPopupMenu, TMenu)

  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Tracks the menu (TrackPopupMenu) with its corner at a screen point, as Alignment places
  // it, for the popup menus' hidden window, and returns once it has closed and the chosen
  // item's OnClick has run. Opening a menu or submenu clicks its item first (DispatchPopup);
  // the highlighted item's hint becomes the application's.
  // The hidden window is shared by the program's popup menus and allocated while any exists: its
  // WM_INITMENUPOPUP becomes DispatchPopup, WM_COMMAND DispatchCommand, WM_MENUSELECT the lit
  // item's long hint as the application's, WM_HELP its help context. A popup menu freed while it
  // tracks closes.
  virtual void Popup(Integer X, Integer Y);
  // Closes the menu while it tracks.
  void CloseMenu();
  bool IsShowing() const;
  // The Qt menu while it tracks, else null.
  QMenu* MenuWidget() const { return *shown_; }
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* value) { popupComponent_ = value; }
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool value) { autoPopup_ = value; }
  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment value) { alignment_ = value; }
  TNotifyEvent OnPopup;

  static void Publish(TPublisher<TPopupMenu>& p);

 private:
  TComponent* popupComponent_ = nullptr;
  bool autoPopup_ = true;
  TPopupAlignment alignment_ = paLeft;
  // Shared with a running Popup, which outlives the menu when a handler frees it.
  std::shared_ptr<QMenu*> shown_;
};

// Fills a Qt menu bar with the main menu's items (merged ones included); each drop-down
// menu is built from the items as they are when it opens, after its item's OnClick. A top
// item without sub-items is a command on the bar. The bar may be filled again from within
// one of its own commands: what it showed is kept for reuse, never freed while in use.
void FillMenuBar(TMainMenu* Menu, QMenuBar* Bar);
// The height of a one-line menu bar: a form's client area starts this far below its top.
Integer MenuBarHeight();

// Shows the sub-items of the item Menu names at a screen point (TPM_LEFTALIGN,
// TPM_CENTERALIGN or TPM_RIGHTALIGN against X) and returns once the menu has closed. Owner
// hears of it all by sent messages: WM_INITMENUPOPUP before the menu and each submenu opens,
// WM_MENUSELECT as the highlight moves (0xFFFF when it leaves the items and when the menu
// closes), WM_HELP for F1 over an item, and WM_COMMAND with the chosen item's id before the
// call returns. A press outside that closes the menu is left in the queue for the window
// under the pointer. Under a modal responder the menu shows while the responder answers
// (mkMenu; Subject the item whose sub-items show; Result the command to choose, 0 none).
// Items are shown as they are when their menu opens; one freed meanwhile is never chosen.
// False when Menu names no item.
// Run as QMenu::exec after CancelMouseCapture. WM_MENUSELECT names a command item by id and a
// submenu by its place with MF_POPUP, with the holding menu's handle; WM_HELP carries a HELPINFO
// record with the item's help context. The shown actions keep ids and handles only, as the owner
// may change or free the items meanwhile: owner-drawn items are looked up by handle each time they
// are measured or painted. The menu shows what the popup menus showed before (owner drawing,
// images, check marks, the default item in bold, separators) and the shortcut as text beside the
// caption, never taken by the menu itself. The press outside that closes the menu is not replayed
// by Qt: it is posted as a mouse message for the control under the pointer, in its client
// coordinates, where the caller may take it with PeekMessage or leave it for the message loop.
// Where no window can be shown and no responder is set, the menu closes unchosen rather than wait
// for input that cannot come.
bool TrackPopupMenu(HMENU Menu, Cardinal Flags, Integer X, Integer Y, Integer Reserved, HWND Owner,
                    const TRect* Rect);
// The handle of the Pos-th sub-item's own sub-items (null when it has none).
HMENU GetSubMenu(HMENU Menu, Integer Pos);

// The caption without its accelerator marks ("&File" gives "File").
String StripHotkey(const String& Text);
// The accelerator character of a caption, or 0.
char GetHotkey(const String& Text);
