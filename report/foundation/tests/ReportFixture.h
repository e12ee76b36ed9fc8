// A small report for output tests: a producer that generates its pages from a recipe, a
// device that keeps copies of what it receives, and files read back as bytes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/runtime/SysUtils.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Producer.h"

// Generates pages 1..PageCount for each request, stopping once the publisher's request is
// met; Fill adds the draw commands of a page.
class TFixtureReport : public TppProducer {
  KOVAR_CLASS(TFixtureReport, TppProducer)
  using TppProducer::TppProducer;

  void PageRequested(TObject* Sender, TppPageRequest* aRequest) override {
    inherited::PageRequested(Sender, aRequest);
    ++Requests;
    SetPrinting(true);
    for (Integer no = 1; no <= PageCount && Publisher() && !Publisher()->RequestSatisfied(); ++no) {
      if (JobCancelled()) break;
      TppPage page(nullptr);
      page.SetAbsolutePageNo(no);
      page.SetAbsolutePageCount(PageCount);
      page.SetFirstPage(no == 1);
      page.SetLastPage(no == PageCount);
      page.SetFinal(true);
      page.SetDocumentName("Fixture");
      page.PageDef()->SetmmWidth(PageWidth);
      page.PageDef()->SetmmHeight(PageHeight);
      if (Fill) Fill(page, no);
      Publisher()->ReceivePage(&page);
    }
    SetPrinting(false);
  }

  static void Publish(TPublisher<TFixtureReport>& p) { TppProducer::PublishOutputSettings(p); }

  Integer PageCount = 1;
  Integer PageWidth = 160000;
  Integer PageHeight = 264000;
  std::function<void(TppPage&, Integer)> Fill;
  int Requests = 0;
};

// Keeps a copy of every page it outputs, and counts its job events.
class TPageCollector : public TppDevice {
  KOVAR_CLASS(TPageCollector, TppDevice)
  using TppDevice::TppDevice;

  void StartJob() override {
    inherited::StartJob();
    ++Starts;
  }
  void EndJob() override {
    if (Busy()) ++Ends;
    inherited::EndJob();
  }
  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    if (!PageIsRequested() || SkipPage()) return;
    auto copy = std::make_unique<TppPage>(nullptr);
    copy->Assign(aPage);
    Pages.push_back(std::move(copy));
    if (OnPage) OnPage(aPage);
  }

  std::vector<std::unique_ptr<TppPage>> Pages;
  std::function<void(TppPage*)> OnPage;
  int Starts = 0;
  int Ends = 0;
};

// A text draw command at a place, with its save settings.
inline TppDrawText* AddFixtureText(TppPage& page, const String& text, Integer left, Integer top, Integer width,
                                   Integer band = 0, Integer component = 0) {
  auto* command = new TppDrawText(nullptr);
  command->SetText(text);
  command->SetLeft(left);
  command->SetTop(top);
  command->SetWidth(width);
  command->SetHeight(4000);
  if (band > 0) {
    command->SetBandSave(true);
    command->SetBandSaveNo(band);
    command->SetComponentSave(true);
    command->SetComponentSaveNo(component);
  }
  command->SetPage(&page);
  return command;
}

// A folder of its own under the temporary folder, removed afterwards.
class TFixtureFolder {
 public:
  explicit TFixtureFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("kovar-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TFixtureFolder() { std::filesystem::remove_all(path_); }
  TFixtureFolder(const TFixtureFolder&) = delete;
  TFixtureFolder& operator=(const TFixtureFolder&) = delete;

  String File(const std::string& name) const { return (path_ / name).string(); }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFixtureFile(const String& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFixtureFile(const String& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
