// A temporary database folder with a connection, for the engine's tests. A suite that runs on
// both backends (OnBothBackends) runs each test a second time on a schema of the test program's
// private server, made by moving the test's folder there, with the connection on that schema.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/CompanyMove.h"
#include "platform/engine/TableDefinition.h"
#include "platform/engine/tests/PrivateServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

enum class Backend { Folder, Server };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Folder ? "Folder" : "Server";
}

class EngineFixture : public ::testing::Test {
 protected:
  virtual Backend Where() const { return Backend::Folder; }
  void SetUp() override {
    char pattern[] = "/tmp/engine-test-XXXXXX";
    folder = mkdtemp(pattern);
    place = folder;
    if (Where() == Backend::Server) return ConnectToServer();
    ASSERT_EQ(AdsConnect(folder.c_str(), &connection), AE_SUCCESS);
  }
  // The folder as it stands becomes a company of its own on the program's server.
  void ConnectToServer() {
    static int companies = 0;
    PrivateServer& server = ProgramServer();
    if (companies == 0) server.Sql("postgres", "CREATE DATABASE engine");
    const std::string address = server.Address("engine", "company_" + std::to_string(++companies));
    MoveOptions options;
    options.serverPassword = PrivateServer::kPassword;
    ASSERT_NO_THROW(CopyFolderToServer(folder, address, options));
    serverAddress = address;
    place = server.PasswordFileAddress("engine", "company_" + std::to_string(companies));
    ASSERT_EQ(ConnectAgain(&connection), AE_SUCCESS) << LastErrorText();
  }
  // Another connection to the test's company (a forked child's own, say).
  UNSIGNED32 ConnectAgain(ADSHANDLE* other) const {
    if (serverAddress.empty()) return AdsConnect(folder.c_str(), other);
    return AdsConnect60(serverAddress.c_str(), ADS_REMOTE_SERVER, nullptr, PrivateServer::kPassword, 0, other);
  }
  void TearDown() override {
    AdsDisconnect(connection);
    std::filesystem::remove_all(folder);
  }

  ADSHANDLE Open(const std::string& name, UNSIGNED32 options = 0) {
    ADSHANDLE table = 0;
    EXPECT_EQ(AdsOpenTable(connection, name.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, options, &table), AE_SUCCESS)
        << LastErrorText();
    return table;
  }

  static std::string LastErrorText() {
    UNSIGNED32 code = 0;
    char text[600] = {};
    UNSIGNED16 len = sizeof text;
    AdsGetLastError(&code, text, &len);
    return std::to_string(code) + " " + text;
  }

  static UNSIGNED32 LastErrorCode() {
    UNSIGNED32 code = 0;
    char text[600] = {};
    UNSIGNED16 len = sizeof text;
    AdsGetLastError(&code, text, &len);
    return code;
  }

  static void SetText(ADSHANDLE h, const char* field, const std::string& value) {
    ASSERT_EQ(AdsSetField(h, field, reinterpret_cast<const UNSIGNED8*>(value.data()), static_cast<UNSIGNED32>(value.size())),
              AE_SUCCESS)
        << LastErrorText();
  }

  static std::string GetText(ADSHANDLE h, const char* field) {
    UNSIGNED8 buffer[512] = {};
    UNSIGNED32 len = sizeof buffer;
    EXPECT_EQ(AdsGetField(h, field, buffer, &len, 0), AE_SUCCESS) << LastErrorText();
    return std::string(reinterpret_cast<char*>(buffer), len);
  }

  static UNSIGNED32 RecNo(ADSHANDLE h) {
    UNSIGNED32 recno = 0;
    AdsGetRecordNum(h, 2, &recno);
    return recno;
  }

  static bool Eof(ADSHANDLE h) {
    UNSIGNED16 eof = 0;
    AdsAtEOF(h, &eof);
    return eof != 0;
  }

  static bool Bof(ADSHANDLE h) {
    UNSIGNED16 bof = 0;
    AdsAtBOF(h, &bof);
    return bof != 0;
  }

  // Record numbers in the handle's order from the top.
  static std::vector<UNSIGNED32> Walk(ADSHANDLE h) {
    std::vector<UNSIGNED32> seen;
    EXPECT_EQ(AdsGotoTop(h), AE_SUCCESS) << LastErrorText();
    while (!Eof(h)) {
      seen.push_back(RecNo(h));
      EXPECT_EQ(AdsSkip(h, 1), AE_SUCCESS) << LastErrorText();
    }
    return seen;
  }

  static std::vector<UNSIGNED32> WalkBack(ADSHANDLE h) {
    std::vector<UNSIGNED32> seen;
    EXPECT_EQ(AdsGotoBottom(h), AE_SUCCESS);
    while (!Bof(h)) {
      seen.push_back(RecNo(h));
      EXPECT_EQ(AdsSkip(h, -1), AE_SUCCESS);
    }
    return seen;
  }

  // A cursor's columns as "name:type:length", joined by `between` after each.
  static std::string Columns(ADSHANDLE cursor, const std::string& between = " ") {
    UNSIGNED16 fields = 0;
    AdsGetNumFields(cursor, &fields);
    std::string columns;
    for (UNSIGNED16 f = 1; f <= fields; ++f) {
      char name[200] = {};
      UNSIGNED16 len = sizeof name;
      UNSIGNED16 type = 0;
      UNSIGNED32 length = 0;
      AdsGetFieldName(cursor, f, name, &len);
      AdsGetFieldType(cursor, AdsFieldRef(f), &type);
      AdsGetFieldLength(cursor, AdsFieldRef(f), &length);
      columns += std::string(name, len) + ":" + std::to_string(type) + ":" + std::to_string(length) + between;
    }
    return columns;
  }

  ADSHANDLE Index(ADSHANDLE table, const char* name) {
    ADSHANDLE index = 0;
    EXPECT_EQ(AdsGetIndexHandle(table, name, &index), AE_SUCCESS) << LastErrorText();
    return index;
  }

  // PAY(CODE, AMOUNT) with a unique CODE index and one row per code, AMOUNT 7, in the order given.
  void CreatePayTable(std::initializer_list<const char*> codes) {
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("AMOUNT", ADS_INTEGER).AddIndex("CODE", "CODE", true);
    ASSERT_EQ(EngineCreateTable(connection, "PAY", d), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open("PAY");
    for (const char* code : codes) {
      ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
      SetText(t, "CODE", code);
      SetText(t, "AMOUNT", "7");
      ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    AdsCloseTable(t);
  }

  std::string folder;
  std::string serverAddress;  // the company's on the server, when the test runs there
  // What a dataset names as its database: the folder, or the company's address with the server's
  // password file.
  std::string place;
  ADSHANDLE connection = 0;
};

// A suite of EngineFixture's run on both backends: TEST_P, and
// INSTANTIATE_TEST_SUITE_P(Backends, Suite, BothBackends(), BackendName).
template <class Base = EngineFixture>
class OnBothBackends : public Base, public ::testing::WithParamInterface<Backend> {
 protected:
  Backend Where() const override { return this->GetParam(); }
};

inline auto BothBackends() { return ::testing::Values(Backend::Folder, Backend::Server); }
