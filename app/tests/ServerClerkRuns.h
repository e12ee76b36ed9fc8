// Clerks of one company on a database server, at the program's level: what a clerk does (the
// read-file load of its own employees' lines, the journal preview of its own user's posting),
// done in this process or in a clerk program of its own (this test program started again, each
// with its own connection), and what the server holds afterwards.
//
// Every clerk works on one company per test program: the sample, with users CLERK01..CLERK16
// who each serve a few of the sample's weekly employees (BRAXEL's GLCOST is shared by users),
// moved once to the program's private server.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/PipeLines.h"
#include "platform/data/DataSet.h"
#include "platform/runtime/Strings.h"

namespace serverclerks {

constexpr int kClerks = 16;
// Users serve one of seven shares of the weekly employees in turn: CLERK01 and CLERK08 the same.
constexpr int kShares = 7;
inline int Share(int clerk) { return (clerk - 1) % kShares + 1; }

// "CLERK07" for clerk 7.
std::string User(int clerk);
// The clerk's own employees, which only its pay-history file holds ("K07A", "K07B").
std::vector<std::string> Employees(int clerk);
// Writes the clerk's pay-history file (2005, two months of its employees) into `folder`.
std::string WriteFile(const std::string& folder, int clerk);

// The program's company on its server, moved at the first call: the address the start-up form
// is given, and the schema's name.
struct Company {
  std::string address;
  std::string schema;
};
const Company& SharedCompany();

// The first column of a query's rows on the company's database, joined by ",".
std::string Answer(const std::string& sql);
// Every row of a table, in record order, as the server holds it (the engine's own columns left out).
std::string TableRows(const std::string& table, const std::string& where = "true");
// The rows of a user's GLCOST, and those of the clerk's employees in the loaded tables.
std::string JournalRows(int clerk);
std::string LoadedRows(int clerk);
// Rows of clerk `from`'s as they would be clerk `to`'s: its user and its employees named instead.
std::string AsClerks(std::string rows, int from, int to);
// The record numbers' highest in a table (0 when empty).
long long LastRecord(const std::string& table);

// What one press of the read-file form's Process showed.
struct LoadOutcome {
  bool formShown = false;
  std::vector<String> messages;
};
// The start-up form's second button on `company`, the file loaded into 2005 without clearing.
// `afterHeaderPost` is given the pay-header table's AfterPost (a fault test stops there).
LoadOutcome Load(const std::string& company, const std::string& file, TDataSetNotifyEvent afterHeaderPost = {});

// What one press of the Export Journal dialog's Preview showed, for BRAXEL's week 1 of 2006-08.
struct PreviewOutcome {
  bool dialogShown = false;
  std::vector<String> messages;
  int pages = -1;  // the preview's pages; -1 when none was shown
  int rows = -1;   // the journal's rows
  Int64 debit = -1, credit = -1;
};
// The run as `user`; `whileShown` is called while the preview is shown.
PreviewOutcome Preview(const std::string& company, const std::string& user,
                       const std::function<void()>& whileShown = nullptr);

// Whether a message says that another clerk holds what the work needs.
bool SaysInUse(const std::vector<String>& messages);
// The work done again, as a clerk would, while it is told that another clerk holds what it
// needs; for at most five minutes. `tries` counts the presses.
template <class Outcome>
Outcome UntilNotInUse(const std::function<Outcome()>& work, int* tries = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  for (int n = 1;; ++n) {
    Outcome outcome = work();
    if (tries) *tries = n;
    if (!SaysInUse(outcome.messages) || std::chrono::steady_clock::now() > end) return outcome;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A clerk program: this test program started again running only ServerClerk.DoesWhatItIsTold,
// on the company as `user` with the file. It reads commands, one a line, and answers each with a
// line: "load" ("loaded <messages>"), "preview" ("previewed <pages> <rows> <debit> <credit>
// <messages>"), "hold" (previews, answers "holding" from inside the preview and stays there),
// "load part way" (answers "part way" at the load's third pay header and waits there); anything
// else ends it.
class ClerkProgram : public TalkingChild {
 public:
  ClerkProgram(const std::string& company, const std::string& user, const std::string& file);
};

// The clerk program's side; false in a test program not started by ClerkProgram.
bool ServeAsClerk();

// "a | b" of messages on one line.
std::string OneLine(const std::vector<String>& messages);

}  // namespace serverclerks
