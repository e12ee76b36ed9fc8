// The spreadsheet component over the real in-process server, with the helpers its tests share.
#pragma once

#include <filesystem>
#include <functional>

#include "office/Excel.h"
#include "office/tests/TestOffice.h"
#include "platform/runtime/tests/FileCheck.h"
#include "platform/components/ComponentStreams.h"

// A text written with "\n" line ends, as a stream writes it ("\r\n").
inline String Lf(const char* text) {
  String out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') out += "\r\n";
    else out.push_back(*p);
  }
  return out;
}

// The component's settings at their initial values as a stream writes them (an empty
// collection is left out).
inline const char* const kDefaultSettings =
    "  Visible = False\n"
    "  WindowState = xlwsNormal\n"
    "  ServerLeft = 0\n"
    "  ServerTop = 0\n"
    "  ServerHeight = 480\n"
    "  ServerWidth = 640\n"
    "  LargeButtons = 0\n"
    "  EnableAnimations = 0\n"
    "  EnableAutoComplete = 0\n"
    "  EnableCancelKey = xlckDisabled\n";

// The export form's object model as the component's stream writes it ("\n" line ends): one
// workbook of four sheets "Sheet1" to "Sheet4", each with one range item at A1 whose other
// properties, written before its Address, are `rangeLines` (each ending in "\n").
inline String ExportFormWorkbooks(const String& rangeLines) {
  String sheets;
  for (int i = 1; i <= 4; ++i) {
    sheets += "        item\n          Name = 'Sheet" + IntToStr(i) + "'\n          Ranges = <\n            item\n";
    for (size_t start = 0; start < rangeLines.size();) {
      const size_t end = rangeLines.find('\n', start);
      sheets += "              " + rangeLines.substr(start, end - start + 1);
      start = end + 1;
    }
    sheets += String("              Address = 'A1'\n            end>\n        end") + (i == 4 ? ">\n" : "\n");
  }
  return "  Workbooks = <\n    item\n      Worksheets = <\n" + sheets + "    end>\n";
}

// The call lines of a trace (events left out), without their results.
inline std::vector<String> CallLines(const ServerTraceScope& trace) {
  std::vector<String> out;
  for (const String& line : trace.Lines()) {
    if (line.rfind("Event ", 0) != 0) out.push_back(line.substr(0, line.find(" -> ")));
  }
  return out;
}

// The call lines of a trace that start with one of the prefixes.
inline std::vector<String> CallLinesStarting(const ServerTraceScope& trace, std::initializer_list<const char*> prefixes) {
  std::vector<String> out;
  for (const String& line : CallLines(trace)) {
    for (const char* prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

// The lists one after the other.
inline std::vector<String> Join(std::initializer_list<std::vector<String>> parts) {
  std::vector<String> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Each call raises an exception with its message (as the calls of a disconnected item do).
struct RaisingCall {
  std::function<void()> call;
  const char* message;
};
inline void ExpectRaised(std::initializer_list<RaisingCall> calls) {
  for (const RaisingCall& c : calls) {
    try {
      c.call();
      ADD_FAILURE() << "no exception: " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

class ExcelTest : public OfficeTest {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    RegisterOfficeClasses();
  }
  void TearDown() override {
    excel.reset();
    OfficeTest::TearDown();
  }
  static std::filesystem::path Fixtures() {
    const char* dir = std::getenv("KOVAR_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : ".") / "platform/automation/tests/fixtures";
  }
  // The trace lines that are calls (events and advice left out).
  static std::vector<String> Calls(const ServerTraceScope& trace) {
    std::vector<String> calls;
    for (const String& line : trace.Lines()) {
      if (line.rfind("Event ", 0) != 0) calls.push_back(line);
    }
    return calls;
  }
  TOpExcelWorkbook* Book(int i = 0) const { return excel->Workbooks()->GetItem(i); }
  TOpExcelWorksheet* Sheet(int i, int book = 0) const { return Book(book)->Worksheets()->GetItem(i); }
  std::vector<String> ServerSheetNames(int book = 1) const {
    ComPtr<Workbooks> books;
    OleCheck(excel->App()->get_Workbooks(&books));
    ComPtr<Workbook> wb;
    OleCheck(books->get_Item(Variant(book), &wb));
    ComPtr<Worksheets> sheets;
    OleCheck(wb->get_Worksheets(&sheets));
    Integer count = 0;
    OleCheck(sheets->get_Count(&count));
    std::vector<String> names;
    for (Integer i = 1; i <= count; ++i) {
      ComPtr<Worksheet> sheet;
      OleCheck(sheets->get_Item(Variant(i), &sheet));
      String name;
      OleCheck(sheet->get_Name(&name));
      names.push_back(name);
    }
    return names;
  }
  Integer ServerBookCount() const {
    ComPtr<Workbooks> books;
    OleCheck(excel->App()->get_Workbooks(&books));
    Integer count = 0;
    OleCheck(books->get_Count(&count));
    return count;
  }
  std::unique_ptr<TOpExcel> excel = std::make_unique<TOpExcel>(nullptr);
};
