// Archive files: the header and index the writer makes for a fixture report, its pages read
// back through the archive reader for every kind of request, and archives that are damaged,
// foreign or name classes that are no draw commands.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Files.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// Reads four bytes, lowest first, by starting at the highest and shifting: 1C 00 00 00 gives 28.
// The cast to Byte keeps a char above 127 from spreading its sign over the other bits, and at()
// throws when the bytes run out, so a short file fails the test instead of reading past the end.
Integer ArchiveInt(const std::string& bytes, std::size_t at) {
  Cardinal value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<Byte>(bytes.at(at + static_cast<std::size_t>(i)));
  return static_cast<Integer>(value);
}

// The reverse of ArchiveInt: each value becomes four bytes, lowest first, so 12 is 0C 00 00 00.
// The tests use it for the expected index and to build damaged archives by hand.
std::string ArchiveInts(std::initializer_list<Integer> values) {
  std::string bytes;
  for (Integer v : values)
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(static_cast<Cardinal>(v) >> (8 * i));
  return bytes;
}

// Caption, type and page are set before the node joins its parent. It is returned so that the
// caller can hang further nodes below it.
TppOutlineNode* AddNode(TppTreeNode* parent, const String& caption, TppOutlineNodeType type, Integer page) {
  auto* node = new TppOutlineNode(nullptr);
  node->SetCaption(caption);
  node->SetNodeType(type);
  node->SetPageReference(page);
  node->SetParent(parent);
  return node;
}

// A page of the fixture: its number as text, and the outline of the pages so far, as a
// report puts it on every page.
void FillArchivePage(TppPage& page, Integer no) {
  AddFixtureText(page, "page " + IntToStr(no), 1000, 2000, 30000);
  auto* outline = new TppOutlineDrawCommand(nullptr);
  auto* root = new TppOutlineNode(nullptr);
  root->SetNodeType(ntRoot);
  root->SetPageReference(-1);
  TppOutlineNode* main = AddNode(root, "Main", ntReport, 1);
  // Page n lists pages 1 to n, so the outlines differ and a test can tell whose it got: page 3's
  // has four nodes below the root, Main and three pages.
  for (Integer p = 1; p <= no; ++p) AddNode(main, "Page " + IntToStr(p), ntPage, p);
  outline->SetOutline(root);
  // Fixed at page 3, so the outline is marked complete at the end of a three-page report; in the
  // longer reports the last page's outline is not.
  outline->SetCompleted(no == 3);
  outline->SetPage(&page);
}

// Archives the fixture report's pages, all or those of a request.
void WriteArchive(const String& fileName, Integer pages, TppPageRequest* request = nullptr) {
  // The report is declared before the device that is linked to its publisher, so the device is
  // destroyed first.
  TFixtureReport report(nullptr);
  report.PageCount = pages;
  report.Fill = FillArchivePage;
  TppArchiveDevice device(nullptr);
  device.SetFileName(fileName);
  // Without a request the device keeps its own setting, with which the tests get every page
  // archived.
  if (request) device.SetPageRequest(request);
  device.SetPublisher(report.Publisher());
  report.PrintToDevices();
}

// Reads an archive back into a collector, for one request.
struct ArchiveReadBack {
  // The collector is linked to the reader's publisher, so it comes second and is destroyed first.
  TppCustomArchiveReader reader{nullptr};
  TPageCollector collector{nullptr};

  explicit ArchiveReadBack(const String& fileName) {
    reader.SetArchiveFileName(fileName);
    collector.SetPublisher(reader.Publisher());
  }
  std::vector<String> Read(TppPageRequest* request = nullptr) {
    // Drops the pages of an earlier read, so the result holds this read's alone. The reader and
    // collector otherwise keep their state between calls, which the cancel and outline tests rely
    // on.
    collector.Pages.clear();
    // Null leaves the collector's present request as it is; it does not go back to all pages.
    if (request) collector.SetPageRequest(request);
    reader.PrintToDevices();
    std::vector<String> pages;
    for (const auto& page : collector.Pages) {
      String text;
      for (int i = 0; i < page->DrawCommandCount(); ++i)
        if (auto* t = dynamic_cast<TppDrawText*>(page->GetDrawCommand(i))) text = t->Text();
      // Joins the text the report printed with the number the page has after reading. "page 5 as
      // 2/2" is thus the report's page 5, second of two in the archive.
      pages.push_back(text + " as " + IntToStr(page->AbsolutePageNo()) + "/" + IntToStr(page->AbsolutePageCount()));
    }
    return pages;
  }
};

