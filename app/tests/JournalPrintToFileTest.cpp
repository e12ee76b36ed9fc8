// The journal printed from its preview to a PDF file on a disk that is full: the job ends on
// its error (the cancel dialog closes, one message names the file and the cause, the older
// file stays) and the same preview prints the file at the next try.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "adsdb/AdsQuery.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Application.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/WriteFailureHook.h"
#include "platform/runtime/Files.h"
#include "report/engine/Report.h"
#include "report/export/ExportDevices.h"
#include "report/foundation/CancelDialog.h"
#include "report/foundation/PrintDialog.h"
#include "report/preview/Preview.h"
#include "report/preview/PrintPreview.h"

namespace {

// What one press of Print in the preview met.
struct PrintAttempt {
  std::vector<String> messages;  // besides the question whether to replace the file
  bool cancelDialogShown = false;
  bool cancelDialogClosedByTheJob = false;
  bool fileDeviceFreed = false;
};

// Print to file as PDF onto `target` in the print dialog.
void ChoosePdfFile(TppPrintDialog& dialog, const String& target) {
  dialog.cbxPrintToFile->SetChecked(true);
  dialog.cbxPrintToFileClick(&dialog);
  for (Integer i = 0; i < dialog.cbxPrintToFileTypes->Items()->Count(); ++i) {
    dialog.cbxPrintToFileTypes->SetItemIndex(i);
    dialog.cbxPrintToFileTypesChange(&dialog);
    if (dialog.SelectedFileDeviceClass() == TPDFDevice::StaticClass()) break;
  }
  ASSERT_EQ(dialog.SelectedFileDeviceClass(), TPDFDevice::StaticClass());
  dialog.edtPrintToFileName->SetText(target);
}

// A modal cancel dialog runs the job from its start timer; the job ends it. One the job left
// open is closed here after a while, as a user would with Cancel.
bool RunCancelDialogToItsEnd(TppCustomCancelDialog& dialog) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (dialog.ModalResult() == mrNone && std::chrono::steady_clock::now() < until) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (dialog.ModalResult() != mrNone) return true;
  dialog.SetModalResult(mrCancel);
  return false;
}

TEST(JournalPrintToFile, AWriteThatFailsEndsTheJobOnItsErrorAndTheSamePreviewPrintsAgain) {
  SampleFolders folders;
  const std::string folder = folders.WithTables(
      "print-to-full-disk", {{"GLCOST", "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC\n"
                                        "D,CC100,6100,SGPS001,10.00,Salaries\n"
                                        "C,,2200,SGPS001,10.00,Salaries payable\n"}});
  const String target = folder + "/journal.pdf";
  exporttest::WriteBytes(target, "the older journal");
  PrintAttempt attempts[2];
  journaltest::ShowDialog(folder, "KESTREL", nullptr, [&](TQRJNDia& d) {
    d.DebitTotal = d.CreditTotal = 100000;
    d.ppReport1->SetAllowPrintToFile(true);
    d.wwQueryGL->SQL()->SetText("Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLCODE");
    d.wwQueryGL->Open();
    TModalResponderScope previewResponder([&](TModalRequest& r) {
      auto* preview = dynamic_cast<TppPrintPreview*>(r.Subject);
      if (r.Kind != mkForm || !preview) return;
      auto* controls = dynamic_cast<TppPreview*>(preview->Preview());
      for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        PrintAttempt& a = attempts[attempt];
        TModalResponderScope printResponder([&](TModalRequest& p) {
          if (p.Kind == mkMessage) {
            if (p.Text.find("already exists") != String::npos) p.Result = mrYes;
            else a.messages.push_back(p.Text);
          } else if (auto* dialog = dynamic_cast<TppPrintDialog*>(p.Subject)) {
            ChoosePdfFile(*dialog, target);
            // The journal's document is far smaller than the export's write buffer: its first
            // write is at the end of the job, and it is that write which fails.
            if (attempt == 0) FailNextFileWrite(ENOSPC);
            dialog->btnOKClick(dialog);
          } else if (auto* cancel = dynamic_cast<TppCustomCancelDialog*>(p.Subject)) {
            a.cancelDialogShown = true;
            a.cancelDialogClosedByTheJob = RunCancelDialogToItsEnd(*cancel);
          }
        });
        TestKit::Click(controls->PrintButton());
        TestKit::ProcessMessages();
        ClearFileWriteFailure();
        a.fileDeviceFreed = d.ppReport1->FileDevice() == nullptr;
        if (attempt == 0) {
          EXPECT_EQ(exporttest::ReadBytes(target), "the older journal");
        }
      }
      preview->SetModalResult(mrOk);
    });
    d.ppReport1->Print();
    d.wwQueryGL->Close();
  });

  EXPECT_TRUE(attempts[0].cancelDialogShown);
  EXPECT_TRUE(attempts[0].cancelDialogClosedByTheJob);
  EXPECT_TRUE(attempts[0].fileDeviceFreed);
  EXPECT_EQ(attempts[0].messages, std::vector<String>{"Cannot write the file \"" + target + "\": Disk full."});

  EXPECT_TRUE(attempts[1].cancelDialogShown);
  EXPECT_TRUE(attempts[1].cancelDialogClosedByTheJob);
  EXPECT_TRUE(attempts[1].fileDeviceFreed);
  EXPECT_TRUE(attempts[1].messages.empty()) << attempts[1].messages.front();
  EXPECT_EQ(exporttest::ReadBytes(target).substr(0, 5), "%PDF-");
  EXPECT_FALSE(FileExists(target + ".partial"));
}

}  // namespace
