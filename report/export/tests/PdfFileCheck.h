// The tests' own reader of the PDF writer's files, independent of the writer: it follows
// startxref to the cross-reference table, checks that every entry is 20 bytes and points at
// its object's header line, that the objects fill the file from the header to the table
// without gaps, that each stream's length object states the bytes between "stream" CR LF and
// CR LF "endstream", that every line outside stream data ends in CR LF, that the trailer's
// /Size is one more than the entries and that the file ends in "%%EOF" without a line end.
// It also runs the independent readers (qpdf, pdfinfo) the tests compare against.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/tests/PrintTestSupport.h"

namespace pdftest {

struct PdfObject {
  int Number = 0;
  std::size_t Offset = 0;
  std::string Text;  // from the header line to the next object (or the table)
};

struct PdfFile {
  std::vector<std::string> Problems;
  std::map<int, PdfObject> Objects;
  std::string Trailer;
};

inline bool StartsWith(const std::string& text, std::size_t at, const std::string& prefix) {
  return text.compare(at, prefix.size(), prefix) == 0;
}

// Every CR is followed by LF and every LF preceded by CR.
inline bool LinesEndInCRLF(const std::string& text) {
  for (std::size_t n = 0; n < text.size(); ++n) {
    if (text[n] == '\r' && (n + 1 >= text.size() || text[n + 1] != '\n')) return false;
    if (text[n] == '\n' && (n == 0 || text[n - 1] != '\r')) return false;
  }
  return true;
}

// The integer that follows key in text, or -1.
inline long long NumberAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::atoll(text.c_str() + at + key.size());
}

inline PdfFile ReadPdf(const std::string& bytes) {
  PdfFile file;
  auto problem = [&file](const std::string& text) { file.Problems.push_back(text); };
  if (!StartsWith(bytes, 0, "%PDF-1.2\r\n")) problem("no %PDF-1.2 header line");
  const std::string eof = "\r\n%%EOF";
  if (bytes.size() < eof.size() || bytes.compare(bytes.size() - eof.size(), eof.size(), eof) != 0)
    problem("the file does not end in %%EOF without a line end");
  const std::size_t startxref = bytes.rfind("startxref\r\n");
  if (startxref == std::string::npos) {
    problem("no startxref");
    return file;
  }
  const std::size_t xref = static_cast<std::size_t>(std::atoll(bytes.c_str() + startxref + 11));
  if (!StartsWith(bytes, xref, "xref\r\n0 ")) {
    problem("startxref does not point at the table");
    return file;
  }
  std::size_t at = xref + 8;
  const int count = std::atoi(bytes.c_str() + at);
  at = bytes.find("\r\n", at) + 2;
  if (bytes.compare(at, 20, "0000000000 65535 f\r\n") != 0) problem("the first entry is not the free head");
  at += 20;
  std::vector<std::pair<std::size_t, int>> starts;
  for (int number = 1; number < count; ++number, at += 20) {
    const std::string entry = bytes.substr(at, 20);
    if (entry.size() != 20 || entry.compare(10, 10, " 00000 n\r\n") != 0) {
      problem("entry " + std::to_string(number) + " is not 20 bytes of 'offset 00000 n'");
      return file;
    }
    const std::size_t offset = static_cast<std::size_t>(std::atoll(entry.c_str()));
    if (!StartsWith(bytes, offset, std::to_string(number) + " 0 obj\r\n"))
      problem("entry " + std::to_string(number) + " does not point at its header line");
    starts.emplace_back(offset, number);
  }
  if (!StartsWith(bytes, at, "trailer\r\n")) problem("no trailer after the table");
  file.Trailer = bytes.substr(at, startxref - at);
  if (NumberAfter(file.Trailer, "/Size ") != count) problem("/Size is not the number of entries plus one");

  std::sort(starts.begin(), starts.end());
  std::size_t expected = 10;  // the header line
  for (std::size_t n = 0; n < starts.size(); ++n) {
    const auto [offset, number] = starts[n];
    if (offset != expected) problem("a gap or overlap before object " + std::to_string(number));
    const std::size_t end = n + 1 < starts.size() ? starts[n + 1].first : xref;
    file.Objects[number] = {number, offset, bytes.substr(offset, end > offset ? end - offset : 0)};
    expected = end;
  }
  // Stream data is binary; everything else is lines.
  for (auto& [number, object] : file.Objects) {
    const std::size_t stream = object.Text.find("stream\r\n");
    if (stream == std::string::npos || object.Text.find("/Length ") > stream) {
      if (!LinesEndInCRLF(object.Text) || object.Text.size() < 2 || object.Text.compare(object.Text.size() - 2, 2, "\r\n"))
        problem("object " + std::to_string(number) + " has a line without CR LF");
      continue;
    }
    // The length is written in the dictionary, or in an object of its own ("/Length n 0 R").
    const long long length = NumberAfter(object.Text, "/Length ");
    const std::size_t lengthEnd = object.Text.find_first_not_of("0123456789", object.Text.find("/Length ") + 8);
    std::size_t size = static_cast<std::size_t>(length);
    if (object.Text.compare(lengthEnd, 4, " 0 R") == 0) {
      const int lengthObject = static_cast<int>(length);
      std::size_t lengthAt = 0;
      for (const auto& [offset, n] : starts)
        if (n == lengthObject) lengthAt = offset;
      const std::string header = std::to_string(lengthObject) + " 0 obj\r\n";
      if (lengthAt == 0 || !StartsWith(bytes, lengthAt, header)) {
        problem("object " + std::to_string(number) + " has no length object");
        continue;
      }
      size = static_cast<std::size_t>(std::atoll(bytes.c_str() + lengthAt + header.size()));
    }
    const std::size_t data = stream + 8;
    if (data + size > object.Text.size() ||
        object.Text.compare(data + size, std::string::npos, "\r\nendstream\r\nendobj\r\n") != 0)
      problem("object " + std::to_string(number) + "'s length is not the stream's size");
    if (!LinesEndInCRLF(object.Text.substr(0, data)))
      problem("object " + std::to_string(number) + " has a line without CR LF");
  }
  if (!LinesEndInCRLF(bytes.substr(0, 10)) || !LinesEndInCRLF(bytes.substr(xref, bytes.size() - xref)))
    problem("the header or the table has a line without CR LF");
  return file;
}

// A stream object's data as written (compressed, and encrypted when the file is).
inline std::string StreamData(const PdfObject& object) {
  const std::size_t data = object.Text.find("stream\r\n") + 8;
  const std::size_t end = object.Text.rfind("\r\nendstream");
  return object.Text.substr(data, end - data);
}

inline std::string Quoted(const std::string& file) { return "'" + file + "'"; }

// qpdf's verdict: its output and exit status.
inline std::string Qpdf(const std::string& arguments, int* status = nullptr) {
  return printtest::Run("qpdf " + arguments + " 2>&1", status);
}

// The content stream of a page in qpdf's readable form, as many bytes as its length object
// states (qpdf adds a line end of its own after data that does not end in one).
inline std::string QdfPageContent(const std::string& qdf, int page) {
  const std::size_t marker = qdf.find("%% Contents for page " + std::to_string(page) + "\n");
  if (marker == std::string::npos) return "(no contents for page " + std::to_string(page) + ")";
  const std::size_t data = qdf.find("stream\n", marker) + 7;
  const long long lengthObject = NumberAfter(qdf.substr(marker, data - marker), "/Length ");
  const long long length = NumberAfter(qdf, "\n" + std::to_string(lengthObject) + " 0 obj\n");
  return qdf.substr(data, static_cast<std::size_t>(length));
}

}  // namespace pdftest
