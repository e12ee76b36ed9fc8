// The spreadsheet component over the real in-process server, with the helpers its tests share.
#pragma once

#include <filesystem>

#include "office/Excel.h"
#include "office/tests/TestOffice.h"
#include "platform/automation/tests/FileCheck.h"
#include "platform/components/ComponentStreams.h"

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
