// The grid's column layout kept between runs in an ini file or under a registry key: one entry
// per column, the field name as key and the width, title and read-only flag joined by the
// delimiter as value.
#include <memory>
#include <unordered_set>

#include "controls/foundation/DBGrid.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Shows a modal box and returns nothing; callers report the failure and then leave on their own.
void Warn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

// A stored value back as the tab-separated items of a Selected line. The value holds three
// items, so the width ends at the first delimiter and the flag starts after the last: a title
// holding the delimiter comes back whole. A value with one delimiter has no flag.
String StoredValueToItems(const String& Value, const String& Delimiter) {
  // With ";" as delimiter, "10;Net;Gross;F" has its first delimiter after 10 and its last before
  // F, giving the items 10, "Net;Gross" and F. With "10;Net" both searches find the same place and
  // only two items result.
  const size_t first = Value.find(Delimiter);
  const size_t last = Value.rfind(Delimiter);
  if (first == last) return Value.substr(0, first) + kTabItemSeparator + Value.substr(first + Delimiter.size());
  return Value.substr(0, first) + kTabItemSeparator +
         Value.substr(first + Delimiter.size(), last - first - Delimiter.size()) + kTabItemSeparator +
         Value.substr(last + Delimiter.size());
}

}  // namespace

// --- TwwIniAttributes ----------------------------------------------------------------------

String TwwIniAttributes::GetFileName() const {
  // The grid's own name wins, then the one shared through GlobalIntl, then one made from the
  // program's name. The last is not used for the registry, where an empty result makes
  // LayoutStoreUsable refuse.
  if (!fileName_.empty()) return fileName_;
  if (!GlobalIntl->IniFileName().empty()) return GlobalIntl->IniFileName();
  if ((owner_ && owner_->IsDesigning()) || saveToRegistry_) return String();
  const String program = ExtractFileName(Application->ExeName());
  // The name is cut at its first dot, so both "Orders.exe" and "Orders.v2.exe" give "Orders.ini".
  // It carries no folder, which is why LayoutStoreUsable skips the folder check for it.
  return program.substr(0, program.find('.')) + ".ini";
}

String TwwIniAttributes::GetSectionName() const {
  // An explicit section name is used as it is. Otherwise form name and grid name are joined, which
  // keeps grids with the same name on different forms apart.
  if (!sectionName_.empty()) return sectionName_;
  if (!owner_ || owner_->IsDesigning()) return String();
  return formName_ + owner_->Name();
}

void TwwIniAttributes::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TwwIniAttributes*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // Only the settings are copied. owner_ and formName_ stay, so a section name that is not set
  // explicitly is still built from this object's own grid.
  enabled_ = other->enabled_;
  saveToRegistry_ = other->saveToRegistry_;
  fileName_ = other->fileName_;
  sectionName_ = other->sectionName_;
  delimiter_ = other->delimiter_;
  checkNewFields_ = other->checkNewFields_;
}

void TwwIniAttributes::Publish(TPublisher<TwwIniAttributes>& p) {
  using A = TwwIniAttributes;
  p.Property("Enabled", &A::Enabled, &A::SetEnabled).Default(false);
  p.Property("SaveToRegistry", &A::SaveToRegistry, &A::SetSaveToRegistry).Default(false);
  p.Property("FileName", &A::FileName, &A::SetFileName);
  p.Property("SectionName", &A::SectionName, &A::SetSectionName);
  p.Property("Delimiter", &A::Delimiter, &A::SetDelimiter);
  p.Property("CheckNewFields", &A::CheckNewFields, &A::SetCheckNewFields).Default(false);
}

// --- Saving and loading ------------------------------------------------------------------

bool TwwDBGrid::LayoutStoreUsable(bool Saving) {
  // Marks a save made during destruction, when a missing registry name or folder ends the save
  // without a message box.
  const bool quiet = Saving && IsDestroying();
  const String fileName = iniAttributes_->GetFileName();
  if (iniAttributes_->SaveToRegistry() && fileName.empty()) {
    if (!quiet) Warn("FileName required when saving to registry");
    return false;
  }
  // Registry keys have no folder to check, and a bare file name has an empty one. The check is a
  // lambda because saving and loading run it at different points.
  const auto missingFolder = [&] {
    const String folder = ExtractFileDir(fileName);
    return !iniAttributes_->SaveToRegistry() && !folder.empty() && !DirectoryExists(folder);
  };
  if (Saving && missingFolder()) {
    if (!quiet) Warn("Directory does not exist");
    return false;
  }
  if (iniAttributes_->Delimiter().empty()) {
    Warn("Key delimiter required");
    return false;
  }
  if (!Saving && missingFolder()) {
    Warn("Directory does not exist");
    return false;
  }
  return true;
}

