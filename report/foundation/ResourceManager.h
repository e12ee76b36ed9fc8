// Message texts and language modules. Every user-visible text of the report writer is a
// numbered message; the current language's modules answer first, the built-in table after.
// The process-wide manager knows the language and the registered module base names
// ("rwPrint", "rwIDE", "rwRSL", "rwDATA").
#pragma once
#include <initializer_list>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "platform/runtime/Format.h"
#include "platform/runtime/ObjectBase.h"
#include "report/foundation/LanguageModule.h"
#include "report/foundation/MessageTable.h"
#include "report/foundation/ReportTypes.h"

// The file extension of a language's modules ("dft", "deu", ...).
String ppLanguageExtension(TppLanguageType language);

class TppResourceManager : public TObject {
  KOVAR_CLASS(TppResourceManager, TObject)

  TppResourceManager();
  ~TppResourceManager() override;

  TppLanguageType LanguageIndex() const;

  // Switches the language and reloads the modules for it. False (and the previous language
  // kept, its modules reloaded) when the language is not lgDefault and no module loads.
  bool ChangeLanguage(TppLanguageType language);

  // Registers a base name (once; compared ignoring case) and loads its module file.
  void AddModule(const String& baseName);
  void RemoveModule(const String& baseName);

  // The text of a string id: the first module with a non-empty text, else the built-in
  // table, else empty.
  void GetString(int stringId, String& text) const;
  String GetString(int stringId) const;

  int ModuleCount() const;
  int LoadedCount() const;

  // Folders searched for module files, in order. By default the program's folder, then
  // "languages" in the configuration folder. Takes effect at the next load.
  std::vector<String> ModuleFolders() const;
  void SetModuleFolders(std::vector<String> folders);

 private:
  struct Entry {
    String BaseName;
    std::unique_ptr<TppLanguageModule> Module;
  };

  std::unique_ptr<TppLanguageModule> LoadModule(const String& baseName) const;
  void ReloadAll();
  int CountLoaded() const;

  mutable std::shared_mutex lock_;  // background printing reads while the main thread may switch
  TppLanguageType languageIndex_ = lgDefault;
  std::vector<Entry> modules_;
  bool modulesCurrent_ = false;
  std::vector<String> folders_;
};

// The process-wide manager, created on first use and freed at program end.
TppResourceManager& ppGetResourceManager();

// Message n (string id 43000 + n).
String ppLoadStr(int n);
// The message with "..." appended unless it already holds "...".
String ppLoadStrEllipsis(int n);
// Every placeholder ("<page>", "<filename>", ...) replaced by "%s".
String ppConvertPlaceholders(const String& text);
// The message with its placeholders filled. Arguments belong to the placeholders of the
// built-in text in the order they stand there, and are matched by name in the text used, so
// a translation may reorder them; a '%' in a text stays as it is.
String ppLoadStrFormat(int n, std::initializer_list<TVarRec> args);

namespace detail {
// The placeholder names, in their fixed order.
const std::vector<String>& MessagePlaceholders();
// Fills a text's placeholders by name as ppLoadStrFormat does; `reference` gives the order
// of the arguments.
String FillPlaceholders(const String& text, const String& reference, const std::vector<String>& args);
}  // namespace detail
