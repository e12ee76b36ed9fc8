// A data dictionary: a plain SQLite file NAME.add that names tables of its folder and keeps their
// default indexes and passwords. The passwords are sealed under a master key of the dictionary;
// each user's password (through PBKDF2) unseals a copy of that key, so a user who connects opens
// the encrypted tables without knowing their passwords, and the file alone reveals none of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

struct DictionaryTable {
  std::string name;          // the dictionary name, as added
  std::string file;          // relative to the dictionary's folder
  std::string defaultIndex;  // empty when not set
  std::string password;      // unsealed; empty for plain tables
};

class Dictionary {
 public:
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // Writes a new dictionary with its first user. Throws AE_TABLE_EXISTS when the file exists.
  static void Create(const std::string& path, const std::string& user, const std::string& password);
  // Throws AE_LOGIN_FAILED for an unknown user or a wrong password, AE_NOT_ENGINE_TABLE for a
  // file that is no dictionary.
  static std::unique_ptr<Dictionary> Connect(const std::string& path, const std::string& user,
                                             const std::string& password);

  const std::string& Folder() const { return folder_; }
  const std::vector<DictionaryTable>& Tables() const { return tables_; }
  // By dictionary name ignoring case; null when absent.
  const DictionaryTable* FindTable(const std::string& name) const;
  // By the table file's full path; null when the dictionary does not hold it.
  const DictionaryTable* FindFile(const std::string& path) const;

  void AddUser(const std::string& user, const std::string& password);
  void AddTable(const DictionaryTable& table);

 private:
  Dictionary() = default;
  void Exec(const std::string& sql);
  void LoadTables();

  std::string path_;
  std::string folder_;
  std::string masterKey_;
  sqlite3* db_ = nullptr;
  std::vector<DictionaryTable> tables_;
};
