// Comma-separated rows as the sample data files hold them: fields may be quoted with '"'
// (a doubled quote inside stands for one), lines end with LF or CR LF.
#pragma once

#include <string>
#include <vector>

using CsvRow = std::vector<std::string>;

// Raises Exception naming `sourceName` and the line when a quoted field is not closed.
std::vector<CsvRow> ParseCsv(const std::string& text, const std::string& sourceName);
