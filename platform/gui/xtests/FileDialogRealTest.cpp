// The file dialog on the screen: a name our text cannot hold ("Жco", which it would read as
// "?co", as it reads "Ωco") is refused with a box naming it, and the dialog stays open for
// another name; none comes back.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <filesystem>
#include <fstream>

#include "platform/gui/FileDialogs.h"
#include "platform/gui/Messages.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/Paths.h"

namespace {

using namespace RealInput;

// The test holds no pointer to the Qt dialog behind TOpenDialog, so it is searched for among the
// top-level widgets; null means none is showing.
QFileDialog* ShownFileDialog() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

// While the box is up it is the active modal widget; once it closes, the file dialog fails the
// cast and the result is null.
QMessageBox* ShownBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? box : nullptr;
}

QPoint MiddleOf(QWidget* aWidget) { return aWidget ? aWidget->mapToGlobal(aWidget->rect().center()) : QPoint(); }

// Finds the button through the dialog's child widgets, so it depends on Qt's own widget dialog; a
// missing dialog or button gives a null point.
QPoint OpenButton() {
  QFileDialog* dialog = ShownFileDialog();
  auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
  return MiddleOf(buttons ? buttons->button(QDialogButtonBox::Open) : nullptr);
}

// Sets the text directly, without key presses. A failed ASSERT_NE returns from this function only,
// not from the test calling it.
void NameTyped(const QString& aName) {
  QFileDialog* dialog = ShownFileDialog();
  auto* box = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
  ASSERT_NE(box, nullptr) << "the dialog's name box";
  box->setText(aName);
}

class FileDialogRealTest : public RealInputTest {};

TEST_F(FileDialogRealTest, ANameOurTextCannotHoldIsRefusedNamingItAndTheDialogStaysOpen) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("kovar-file-dialog-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // The literals are split because "c" is a hex digit: "\x96co" would be read as the escape \x96c.
  // All three files exist, so ofFileMustExist alone gives no reason to refuse the name.
  for (const char* company : {"\xD0\x96" "co", "\xCE\xA9" "co", "plain"}) {
    std::filesystem::create_directories(root / company);
    std::ofstream(root / company / "GLCOST.adt") << company;
  }
  TOpenDialog dialog(nullptr);
  dialog.SetInitialDir(detail::FileNameFromOs(root.string()));
  dialog.SetOptions(TOpenOptions{ofFileMustExist});
  bool accepted = false;
  QString refusal;
  // Execute blocks until the dialog closes, so a zero timer starts it after its step has returned,
  // leaving the later steps to run while it is open. The refusal text is copied before OK closes
  // its box.
  ASSERT_TRUE(TSequence()
                  .Do([&] { QTimer::singleShot(0, [&] { accepted = dialog.Execute(); }); })
                  .WaitFor([] { return ShownFileDialog() != nullptr; }, "the file dialog")
                  .Do([] { NameTyped(QString::fromUtf8("\xD0\x96" "co/GLCOST.adt")); })
                  .ClickOver([] { return OpenButton(); })
                  .WaitFor([] { return ShownBox() != nullptr; }, "the box refusing the name")
                  .Do([&] { refusal = ShownBox()->text(); })
                  .ClickOver([] { return MiddleOf(ShownBox()->button(QMessageBox::Ok)); })
                  .WaitFor([] { return ShownBox() == nullptr && ShownFileDialog() != nullptr; },
                           "the box gone, the dialog still open")
                  .PressKey(VK_ESCAPE)
                  .WaitFor([] { return ShownFileDialog() == nullptr; }, "the dialog closed by Escape")
                  .Run());
  // The refusal must carry the name as entered, with its first letter intact and not turned into
  // "?".
  EXPECT_TRUE(refusal.contains(QString::fromUtf8("\xD0\x96" "co/GLCOST.adt"))) << refusal.toStdString();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(dialog.FileName(), "") << "no name came back, with '?' or otherwise";
  std::filesystem::remove_all(root);
}

}  // namespace
