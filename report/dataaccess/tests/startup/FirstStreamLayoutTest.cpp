// A program whose first stream is a layout saved through the report's template, not through the
// stream functions: the memo's lines and the query's SQL text edited by hand are written, and the
// layout read back has them. The save runs in a fresh run of the program (a child process),
// where nothing was streamed before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gui/Form.h"
#include "platform/runtime/Streams.h"
#include "report/dataaccess/DataAccessStartup.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/QueryDataView.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Memo.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"

namespace {

// What a layout saved first and read back holds: the memo's lines and the SQL text, one text.
String SavedFirstAndReadBack() {
  TMemoryStream stream;
  {
    TForm form(nullptr);
    auto* report = new TppReport(&form);
    report->SetName("rptMain");
    auto* detail = new TppDetailBand(&form);
    detail->SetName("Detail");
    detail->SetReport(report);
    auto* memo = new TppMemo(&form);
    memo->SetName("Memo");
    memo->SetBand(detail);
    memo->GetLines()->Add("first line");
    memo->GetLines()->Add("second line");
    auto* module = new TdaDataModule(&form);
    module->SetName("Module");
    module->SetReport(report);
    auto* view = new TdaQueryDataView(&form);
    view->SetName("View");
    view->SetParent(module);
    view->SQL()->SetEditSQLAsText(true);
    TStringList text;
    text.Add("SELECT 1 AS One");
    view->SQL()->SetSQLText(&text);
    report->Template()->SaveToStream(stream);
  }
  TForm form(nullptr);
  auto* report = new TppReport(&form);
  stream.SetPosition(0);
  report->Template()->LoadFromStream(stream);
  String read;
  if (auto* memo = dynamic_cast<TppMemo*>(form.FindComponent("Memo"))) read += memo->GetLines()->Text();
  if (auto* view = dynamic_cast<TdaQueryDataView*>(form.FindComponent("View")); view && view->SQL())
    read += view->SQL()->SQLText()->Text();
  return read;
}

TEST(FirstStreamLayout, KeepsItsMemoLinesAndItsSQLText) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child runs the program from its start
  EXPECT_EXIT(
      {
        InitializeDataAccessLibrary();
        RegisterReportClasses();
        const String read = SavedFirstAndReadBack();
        FinalizeDataAccessLibrary();
        std::fprintf(stderr, "read: %s", read.c_str());
        const bool kept = read.find("first line") != String::npos && read.find("second line") != String::npos &&
                          read.find("SELECT 1 AS One") != String::npos;
        std::exit(kept ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
