// Ini files. TIniFile keeps a parsed copy of its file and parses again only when the file on
// disk changed, so reads stay cheap while writes by other objects are still seen.
#include "platform/runtime/IniFiles.h"

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/IniDocument.h"
#include "platform/runtime/OsError.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Shared by the file-backed and the in-memory class. A key Lang with the value en becomes
// "Lang=en"; the value goes in as the document stores it, so surrounding quotes that
// TIniFile::ReadString would strip stay in these entries.
std::vector<String> JoinValues(const std::vector<std::pair<String, String>>& values) {
  std::vector<String> lines;
  lines.reserve(values.size());
  for (const auto& [key, value] : values) lines.push_back(key + "=" + value);
  return lines;
}

// The value read through `parse`; the default for a missing, empty or unreadable value.
template <class T>
T ReadParsed(TCustomIniFile& file, const String& section, const String& ident, T defaultValue,
             bool (*parse)(const String&, T&)) {
  // The "" default makes a missing key look like an empty value, so one test covers both. When
  // parse fails, whatever it left in value is dropped and the caller's default is returned.
  T value{};
  const String text = file.ReadString(section, ident, "");
  return !text.empty() && parse(text, value) ? value : defaultValue;
}

[[noreturn]] void RaiseWriteError(const String& fileName, int error) {
  throw EIniFileException("Unable to write to " + fileName + " (" + detail::OsErrorText(error) + ")");
}

// ReplaceFile reports failure as an errno value, which becomes an exception here. osPath is the
// resolved path that gets written; fileName only serves the message, so callers see the name they
// know.
void SaveDocument(const String& osPath, const String& fileName, const detail::IniDocument& document) {
  if (const int error = detail::ReplaceFile(osPath, document.Serialize())) RaiseWriteError(fileName, error);
}

}  // namespace

namespace detail {

String IniFileLocation(const String& fileName) {
  // Any slash, backslash or colon counts as naming a folder: "./kovar.ini" stays as given, while
  // "kovar.ini" is put under the Windows folder.
  if (fileName.find_first_of("/\\:") != String::npos) return fileName;
  return WindowsFolder() + "/" + fileName;
}

void FillStrings(TStrings& strings, const std::vector<String>& lines) {
  strings.BeginUpdate();
  strings.Clear();
  for (const String& line : lines) strings.Add(line);
  strings.EndUpdate();
}

}  // namespace detail

// ---- TCustomIniFile ----

Integer TCustomIniFile::ReadInteger(const String& section, const String& ident, Integer defaultValue) {
  String text = ReadString(section, ident, "");
  // StrToIntDef is given the "$" form of hexadecimal, so "0x1F" is passed as "$1F" and reads as
  // 31. The length test leaves a bare "0x" alone, since no digits would follow the "$".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  return StrToIntDef(text, defaultValue);
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, Integer value) {
  WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) {
  // The default travels through ReadInteger as 1 or 0, so a missing value or a word such as "yes"
  // gives back the caller's default rather than false.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const String& section, const String& ident, double defaultValue) {
  return ReadParsed<double>(*this, section, ident, defaultValue, TryStrToFloat);
}

