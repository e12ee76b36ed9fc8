// The message lookup and language switching.
#include "report/foundation/ResourceManager.h"

#include <mutex>

#include "platform/runtime/Currency.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

namespace {

// Looks up message texts by number in the loaded language modules, falls back to the built-in
// strings and fills named placeholders with arguments. AddModule and ChangeLanguage load a file
// for each registered base name, and GetString asks the modules in the order they were added until
// one has the number. Lookups share the manager's lock while changes hold it alone; LoadModule,
// CountLoaded and ReloadAll take no lock and rely on their caller holding it. ppLoadStr and the
// functions built on it use one manager for the whole program.
constexpr const char* kExtensions[] = {"dft", "dan", "nld", "eng", "fra", "deu", "ita",
                                       "ptb", "ptg", "esp", "esm", "sve", "nor", "cst"};

String ArgText(const TVarRec& arg) {
  switch (arg.VType()) {
    case TVarRec::vtAnsiString:
    case TVarRec::vtPChar: return arg.VString();
    case TVarRec::vtInteger:
    case TVarRec::vtInt64: return IntToStr(arg.VInteger());
    case TVarRec::vtChar: return String(1, arg.VChar());
    case TVarRec::vtBoolean: return arg.VBoolean() ? "True" : "False";
    case TVarRec::vtExtended: return FloatToStr(arg.VExtended());
    case TVarRec::vtCurrency: return CurrToStr(arg.VCurrency());
    case TVarRec::vtVariant: return VarToStr(arg.VVariant());
    // A pointer has no text form; its empty text still uses up the argument's place.
    case TVarRec::vtPointer: return String();
  }
  return String();
}

// The placeholder starting at text[pos], or null.
const String* PlaceholderAt(const String& text, std::size_t pos) {
  if (text[pos] != '<') return nullptr;
  // Each name includes its closing bracket, so page cannot match the start of pagecount and the
  // order of the list does not matter.
  for (const String& p : detail::MessagePlaceholders())
    if (text.compare(pos, p.size(), p) == 0) return &p;
  return nullptr;
}

std::vector<const String*> PlaceholdersOf(const String& text) {
  std::vector<const String*> result;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (const String* p = PlaceholderAt(text, i)) {
      result.push_back(p);
      // Moves to the placeholder's last character; the loop's own step then goes past it.
      i += p->size() - 1;
    }
  return result;
}

}  // namespace

String ppLanguageExtension(TppLanguageType language) {
  // The ordinal is the index, so the table must keep the order of TppLanguageType: lgFrench is 4
  // and gives "fra". A value beyond the table gives an empty extension.
  const auto index = static_cast<std::size_t>(language);
  return index < std::size(kExtensions) ? kExtensions[index] : "";
}

TppResourceManager::TppResourceManager() {
  // Folders are searched in this order, so a module in the program folder wins over one of the
  // same name in the languages folder.
  folders_.push_back(ProgramFolder());
  folders_.push_back(ConfigFolder() + "/languages");
}

TppResourceManager::~TppResourceManager() = default;

TppLanguageType TppResourceManager::LanguageIndex() const {
  std::shared_lock guard(lock_);
  return languageIndex_;
}

std::vector<String> TppResourceManager::ModuleFolders() const {
  std::shared_lock guard(lock_);
  return folders_;
}

void TppResourceManager::SetModuleFolders(std::vector<String> folders) {
  std::unique_lock guard(lock_);
  // Modules already loaded stay in place; the new folders count from the next load on.
  folders_ = std::move(folders);
}

std::unique_ptr<TppLanguageModule> TppResourceManager::LoadModule(const String& baseName) const {
  const String fileName = baseName + "." + ppLanguageExtension(languageIndex_);
  for (const String& folder : folders_) {
    if (auto module = TppLanguageModule::LoadFromFile(IncludeTrailingPathDelimiter(folder) + fileName))
      return module;
  }
  return nullptr;
}

int TppResourceManager::CountLoaded() const {
  int count = 0;
  for (const Entry& e : modules_)
    if (e.Module) ++count;
  return count;
}

void TppResourceManager::ReloadAll() {
  for (Entry& e : modules_) e.Module = LoadModule(e.BaseName);
  // Current means that a load was tried for each entry in this language, even if some found no
  // file and hold null.
  modulesCurrent_ = true;
}

bool TppResourceManager::ChangeLanguage(TppLanguageType language) {
  std::unique_lock guard(lock_);
  const TppLanguageType previous = languageIndex_;
  languageIndex_ = language;
  // Choosing the same language again does not reload modules that are already current.
  if (language != previous) modulesCurrent_ = false;
  if (!modulesCurrent_) ReloadAll();
  // One loaded module is enough to accept a language. lgDefault needs none, because the built-in
  // strings can serve it.
  if (language == lgDefault || CountLoaded() > 0) return true;
  // The failed attempt has already replaced every module, so the old language must be set before
  // they are loaded again. Going from lgEnglish to lgFrench without any French file ends with the
  // English modules back and false returned.
  languageIndex_ = previous;
  ReloadAll();
  return false;
}

