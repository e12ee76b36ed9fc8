// What the print-to-file setup dialog chooses is what a real print to the text file device
// writes: the comma and tab files read back by Python's csv module, the fixed-length file
// checked byte for byte.
#include <gtest/gtest.h>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ListBox.h"
#include "report/designer/dialogs/PrintToFileSetupDialog.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/DBText.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/TextFileDevice.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// The records as Python's csv module reads them with the delimiter given: "r<n>=a|b|c".
std::map<String, String> ReadWithCsv(const String& aFile, const char* aDelimiter) {
  const String script = String("import csv, sys\n"
                               "with open(sys.argv[1], newline='') as f:\n"
                               "    for n, row in enumerate(csv.reader(f, delimiter='") +
                        aDelimiter + "')):\n        print('r%d=%s' % (n, '|'.join(row)))\n";
  return RunPython(script, aFile);
}

// A detail band with DB texts on Name, Code and Amount over two records, one name holding a
// comma.
class PrintToFileEndToEnd : public PagedBandsFixture {
 protected:
  PrintToFileEndToEnd() {
    EnsureGuiApplication();
    rows->SetData({"Name", "Code", "Amount"}, {{Variant(String("Ames, K")), Variant(String("A1")), Variant(String("12.50"))},
                                               {Variant(String("Berg")), Variant(String("B22")), Variant(String("7"))}});
    report->SetDataPipeline(rows);
    detail = AddBand<TppDetailBand>(10000);
    for (const char* field : {"Name", "Code", "Amount"}) {
      auto* text = new TppDBText(&form);
      text->SetBand(detail);
      text->SetUserName(field);
      text->SetDataPipeline(rows);
      text->SetDataField(field);
    }
  }

  // In the dialog: the file type and name, then Amount and Name chosen in that order, their
  // lengths 6 and 8 where the type shows them.
  void ChooseInDialog(const String& aFileType, const String& aFileName) {
    report->SetTextFileName(aFileName);
    auto* dialog = NewForm<TppPrintToFileSetupDialog>(nullptr);
    dialog->SetReport(report);
    dialog->SetCurrentReport(report);
    dialog->SetLanguageIndex(0);
    run.Show<TppPrintToFileSetupDialog>(dialog, [&](TppPrintToFileSetupDialog& d) {
      Choose(d.cbxTextFileType, aFileType);
      const Integer band = d.lbxBands->Items()->IndexOfObject(detail);
      d.lbxBands->SetItemIndex(band);
      d.lbxBands->OnChange.CallIfAssigned(d.lbxBands);
      TestKit::Click(d.spbDeselectAllItems);
      for (auto [name, length] : {std::pair{"Amount", "6"}, std::pair{"Name", "8"}}) {
        d.lbxItemsAvailable->SetItemIndex(d.lbxItemsAvailable->Items()->IndexOf(name));
        TestKit::Click(d.spbSelectItem);
        if (d.edtSaveLength->Visible()) TypeInto(d.edtSaveLength, length);
      }
      TestKit::Click(d.btnOK);
    });
    EXPECT_EQ(run.Shown, 1);
    EXPECT_EQ(run.Result, mrOk);
  }

  // Prints the report to the text file the dialog set up.
  std::string Print() {
    TppTextFileDevice file(nullptr);
    file.SetFileName(report->TextFileName());
    file.SetFileType(report->TextFileType());
    file.SetPublisher(report->Publisher());
    report->PrintToDevices();
    file.SetPublisher(nullptr);
    return ReadFixtureFile(report->TextFileName());
  }

  TppDetailBand* detail = nullptr;
  TFixtureFolder folder{"print-to-file-dialog"};
  TDialogRun run;
};

using Values = std::map<String, String>;

}  // namespace

TEST_F(PrintToFileEndToEnd, DelimitedFilesHoldTheChosenFieldsInSaveOrder) {
  for (auto [type, file, delimiter] : {std::tuple{"Comma delimited", "comma.txt", ","}, {"Tab delimited", "tab.txt", "\\t"}}) {
    SCOPED_TRACE(type);
    ChooseInDialog(type, folder.File(file));
    Print();
    EXPECT_EQ(ReadWithCsv(folder.File(file), delimiter), (Values{{"r0", "12.50|Ames, K"}, {"r1", "7|Berg"}}));
  }
}

TEST_F(PrintToFileEndToEnd, FixedLengthColumnsHaveTheChosenWidths) {
  ChooseInDialog("Fixed Length", folder.File("fixed.txt"));
  EXPECT_EQ(Print(), "12.50 Ames, K \r\n7     Berg    ");
}