// The list holds texts and nothing is checked here, so a test can ask for pages the archive does
// not have.
std::unique_ptr<TppPageRequest> ListRequest(std::initializer_list<const char*> pages) {
  auto request = std::make_unique<TppPageRequest>();
  request->SetPageSetting(psPageList);
  for (const char* p : pages) request->PageList()->Add(p);
  return request;
}

TEST(ArchiveDevice, WritesTheHeaderIndexAndOnePageStreamEachWithTheOutlineOnlyOnTheLast) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive");
  WriteArchive(folder.File("three.raf"), 3);
  const std::string bytes = ReadFixtureFile(folder.File("three.raf"));
  ASSERT_GE(bytes.size(), 28u);
  // The first number is the place where the page streams begin: 4 bytes for itself and 8 for each
  // of three pages, 4 + 3 * 8 = 28.
  EXPECT_EQ(ArchiveInt(bytes, 0), 28);
  // The expected streams of pages 1 and 2: the pages as the report made them, without
  // their outline.
  auto expected = [](Integer no) {
    // These properties have to match what the fixture report gives its pages, since the streams
    // are compared byte for byte. The last-page flag is not set because pages 1 and 2 are not the
    // last of three.
    TppPage page(nullptr);
    page.SetAbsolutePageNo(no);
    page.SetAbsolutePageCount(3);
    page.SetFirstPage(no == 1);
    page.SetFinal(true);
    page.SetDocumentName("Fixture");
    page.PageDef()->SetmmWidth(160000);
    page.PageDef()->SetmmHeight(264000);
    AddFixtureText(page, "page " + IntToStr(no), 1000, 2000, 30000);
    TMemoryStream stream;
    WriteComponent(stream, &page);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
  };
  const std::string first = expected(1);
  const auto l1 = static_cast<Integer>(first.size());
  // Page streams follow each other without a gap, so page 3 begins after the lengths of the first
  // two.
  const auto l1l2 = static_cast<Integer>(first.size() + expected(2).size());

  // The index has two numbers a page, the offset of its stream and its page number. Offsets count
  // from the end of the index, not of the file, so page 1 is at 0 and page 2 at the length of page
  // 1.
  EXPECT_EQ(bytes.substr(4, 24), ArchiveInts({0, 1, l1, 2, l1l2, 3}));
  EXPECT_EQ(bytes.substr(28, first.size()), first);
  EXPECT_EQ(bytes.substr(28 + first.size(), expected(2).size()), expected(2));
  const std::string second = bytes.substr(28 + static_cast<std::size_t>(l1), static_cast<std::size_t>(l1l2 - l1));
  const std::string third = bytes.substr(28 + static_cast<std::size_t>(l1l2));
  // The signature that opens a binary component stream; finding it at both offsets shows that the
  // index points at the start of a page.
  EXPECT_EQ(second.substr(0, 4), "TPF0");
  EXPECT_EQ(third.substr(0, 4), "TPF0");
  // Class names stand in the stream as plain text, so a search shows whether the outline was
  // written. The report had put one on every page.
  EXPECT_EQ(second.find("TppOutlineDrawCommand"), std::string::npos);
  EXPECT_NE(third.find("TppOutlineDrawCommand"), std::string::npos);
  EXPECT_EQ(folder.EntryCount(), 1u);  // no partial file left beside it
}

