// Feeds arbitrary bytes to the archive reader as an archive (".raf") and serves every kind of
// page request from it: all pages, a page list with pages in and out of range, single, first,
// last pages and a range. A damaged file must be refused with an exception of ours; a crash,
// leak, hang or any other outcome is a fault.
//
// Seeds: run once with ARCHIVE_FUZZ_SEEDS=<folder> to have the archive device write a few
// small archives there (fuzz/corpus/ArchiveFuzz/ holds the ones it wrote).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportFoundationStartup.h"

namespace {

// The reader takes the archive from a stream of the input's bytes.
class TArchiveFuzzReader : public TppCustomArchiveReader {
 public:
  explicit TArchiveFuzzReader(const String& bytes) : TppCustomArchiveReader(nullptr), bytes_(bytes) {}
  void GetStream(TStream*& aStream) override {
    stream_ = std::make_unique<TStringStream>(bytes_);
    aStream = stream_.get();
  }
  void ReleaseStream(TStream* aStream) override {
    if (aStream == stream_.get()) stream_.reset();
  }

 private:
  String bytes_;
  std::unique_ptr<TStringStream> stream_;
};

void ServeArchiveRequest(TArchiveFuzzReader& reader, TppPageRequest& request) {
  try {
    reader.PageRequested(nullptr, &request);
  } catch (const Exception&) {
  }
}

TppOutlineNode* AddSeedNode(TppTreeNode* parent, const String& caption, TppOutlineNodeType type, Integer page) {
  auto* node = new TppOutlineNode(nullptr);
  node->SetCaption(caption);
  node->SetNodeType(type);
  node->SetPageReference(page);
  node->SetParent(parent);
  return node;
}

// Pages of one text each; the last carries the outline of all of them.
void WriteSeedArchive(const String& fileName, Integer pages, bool outline) {
  TppArchiveDevice device(nullptr);
  device.SetFileName(fileName);
  device.StartJob();
  for (Integer no = 1; no <= pages; ++no) {
    TppPage page(nullptr);
    page.SetAbsolutePageNo(no);
    page.SetAbsolutePageCount(pages);
    page.SetFirstPage(no == 1);
    page.SetLastPage(no == pages);
    page.PageDef()->SetmmWidth(160000);
    page.PageDef()->SetmmHeight(264000);
    auto* text = new TppDrawText(nullptr);
    text->SetText("page " + IntToStr(no));
    text->SetLeft(1000);
    text->SetTop(2000);
    text->SetWidth(30000);
    text->SetHeight(4000);
    text->SetPage(&page);
    if (outline) {
      auto* command = new TppOutlineDrawCommand(nullptr);
      auto* root = new TppOutlineNode(nullptr);
      root->SetNodeType(ntRoot);
      root->SetPageReference(-1);
      TppOutlineNode* main = AddSeedNode(root, "Main", ntReport, 1);
      for (Integer p = 1; p <= no; ++p) AddSeedNode(main, "Page " + IntToStr(p), ntPage, p);
      command->SetOutline(root);
      command->SetCompleted(no == pages);
      command->SetPage(&page);
    }
    device.WritePage(&page);
  }
  device.EndJob();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeReportFoundationLibrary();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  if (const char* folder = std::getenv("ARCHIVE_FUZZ_SEEDS")) {
    const String dir(folder);
    WriteSeedArchive(dir + "/one.raf", 1, false);
    WriteSeedArchive(dir + "/two.raf", 2, false);
    WriteSeedArchive(dir + "/three-outline.raf", 3, true);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TArchiveFuzzReader reader(String(reinterpret_cast<const char*>(data), size));
  reader.SetArchiveFileName("fuzz.raf");
  try {
    reader.PrepareArchive();
  } catch (const Exception&) {
    return 0;
  }
  const Integer count = reader.PageCount();
  TppPageRequest request;
  for (TppPageSettingType setting : {psAll, psFirstPage, psLastPage, psPageRange}) {
    request.SetPageSetting(setting);
    ServeArchiveRequest(reader, request);
  }
  request.SetPageSetting(psSinglePage);
  for (Integer no : {0, 1, count, count + 1}) {
    request.SetPageRequested(no);
    ServeArchiveRequest(reader, request);
  }
  request.SetPageSetting(psPageList);
  for (const String& no : {String("0"), IntToStr(count), String(" 1 "), String("-1"), IntToStr(count + 1),
                           String("x"), String("2147483647"), String("2")})
    request.PageList()->Add(no);
  ServeArchiveRequest(reader, request);
  return 0;
}
