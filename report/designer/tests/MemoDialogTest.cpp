// The memo and mail-merge dialogs: lines loaded from and saved to a text file through the file
// dialogs, and a field taken with a double-click.
#include "report/designer/dialogs/MailMergeDialog.h"
#include "report/designer/dialogs/MemoDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "report/designer/tests/DialogRun.h"

namespace {

// Each test starts with an empty temporary folder, and the destructor removes it again. The member
// lines stands in for the memo's own text. A test sets run.Other first, to answer the file dialogs
// opened by the dialog under test, and then calls Edit, whose callback works on the dialog while
// it is modal.
class MemoDialogTest : public ::testing::Test {
 protected:
  MemoDialogTest() {
    EnsureGuiApplication();
    std::filesystem::create_directories(folder);
  }
  ~MemoDialogTest() override {
    std::error_code ignored;
    // The error_code overload does not throw when removal fails; an exception leaving a destructor
    // would end the whole test program.
    std::filesystem::remove_all(folder, ignored);
  }

  // What a memo's edit command does: its lines in, the edited lines back on OK.
  void Edit(const std::function<void(TppMemoDialog&)>& act) {
    run.ShowFrom<TppMemoDialog>(
        [&] {
          std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomMemoDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomMemoDialog*>(form.get());
          ASSERT_NE(dialog, nullptr);
          dialog->SetLanguageIndex(0);
          dialog->SetLines(&lines);
          if (dialog->ShowModal() == mrOk) lines.Assign(dialog->GetLines());
        },
        act);
    // A failed assertion above leaves only its lambda, so this also catches a dialog that was
    // never shown.
    EXPECT_EQ(run.Shown, 1);
  }

  // The process id keeps test programs running at the same time out of each other's folders.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-memo-dialog-" + std::to_string(::getpid()));
  TStringList lines;
  TDialogRun run;
};

}  // namespace

TEST_F(MemoDialogTest, LinesLoadedFromAFileReachTheMemoOnOkOnly) {
  const String file = (folder / "lines.txt").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // dialog loads it.
  std::ofstream(file) << "Basic pay\r\nOvertime\r\n";
  lines.Add("old");
  run.Other = [&](TModalRequest& r) {
    if (r.Kind != mkFileOpen) return;
    r.Value = file;
    r.Result = mrOk;
  };
  // Cancel goes first: lines must still hold the single "old". After an OK pass it would already
  // hold two lines, and the Cancel check would prove nothing.
  for (const bool ok : {false, true}) {
    Edit([&](TppMemoDialog& d) {
      EXPECT_EQ(d.Caption(), "Memo Editor");
      TestKit::Click(d.btnLoad);
      EXPECT_EQ(d.LastFileName(), file);
      EXPECT_EQ(d.memLines->Lines()->Count(), 2);
      TestKit::Click(ok ? d.btnOK : d.btnCancel);
    });
    ASSERT_EQ(lines.Count(), ok ? 2 : 1);
  }
  EXPECT_EQ(lines.Strings(0), "Basic pay");
  EXPECT_EQ(lines.Strings(1), "Overtime");
}

TEST_F(MemoDialogTest, SaveWritesTheLinesToTheChosenFile) {
  const String file = (folder / "saved.txt").string();
  lines.Add("Nett pay");
  lines.Add("Tax 20%");
  String offered;
  run.Other = [&](TModalRequest& r) {
    if (r.Kind != mkFileSave) return;
    // The proposed name is kept before the next line overwrites it with the answer.
    offered = r.Value;
    r.Value = file;
    r.Result = mrOk;
  };
  Edit([](TppMemoDialog& d) {
    TestKit::Click(d.btnSave);
    // Leaving with Cancel shows that the file is written by the Save button itself and does not
    // wait for OK.
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(offered, "*.TXT");
  TStringList saved;
  saved.LoadFromFile(file);
  ASSERT_EQ(saved.Count(), 2);
  EXPECT_EQ(saved.Strings(0), "Nett pay");
  // The bytes as another program reads them: each line ended by CR LF.
  std::string bytes;
  // Errors are sent to the same pipe, so a failing script shows its message in the comparison
  // below.
  if (FILE* pipe = popen(("/usr/bin/python3 -c 'import sys; print(repr(open(sys.argv[1], \"rb\").read()))' '" +
                          std::string(file) + "' 2>&1").c_str(), "r")) {
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) bytes.append(buffer, n);
    pclose(pipe);
  }
  // repr spells CR and LF as backslash escapes, hence the doubled backslashes; the final newline
  // comes from print.
  EXPECT_EQ(bytes, "b'Nett pay\\r\\nTax 20%\\r\\n'\n");
}

TEST_F(MemoDialogTest, ADoubleClickedFieldIsInserted) {
  String inserted;
  run.ShowFrom<TppMailMergeDialog>(
      [&] {
        std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomMailMergeDialog::StaticClass(), nullptr));
        auto* dialog = dynamic_cast<TppCustomMailMergeDialog*>(form.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetSelectedField(), "") << "nothing chosen yet";
        TStringList fields;
        fields.Add("EMPNO");
        fields.Add("NAME");
        dialog->SetLanguageIndex(0);
        dialog->SetFields(&fields);
        // The brackets tell an accepted empty field, "<>", from a dialog that was not accepted,
        // "".
        if (dialog->ShowModal() == mrOk) inserted = "<" + dialog->GetSelectedField() + ">";
      },
      [](TppMailMergeDialog& d) {
        EXPECT_EQ(d.Caption(), "Insert Field");
        d.lbxFields->SetItemIndex(1);
        const TRect r = d.lbxFields->ItemRect(1);
        // No button is clicked: the double-click alone has to close the dialog with mrOk.
        TestKit::DblClick(d.lbxFields, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      });
  EXPECT_EQ(inserted, "<NAME>");
}