void TCustomIniFile::WriteFloat(const String& section, const String& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

TDateTime TCustomIniFile::ReadDate(const String& section, const String& ident, TDateTime defaultValue) {
  return ReadParsed<TDateTime>(*this, section, ident, defaultValue, TryStrToDate);
}

void TCustomIniFile::WriteDate(const String& section, const String& ident, TDateTime value) {
  // Written in the same process-wide format that ReadDate parses, so the text reads back only
  // while those settings still fit it. The float, time and date-time pairs depend on them in the
  // same way.
  WriteString(section, ident, DateToStr(value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& section, const String& ident, TDateTime defaultValue) {
  return ReadParsed<TDateTime>(*this, section, ident, defaultValue, TryStrToDateTime);
}

void TCustomIniFile::WriteDateTime(const String& section, const String& ident, TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

TDateTime TCustomIniFile::ReadTime(const String& section, const String& ident, TDateTime defaultValue) {
  return ReadParsed<TDateTime>(*this, section, ident, defaultValue, TryStrToTime);
}

void TCustomIniFile::WriteTime(const String& section, const String& ident, TDateTime value) {
  WriteString(section, ident, TimeToStr(value));
}

// In this base version a section without keys does not exist. TIniFile and TMemIniFile override it
// and ask their document instead.
bool TCustomIniFile::SectionExists(const String& section) { return !SectionKeys(section).empty(); }

bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
  for (const String& key : SectionKeys(section))
    if (AnsiSameText(key, ident)) return true;
  return false;
}

void TCustomIniFile::ReadSection(const String& section, TStrings& strings) {
  detail::FillStrings(strings, SectionKeys(section));
}

void TCustomIniFile::ReadSections(TStrings& strings) { detail::FillStrings(strings, SectionNames()); }

void TCustomIniFile::ReadSectionValues(const String& section, TStrings& strings) {
  detail::FillStrings(strings, SectionValues(section));
}

// ---- TIniFile ----

struct TIniFile::Identity {
  detail::FileIdentity file;
  // Compared along with the file identity, so a file that appears or vanishes also makes the cache
  // out of date.
  bool exists = false;
  // False until the file was read, and again after a failed write left the cache ahead of it.
  bool read = false;
  // Whether the first read removed what saves killed before their end left beside the file.
  bool swept = false;
};

// Nothing is read here: read starts out false, so the first access through Current loads the file.
// The path is settled once and does not change for the life of the object.
TIniFile::TIniFile(const String& fileName)
    : TCustomIniFile(fileName),
      osPath_(ResolvePath(detail::IniFileLocation(fileName))),
      cache_(std::make_unique<detail::IniDocument>()),
      identity_(std::make_unique<Identity>()) {}

// Defined here because the header only forward-declares IniDocument and Identity, and unique_ptr
// needs the complete types to destroy them.
TIniFile::~TIniFile() = default;

// Every read and change of a TIniFile comes through here. A later call may parse again into the
// same document, so a pointer obtained from Find must not be kept across calls.
const detail::IniDocument& TIniFile::Current() {
  Identity now;
  // Taken before the contents are read. If the file is replaced in between, the recorded identity
  // is the older one, the next call sees a difference and parses again; taken afterwards, it could
  // vouch for text that was never read.
  now.exists = detail::IdentityOf(osPath_, now.file);
  if (identity_->read && now.exists == identity_->exists && now.file == identity_->file) return *cache_;
  if (!identity_->swept) detail::RemoveStaleSaves(osPath_);
  String text;
  if (!now.exists || !detail::ReadWholeFile(osPath_, text)) text.clear();
  cache_->Parse(text);
  *identity_ = now;
  // The copy of now has just reset both flags to false, so they have to be set after it.
  identity_->read = true;
  identity_->swept = true;
  return *cache_;
}

template <class Change>
void TIniFile::Modify(Change change) {
  // Brings in what other objects have written so far, so that saving the whole document keeps
  // their keys.
  Current();
  // A change that returns false altered nothing, and the file is left untouched.
  if (!change(*cache_)) return;
  try {
    SaveDocument(osPath_, FileName(), *cache_);
  } catch (...) {
    // The file still holds what it held: read it again rather than answer unwritten values.
    identity_->read = false;
    throw;
  }
  // Records the state just written, so the next read finds the cache valid instead of parsing our
  // own output again.
  identity_->exists = detail::IdentityOf(osPath_, identity_->file);
}

String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  const String* value = Current().Find(section, ident);
  if (!value) return defaultValue;
  // A stored "a b" with its quotes is five characters and yields the middle three. The size test
  // keeps a lone quote character, which is both front and back, as it is; a pair of quotes with
  // nothing between gives an empty string.
  if (value->size() >= 2 && value->front() == '"' && value->back() == '"') return value->substr(1, value->size() - 2);
  return *value;
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  Modify([&](detail::IniDocument& document) {
    const String* old = document.Find(section, ident);
    // Compared with the stored text, quotes included: writing abc over a quoted "abc" still saves,
    // though ReadString gives the same answer for both. The comparison comes before Set, which may
    // change what old points to.
    if (old && *old == value) return false;
    document.Set(section, ident, value);
    return true;
  });
}

bool TIniFile::SectionExists(const String& section) { return Current().HasSection(section); }

bool TIniFile::ValueExists(const String& section, const String& ident) {
  return Current().Find(section, ident) != nullptr;
}

std::vector<String> TIniFile::SectionKeys(const String& section) { return Current().Keys(section); }

std::vector<String> TIniFile::SectionNames() { return Current().Sections(); }

std::vector<String> TIniFile::SectionValues(const String& section) { return JoinValues(Current().Values(section)); }

void TIniFile::EraseSection(const String& section) {
  Modify([&](detail::IniDocument& document) { return document.EraseSection(section); });
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  Modify([&](detail::IniDocument& document) { return document.Delete(section, ident); });
}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const String& fileName)
    : TCustomIniFile(fileName), currentName_(fileName), document_(std::make_unique<detail::IniDocument>()) {
  Load();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Load() {
  String text;
  // An empty name means a document with no file behind it. With that, or when the file cannot be
  // read, the document is parsed from empty text and no error is raised.
  if (!currentName_.empty() && !detail::ReadWholeFile(ResolvePath(currentName_), text)) text.clear();
  document_->Parse(text);
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  // Unlike TIniFile, surrounding quotes are returned as part of the value.
  const String* value = document_->Find(section, ident);
  return value ? *value : defaultValue;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  document_->Set(section, ident, value);
}

bool TMemIniFile::SectionExists(const String& section) { return document_->HasSection(section); }

bool TMemIniFile::ValueExists(const String& section, const String& ident) {
  return document_->Find(section, ident) != nullptr;
}

std::vector<String> TMemIniFile::SectionKeys(const String& section) { return document_->Keys(section); }

std::vector<String> TMemIniFile::SectionNames() { return document_->Sections(); }

std::vector<String> TMemIniFile::SectionValues(const String& section) {
  return JoinValues(document_->Values(section));
}

void TMemIniFile::EraseSection(const String& section) { document_->EraseSection(section); }

void TMemIniFile::DeleteKey(const String& section, const String& ident) { document_->Delete(section, ident); }

// Writes the whole document without looking at the file first, so whatever the file held is
// replaced by the contents in memory.
void TMemIniFile::UpdateFile() { SaveDocument(ResolvePath(currentName_), currentName_, *document_); }

// Empties only the memory; the file keeps its contents until UpdateFile.
void TMemIniFile::Clear() { document_->Clear(); }

void TMemIniFile::GetStrings(TStrings& strings) {
  TStringList lines;
  // Goes through the serialized text, so comments and blank lines appear in the list too, and
  // SetStrings can parse such a list back.
  lines.SetText(document_->Serialize());
  strings.Assign(&lines);
}

void TMemIniFile::SetStrings(TStrings& strings) { document_->Parse(strings.Text()); }

void TMemIniFile::Rename(const String& fileName, bool load) {
  // Only currentName_ moves; FileName() still returns the name given at construction. Without load
  // the present contents stay, and the next UpdateFile writes them under the new name.
  currentName_ = fileName;
  if (load) Load();
}
