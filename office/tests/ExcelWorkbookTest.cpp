// Workbook items: a file named while disconnected opens at connect, one named while connected
// replaces the new workbook, and one that cannot be opened leaves the item unbound.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "office/tests/ExcelFixture.h"
#include "platform/runtime/CodePages.h"

namespace {

// Members picks chosen calls out of a trace, so that a test can compare them without depending on
// the calls between. WatchCloses hooks the close event to a counter in the fixture, and a count of
// 0 shows that the component closed a workbook without the application hearing of it.
class Workbooks_ : public ExcelTest {
 protected:
  // The member part of the call lines ("Workbook.Close 277 method (Boolean False)"), results left out.
  static std::vector<String> Members(const ServerTraceScope& trace, std::initializer_list<const char*> of) {
    std::vector<String> out;
    for (const String& line : trace.Lines()) {
      // A line is added once for each prefix it begins with, so prefixes that overlap would list
      // it twice. The member name in a prefix keeps similar classes apart: "Workbook.Close" does
      // not match "Workbooks.Open".
      for (const char* prefix : of) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(0, line.find(" -> ")));
      }
    }
    return out;
  }
  // Reads in binary mode so that line ends are not converted. A file that cannot be opened gives
  // an empty string, so two missing files would compare equal.
  static std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  class TCloseWatch : public TObject {
   public:
    int seen = 0;
    // Leaves the cancel argument untouched, so that watching a close does not prevent it.
    void Close(TObject*, const ComPtr<Workbook>&, WordBool&) { ++seen; }
  } closeWatch;
  void WatchCloses() { excel->BeforeWorkbookClose = TOpWorkbookCancelEvent(&closeWatch, &TCloseWatch::Close); }
};

}  // namespace

TEST_F(Workbooks_, AFileNamedWhileDisconnectedOpensAtConnectAndMirrorsTheFile) {
  TOpExcelWorkbook* book = excel->Workbooks()->Add();
  // Only stored for now: there is no server yet, and the file is opened during the connect below.
  book->SetFilename((Fixtures() / "opened.xlsx").string());
  EXPECT_EQ(book->Worksheets()->Count(), 1);  // the first item made with the workbook, not bound
  excel->SetConnected(true);
  EXPECT_EQ(ServerBookCount(), 1);
  // Has to stop the test if it fails, as the lines below use Sheet(1). The file has two sheets, so
  // the one item made beforehand is not enough and a second has been added for "Other".
  ASSERT_EQ(book->Worksheets()->Count(), 2);
  EXPECT_EQ(WideToAnsi(Sheet(0)->GetName()), "Data");
  EXPECT_EQ(WideToAnsi(Sheet(1)->GetName()), "Other");
  EXPECT_EQ(Sheet(0)->Hyperlinks()->Count(), 2);
  EXPECT_EQ(Sheet(0)->Charts()->Count(), 1);
  EXPECT_EQ(Sheet(1)->Hyperlinks()->Count(), 0);
  EXPECT_EQ(Sheet(1)->Charts()->Count(), 0);
  // The general and the typed accessor must lead to the same server object, so the pointers are
  // compared after a cast to the same interface.
  EXPECT_EQ(Sheet(1)->GetServerInterface().Get(),
            static_cast<IDispatch*>(Sheet(1)->GetWorksheetInterface().Get()));
  // With two items the valid indexes are 0 and 1. An index past the end throws instead of
  // returning null.
  EXPECT_THROW(book->Worksheets()->GetItem(2), EListError);
  excel->SetConnected(false);
  // Disconnecting unbinds the items but does not remove them, so what was mirrored from the file
  // can still be counted.
  EXPECT_EQ(Sheet(0)->Charts()->Count(), 1);
}

