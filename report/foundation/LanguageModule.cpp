// Reading language module files. A file with a damaged line is refused as a whole, so a
// half-translated table never mixes with wrong texts; the built-in texts answer instead.
#include "report/foundation/LanguageModule.h"

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Turns the text of a language module into a table from numeric id to string, which GetString then
// queries. LoadFromFile reads the whole file and hands it to LoadFromText, which checks the
// signature line, then splits each entry at "=" and passes the halves to ParseId and Unescape.
// Failures come back as null or false.
bool Unescape(const String& raw, String& text) {
  text.clear();
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++i == raw.size()) return false;
    switch (raw[i]) {
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case '\\': text += '\\'; break;
      default: return false;
    }
  }
  return true;
}

bool ParseId(const String& digits, int& id) {
  // Nine digits at most keep the value within 999999999, which fits a 32-bit int, so the sum below
  // cannot overflow. "42" goes 0, 4, 42.
  if (digits.empty() || digits.size() > 9) return false;
  id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::unique_ptr<TppLanguageModule> TppLanguageModule::LoadFromFile(const String& fileName) {
  if (!FileExists(fileName)) return nullptr;
  String content;
  try {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    content.resize(static_cast<std::size_t>(stream.Size()));
    // An empty file skips the read and is refused later for lacking a signature.
    if (!content.empty()) stream.ReadBuffer(content.data(), static_cast<Integer>(content.size()));
  } catch (const Exception&) {
    return nullptr;
  }
  return LoadFromText(content);
}

std::unique_ptr<TppLanguageModule> TppLanguageModule::LoadFromText(const String& content) {
  auto module = std::make_unique<TppLanguageModule>();
  std::size_t pos = 0;
  bool first = true;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == String::npos) end = content.size();
    String line = content.substr(pos, end - pos);
    // Without a final newline this lands one past the end, which still stops the loop.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      if (line != Signature) return nullptr;
      first = false;
      continue;
    }
    if (line.empty() || line[0] == ';') continue;
    // The first "=" divides the line, so the text may contain more of them.
    const std::size_t eq = line.find('=');
    int id = 0;
    String text;
    if (eq == String::npos || !ParseId(line.substr(0, eq), id) || !Unescape(line.substr(eq + 1), text))
      return nullptr;
    // Cut after unescaping, so an escape such as \n counts as one character.
    if (text.size() > static_cast<std::size_t>(MaxTextLength)) text.resize(MaxTextLength);
    // A repeated id overwrites the earlier text.
    module->texts_[id] = std::move(text);
  }
  if (first) return nullptr;
  return module;
}

bool TppLanguageModule::GetString(int stringId, String& text) const {
  auto it = texts_.find(stringId);
  // An empty entry counts as missing, and the caller's text is left untouched.
  if (it == texts_.end() || it->second.empty()) return false;
  text = it->second;
  return true;
}
