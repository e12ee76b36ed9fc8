// Data memos over the memo field of a real table: every row's text, from one line to about
// three pages with tabs and blank lines, comes out over the pages without a line lost or
// repeated, and any page generated alone equals the same page of a full run.
#include <gtest/gtest.h>

#include "report/engine/DBPipeline.h"
#include "report/engine/Memo.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/PipelineTables.h"

namespace {

std::vector<std::string> WrapWhole(const String& aText, Integer aWidth) {
  TFixedTextMeasurer measurer;
  TppTextWrapper wrapper(measurer, aText, TppTextRect{0, 0, aWidth, 100000000}, 0, 0, false, false, taLeftJustified);
  wrapper.Execute();
  std::vector<std::string> lines;
  for (int i = 0; i < wrapper.Lines()->Count(); ++i) lines.push_back(wrapper.Lines()->Strings(i));
  return lines;
}

String Words(int aCount, int aSeed) {
  String text;
  for (int i = 0; i < aCount; ++i) {
    text += "w" + std::to_string((i * 7 + aSeed) % 1000);
    text += (i % 9 == 8) ? "\r\n" : (i % 5 == 4 ? "\t" : " ");
    if (i % 23 == 22) text += "\r\n";
  }
  return text;
}

// The paged report of the band tests, over a table instead of rows.
class DBMemoPages : public PipelineTables {
 protected:
  void SetUp() override {
    PipelineTables::SetUp();
    ppRegisterTestBlockDump();
    report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    device = ppNewPageDumpDevice(&form, report->Publisher());
  }
  void CreateNotes(const std::vector<String>& texts) {
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("NOTES", ADS_MEMO);
    Create("NOTES", d);
    auto writer = Table("NOTES");
    writer->Open();
    int id = 0;
    for (const String& text : texts) {
      writer->Append();
      writer->FieldByName("ID")->SetAsInteger(++id);
      writer->FieldByName("NOTES")->SetAsString(text);
      writer->Post();
    }
    writer->Close();
    table = Table("NOTES");
    pipeline = NewPipelineOver(&form, source, table.get(), "plNotes");
    report->SetDataPipeline(pipeline);
  }

  std::vector<std::string> FinalPages() const { return FinalPagesOf(*device); }

  void Request(TppPageSettingType setting, Integer page = 1) { RequestReportPages(*report, setting, page); }

  TppDumpTextMeasurer measurer;
  TComponent form{nullptr};
  TDataSource source{nullptr};
  std::unique_ptr<TAdsTable> table;
  TppDBPipeline* pipeline = nullptr;
  TppReport* report = nullptr;
  TppPageDumpDevice* device = nullptr;
};

}  // namespace

TEST_F(DBMemoPages, EveryRowsTextComesOutWholeOverThePagesAndAnyPageAloneIsTheSame) {
  const std::vector<String> texts = {"one line only", Words(60, 1) + "\r\n\r\n" + Words(20, 2),
                                     Words(330, 3), "\tindented\r\n\r\nafter a blank line", Words(12, 4)};
  CreateNotes(texts);
  auto* detail = new TppDetailBand(&form);
  detail->SetReport(report);
  detail->SetmmHeight(4000);
  auto* memo = new TppDBMemo(&form);
  memo->SetBand(detail);
  memo->SetDataPipeline(pipeline);
  memo->SetDataField("NOTES");
  memo->SetBounds(0, 0, 30000, 4000);
  memo->SetStretch(true);
  ASSERT_EQ(detail->PrintHeight(), phDynamic);

  Request(psAll);
  const std::vector<std::string> sequential = FinalPages();
  std::vector<std::string> whole;
  for (const String& text : texts)
    for (const std::string& line : WrapWhole(text + "\r\n", 30000)) whole.push_back(line);
  EXPECT_EQ(ppMemoFragmentLines(sequential), whole);
  EXPECT_GE(sequential.size(), 4u);
  EXPECT_EQ(memo->ContinuationPosition(), 0);

  // Every page alone, from the last to the first.
  ExpectEachPageAloneAsInSequence(*report, *device, sequential);
}
