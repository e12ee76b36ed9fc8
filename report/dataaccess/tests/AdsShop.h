// A small table folder for the tests of the session over the database layer, made once per test
// program through the engine's own SQL: twelve customers (the first six and the last with names
// made to break a careless literal or parameter parsing), fourteen orders and twelve item lines, so that master/detail walks meet
// customers without orders (3, 6, 9, 12) and orders without items (13, 14, 17, 20, 21, 23) between
// ones that have them; beside it a second folder whose table has columns named by SQL words. An
// alias file in the temporary folder names both ("Shop" and "Odd"). A third folder, named by its
// path only, holds columns that test what a query may write: a memo and a name that begins with
// a digit.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "platform/data/Fields.h"
#include "platform/engine/AliasFile.h"

class AdsShop {
 public:
  // The shared folder, made on first use and removed when the test program ends.
  static AdsShop& Instance() {
    static AdsShop shop;
    return shop;
  }

  const std::string& Folder() const { return folder_; }
  const std::string& OddFolder() const { return oddFolder_; }
  // notes (Id INTEGER, Body MEMO): rows 1 "b", 2 "a"; ranks ("1st" INTEGER): one row, 7.
  const std::string& EdgeFolder() const { return edgeFolder_; }
  // A connection of the test's own to the shop folder.
  std::unique_ptr<TAdsConnection> Connect() const {
    auto connection = std::make_unique<TAdsConnection>(nullptr);
    connection->SetConnectPath(folder_);
    connection->SetLoginPrompt(false);
    connection->Connect();
    return connection;
  }

  // The rows of a statement run on the shop folder (or another), each as its values joined by
  // "|", in the order read; a statement given as lines is joined by line breaks.
  static std::vector<String> Rows(const String& aText) { return Rows(aText, Instance().folder_); }
  static std::vector<String> Rows(const String& aText, const std::string& aFolder) {
    TAdsConnection connection(nullptr);
    connection.SetConnectPath(aFolder);
    connection.SetLoginPrompt(false);
    connection.Connect();
    TAdsQuery query(nullptr);
    query.SetAdsConnection(&connection);
    query.SQL()->SetText(aText);
    query.Open();
    std::vector<String> rows;
    for (query.First(); !query.Eof(); query.Next()) {
      String row;
      for (Integer i = 0; i < query.Fields()->Count(); ++i) row += query.Fields()->Fields(i)->AsString() + "|";
      rows.push_back(row);
    }
    return rows;
  }
  static std::vector<String> Rows(const std::vector<String>& aLines) { return Rows(aLines, Instance().folder_); }
  static std::vector<String> Rows(const std::vector<String>& aLines, const std::string& aFolder) {
    String text;
    for (const String& line : aLines) text += line + "\n";
    return Rows(text, aFolder);
  }

  // The customers' companies, by CustNo 1 to 12.
  static constexpr const char* kCompanies[] = {"Kovar Supplies", "O'Brien", "x' OR '1'='1",
                                               "'; DROP TABLE customer; --", "abc\\", "O''Brien",
                                               "Sierra Tools", "Summit Foods", "Bayside Bakery",
                                               "Stone & Sons", "Harbor Lights", "O'Brien: x"};
  static constexpr int kCustomerCount = sizeof kCompanies / sizeof kCompanies[0];
  // Orders as (OrderNo, CustNo, Amount), in the order they are inserted.
  struct Order {
    int orderNo, custNo;
    const char* amount;
  };
  static constexpr Order kOrders[] = {{10, 1, "100.25"}, {11, 1, "50.5"}, {12, 2, "7.75"},  {13, 4, "20"},
                                      {14, 5, "12.5"},   {15, 7, "300"},  {16, 7, "45.25"}, {17, 7, "8"},
                                      {18, 8, "19.99"},  {19, 10, "250"}, {20, 10, "5.5"},  {21, 11, "60"},
                                      {22, 1, "75"},     {23, 2, "33.3"}};
  // Item lines as (OrderNo, Qty); the quantities of one order differ, so (OrderNo, Qty) orders them.
  static constexpr std::pair<int, int> kItems[] = {{10, 3}, {10, 1}, {11, 2}, {12, 5}, {15, 1}, {15, 4},
                                                   {15, 2}, {16, 7}, {18, 1}, {19, 3}, {19, 6}, {22, 2}};

