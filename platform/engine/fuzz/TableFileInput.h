// Bytes as a table file another user left in a shared folder: either the whole file (input that
// starts with SQLite's header) or SQL run on the file's own tables, beside the engine, before the
// engine opens it. Two tables: PLAIN, a field of every type and three indexes, and SEALED,
// encrypted. Each run works on a fresh copy of them; the engine opens, reads, walks every index
// and appends. Errors are fine; crashes, hangs, leaks and sanitizer findings are not.
// Shared by the fuzz target and the test that runs its seeds.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"

#include <sqlcipher/sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace tablefileinput {

constexpr const char* kPassword = "seal-9041";

// Made once: the two tables with a few rows. Answers whether they could be made.
inline bool MakePristine(const std::string& folder) {
  std::filesystem::create_directories(folder);
  ADSHANDLE c = 0;
  if (AdsConnect(folder.c_str(), &c) != AE_SUCCESS) return false;
  bool made = true;
  for (const char* name : {"PLAIN", "SEALED"}) {
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 8)
        .AddField("AMOUNT", ADS_NUMERIC, 10, 2)
        .AddField("BYTES", ADS_RAW, 4)
        .AddField("OK", ADS_LOGICAL)
        .AddField("DAY", ADS_DATE)
        .AddField("COUNT", ADS_INTEGER)
        .AddField("SMALL", ADS_SHORTINT)
        .AddField("RATE", ADS_DOUBLE, 0, 3)
        .AddField("MONEY", ADS_CURDOUBLE)
        .AddField("AT", ADS_TIMESTAMP)
        .AddField("CLOCK", ADS_TIME)
        .AddField("NO", ADS_AUTOINC)
        .AddField("NOTE", ADS_MEMO)
        .AddField("BLOB", ADS_BINARY)
        .AddIndex("CODE", "CODE", true)
        .AddIndex("DAYCODE", "DAY;CODE", false, true)
        .AddIndex("NAMES", "CODE;AMOUNT", false, false, true);
    ADSHANDLE t = 0;
    made = made && EngineCreateTable(c, name, d) == AE_SUCCESS &&
           AdsOpenTable(c, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &t) == AE_SUCCESS;
    const char* rows[][3] = {{"E1", "10.5", "2001-04-05"}, {"E2", "-3", "1999-12-31"}, {"e3", "0", ""}};
    for (const auto& row : rows) {
      made = made && AdsAppendRecord(t) == AE_SUCCESS;
      int field = 0;
      for (const char* name : {"CODE", "AMOUNT", "DAY"}) {
        const char* value = row[field++];
        made = made && AdsSetField(t, name, reinterpret_cast<const UNSIGNED8*>(value),
                                   static_cast<UNSIGNED32>(std::strlen(value))) == AE_SUCCESS;
      }
      made = made && AdsSetField(t, "NOTE", reinterpret_cast<const UNSIGNED8*>("a note"), 6) == AE_SUCCESS &&
             AdsWriteRecord(t) == AE_SUCCESS;
    }
    if (made && std::string(name) == "SEALED")
      made = AdsEnableEncryption(t, kPassword) == AE_SUCCESS && AdsEncryptTable(t) == AE_SUCCESS;
    AdsCloseTable(t);
  }
  AdsDisconnect(c);
  return made;
}

// SQL beside the engine reaches the table file's own tables only: nothing attached, no pragma.
inline int OnlyTheseFiles(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH || action == SQLITE_PRAGMA ? SQLITE_DENY : SQLITE_OK;
}

// The engine's own tables of PLAIN as a file made by hand may have them: without NOT NULL.
constexpr const char* kLooseTables =
    "CREATE TABLE f AS SELECT * FROM ads_field; DROP TABLE ads_field;"
    " CREATE TABLE ads_field(number INTEGER PRIMARY KEY, name, type, length, decimals);"
    " INSERT INTO ads_field SELECT * FROM f; DROP TABLE f;"
    " CREATE TABLE i AS SELECT * FROM ads_index; DROP TABLE ads_index;"
    " CREATE TABLE ads_index(number INTEGER PRIMARY KEY, name, is_unique, descending, segments, sql_name, key_expr);"
    " INSERT INTO ads_index SELECT * FROM i; DROP TABLE i;";

// Answers whether all of the SQL ran.
inline bool ChangeBesideTheEngine(const std::string& folder, const std::string& sql) {
  bool ran = false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((folder + "/PLAIN.adt").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(db, ("ATTACH '" + folder + "/SEALED.adt' AS sealed").c_str(), nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(db, OnlyTheseFiles, nullptr);
    // A statement of the input that would run for long, or make large values, stops.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    static int steps;
    steps = 0;
    sqlite3_progress_handler(db, 1000, [](void*) { return ++steps > 10000 ? 1 : 0; }, nullptr);
    ran = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_close(db);
  return ran;
}

// Every row in the handle's order (a table or one of its indexes): each field, the image.
inline void Walk(ADSHANDLE handle, UNSIGNED16 fields) {
  if (AdsGotoTop(handle) != AE_SUCCESS) return;
  for (int row = 0; row < 50; ++row) {
    UNSIGNED16 eof = 1;
    if (AdsAtEOF(handle, &eof) != AE_SUCCESS || eof) return;
    for (UNSIGNED16 f = 1; f <= fields; ++f) {
      UNSIGNED8 buffer[300];
      UNSIGNED32 length = sizeof buffer;
      AdsGetField(handle, AdsFieldRef(f), buffer, &length, 0);
    }
    static UNSIGNED8 image[64 * 1024];
    UNSIGNED32 length = sizeof image;
    AdsGetRecord(handle, image, &length);
    if (AdsSkip(handle, 1) != AE_SUCCESS) return;
  }
}

inline void OpenAndRead(ADSHANDLE c, const char* name, const char* password) {
  ADSHANDLE t = 0;
  if (AdsOpenTable(c, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) != AE_SUCCESS) return;
  if (password == nullptr || AdsEnableEncryption(t, password) == AE_SUCCESS) {
    UNSIGNED16 fields = 0;
    AdsGetNumFields(t, &fields);
    Walk(t, fields);
    ADSHANDLE indexes[60];
    UNSIGNED16 count = 60;
    if (AdsGetAllIndexes(t, indexes, &count) == AE_SUCCESS)
      for (UNSIGNED16 i = 0; i < count; ++i) Walk(indexes[i], fields);
    if (AdsAppendRecord(t) == AE_SUCCESS) {
      for (UNSIGNED16 f = 1; f <= fields; ++f) AdsSetField(t, AdsFieldRef(f), reinterpret_cast<const UNSIGNED8*>("7"), 1);
      if (AdsWriteRecord(t) != AE_SUCCESS) AdsCancelUpdate(t);
    }
  }
  AdsCloseTable(t);
}

// One input on a fresh copy of the pristine tables in `work`.
inline void Run(const std::string& pristine, const std::string& work, const std::uint8_t* data, std::size_t size) {
  std::filesystem::remove_all(work);
  std::filesystem::copy(pristine, work, std::filesystem::copy_options::recursive);
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.rfind(std::string("SQLite format 3\0", 16), 0) == 0)
    std::ofstream(work + "/PLAIN.adt", std::ios::binary | std::ios::trunc) << input;
  else
    ChangeBesideTheEngine(work, input);
  ADSHANDLE c = 0;
  if (AdsConnect(work.c_str(), &c) != AE_SUCCESS) return;
  OpenAndRead(c, "PLAIN", nullptr);
  OpenAndRead(c, "SEALED", kPassword);
  AdsDisconnect(c);
}

}  // namespace tablefileinput
