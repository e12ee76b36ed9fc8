// Rows of a larger company for measuring the posting: N employees with M pay items each, a
// bonus run each and a claim of the first item each, in the form of the sample's data files,
// added to the sample company's own rows (each month in the weekly company's first week, each
// bonus run in its second, cost centre CC200, business type TRADE). The rows follow
// from N and M alone, and the pay of each employee adds up as the sample's does.
#pragma once

#include <map>
#include <string>

struct SampleSize {
  int employees = 0;         // generated employees beside the sample's own
  int itemsPerEmployee = 0;  // allowances of each generated employee in the period
};

// CSV lines (without header) to append, by table name.
std::map<std::string, std::string> GeneratedPayRows(const SampleSize& size);