 private:
  // Runs a statement that returns no rows (a DDL statement gives no count of rows to the
  // connection's own Execute).
  static void Exec(TAdsConnection& aConnection, const std::string& aSQL) {
    TAdsQuery query(nullptr);
    query.SetAdsConnection(&aConnection);
    query.SQL()->SetText(aSQL);
    query.ExecSQL();
  }

  AdsShop() {
    char pattern[] = "/tmp/dataaccess-ads-XXXXXX";
    root_ = mkdtemp(pattern);
    folder_ = root_ + "/shop";
    oddFolder_ = root_ + "/odd";
    edgeFolder_ = root_ + "/edge";
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(oddFolder_);
    std::filesystem::create_directories(edgeFolder_);
    aliasFile_ = root_ + "/ADS.INI";
    std::ofstream(aliasFile_) << "[Databases]\nShop=" << folder_ << ";A\nOdd=" << oddFolder_ << ";A\n";
    SetAdsAliasFileName(aliasFile_);

    std::unique_ptr<TAdsConnection> shop = Connect();
    Exec(*shop, "CREATE TABLE customer (CustNo INTEGER, Company CHAR(30), Active LOGICAL, \"Order Date\" DATE)");
    Exec(*shop, "CREATE TABLE orders (OrderNo INTEGER, CustNo INTEGER, Amount MONEY)");
    Exec(*shop, "CREATE TABLE items (OrderNo INTEGER, Qty INTEGER)");
    for (int i = 0; i < kCustomerCount; ++i) {
      std::string company;
      for (const char* c = kCompanies[i]; *c; ++c) company += *c == '\'' ? std::string("''") : std::string(1, *c);
      Exec(*shop, "INSERT INTO customer VALUES (" + std::to_string(i + 1) + ", '" + company + "', " +
                    (i % 2 ? "FALSE" : "TRUE") + ", '2024-01-3" + std::to_string(i % 2) + "')");
    }
    for (const Order& order : kOrders)
      Exec(*shop, "INSERT INTO orders VALUES (" + std::to_string(order.orderNo) + ", " + std::to_string(order.custNo) +
                      ", " + order.amount + ")");
    for (const auto& [orderNo, qty] : kItems)
      Exec(*shop, "INSERT INTO items VALUES (" + std::to_string(orderNo) + ", " + std::to_string(qty) + ")");

    TAdsConnection odd(nullptr);
    odd.SetConnectPath(oddFolder_);
    odd.SetLoginPrompt(false);
    odd.Connect();
    Exec(odd, "CREATE TABLE words (\"Case\" CHAR(10), \"End\" INTEGER, \"Default\" CHAR(10))");
    Exec(odd, "INSERT INTO words VALUES ('upper', 1, 'yes')");
    Exec(odd, "INSERT INTO words VALUES ('lower', 2, 'no')");

    TAdsConnection edge(nullptr);
    edge.SetConnectPath(edgeFolder_);
    edge.SetLoginPrompt(false);
    edge.Connect();
    Exec(edge, "CREATE TABLE notes (Id INTEGER, Body MEMO)");
    Exec(edge, "INSERT INTO notes VALUES (1, 'b')");
    Exec(edge, "INSERT INTO notes VALUES (2, 'a')");
    Exec(edge, "CREATE TABLE ranks (\"1st\" INTEGER)");
    Exec(edge, "INSERT INTO ranks VALUES (7)");
  }
  ~AdsShop() {
    SetAdsAliasFileName(String());
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string root_, folder_, oddFolder_, edgeFolder_, aliasFile_;
};