TEST_F(Workbooks_, AFileNamedWhileConnectedReplacesTheNewWorkbookQuietly) {
  TOpExcelWorkbook* book = excel->Workbooks()->Add();
  // The second sheet item, beside the one made with the workbook. Two sheets are needed to see a
  // Worksheet.Delete in the trace below, because the last sheet is not deleted.
  book->Worksheets()->Add();
  WatchCloses();
  excel->SetConnected(true);
  ASSERT_EQ(ServerSheetNames().size(), 2u);
  ServerTraceScope trace;
  // An empty name on a workbook that has none must leave the new workbook as it is, without a
  // single call.
  book->SetFilename("");
  EXPECT_TRUE(Calls(trace).empty());
  book->SetFilename((Fixtures() / "opened.xlsx").string());
  // One of the two sheets is deleted and the other goes with its workbook. Events are switched off
  // just around the close, so the close handler is not called, and are on again before the file is
  // opened. The three arguments of the close are all omitted.
  EXPECT_EQ(Members(trace, {"Worksheet.Delete", "Application.EnableEvents", "Workbook.Close", "Workbooks.Open"}),
            (std::vector<String>{
                "Worksheet.Delete 117 method ()",
                "Application.EnableEvents 1212 put (Smallint 0)",
                "Workbook.Close 277 method (Error 0x80020004, Error 0x80020004, Error 0x80020004)",
                "Application.EnableEvents 1212 put (Smallint -1)",
                "Workbooks.Open 682 method (String '" + (Fixtures() / "opened.xlsx").string() + "')",
            }));
  EXPECT_EQ(closeWatch.seen, 0);
  EXPECT_EQ(ServerBookCount(), 1);
  EXPECT_EQ(WideToAnsi(Sheet(0)->GetName()), "Data");
}

TEST_F(Workbooks_, AFileThatCannotBeOpenedLeavesTheItemUnbound) {
  TOpExcelWorkbook* book = excel->Workbooks()->Add();
  excel->SetConnected(true);
  // The new workbook is closed before the file is opened, so the failure leaves nothing to go back
  // to: no server object, no sheet items and no open workbook, as the next three lines check.
  EXPECT_THROW(book->SetFilename("/nonexistent/folder/missing.xlsx"), EOleException);
  EXPECT_FALSE(book->GetServerInterface());
  EXPECT_EQ(book->Worksheets()->Count(), 0);
  EXPECT_EQ(ServerBookCount(), 0);
  try {
    // The component is still connected, so this is not the "must be connected" error. The item has
    // no server object to call, which is reported as E_POINTER.
    book->SaveAs("/tmp/never.xlsx");
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), E_POINTER);
  }
}

TEST_F(Workbooks_, FreeingWorksheetItemsDeletesSheetsButNeverTheLast) {
  TOpExcelWorkbook* book = excel->Workbooks()->Add();
  book->Worksheets()->Add();
  excel->SetConnected(true);
  ASSERT_EQ(ServerSheetNames().size(), 2u);
  // Deleting the item also deletes its sheet in the server, since the two are bound. The higher
  // index goes first, so Sheet(0) is still the other item.
  delete Sheet(1);
  EXPECT_EQ(ServerSheetNames().size(), 1u);
  // A workbook must keep at least one sheet, so this item is freed while its sheet stays in the
  // server.
  delete Sheet(0);
  EXPECT_EQ(ServerSheetNames().size(), 1u);
}

TEST_F(Workbooks_, AWorkbookItemFreedWhileConnectedDeletesItsSheetsAndClosesUnsaved) {
  TOpExcelWorkbook* book = excel->Workbooks()->Add();
  book->Worksheets()->Add();
  book->Worksheets()->Add();
  WatchCloses();
  excel->SetConnected(true);
  ServerTraceScope trace;
  delete book;
  // Three sheets but two deletions: the last one goes with the workbook. The False is the argument
  // for saving changes, so nothing is saved and the server has no reason to ask.
  EXPECT_EQ(Members(trace, {"Worksheet.Delete", "Application.EnableEvents", "Workbook.Close"}),
            (std::vector<String>{
                "Worksheet.Delete 117 method ()",
                "Worksheet.Delete 117 method ()",
                "Application.EnableEvents 1212 put (Smallint 0)",
                "Workbook.Close 277 method (Boolean False, Error 0x80020004, Error 0x80020004)",
                "Application.EnableEvents 1212 put (Smallint -1)",
            }));
  EXPECT_EQ(closeWatch.seen, 0);
  EXPECT_EQ(ServerBookCount(), 0);
}

