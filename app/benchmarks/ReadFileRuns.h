// The read-file form's load the payroll benchmarks measure: the pay-history file of N employees
// with 30 pay codes each, the rows it must leave, the form's load on a company (a folder or a
// server's address), and the file parsed plainly for the baselines that write the same rows.
// Shared by the load's figures on a folder and on a server.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/benchmarks/SampleCopies.h"
#include "platform/runtime/Types.h"

namespace readfilebench {

constexpr int kItemCodes = 25;

// The rows of 2005 a load of the file leaves, and the sum of the item amounts in cents.
struct Expected {
  long long headers = 0, items = 0, yearToDate = 0, itemCents = 0;
};
Expected ExpectedOf(int employees);
// What a folder holds of 2005, read through the engine.
Expected Found(const std::string& folder);
// A run's rows against the file's: the benchmark is marked failed when they differ.
void Check(benchmark::State& state, const Expected& found, const Expected& expected);
// "-12.3400" as -1234; the engine's text of a money field.
long long CentsOf(const std::string& text);

// The folder of one run: a fresh copy of the sample company built once per process.
class Folders : public SampleCopies {
 public:
  Folders();
  // The file of `employees`, written once per size.
  const std::string& File(int employees);

 private:
  std::map<int, std::string> files_;
};
Folders& TheFolders();

// Processor time and user-space instructions of one piece of work (instructions -1 where the
// kernel counts none).
struct Cost {
  double cpu = 0, instructions = 0;
};

// The form's load as "Process" runs it, on the run the start-up form's second button sets up;
// answers what it cost the thread, the messages shown in *shown.
Cost LoadThroughTheForm(const std::string& company, const std::string& file, String* shown);

// Where the plain parse puts the rows it makes: the engine's appends or plain inserts.
class PlainRows {
 public:
  virtual ~PlainRows() = default;
  virtual void Employee(const std::string& employee) = 0;
  // Each field of a header or year-to-date row with its text.
  using Fields = std::vector<std::pair<const char*, std::string>>;
  virtual void Header(const Fields& fields) = 0;
  virtual void YearToDate(const Fields& fields) = 0;
  virtual void Item(const Fields& fields) = 0;
};

// The file's own lines read and cut by column as plainly as can be, their rows handed on in one
// pass: each item line's twelve months as they come, each employee-month's header and
// year-to-date rows once its lines are all read, their totals kept in memory.
void ParsePlainly(const std::string& file, PlainRows& rows);

}  // namespace readfilebench
