#include "report/export/tests/OfficeConversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/runtime/tests/FileCheck.h"

namespace officetest {
namespace {

std::string OfficeLogText(const std::filesystem::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The office suite of the test program. It opens a document of its own, so that it stays up
// after each conversion; a conversion started with the same profile is handed to it and the
// command returns once the files are written. Started at the first conversion, stopped (its
// whole process group) when the program's tests end.
class TOfficeSuite : public ::testing::Environment {
 public:
  ~TOfficeSuite() override { Stop(); }
  void TearDown() override { Stop(); }

  // Starts the suite unless it is up; false, with what went wrong, when it is not.
  bool Ensure(std::string& aProblem) {
    if (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        problem_ = "the office suite stopped: " + OfficeLogText(folder_ / "office.log");
      }
    }
    if (pid_ <= 0 && problem_.empty()) Start();
    aProblem = problem_;
    return problem_.empty();
  }
  std::string Profile() const { return "file://" + (folder_ / "profile").string(); }

 private:
  void Start() {
    const std::string program = RunCommand("command -v soffice");
    if (program.empty()) {
      problem_ = "soffice is not installed (libreoffice-calc-nogui)";
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "kovar-office-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      problem_ = "no temporary folder for the office suite";
      return;
    }
    folder_ = pattern;
    const std::filesystem::path document = folder_ / "open.txt";
    std::ofstream(document) << "kept open\n";
    // Everything the child needs is made before the fork: it only calls what is safe there.
    const std::string path = program.substr(0, program.find('\n'));
    const std::string log = (folder_ / "office.log").string();
    std::vector<std::string> args = {path, "--headless", "--norestore", "-env:UserInstallation=" + Profile(),
                                     document.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
      problem_ = "the office suite could not be started";
      return;
    }
    if (child == 0) {
      setpgid(0, 0);
      // Not left behind when the test program dies without its tear-down.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in >= 0) dup2(in, 0);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    pid_ = child;
    setpgid(child, child);
    // The suite is ready for conversions once it holds its document open (the lock file).
    const std::filesystem::path lock = folder_ / ".~lock.open.txt#";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(lock)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        problem_ = "the office suite stopped at its start: " + OfficeLogText(log);
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        problem_ = "the office suite took over two minutes to start: " + OfficeLogText(log);
        Stop();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void Stop() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      // Waits for the whole group: the office's own process is a child of the started one.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      bool reaped = false;
      while (true) {
        int status = 0;
        if (!reaped && waitpid(pid_, &status, WNOHANG) == pid_) reaped = true;
        if (reaped && kill(-pid_, 0) != 0 && errno == ESRCH) break;
        if (std::chrono::steady_clock::now() > deadline) {
          kill(-pid_, SIGKILL);
          if (!reaped) waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pid_ = 0;
    }
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      folder_.clear();
    }
  }

  pid_t pid_ = 0;
  std::filesystem::path folder_;
  std::string problem_;
};

TOfficeSuite* const gOfficeSuite = static_cast<TOfficeSuite*>(::testing::AddGlobalTestEnvironment(new TOfficeSuite));

}  // namespace

std::string ConvertFiles(const std::vector<std::filesystem::path>& Files, const std::string& Extension,
                         const std::filesystem::path& Folder, const std::string& Filter) {
  std::set<std::string> stems;
  std::string names;
  for (const auto& file : Files) {
    if (!stems.insert(file.stem().string()).second) return "two files share the stem " + file.stem().string();
    names += " '" + file.string() + "'";
  }
  std::string problem;
  if (!gOfficeSuite->Ensure(problem)) return problem;
  const std::string command = "timeout 120 soffice --headless --norestore '-env:UserInstallation=" +
                              gOfficeSuite->Profile() + "' --convert-to '" + Extension +
                              (Filter.empty() ? "" : ":" + Filter) + "' --outdir '" + Folder.string() + "'" +
                              names + " 2>&1; echo \"exit=$?\"";
  const std::string output = RunCommand(command);
  if (output.find("exit=0") == std::string::npos) return "soffice failed or took over two minutes: " + output;
  for (const auto& file : Files) {
    const auto converted = Folder / (file.stem().string() + "." + Extension);
    if (!std::filesystem::exists(converted)) return "soffice wrote no " + converted.string() + ": " + output;
  }
  return std::string();
}

}  // namespace officetest