TEST(ArchiveReader, ReadsThePagesBackWithTheLastPagesOutlineOnEach) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive-read");
  WriteArchive(folder.File("three.raf"), 3);
  ArchiveReadBack back(folder.File("three.raf"));
  EXPECT_EQ(back.Read(), (std::vector<String>{"page 1 as 1/3", "page 2 as 2/3", "page 3 as 3/3"}));
  ASSERT_EQ(back.collector.Pages.size(), 3u);
  for (const auto& page : back.collector.Pages) {
    auto* outline = dynamic_cast<TppOutlineDrawCommand*>(page->GetOutlineDrawCommand());
    ASSERT_NE(outline, nullptr);
    // Page 3 alone was archived with an outline, and a complete one, so pages 1 and 2 can only
    // have got theirs from it.
    EXPECT_TRUE(outline->Completed());
    ASSERT_NE(outline->Outline(), nullptr);
    EXPECT_EQ(outline->Outline()->AbsoluteChildNodeCount(), 4);  // Main and three pages
    EXPECT_TRUE(page->LastPage() == (page->AbsolutePageNo() == 3));
  }
  EXPECT_EQ(back.reader.PageCount(), 3);

  // Without the outline.
  back.reader.Reset();
  // Set on the reader that has just served the outline, so the second read also shows that nothing
  // of the first is left on the pages.
  back.reader.SetIgnoreOutline(true);
  back.Read();
  ASSERT_EQ(back.collector.Pages.size(), 3u);
  EXPECT_EQ(back.collector.Pages[0]->GetOutlineDrawCommand(), nullptr);
}

TEST(ArchiveReader, ServesEachKindOfRequest) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive-requests");
  WriteArchive(folder.File("four.raf"), 4);

  TppPageRequest single;
  single.SetPageSetting(psSinglePage);
  // Beyond the archive's four pages; the case below expects the last page for it, not an empty
  // result.
  single.SetPageRequested(9);
  TppPageRequest last;
  last.SetPageSetting(psLastPage);
  TppPageRequest range;
  range.SetPageSetting(psPageRange);
  // Page 7 does not exist and is expected to be passed over, without ending the list: page 3 after
  // it still comes.
  auto list = ListRequest({"2", "7", "3"});
  const struct {
    TppPageRequest* request;
    std::vector<String> pages;
  } cases[] = {
      {&single, {"page 4 as 4/4"}},
      {&last, {"page 4 as 4/4"}},
      {list.get(), {"page 2 as 2/4", "page 3 as 3/4"}},
      {&range, {}},  // no rule for a range: the request ends at once
  };
  for (const auto& c : cases) {
    // A new reader and collector for each case, so no request or position carries over from the
    // one before.
    ArchiveReadBack back(folder.File("four.raf"));
    EXPECT_EQ(back.Read(c.request), c.pages) << static_cast<int>(c.request->PageSetting());
  }
}

TEST(ArchiveReader, AnArchiveOfSomePagesNumbersThemByTheirPlace) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive-list");
  auto request = ListRequest({"2", "5"});
  WriteArchive(folder.File("two.raf"), 5, request.get());
  const std::string bytes = ReadFixtureFile(folder.File("two.raf"));
  // Two pages make 4 + 2 * 8 = 20. The numbers at 8 and 16 are the second of each index pair and
  // keep the report's own page numbers, 2 and 5, although the reader counts the pages 1 and 2.
  EXPECT_EQ(ArchiveInt(bytes, 0), 20);
  EXPECT_EQ(ArchiveInt(bytes, 8), 2);
  EXPECT_EQ(ArchiveInt(bytes, 16), 5);
  ArchiveReadBack back(folder.File("two.raf"));
  EXPECT_EQ(back.Read(), (std::vector<String>{"page 2 as 1/2", "page 5 as 2/2"}));
}

TEST(ArchiveReader, CancelStopsAfterThePageBeingReadAndTheNextRequestStartsAgain) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive-cancel");
  WriteArchive(folder.File("four.raf"), 4);
  ArchiveReadBack back(folder.File("four.raf"));
  back.collector.OnPage = [&back](TppPage* page) {
    // Called while page 2 is being delivered. That page still arrives, so two are collected, and
    // page 3 is not.
    if (page->AbsolutePageNo() == 2) back.reader.Cancel();
  };
  EXPECT_EQ(back.Read().size(), 2u);
  // The handler has to go before the second read, or page 2 would cancel that one too.
  back.collector.OnPage = nullptr;
  back.collector.Reset();
  EXPECT_EQ(back.Read().size(), 4u);
  EXPECT_EQ(back.reader.DeviceType(), "Screen");
  // Setting the type is expected to have no effect: the reader stays a "Screen" device.
  back.reader.SetDeviceType("ArchiveFile");
  EXPECT_EQ(back.reader.DeviceType(), "Screen");
}

