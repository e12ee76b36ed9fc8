// A language module: the translated message texts of one module base name ("rwPrint") in one
// language, read from a data file named base name + "." + the language's extension.
//
// The file is Windows-1252 text. Its first line is the signature "KOVAR LANGUAGE MODULE 1";
// every further line is "<string id>=<text>" (a message n has id 43000 + n), with "\n", "\r",
// "\t" and "\\" standing for a line break, a carriage return, a tab and a backslash. Blank
// lines and lines starting with ';' are ignored.
#pragma once
#include <memory>
#include <unordered_map>

#include "platform/runtime/ObjectBase.h"

class TppLanguageModule : public TObject {
  KOVAR_CLASS(TppLanguageModule, TObject)

  // The longest text a lookup answers; longer texts are cut.
  static constexpr int MaxTextLength = 1023;
  static constexpr const char* Signature = "KOVAR LANGUAGE MODULE 1";

  // Null when the file is missing, unreadable or not a language module.
  static std::unique_ptr<TppLanguageModule> LoadFromFile(const String& fileName);
  // Null when the text is not a language module.
  static std::unique_ptr<TppLanguageModule> LoadFromText(const String& content);

  // The text of a string id; false when the module has no non-empty text for it.
  bool GetString(int stringId, String& text) const;
  int Count() const { return static_cast<int>(texts_.size()); }

 private:
  std::unordered_map<int, String> texts_;
};