// Store owns the opened object and the returned pointer is only borrowed, so it is valid no longer
// than the caller's unique_ptr.
TCustomIniFile* TwwDBGrid::OpenLayoutStore(std::unique_ptr<TCustomIniFile>& Store) {
  const String fileName = iniAttributes_->GetFileName();
  if (iniAttributes_->SaveToRegistry())
    Store = std::make_unique<TRegistryIniFile>(fileName);
  else
    Store = std::make_unique<TIniFile>(fileName);
  return Store.get();
}

void TwwDBGrid::SaveGridLayout() {
  if (IsDesigning() || !LayoutStoreUsable(true)) return;
  const String& delimiter = iniAttributes_->Delimiter();
  // Columns come from the dataset's fields or from the lines of Selected(), and every later step
  // has to follow the same choice.
  const Integer columns = UseTFields() ? GetFieldCount() : Selected()->Count();
  std::unique_ptr<TCustomIniFile> owned;
  TCustomIniFile* store = OpenLayoutStore(owned);
  const String section = iniAttributes_->GetSectionName();
  // Erasing first removes entries of columns that no longer exist. With no columns, as with a
  // closed dataset, the stored layout is left alone instead of being wiped.
  if (columns > 0) store->EraseSection(section);
  for (Integer i = 0; i < columns; ++i) {
    String key, width, title, flag;
    if (UseTFields()) {
      TField* field = GetField(i);
      if (!field) continue;
      key = field->FieldName();
      width = IntToStr(field->DisplayWidth());
      title = field->DisplayLabel();
      // The flag is "T" if either the field or its grid column is read-only.
      flag = field->ReadOnly() || ColumnByFieldName(key)->ReadOnly() ? "T" : "F";
    } else {
      const std::vector<String> items = SplitSettingLine(Selected()->Strings(i), kTabItemSeparator);
      key = SettingItem(items, 0);
      width = SettingItem(items, 1);
      title = SettingItem(items, 2);
      // A line with fewer than four items has no flag and is stored as "F".
      flag = items.size() > 3 ? items[3] : String("F");
    }
    store->WriteString(section, key, width + delimiter + title + delimiter + flag);
  }
}

void TwwDBGrid::LoadGridLayout() {
  if (!LayoutStoreUsable(false)) return;
  const String& delimiter = iniAttributes_->Delimiter();
  TStringList kept;
  // A copy from before the load serves two ends: restoring the list after a bad entry, and finding
  // columns the store does not know yet.
  kept.Assign(Selected());
  std::unique_ptr<TCustomIniFile> owned;
  TStringList entries;
  OpenLayoutStore(owned)->ReadSectionValues(iniAttributes_->GetSectionName(), entries);
  // Nothing stored, as on a first run, leaves the current columns untouched.
  if (entries.Count() == 0) return;
  Selected()->Clear();
  for (Integer i = 0; i < entries.Count(); ++i) {
    const String& entry = entries.Strings(i);
    const size_t equals = entry.find('=');
    const String key = entry.substr(0, equals);
    // Only the first '=' separates key and value, so a title may contain one. An entry without '='
    // gets an empty value and is rejected by the delimiter check below.
    const String value = equals == String::npos ? String() : entry.substr(equals + 1);
    // One malformed entry rejects the whole stored layout, so a half-loaded set of columns is
    // never applied.
    if (value.find(delimiter) == String::npos) {
      Warn("Key Delimiter Not Found");
      Selected()->Clear();
      if (!UseTFields()) Selected()->Assign(&kept);
      return;
    }
    Selected()->Add(key + kTabItemSeparator + StoredValueToItems(value, delimiter));
  }
  // Columns present before the load but absent from the store are added at the end. Names are
  // compared in upper case, so "Price" and "PRICE" count as one field.
  if (iniAttributes_->CheckNewFields()) {
    std::unordered_set<String> loaded;
    for (Integer i = 0; i < Selected()->Count(); ++i)
      loaded.insert(AnsiUpperCase(TextBeforeChar(Selected()->Strings(i), kTabItemSeparator)));
    for (Integer i = 0; i < kept.Count(); ++i)
      if (!loaded.count(AnsiUpperCase(TextBeforeChar(kept.Strings(i), kTabItemSeparator))))
        Selected()->Add(kept.Strings(i));
  }
  ApplySelected();
  if (!UseTFields()) LayoutChanged();
}

void TwwDBGrid::SaveLayoutWhileDestroying() {
  if (!iniAttributes_->Enabled()) return;
  // An error leaving a destructor would end the program: the user is shown it (once for the
  // two saves of one destruction) and the grid goes on being destroyed.
  try {
    SaveGridLayout();
  } catch (...) {
    // A second failure during the same destruction is swallowed without another message.
    if (layoutErrorShown_) return;
    layoutErrorShown_ = true;
    // Showing the error can itself throw, and that exception must not get out either.
    try {
      Application->HandleException(std::current_exception());
    } catch (...) {
    }
  }
}