// A reader given its archive as a stream by a descendant.
class TMemoryArchiveReader : public TppCustomArchiveReader {
  KOVAR_CLASS(TMemoryArchiveReader, TppCustomArchiveReader)
  using TppCustomArchiveReader::TppCustomArchiveReader;

  // Lends its own member, so the stream belongs to this object and must not be freed by whoever
  // gets it.
  void GetStream(TStream*& aStream) override { aStream = &Memory; }
  // Adds 1 when the stream given back is the one lent and 0 for another, so the count also proves
  // that the right stream returned.
  void ReleaseStream(TStream* aStream) override { Released += aStream == &Memory; }

  TMemoryStream Memory;
  int Released = 0;
};

// Listens to the reader in three ways: as a notified communicator, and as the target of its setup
// and click events. Each call is recorded, so the test can count them.
class TReaderEvents : public TppCommunicator {
  KOVAR_CLASS(TReaderEvents, TppCommunicator)
  using TppCommunicator::TppCommunicator;
  void EventNotify(TObject*, Integer aEventID, TraParamList* aParams) override {
    // Other events, and a call without parameters, are passed over, so Setups holds one entry for
    // each setup notice.
    if (aEventID != ppEvent::ArchivePrinterSetup || !aParams) return;
    TObject* setup = nullptr;
    aParams->ReadParamValue(0, &setup);
    // An object of another class is recorded as null, which makes the comparison in the test fail
    // instead of hiding it.
    Setups.push_back(dynamic_cast<TppPrinterSetup*>(setup));
  }
  void SetupLoaded(TObject*) { ++Loads; }
  void Clicked(TObject*, TppDrawCommand* command) { Clicks.push_back(command); }
  std::vector<TppPrinterSetup*> Setups;
  int Loads = 0;
  std::vector<TppDrawCommand*> Clicks;
};

TEST(ArchiveReader, TakesItsPrinterSetupFromTheArchiveAndPassesClicksOn) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive-setup");
  TFixtureReport report(nullptr);
  report.PageCount = 2;
  report.Fill = [](TppPage& page, Integer no) {
    // Set on the page's printer setup while the report prints; the reader can know this name only
    // from the archive.
    page.PrinterSetup()->SetDocumentName("Payslips");
    AddFixtureText(page, "link " + IntToStr(no), 0, 0, 1000)->SetClickable(true);
  };
  TppArchiveDevice device(nullptr);
  device.SetFileName(folder.File("setup.raf"));
  device.SetPublisher(report.Publisher());
  report.PrintToDevices();

  TMemoryArchiveReader reader(nullptr);
  reader.Memory.LoadFromFile(folder.File("setup.raf"));
  TReaderEvents events(nullptr);
  // The notice needs both steps: the listener names the event it wants, and the reader is told of
  // the listener.
  events.EventNotifies().Include(ppEvent::ArchivePrinterSetup);
  reader.AddEventNotify(&events);
  reader.OnPrinterSetupLoaded = TNotifyEvent(&events, &TReaderEvents::SetupLoaded);
  reader.OnDrawCommandClick = TppDrawCommandClickEvent(&events, &TReaderEvents::Clicked);
  TPageCollector collector(nullptr);
  collector.SetPublisher(reader.Publisher());
  // Clicks during delivery, once on each of the two pages; the reader has to pass both on to its
  // own click event.
  collector.OnPage = [](TppPage* page) { page->GetClickableDrawCommand(0)->DoClick(); };
  reader.PrintToDevices();
  EXPECT_TRUE(reader.ExternalStream());
  EXPECT_EQ(reader.PrinterSetup()->DocumentName(), "Payslips");
  EXPECT_TRUE(reader.PrinterSetupRead());
  // One load for two pages: the setup is taken once an archive, not once a page.
  EXPECT_EQ(events.Loads, 1);
  // The notice has to carry the reader's own setup object, so the pointers are compared, not the
  // contents.
  EXPECT_EQ(events.Setups, (std::vector<TppPrinterSetup*>{reader.PrinterSetup()}));
  EXPECT_EQ(events.Clicks.size(), 2u);
  EXPECT_EQ(collector.Pages.size(), 2u);
  // After the reset the lent stream has been given back exactly once, and the setup counts as not
  // read.
  reader.Reset();
  EXPECT_EQ(reader.Released, 1);
  EXPECT_FALSE(reader.PrinterSetupRead());
}