void TppResourceManager::AddModule(const String& baseName) {
  std::unique_lock guard(lock_);
  for (const Entry& e : modules_)
    if (SameText(e.BaseName, baseName)) return;
  // The entry is kept even when no file was found, so a later change of language can try it again.
  modules_.push_back(Entry{baseName, LoadModule(baseName)});
}

void TppResourceManager::RemoveModule(const String& baseName) {
  std::unique_lock guard(lock_);
  for (auto it = modules_.begin(); it != modules_.end(); ++it)
    if (SameText(it->BaseName, baseName)) {
      modules_.erase(it);
      // Erasing invalidates the iterator, so the loop must end here. AddModule admits a name once,
      // ignoring case, so there is no second match to look for.
      return;
    }
}

void TppResourceManager::GetString(int stringId, String& text) const {
  {
    std::shared_lock guard(lock_);
    for (const Entry& e : modules_)
      if (e.Module && e.Module->GetString(stringId, text)) return;
  }
  // Reached when no loaded module has the number. An unknown number gives an empty text, so the
  // caller's old text does not survive.
  const char* builtIn = detail::BuiltInString(stringId);
  text = builtIn ? builtIn : "";
}

String TppResourceManager::GetString(int stringId) const {
  String text;
  GetString(stringId, text);
  return text;
}

int TppResourceManager::ModuleCount() const {
  std::shared_lock guard(lock_);
  return static_cast<int>(modules_.size());
}

int TppResourceManager::LoadedCount() const {
  std::shared_lock guard(lock_);
  return CountLoaded();
}

TppResourceManager& ppGetResourceManager() {
  // The first call builds the manager, and the language guarantees that this happens once even
  // when several threads call together.
  static const std::unique_ptr<TppResourceManager> manager = std::make_unique<TppResourceManager>();
  return *manager;
}

String ppLoadStr(int n) { return ppGetResourceManager().GetString(ppMessageIdBase + n); }

String ppLoadStrEllipsis(int n) {
  String text = ppLoadStr(n);
  // Dots anywhere in the text count, not just at its end.
  if (text.find("...") == String::npos) text += "...";
  return text;
}

// The placeholder names are lost here, so arguments for the result must follow the order of this
// text; ppLoadStrFormat matches them by name instead.
String ppConvertPlaceholders(const String& text) {
  String result = text;
  for (const String& p : detail::MessagePlaceholders())
    result = StringReplace(result, p, "%s", {rfReplaceAll});
  return result;
}

String ppLoadStrFormat(int n, std::initializer_list<TVarRec> args) {
  std::vector<String> texts;
  texts.reserve(args.size());
  for (const TVarRec& a : args) texts.push_back(ArgText(a));
  const char* builtIn = detail::BuiltInString(ppMessageIdBase + n);
  const String text = ppLoadStr(n);
  // The built-in text fixes which argument belongs to which name, so a translation may change the
  // word order. Without a built-in text the message is its own reference, and the arguments go in
  // as they come.
  return detail::FillPlaceholders(text, builtIn ? String(builtIn) : text, texts);
}

namespace detail {

const std::vector<String>& MessagePlaceholders() {
  static const std::vector<String> names = {
      "<page>",      "<pagecount>",   "<documentname>", "<printername>", "<columnno>",
      "<filename>",  "<minbarwidth>", "<maxbarwidth>",  "<character>",   "<identifier>",
      "<name>",      "<count>",       "<message>",      "<length>",      "<no>"};
  return names;
}

// With a reference that names page and then count, and the arguments 3 and 9, a text that names
// count first gets 9 there and 3 at page.
String FillPlaceholders(const String& text, const String& reference, const std::vector<String>& args) {
  // The k-th occurrence of a name in the text takes the argument of the k-th occurrence of
  // that name in the reference.
  const std::vector<const String*> order = PlaceholdersOf(reference);
  std::vector<int> seen(MessagePlaceholders().size(), 0);
  std::size_t sequential = 0;
  String result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const String* p = PlaceholderAt(text, i);
    if (!p) {
      result += text[i++];
      continue;
    }
    // The pointers refer to elements of the one static list, so their distance from its start is
    // the name's index, and equal pointers below mean equal names.
    const auto nameIndex = static_cast<std::size_t>(p - MessagePlaceholders().data());
    const int occurrence = seen[nameIndex]++;
    // Without placeholders in the reference the arguments go in text order; otherwise a name
    // the reference lacks has no argument and stays as it is.
    std::size_t argIndex = order.empty() ? sequential++ : args.size();
    int count = 0;
    // The position k in the reference is also the argument's index. For a reference with name,
    // count, name and the arguments A, 5, B, the second name in the text skips k = 0, matches at k
    // = 2 and takes B.
    for (std::size_t k = 0; k < order.size(); ++k)
      if (order[k] == p && count++ == occurrence) {
        argIndex = k;
        break;
      }
    // An index of args.size() or more means no argument, which also happens when fewer arguments
    // than placeholders were passed. Inserted text is not scanned again, so a placeholder name
    // inside an argument stays as it is.
    if (argIndex < args.size()) result += args[argIndex];
    else result += *p;
    i += p->size();
  }
  return result;
}

}  // namespace detail