TEST_F(Workbooks_, SavingWritesTheFileAndKeepsTheName) {
  TempFolder folder;
  TOpExcelWorkbook* book = excel->Workbooks()->Add();
  excel->SetConnected(true);
  const std::filesystem::path target = folder.Path() / "GLREPORT.XLS";
  book->SaveAs(target.string());
  EXPECT_TRUE(std::filesystem::exists(target));
  // SaveAs does not turn the target into the item's file name. The item therefore still stands for
  // a new workbook at the next connect and does not open the saved file.
  EXPECT_EQ(book->Filename(), "");
  excel->SetConnected(false);
  // Without a connection the refusal is the component's own EOpOfficeError, thrown before there is
  // a server to call.
  try {
    book->SaveAs(target.string());
    ADD_FAILURE() << "no exception";
  } catch (const EOpOfficeError& e) {
    EXPECT_EQ(e.Message(), "You must be connected in order to access this property.");
  }
  EXPECT_THROW(book->ExecuteVerb(0), EOpOfficeError);
  EXPECT_THROW(Sheet(0)->GetWorksheetInterface(), EOpOfficeError);

  // "Save Workbook" on an opened file writes it back in the server's own form.
  const std::filesystem::path copy = folder.Path() / "opened.xlsx";
  // Works on a copy, because the save below overwrites the file and the fixture is needed
  // unchanged for the comparison.
  std::filesystem::copy_file(Fixtures() / "opened.xlsx", copy);
  book->SetFilename(copy.string());
  excel->SetConnected(true);
  EXPECT_EQ(book->GetVerbCount(), 1);
  EXPECT_EQ(book->GetVerb(0), "Save Workbook");
  // There is one verb, so 5 is out of range and must do nothing. The unchanged bytes show at the
  // same time that merely opening the file does not write to it.
  book->ExecuteVerb(5);
  EXPECT_EQ(Bytes(copy), Bytes(Fixtures() / "opened.xlsx"));
  book->ExecuteVerb(0);
  EXPECT_NE(Bytes(copy), Bytes(Fixtures() / "opened.xlsx"));
}

TEST_F(Workbooks_, ARefusedSheetNameIsNotKept) {
  excel->Workbooks()->Add();
  excel->SetConnected(true);
  Sheet(0)->SetName(u"Pay");
  // Square brackets are not allowed in a sheet name. The name must be stored only after the server
  // has taken it, or the refused one would be found after the disconnect.
  EXPECT_THROW(Sheet(0)->SetName(u"Pay[1]"), EOleException);
  excel->SetConnected(false);
  EXPECT_EQ(WideToAnsi(Sheet(0)->GetName()), "Pay");
  // Stored while disconnected, sent at the next connect.
  Sheet(0)->SetName(u"Journal 1");
  excel->SetConnected(true);
  EXPECT_EQ(ServerSheetNames(), (std::vector<String>{"Journal 1"}));
}

TEST_F(Workbooks_, ActivateMakesTheItemsObjectActiveOnlyWhileConnected) {
  excel->Workbooks()->Add()->Worksheets()->Add();
  excel->Workbooks()->Add();
  // Without a connection both calls do nothing and do not throw, unlike SaveAs and ExecuteVerb.
  Book(0)->Activate();
  Sheet(0)->Activate();
  excel->SetConnected(true);
  ServerTraceScope trace;
  Book(0)->Activate();
  Sheet(0)->Activate();
  EXPECT_EQ(Members(trace, {"Workbook.Activate", "Worksheet.Activate"}),
            (std::vector<String>{"Workbook.Activate 304 method ()", "Worksheet.Activate 304 method ()"}));
  ComPtr<Workbook> active;
  ASSERT_EQ(excel->App()->get_ActiveWorkbook(&active), S_OK);
  // The trace shows only that a call was made; this asks the server which workbook is active and
  // compares it with the item's own object.
  EXPECT_EQ(active, Book(0)->GetWorkbookInterface());
  ComPtr<IDispatch> sheet;
  ASSERT_EQ(excel->App()->get_ActiveSheet(&sheet), S_OK);
  EXPECT_EQ(sheet.Get(), static_cast<IDispatch*>(Sheet(0)->GetWorksheetInterface().Get()));
}

TEST_F(Workbooks_, TheImportOpensLegacyAndCurrentFilesOnAnInvisibleComponent) {
  struct Case {
    const char* file;
    const char* firstSheet;
  };
  for (const Case& c : {Case{"legacy.xls", "legacy.csv"}, Case{"opened.xlsx", "Data"}}) {
    SCOPED_TRACE(c.file);
    // A new component for each file, so the second import starts without the workbook item and
    // sheets of the first.
    excel = std::make_unique<TOpExcel>(nullptr);
    excel->Workbooks()->Add();
    excel->SetVisible(false);
    // Counted before the connect, so the equal count at the end shows that the import left no
    // server running.
    const int alive = Application::AliveCount();
    excel->SetConnected(true);
    // Named while connected, so the file replaces the new workbook that the connect has just made
    // for the item.
    Book(0)->SetFilename((Fixtures() / c.file).string());
    EXPECT_EQ(WideToAnsi(Sheet(0)->GetName()), c.firstSheet);
    excel->SetConnected(false);
    EXPECT_EQ(Application::AliveCount(), alive);
  }
}