// A component class no archive may create: counts its constructions.
class TArchiveIntruder : public TComponent {
  KOVAR_CLASS(TArchiveIntruder, TComponent)
  using OwnerType = TComponent;
  explicit TArchiveIntruder(TComponent* aOwner) : TComponent(aOwner) { ++Made; }
  static inline int Made = 0;
};

// Turns the readable text form of a component into the binary form archives hold. The text need
// not be a valid page, which lets the test below write streams the archive device would not.
std::string PageStream(const String& text) {
  TStringStream source(text);
  TMemoryStream binary;
  ObjectTextToBinary(source, binary);
  return std::string(reinterpret_cast<const char*>(binary.Memory()), static_cast<std::size_t>(binary.Size()));
}

TEST(ArchiveReader, RefusesArchivesThatNameOtherClassesOrAreNoArchives) {
  EnsureGuiApplication();
  // Registered on purpose. An unknown class would be refused anyway; a registered one shows that
  // the reader itself limits what an archive may create.
  RegisterClass(TArchiveIntruder::StaticClass());
  TFixtureFolder folder("archive-bad");
  const std::string intruderChild =
      PageStream("object TppPage\n  object TArchiveIntruder\n  end\nend\n");
  const std::string intruderRoot = PageStream("object TArchiveIntruder\nend\n");
  // A class that is allowed on a page, but here it stands where the page itself should be.
  const std::string textRoot = PageStream("object TppDrawText\n  Left = 0\n  Top = 0\n  Width = 1\n  Height = 1\nend\n");
  // Each kind in the wrong place: an outline node on the page, draw commands below a draw
  // command or below the outline.
  const std::string nodeOnPage = PageStream("object TppPage\n  object TppOutlineNode\n  end\nend\n");
  const std::string textInText = PageStream(
      "object TppPage\n  object TppDrawText\n    object TppDrawText\n    end\n  end\nend\n");
  const std::string textInOutline = PageStream(
      "object TppPage\n  object TppOutlineDrawCommand\n    object TppDrawText\n    end\n  end\nend\n");
  // An enumeration stored as a number beyond its values.
  const std::string nodeTypeBeyond = PageStream(
      "object TppPage\n  object TppOutlineDrawCommand\n    object TppOutlineNode\n      NodeType = 300\n"
      "    end\n  end\nend\n");
  // Headers of 12, 0, 1 are sound: one page, 4 + 8 = 12, at offset 0 with number 1. Those cases
  // fail in the page stream. The last four fail before it: two bytes hold no first number, "Hell"
  // read as a number is 1819043144, 4000 lies past the end of the file, and 10 leaves 6 bytes of
  // index, no multiple of 8.
  const struct {
    const char* name;
    std::string bytes;
    bool readError;  // else not an archive at all
  } cases[] = {
      {"child.raf", ArchiveInts({12, 0, 1}) + intruderChild, true},
      {"root.raf", ArchiveInts({12, 0, 1}) + intruderRoot, true},
      {"text.raf", ArchiveInts({12, 0, 1}) + textRoot, true},
      {"node.raf", ArchiveInts({12, 0, 1}) + nodeOnPage, true},
      {"nested.raf", ArchiveInts({12, 0, 1}) + textInText, true},
      {"outline.raf", ArchiveInts({12, 0, 1}) + textInOutline, true},
      {"nodetype.raf", ArchiveInts({12, 0, 1}) + nodeTypeBeyond, true},
      {"short.raf", std::string("\x0c\x00", 2), false},
      {"foreign.raf", "Hello, this is a letter.", false},
      {"beyond.raf", ArchiveInts({4000, 0, 1}), false},
      {"odd.raf", ArchiveInts({10, 0, 1}), false},
  };
  for (const auto& c : cases) {
    WriteFixtureFile(folder.File(c.name), c.bytes);
    ArchiveReadBack back(folder.File(c.name));
    // The kind of exception is part of the check: a sound header with a bad page must end in a
    // read error, a bad header in a print error that names the file.
    try {
      back.Read();
      ADD_FAILURE() << c.name << " was read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(c.readError) << c.name << ": " << e.Message();
    } catch (const EPrintError& e) {
      EXPECT_FALSE(c.readError) << c.name << ": " << e.Message();
      EXPECT_EQ(e.Message(), "The file " + folder.File(c.name) + " is not a report archive.");
    }
    // Whatever the failure, the reader must not stay open, and no page may have reached the
    // collector.
    EXPECT_FALSE(back.reader.Opened());
    EXPECT_TRUE(back.collector.Pages.empty());
  }
  // Zero constructions means the class was turned down before an object of it was made, not made
  // and then thrown away.
  EXPECT_EQ(TArchiveIntruder::Made, 0);
  UnRegisterClass(TArchiveIntruder::StaticClass());

  // An empty archive publishes nothing; a missing one is a clear error.
  WriteFixtureFile(folder.File("empty.raf"), ArchiveInts({4}));
  EXPECT_TRUE(ArchiveReadBack(folder.File("empty.raf")).Read().empty());
  try {
    ArchiveReadBack(folder.File("missing.raf")).Read();
    ADD_FAILURE();
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Unable to open file: " + folder.File("missing.raf") + ".");
  }
}

