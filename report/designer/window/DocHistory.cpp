#include "report/designer/window/DocHistory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ReportTypes.h"

namespace {

const char* const kSection = "Last Reports Accessed";
constexpr Integer kDefaultMaximum = 5;
// A damaged "Max" would have billions of keys read; above this it is read (and saved) as this.
constexpr Integer kLargestMaximum = 99;

// Built by appending: GCC 12 warns falsely about "literal" + String at -O2.
String HistoryEntryKey(Integer index) {
  String key = "R";
  key += IntToStr(index);
  return key;
}

// Two names are one layout as the file system takes them: the same text, or names that differ
// only in case and that the file system finds to be one file (a case-blind volume). Layouts
// named alike but in other case are two files here, each with its own entry.
bool SameLayout(const String& a, const String& b) {
  if (a == b) return true;
  if (!AnsiSameText(a, b)) return false;
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error) && !error;
}

// Whether an entry's data names a layout in the database (kind 0), as opening the entry reads it.
bool InDatabase(const TStrings* aData) {
  return aData && aData->Count() > 1 && StrToIntDef(aData->Strings(1), 0) == static_cast<Integer>(stDatabase);
}

// Two entries are one layout when their names are (see SameLayout); database layouts also when
// the layout store's look-up finds one by the other's name: the same letters in any case.
bool SameEntry(const String& aName, const TStrings* aData, const String& bName, const TStrings* bData) {
  if (SameLayout(aName, bName)) return true;
  return InDatabase(aData) && InDatabase(bData) && AnsiUpperCase(aName) == AnsiUpperCase(bName);
}

}  // namespace

// Hears of the history's menu items being freed by the designer window that owns them, so the
// history never keeps a pointer to a freed item.
class TppDocHistory::TItemWatcher : public TComponent {
 public:
  explicit TItemWatcher(TppDocHistory* history) : TComponent(nullptr), history_(history) {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && history_) history_->ItemFreed(AComponent);
  }
  // The history is going: notices that still come are not passed on.
  void Detach() { history_ = nullptr; }

 private:
  TppDocHistory* history_;
};

TppDocHistory::TppDocHistory(TComponent* aOwner, TMenuItem* aParentItem)
    : names_(std::make_unique<TStringList>()),
      data_(std::make_unique<TStringList>()),
      owner_(aOwner),
      parentItem_(aParentItem),
      watcher_(std::make_unique<TItemWatcher>(this)) {
  data_->SetOwnsObjects(true);
  if (owner_) watcher_->FreeNotification(owner_);
  if (parentItem_) Watch(parentItem_);
  LoadFromStorage();
}

TppDocHistory::~TppDocHistory() {
  SaveToStorage();
  watcher_->Detach();
}

void TppDocHistory::Watch(TMenuItem* aItem) { watcher_->FreeNotification(aItem); }

void TppDocHistory::ItemFreed(TComponent* aItem) {
  if (aItem == owner_) owner_ = nullptr;
  if (aItem == separator_) separator_ = nullptr;
  if (aItem == parentItem_) parentItem_ = nullptr;
  for (int i = 0; i < names_->Count(); ++i)
    if (names_->Objects(i) == aItem) names_->SetObjects(i, nullptr);
}

// --- Stored form --------------------------------------------------------------------------

String TppDocHistory::JoinItems(TStrings* aData) {
  String text;
  for (int i = 0; i < aData->Count(); ++i) {
    const String item = aData->Strings(i);
    if (i > 0) text += ',';
    if (item.find(',') == String::npos && (item.empty() || item.front() != '"')) {
      text += item;
      continue;
    }
    text += '"';
    for (char ch : item) {
      if (ch == '"') text += '"';
      text += ch;
    }
    text += '"';
  }
  return text;
}

