// TppDocHistory: the recently opened report layouts, shown as numbered items at the end of one
// of the designer's menus and kept in the settings storage (section "Last Reports Accessed")
// between runs. Entry 0 is the most recent. Names are compared as the store holding the layout
// compares them: file names that differ only in case are one entry only where they name one
// file; database layouts named alike in any case are one entry, as the layout store's look-up
// finds either by the other's name.
//
// `DocHistory.h`: `TppDocHistory`, the recent layouts under the File menu, kept in the settings
// section "Last Reports Accessed". A stored "Max" above 99 is read (and saved) as 99, and at most
// 99 entries are read; items holding "," are written quoted; a menu item taken out is freed at
// once.
#pragma once

#include <memory>

#include "platform/gui/Menus.h"
#include "platform/runtime/StringList.h"

class TppDocHistory : public TPersistent {
  KOVAR_CLASS(TppDocHistory, TPersistent)

  // aOwner (the designer window) owns every menu item the history makes; the entries are
  // listed under aParentItem. Reads the stored list.
  TppDocHistory(TComponent* aOwner, TMenuItem* aParentItem);
  // Writes the list back; the menu items stay with their owner.
  ~TppDocHistory() override;

  // Makes the report the most recent entry with a copy of aData (its first item is the name).
  void AddDocument(const String& aName, TStrings* aData);
  // The data of the entry the menu item shows; null for an item that is not the history's.
  TStrings* GetMenuItemData(TMenuItem* aMenuItem) const;
  TMenuItem* GetMenuItem(int aIndex) const;
  int GetCount() const;
  String GetName(int aIndex) const;
  Integer MaxEntries() const { return maximum_; }
  void SetMaxEntries(Integer value) { maximum_ = value; }
  // Clicks of every entry's item go to aHandler, with the item as Sender.
  void SetOnMenuItemClick(TNotifyEvent aHandler);
  TMenuItem* Separator() const { return separator_; }

  void LoadFromStorage();
  void SaveToStorage();

  // An entry's data as stored: items joined by ","; an item holding a "," or starting with a
  // quote is quoted so that it reads back whole.
  static String JoinItems(TStrings* aData);
  // The reverse; an unquoted value splits at every "," (an empty item between two commas
  // stays, a trailing comma adds none).
  static void SplitItems(const String& aText, TStrings* aData);

 private:
  class TItemWatcher;
  // The entry of the layout named (aData tells where it is stored); -1 when there is none.
  int IndexOfLayout(const String& aName, const TStrings* aData) const;
  void InsertEntry(const String& aName, TStrings* aData);
  void DeleteEntry(int aIndex);
  void UpdateCaptions();
  // A menu item of the history was freed by its owner: the references to it are dropped.
  void ItemFreed(TComponent* aItem);
  // The menu items belong to the designer window; a private component of the history takes their
  // free notices, so a menu item freed by its owner is never touched again.
  void Watch(TMenuItem* aItem);

  // Each name's object is the menu item showing the entry.
  std::unique_ptr<TStringList> names_;
  // Entry i's data, owned, as the object of item i (named as the entry): kept by position, so
  // that no two entries ever share or swap their data.
  std::unique_ptr<TStringList> data_;
  TMenuItem* separator_ = nullptr;
  TComponent* owner_ = nullptr;
  TMenuItem* parentItem_ = nullptr;
  Integer maximum_ = 5;
  TNotifyEvent onMenuItemClick_;
  std::unique_ptr<TItemWatcher> watcher_;
};
