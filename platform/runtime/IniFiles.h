// Ini files of the class library: TCustomIniFile with its typed reads and writes,
// TIniFile (every write goes to the file at once) and TMemIniFile (changes stay in memory
// until UpdateFile). Section and key names are matched ignoring case.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

class TStrings;

KOVAR_DECLARE_EXCEPTION(EIniFileException, Exception);

namespace detail {
class IniDocument;
}

class TCustomIniFile : public TObject {
  KOVAR_CLASS(TCustomIniFile, TObject)

  explicit TCustomIniFile(const String& fileName) : fileName_(fileName) {}

  const String& FileName() const { return fileName_; }

  virtual String ReadString(const String& section, const String& ident, const String& defaultValue) = 0;
  virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
  // Decimal, or hexadecimal written "0x..." or "$..."; the default for anything else.
  virtual Integer ReadInteger(const String& section, const String& ident, Integer defaultValue);
  virtual void WriteInteger(const String& section, const String& ident, Integer value);
  // Any non-zero integer reads true; written as 1 or 0.
  virtual bool ReadBool(const String& section, const String& ident, bool defaultValue);
  virtual void WriteBool(const String& section, const String& ident, bool value);
  // Floats, dates and times in the process-wide format settings; unreadable text gives the default.
  virtual double ReadFloat(const String& section, const String& ident, double defaultValue);
  virtual void WriteFloat(const String& section, const String& ident, double value);
  virtual TDateTime ReadDate(const String& section, const String& ident, TDateTime defaultValue);
  virtual void WriteDate(const String& section, const String& ident, TDateTime value);
  virtual TDateTime ReadDateTime(const String& section, const String& ident, TDateTime defaultValue);
  virtual void WriteDateTime(const String& section, const String& ident, TDateTime value);
  virtual TDateTime ReadTime(const String& section, const String& ident, TDateTime defaultValue);
  virtual void WriteTime(const String& section, const String& ident, TDateTime value);

  virtual bool SectionExists(const String& section);
  virtual bool ValueExists(const String& section, const String& ident);
  // The key names of a section.
  virtual std::vector<String> SectionKeys(const String& section) = 0;
  virtual std::vector<String> SectionNames() = 0;
  // "key=value" entries of a section.
  virtual std::vector<String> SectionValues(const String& section) = 0;
  // The same, into a string list (cleared first).
  void ReadSection(const String& section, TStrings& strings);
  void ReadSections(TStrings& strings);
  void ReadSectionValues(const String& section, TStrings& strings);
  virtual void EraseSection(const String& section) = 0;
  virtual void DeleteKey(const String& section, const String& ident) = 0;
  virtual void UpdateFile() = 0;

 private:
  String fileName_;
};

// An ini file that every object reads from and writes to directly. A name without a
// folder ("kovar.ini") lives in the Windows (configuration) folder. The file is replaced in
// one step on each write, so a crash never leaves half a file; a write that fails raises
// EIniFileException "Unable to write to <file>". Its overrides are TRegistryIniFile's list
// (Registry.h), which says why the two stay apart.
class TIniFile : public TCustomIniFile {
  KOVAR_CLASS(TIniFile, TCustomIniFile)

  explicit TIniFile(const String& fileName);
  ~TIniFile() override;

  // Surrounding double quotes of a value are removed, as Windows does.
  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  bool SectionExists(const String& section) override;
  bool ValueExists(const String& section, const String& ident) override;
  std::vector<String> SectionKeys(const String& section) override;
  std::vector<String> SectionNames() override;
  std::vector<String> SectionValues(const String& section) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  void UpdateFile() override {}

 private:
  const detail::IniDocument& Current();
  template <class Change>
  void Modify(Change change);
  String osPath_;
  std::unique_ptr<detail::IniDocument> cache_;
  struct Identity;
  std::unique_ptr<Identity> identity_;
};

// An ini file read once into memory; changes are written by UpdateFile.
// The name is used as given (relative to the current folder), as the class library does.
class TMemIniFile : public TCustomIniFile {
  KOVAR_CLASS(TMemIniFile, TCustomIniFile)

  explicit TMemIniFile(const String& fileName);
  ~TMemIniFile() override;

  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  bool SectionExists(const String& section) override;
  bool ValueExists(const String& section, const String& ident) override;
  std::vector<String> SectionKeys(const String& section) override;
  std::vector<String> SectionNames() override;
  std::vector<String> SectionValues(const String& section) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  // Writes the contents to the file; EIniFileException when it cannot.
  void UpdateFile() override;

  void Clear();
  // The whole contents as lines, and replacing them.
  void GetStrings(TStrings& strings);
  void SetStrings(TStrings& strings);
  // Reads the contents of another file when load is true; later updates go there.
  void Rename(const String& fileName, bool load);

 private:
  void Load();
  String currentName_;
  std::unique_ptr<detail::IniDocument> document_;
};

namespace detail {
// Where a TIniFile name lives: names without a folder go to the Windows folder.
String IniFileLocation(const String& fileName);
// Puts lines in place of what strings held, as one update: the ini files' section lists and
// the registry's key and value names.
void FillStrings(TStrings& strings, const std::vector<String>& lines);
}  // namespace detail