void TppDocHistory::SplitItems(const String& aText, TStrings* aData) {
  aData->Clear();
  size_t pos = 0;
  while (pos < aText.size()) {
    String item;
    if (aText[pos] == '"') {
      // A quoted item ends at a quote that is not doubled; a missing end takes the rest.
      ++pos;
      while (pos < aText.size()) {
        if (aText[pos] == '"') {
          if (pos + 1 < aText.size() && aText[pos + 1] == '"') {
            item += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += aText[pos++];
      }
      const size_t comma = aText.find(',', pos);
      item += aText.substr(pos, comma == String::npos ? String::npos : comma - pos);
      pos = comma;
    } else {
      const size_t comma = aText.find(',', pos);
      item = aText.substr(pos, comma == String::npos ? String::npos : comma - pos);
      pos = comma;
    }
    aData->Add(item);
    if (pos == String::npos) break;
    ++pos;  // past the ","; a value ending in "," has no item after it
  }
}

void TppDocHistory::LoadFromStorage() {
  const std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  while (names_->Count() > 0) DeleteEntry(0);
  maximum_ = std::min(storage->ReadInteger(kSection, "Max", kDefaultMaximum), kLargestMaximum);
  std::vector<std::unique_ptr<TStringList>> kept;
  for (Integer i = 0; i <= maximum_ && kept.size() < static_cast<std::size_t>(kLargestMaximum); ++i) {
    const String value = storage->ReadString(kSection, HistoryEntryKey(i), "");
    if (value.empty()) continue;
    auto data = std::make_unique<TStringList>();
    SplitItems(value, data.get());
    // A damaged list may name a layout twice: its most recent entry stands.
    const String name = data->Strings(0);
    if (std::any_of(kept.begin(), kept.end(),
                    [&](const auto& k) { return SameEntry(k->Strings(0), k.get(), name, data.get()); }))
      continue;
    kept.push_back(std::move(data));
  }
  // Inserted from the last read to the first, so "R0" ends up as entry 0.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) InsertEntry((*it)->Strings(0), it->get());
  UpdateCaptions();
}

void TppDocHistory::SaveToStorage() {
  const std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  storage->EraseSection(kSection);
  storage->WriteInteger(kSection, "Max", maximum_);
  for (int i = 0; i < names_->Count(); ++i)
    storage->WriteString(kSection, HistoryEntryKey(i), JoinItems(static_cast<TStrings*>(data_->Objects(i))));
}

// --- Entries ------------------------------------------------------------------------------

void TppDocHistory::AddDocument(const String& aName, TStrings* aData) {
  const int index = IndexOfLayout(aName, aData);
  if (index == 0) return;
  if (index > 0) DeleteEntry(index);
  InsertEntry(aName, aData);
  // A list read longer than its maximum (keys up to "R" + Max are read) shrinks to it here.
  while (names_->Count() > 0 && names_->Count() > maximum_) DeleteEntry(names_->Count() - 1);
  UpdateCaptions();
}

int TppDocHistory::IndexOfLayout(const String& aName, const TStrings* aData) const {
  for (int i = 0; i < names_->Count(); ++i)
    if (SameEntry(names_->Strings(i), static_cast<const TStrings*>(data_->Objects(i)), aName, aData)) return i;
  return -1;
}

void TppDocHistory::InsertEntry(const String& aName, TStrings* aData) {
  // Without a menu to list it in (the designer freed it) the entry is kept without an item.
  TMenuItem* item = nullptr;
  if (parentItem_) {
    item = new TMenuItem(owner_);
    Watch(item);
    item->OnClick = onMenuItemClick_;
    // Entries sit after the separator, newest first. With every entry gone (a maximum below
    // one) the separator stays and the next entry goes right after it.
    TMenuItem* first = names_->Count() > 0 ? static_cast<TMenuItem*>(names_->Objects(0)) : nullptr;
    if (!separator_) {
      separator_ = new TMenuItem(owner_);
      Watch(separator_);
      separator_->SetCaption("-");
      parentItem_->Add(separator_);
      parentItem_->Add(item);
    } else if (first && first->Parent() == parentItem_) {
      parentItem_->Insert(parentItem_->IndexOf(first), item);
    } else if (separator_->Parent() == parentItem_) {
      parentItem_->Insert(parentItem_->IndexOf(separator_) + 1, item);
    } else {
      parentItem_->Add(item);
    }
  }
  names_->InsertObject(0, aName, item);
  auto copy = std::make_unique<TStringList>();
  if (aData) copy->Assign(aData);
  data_->InsertObject(0, aName, copy.release());
}

void TppDocHistory::DeleteEntry(int aIndex) {
  auto* item = static_cast<TMenuItem*>(names_->Objects(aIndex));
  names_->Delete(aIndex);
  data_->Delete(aIndex);
  // The item is freed at once: it shows nothing any more.
  delete item;
}

void TppDocHistory::UpdateCaptions() {
  for (int i = 0; i < names_->Count(); ++i)
    if (auto* item = static_cast<TMenuItem*>(names_->Objects(i)))
    {
      String caption = "&";
      caption += IntToStr(i + 1);
      caption += ' ';
      caption += names_->Strings(i);
      item->SetCaption(caption);
    }
}

void TppDocHistory::SetOnMenuItemClick(TNotifyEvent aHandler) {
  onMenuItemClick_ = aHandler;
  for (int i = 0; i < names_->Count(); ++i)
    if (auto* item = static_cast<TMenuItem*>(names_->Objects(i))) item->OnClick = aHandler;
}

TStrings* TppDocHistory::GetMenuItemData(TMenuItem* aMenuItem) const {
  const int entry = aMenuItem ? names_->IndexOfObject(aMenuItem) : -1;
  return entry < 0 ? nullptr : static_cast<TStrings*>(data_->Objects(entry));
}

TMenuItem* TppDocHistory::GetMenuItem(int aIndex) const { return static_cast<TMenuItem*>(names_->Objects(aIndex)); }

int TppDocHistory::GetCount() const { return names_->Count(); }

String TppDocHistory::GetName(int aIndex) const { return names_->Strings(aIndex); }
