// A program's windows are freed at its end while Qt still runs: a child of the test process makes
// a form owned by the application and leaves by exit(), as a program returning from main does.
// The form must be freed before the exit handlers (and static destruction) begin, since those
// run after the main thread's thread-local storage, Qt's with it, is gone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

int gReport = -1;  // the child's end of the pipe

void Report(const char* aWhat) {
  const std::string line = std::string(aWhat) + "\n";
  if (write(gReport, line.data(), line.size()) < 0) std::_Exit(2);
}

// Tells the pipe when it is freed.
class TReportingForm : public TForm {
 public:
  using TForm::TForm;
  ~TReportingForm() override { Report("form freed"); }
};

void ExitHandlersBegin() { Report("exit handlers"); }

// What the child wrote, in order, and how it ended.
struct TChildRun {
  std::string lines;
  int status = 0;
};

TChildRun RunChild(void (*aBody)()) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    gReport = fds[1];
    aBody();
    std::exit(0);
  }
  close(fds[1]);
  TChildRun run;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.lines.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(child, &run.status, 0);
  return run;
}

TEST(ApplicationEndTest, TheApplicationsFormsAreFreedBeforeTheExitHandlersRun) {
  EnsureGuiApplication();
  ASSERT_NE(Application.Get(), nullptr);
  const TChildRun run = RunChild([] {
    auto* form = new TReportingForm(Application);
    form->SetBounds(0, 0, 200, 100);
    form->Show();
    // Registered last, it is the first exit handler to run.
    std::atexit(ExitHandlersBegin);
  });
  EXPECT_TRUE(WIFEXITED(run.status)) << "the child ended by signal " << WTERMSIG(run.status);
  EXPECT_EQ(run.lines, "form freed\nexit handlers\n");
}

}  // namespace
