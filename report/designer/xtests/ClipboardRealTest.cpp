// Components copied between two designer processes through the X clipboard. The story starts
// a second copy of this program: it finds on the clipboard the block and byte count the first
// one copied, byte for byte, then copies a label of its own and holds the clipboard until the
// first one has pasted that label.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Clipboard.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

// Runs the same test in two processes that trade labels over the clipboard and signal each other
// through files in a shared folder. The first copies a label, saves the block and the text as
// files, and starts this program again with kChildVariable in its environment; that variable sends
// the second one into RunAsChild. The order is fixed: the child compares the bytes, copies its own
// label, writes "copied" and waits, and the first pastes and then writes "done".
extern char** environ;

namespace {

using namespace RealInput;

// Set in the second process: the folder both processes share.
constexpr const char* kChildVariable = "KOVAR_CLIPBOARD_CHILD";

// Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty vector.
std::vector<Byte> ReadBytes(const std::filesystem::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  return std::vector<Byte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& aFile, const std::vector<Byte>& aBytes) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // the child is started to read it.
  std::ofstream(aFile, std::ios::binary).write(reinterpret_cast<const char*>(aBytes.data()),
                                                static_cast<std::streamsize>(aBytes.size()));
}

class ClipboardRealTest : public RealInputTest {
 protected:
  ClipboardRealTest() : settings_("kovar-clipboardreal") {}

  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterReportClasses();
    standardRegistered_ = GetComponentRegList()->IndexOf("TppLabel") >= 0;
    if (!standardRegistered_) RegisterStandardReportComponents();
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    header_ = report_->FindBand(ppBandKindNo::Header);
    header_->SetSpHeight(80);
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetReport(report_);
    window_->SetBounds(20, 20, 700, 500);
    window_->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override {
    window_.reset();
    // A skipped SetUp registered nothing, so there is nothing to take back.
    if (!standardRegistered_ && !IsSkipped()) UnregisterStandardReportComponents();
    RealInputTest::TearDown();
  }
  TppLabel* AddLabel(const char* aName, const char* aCaption, Integer aLeft, Integer aTop) {
    auto* label = new TppLabel(&owner_);
    label->SetName(aName);
    label->SetUserName(aName);
    label->SetAutoSize(false);
    label->SetCaption(aCaption);
    label->SetBand(header_);
    label->SetSpBounds(aLeft, aTop, 60, 16);
    return label;
  }
  void CopyAlone(TppLabel* aLabel) {
    // Cleared first, so the copied block holds this label and nothing selected earlier.
    window_->Design().ClearSelection(false);
    window_->Design().AddToSelection(aLabel);
    window_->Edit().CopyToClipboard();
  }
  // The second process's part.
  void RunAsChild(const std::filesystem::path& aShared) {
    const Word format = ppPPDataClipboardFormat();
    ASSERT_TRUE(WaitUntil([&] { return Clipboard()->HasFormat(format); }));
    // Compared before the child copies anything, since its own copy replaces the clipboard's
    // content.
    EXPECT_EQ(Clipboard()->GetAsHandle(format), ReadBytes(aShared / "block"));
    const std::vector<Byte> count = ReadBytes(aShared / "count");
    EXPECT_EQ(Clipboard()->AsText(), String(count.begin(), count.end()));
    CopyAlone(AddLabel("lblChild", "From the child", 30, 20));
    // Written only after the copy, because the first process pastes as soon as it sees this file.
    std::ofstream(aShared / "copied") << "1";
    // The clipboard stays ours until the first process has pasted.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(aShared / "done"); }));
  }

  TPrivateSettingsStorage settings_;
  bool standardRegistered_ = false;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppBand* header_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(ClipboardRealTest, AnotherProcessReadsTheCopiedBytesAndItsCopyIsPastedHere) {
  // The child runs this same test with a fixture of its own and leaves here, so it starts no third
  // process.
  if (const char* shared = std::getenv(kChildVariable)) {
    RunAsChild(shared);
    return;
  }
  const std::filesystem::path shared = settings_.Root() / "clipboard";
  std::filesystem::create_directories(shared);
  CopyAlone(AddLabel("lblParent", "From the parent", 100, 50));
  const Word format = ppPPDataClipboardFormat();
  WriteBytes(shared / "block", Clipboard()->GetAsHandle(format));
  const String count = Clipboard()->AsText();
  WriteBytes(shared / "count", std::vector<Byte>(count.begin(), count.end()));

  // The link is resolved to the running binary, so the child is the same program wherever it was
  // started from.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=ClipboardRealTest.AnotherProcessReadsTheCopiedBytesAndItsCopyIsPastedHere";
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.push_back(std::string(kChildVariable) + "=" + shared.string());
  std::vector<char*> envp;
  // These pointers refer into the strings of environment, so that vector must not grow or change
  // until the spawn is done.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

  // This process serves the clipboard while the child reads it.
  int status = -1;
  bool ended = false;
  // waitpid reports an ended child only once; ended remembers it, so a later call does not wait
  // for a process already reaped and status keeps its value.
  const auto childEnded = [&] {
    if (!ended && ::waitpid(child, &status, WNOHANG) == child) ended = true;
    return ended;
  };
  // A child that ends early also stops the wait, so its failure does not cost the full timeout.
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(shared / "copied") || childEnded(); }));
  const int before = owner_.ComponentCount();
  window_->Edit().PasteFromClipboard();
  // Written after the paste but ahead of the assertions, so a failed check here does not leave the
  // child waiting for it.
  std::ofstream(shared / "done") << "1";
  ASSERT_EQ(owner_.ComponentCount(), before + 1);
  ASSERT_EQ(window_->Design().Selection().size(), 1u);
  auto* pasted = dynamic_cast<TppLabel*>(window_->Design().Selection().front());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->Caption(), "From the child");
  // Copied elsewhere: no cascade applies here.
  EXPECT_EQ(pasted->spLeft(), 30);
  EXPECT_EQ(pasted->spTop(), 20);
  ASSERT_TRUE(WaitUntil(childEnded));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's checks failed";
}

}  // namespace
