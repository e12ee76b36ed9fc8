// The sample workbooks a company keeps for the import utility: workbooks/NAME.csv of the source
// written as NAME.xlsx into the company folder through the spreadsheet server's workbook
// writer, each text read as typed input would be ("0012" a number, "'0012" a text,
// "2006-01-06" a date shown in the short date format).
#pragma once

#include <filesystem>

void WriteSampleWorkbooks(const std::filesystem::path& sourceFolder, const std::filesystem::path& folder);