TEST(ArchiveDevice, ACancelledJobLeavesNoArchiveAndNoTemporaryFile) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive-cancelled");
  const String name = folder.File("never.raf");
  TFixtureReport report(nullptr);
  report.PageCount = 3;
  report.Fill = FillArchivePage;
  // Held by pointer so that the test can destroy the device before it looks at the folder.
  auto device = std::make_unique<TppArchiveDevice>(nullptr);
  device->SetFileName(name);
  device->SetPublisher(report.Publisher());
  String temp;
  device->OnPageReceive = nullptr;
  // A second device on the same publisher, there to look at the archive device and to cancel in
  // the middle of the job.
  TPageCollector watcher(nullptr);
  watcher.SetPublisher(report.Publisher());
  watcher.OnPage = [&](TppPage* page) {
    // The temporary name is taken while the job runs, to be looked for after the device is gone.
    temp = device->TempFileName();
    if (page->AbsolutePageNo() == 2) report.Cancel();
  };
  report.PrintToDevices();
  device.reset();
  // Without this check the next one would prove nothing, as an empty name is no existing file
  // either.
  EXPECT_FALSE(temp.empty());
  EXPECT_FALSE(FileExists(temp));
  // Neither the archive nor a partial file under any other name is left in the folder.
  EXPECT_EQ(folder.EntryCount(), 0u);
}

}  // namespace

TEST(ArchiveReader, IsGeneratingWhileItPrintsAndRunsWaitingActionsAfterwards) {
  EnsureGuiApplication();
  TFixtureFolder folder("archive-idle");
  WriteArchive(folder.File("three.raf"), 3);
  ArchiveReadBack back(folder.File("three.raf"));
  std::vector<bool> generating;
  std::vector<size_t> pagesWhenRun;
  back.collector.OnPage = [&](TppPage*) {
    generating.push_back(back.reader.Generating());
    // Asks once, on the first page, while the reader is still busy. The action notes how many
    // pages had arrived when it ran.
    if (generating.size() == 1)
      back.reader.RunWhenIdle([&] { pagesWhenRun.push_back(back.collector.Pages.size()); });
  };
  EXPECT_EQ(back.Read().size(), 3u);
  EXPECT_EQ(generating, std::vector<bool>(3, true));
  EXPECT_FALSE(back.reader.Generating());
  // One entry of 3 means the action waited for the whole print, ran once, and had done so by the
  // time Read returned.
  EXPECT_EQ(pagesWhenRun, std::vector<size_t>{3});
}
