// Shared helpers of the printing tests: a private CUPS daemon per test process (started by
// scripts/cups-test-daemon), a closed server for the "no printers" case, and poppler's
// pdfinfo and pdftotext run on what the queues wrote.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/tests/GuiTestSupport.h"

namespace printtest {

// Runs a command and answers its standard output; the exit status goes to status.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  std::size_t read;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), read);
  const int rc = pclose(pipe);
  if (status) *status = rc;
  return output;
}

inline std::string SourceDir() {
  if (const char* dir = std::getenv("KOVAR_SOURCE_DIR")) return dir;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
}

inline bool CupsdInstalled() {
  return access("/usr/sbin/cupsd", X_OK) == 0 || Run("command -v cupsd").size() > 0;
}

// Points libcups (this thread, and every thread through the environment) at a server.
inline void UseServer(const std::string& server) {
  setenv("CUPS_SERVER", server.c_str(), 1);
  cupsSetServer(server.c_str());
}

// The private daemon of this process: started on first use, stopped at exit.
class Daemon {
 public:
  static Daemon& Instance() {
    static Daemon daemon;
    return daemon;
  }
  bool Running() const { return !server_.empty(); }
  const std::string& Server() const { return server_; }
  const std::string& Error() const { return error_; }
  std::string Output(const std::string& queue) const { return folder_ + "/output/" + queue + ".pdf"; }
  // lpadmin-style commands against the daemon: cupsdisable, cupsenable, cupsreject, cupsaccept.
  void Command(const std::string& tool, const std::string& queue) const {
    Run("CUPS_SERVER=" + server_ + " " + tool + " -h " + server_ + " " + queue + " 2>&1");
  }
  // Another queue like KovarPlain, writing to output/NAME.pdf; and its removal.
  void AddQueue(const std::string& queue) const {
    Run("CUPS_SERVER=" + server_ + " " + Lpadmin() + " -h " + server_ + " -p " + queue + " -E -v file://" + Output(queue) +
        " -P " + folder_ + "/ppd/KovarPlain.ppd 2>&1");
  }
  void RemoveQueue(const std::string& queue) const {
    Run("CUPS_SERVER=" + server_ + " " + Lpadmin() + " -h " + server_ + " -x " + queue + " 2>&1");
  }
  ~Daemon() {
    if (!folder_.empty()) {
      Run(SourceDir() + "/scripts/cups-test-daemon stop " + folder_ + " 2>&1");
      std::filesystem::remove_all(folder_);
    }
  }

 private:
  static std::string Lpadmin() { return access("/usr/sbin/lpadmin", X_OK) == 0 ? "/usr/sbin/lpadmin" : "lpadmin"; }
  Daemon() {
    if (!CupsdInstalled()) {
      error_ = "cupsd is not installed";
      return;
    }
    char pattern[] = "/tmp/kovar-print-test-XXXXXX";
    if (!mkdtemp(pattern)) {
      error_ = "no temporary folder";
      return;
    }
    folder_ = pattern;
    int status = 0;
    std::string out = Run(SourceDir() + "/scripts/cups-test-daemon start " + folder_ + " 2>&1", &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (status != 0) {
      error_ = "the test daemon did not start: " + out;
      return;
    }
    server_ = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
  }
  std::string folder_;
  std::string server_;
  std::string error_;
};

// Points the process at the private daemon: skips the test when cupsd is missing and fails it
// when the daemon did not start; the caller returns when the test IsSkipped or HasFatalFailure.
inline void UsePrivateDaemon() {
  if (!CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
  Daemon& daemon = Daemon::Instance();
  ASSERT_TRUE(daemon.Running()) << daemon.Error();
  UseServer(daemon.Server());
}

// Tests that print to the private daemon's queues.
class CupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    UsePrivateDaemon();
    if (IsSkipped() || HasFatalFailure()) return;
    Daemon& daemon = Daemon::Instance();
    std::filesystem::remove(daemon.Output("KovarPlain"));
    std::filesystem::remove(daemon.Output("KovarTrays"));
  }
  static std::string Output(const std::string& queue) { return Daemon::Instance().Output(queue); }
};

// Page count and per-page sizes in points, from pdfinfo.
struct PdfInfo {
  int Pages = 0;
  std::vector<std::pair<double, double>> Sizes;
  std::string Title;
};

// pdfinfo lines: "Pages:           3", "Title:           Name", "Page    2 size: 792 x 612 pts".
inline PdfInfo ReadPdfInfo(const std::string& file) {
  PdfInfo info;
  std::istringstream lines(Run("pdfinfo -f 1 -l 10000 '" + file + "' 2>&1"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "Pages:") {
      words >> info.Pages;
    } else if (key == "Title:") {
      std::getline(words >> std::ws, info.Title);
    } else if (key == "Page" && line.find(" size:") != std::string::npos) {
      std::istringstream size(line.substr(line.find(" size:") + 6));
      double width = 0, height = 0;
      std::string x;
      size >> width >> x >> height;
      info.Sizes.emplace_back(width, height);
    }
  }
  return info;
}

inline std::string PageText(const std::string& file, int page) {
  return Run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + file + "' - 2>&1");
}

// The text of each page of a PDF.
inline std::vector<std::string> PageTexts(const std::string& file) {
  std::vector<std::string> texts;
  for (int page = 1; page <= ReadPdfInfo(file).Pages; ++page) texts.push_back(PageText(file, page));
  return texts;
}

// Waits for a file the daemon writes (it appears when the job is done).
inline bool WaitForFile(const std::string& file, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(file) && std::filesystem::file_size(file) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Millimetres to PDF points.
inline double Points(double mm) { return mm / 25.4 * 72.0; }

}  // namespace printtest
