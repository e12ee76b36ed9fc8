// move-company: copies a company folder to a schema of a database server, or a schema back to a
// new folder, and verifies the copy row by row.
//
//   move-company to-server FOLDER postgresql://[user@]host[:port]/database?schema=NAME [--replace]
//   move-company to-folder postgresql://...?schema=NAME FOLDER
//
// The server's password comes from libpq's own places (PGPASSWORD, ~/.pgpass), the encrypted
// tables' password from KOVAR_TABLE_PASSWORD: neither is ever on the command line.
#include "platform/engine/CompanyMove.h"
#include "platform/engine/EngineError.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage() {
  std::cerr << "usage: move-company to-server FOLDER ADDRESS [--replace]\n"
               "       move-company to-folder ADDRESS FOLDER\n"
               "ADDRESS is postgresql://[user@]host[:port]/database?schema=NAME; the tables' password is read\n"
               "from KOVAR_TABLE_PASSWORD, the server's as libpq reads it (PGPASSWORD, ~/.pgpass).\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  MoveOptions options;
  std::vector<std::string> plain;
  for (const std::string& a : args) {
    if (a == "--replace") options.replace = true;
    else if (a.rfind("--", 0) == 0) return Usage();
    else plain.push_back(a);
  }
  if (plain.size() != 3 || (plain[0] != "to-server" && plain[0] != "to-folder")) return Usage();
  if (plain[0] == "to-folder" && options.replace) return Usage();
  if (const char* p = std::getenv("KOVAR_TABLE_PASSWORD")) options.tablePassword = p;
  try {
    const MoveResult result = plain[0] == "to-server" ? CopyFolderToServer(plain[1], plain[2], options)
                                                      : CopyServerToFolder(plain[1], plain[2], options);
    for (const MovedTable& t : result.tables) std::cout << t.file << "\t" << t.rows << " rows\t" << t.hash << "\n";
    for (const std::string& d : result.dictionaries) std::cout << d << "\tdictionary\n";
    for (const std::string& f : result.leftOut) std::cout << f << "\tnot a table: not copied\n";
    std::cout << "Copied and verified: " << result.tables.size() << " tables, " << result.dictionaries.size()
              << " dictionaries.\n";
    return 0;
  } catch (const EngineError& e) {
    std::cerr << "move-company: " << e.Text() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "move-company: " << e.what() << "\n";
    return 1;
  }
}
