// The storage a test's company lives on, as a test parameter: a folder of table files, or a
// schema of the test program's private server that the folder's company is moved onto once the
// fixture has made it. A test whose body needs what the server does not serve yet names itself
// in its fixture's list and is skipped there, saying why.
#pragma once

#include "platform/engine/Ace.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

enum class CompanyStorage { Folder, Server };

inline std::string StorageName(const ::testing::TestParamInfo<CompanyStorage>& info) {
  return info.param == CompanyStorage::Folder ? "Folder" : "Server";
}

// Moves the company of a folder no connection holds onto a fresh schema of the program's private
// server; answers a connection to it, or 0 after a failed expectation.
ADSHANDLE MoveToServer(const std::string& folder);

// Whether the running test is one of those named; for the skip of tests that need tables, cursors
// or transactions on a server.
bool RunningTestIsOneOf(const std::set<std::string>& names);
