// Lines of a yearly pay-history file for the read-file tests and benchmark, built from the
// file's column layout: employee 1-12, pay code 13-26, description from 28, fund flag 49,
// twelve 11-wide right-aligned amounts from 54. A line ends after its last amount given.
#pragma once

#include <cassert>
#include <string>
#include <vector>

namespace payhistory {

inline std::string Padded(const std::string& text, std::size_t width) {
  assert(text.size() <= width);
  return text + std::string(width - text.size(), ' ');
}

inline std::string Line(const std::string& employee, const std::string& code, const std::string& description,
                        char fundFlag, const std::vector<std::string>& amounts) {
  std::string line = Padded(employee, 12) + Padded(code, 14) + " " + Padded(description, 21) + fundFlag + "    ";
  for (const std::string& amount : amounts) line += std::string(11 - amount.size(), ' ') + amount;
  return line;
}

// Lines joined with CR LF, the file's line ends.
inline std::string FileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace payhistory
