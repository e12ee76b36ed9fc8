// A small SQLite database for the session and meta data tests, built in a temporary folder:
// customers, orders, a view over both, and a table with an autoincrement key (whose
// bookkeeping table SQLite adds to the schema). A writable connection of its own lets a test
// change the schema behind a session's back.
#pragma once

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "report/dataaccess/SQLiteSession.h"

class ShopDatabase {
 public:
  // Registers the file under the database name for every SQLite session of the process.
  explicit ShopDatabase(const std::string& aDatabaseName) : name_(aDatabaseName) {
    folder_ = std::filesystem::temp_directory_path() /
              ("kovar-dataaccess-" + std::to_string(::getpid()) + "-" + aDatabaseName);
    std::filesystem::create_directories(folder_);
    file_ = (folder_ / "shop.db").string();
    std::filesystem::remove(file_);
    if (sqlite3_open(file_.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot create " << file_;
    Exec(
        "CREATE TABLE customer (CustNo INTEGER, Company VARCHAR(30), Active BOOLEAN, \"Order Date\" DATE,"
        " Balance CURRENCY, Notes TEXT);"
        "CREATE TABLE orders (OrderNo INTEGER, CustNo INTEGER, Amount NUMERIC(10,2), Placed DATETIME);"
        "CREATE TABLE ledger (Id INTEGER PRIMARY KEY AUTOINCREMENT, Posted REAL);"
        "CREATE VIEW big_orders AS SELECT OrderNo, Amount FROM orders WHERE Amount > 1000;"
        "INSERT INTO customer VALUES (1, 'Kovar Supplies', 1, '2024-01-31', 10.5, NULL);"
        "INSERT INTO ledger (Posted) VALUES (1.5);");
    TdaSQLiteSession::AddDatabase(name_, file_);
  }
  ~ShopDatabase() {
    TdaSQLiteSession::RemoveDatabase(name_);
    sqlite3_close(db_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Runs statements on the writable connection; a failure fails the test.
  void Exec(const std::string& aSQL) {
    char* error = nullptr;
    if (sqlite3_exec(db_, aSQL.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << aSQL << ": " << (error ? error : "?");
      sqlite3_free(error);
    }
  }

  const std::string& Name() const { return name_; }
  const std::string& File() const { return file_; }

 private:
  std::string name_;
  std::filesystem::path folder_;
  std::string file_;
  sqlite3* db_ = nullptr;
};
