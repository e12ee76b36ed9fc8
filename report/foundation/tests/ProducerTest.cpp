// The producer: version conversion of stored layouts, device-type and language setters,
// job control with Cancel, every print event fired as its property and as an event id, and
// the print flow and background printing reached through their interfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/QtImageGraphic.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/ProducerRtti.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/TextFileDevice.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// Loads a small report class from layout texts and drives it as a producer, checking what loading
// converts, which setters are refused and which calls a job makes. The class is registered by a
// static object before the tests start, because the layout texts name it and the reader must find
// it by that name. Recorders append short strings to a log, so one comparison checks both the
// calls and their order. The resource manager and the background print manager are shared by the
// whole process, so a test that changes them undoes that before it ends.
struct FixtureReportRegistered {
  FixtureReportRegistered() { RegisterClass(TFixtureReport::StaticClass()); }
};
const FixtureReportRegistered fixtureReportRegistered;

TEST(Producer, VersionNumbersOfVersionTexts) {
  // The dot has no weight of its own: "1.0" and "10" both give 1000, and "7.04" gives 7040, as if
  // the digits were filled up with zeros to four places. Words and a build number after the
  // version add nothing, and an empty text gives 0.
  const struct {
    const char* text;
    Integer number;
  } cases[] = {{"7.04", 7040}, {"1.0", 1000}, {"4.21", 4210}, {"3.52", 3520},
               {"7.04 Beta Build 9", 7040}, {"10", 1000}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ppVersionNumber(c.text), c.number) << c.text;
}

// Language modules for Spanish and Spanish (Mexico), so that both can be selected.
class ProducerLanguages : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("kovar-producer-lang-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // Just these two languages get a module, which the refusal of German further down depends on.
    // Each stream closes at the end of its statement, so the files are complete before the folder
    // is put to use.
    for (const char* ext : {"esp", "esm"})
      std::ofstream(folder_ / (std::string("rwPrint.") + ext), std::ios::binary)
          << "KOVAR LANGUAGE MODULE 1\r\n43018=Pagina\r\n";
    saved_ = ppGetResourceManager().ModuleFolders();
    ppGetResourceManager().SetModuleFolders({folder_.string()});
  }
  void TearDown() override {
    // The default language is chosen twice: first so that no Spanish module is in use when the
    // folders change, and again with the earlier folders in force. The test's folder is removed
    // last, when nothing points to it.
    ppGetResourceManager().ChangeLanguage(lgDefault);
    ppGetResourceManager().SetModuleFolders(saved_);
    ppGetResourceManager().ChangeLanguage(lgDefault);
    std::filesystem::remove_all(folder_);
  }

  static std::unique_ptr<TFixtureReport> Load(const String& properties) {
    return std::unique_ptr<TFixtureReport>(
        static_cast<TFixtureReport*>(ComponentFromText("object TFixtureReport\n" + properties + "end\n")));
  }

  std::filesystem::path folder_;
  std::vector<String> saved_;
};

TEST_F(ProducerLanguages, OldLayoutsAreConvertedOnLoading) {
  EnsureGuiApplication();
  // 4.21 in Spanish: Spanish (Mexico), and no text search below 7.01.
  auto old = Load("  Language = lgSpanish\n  Version = '4.21'\n");
  // The layout names the language before the version, so the change to Spanish (Mexico) cannot be
  // settled from the language line alone. 4.21 counts as 4210: below 7010, so text search goes
  // off, but not below 4000, so this is no pre-4.0 layout.
  EXPECT_EQ(old->Language(), lgSpanishMexico);
  EXPECT_FALSE(old->TextSearchSettings()->Enabled());
  EXPECT_TRUE(old->Converted());
  EXPECT_FALSE(old->ConvertedFromPre40());
  EXPECT_EQ(old->Version(), "7.04");
  EXPECT_EQ(old->VersionNo(), 7040);

  // 7.00 keeps Spanish but loses text search; 7.04 keeps both.
  auto seven = Load("  Language = lgSpanish\n  Version = '7.00'\n");
  EXPECT_EQ(seven->Language(), lgSpanish);
  EXPECT_FALSE(seven->TextSearchSettings()->Enabled());
  auto current = Load("  Version = '7.04'\n");
  EXPECT_TRUE(current->TextSearchSettings()->Enabled());
  EXPECT_FALSE(current->Converted());

  // Before 4.0, and the beta builds of 7.04; a beta build without its digit still loads.
  EXPECT_TRUE(Load("  Version = '3.52'\n")->ConvertedFromPre40());
  // The number cannot tell a beta build from the release, as "7.04 Beta Build 9" and "7.04" both
  // give 7040; the text itself has to be examined.
  EXPECT_TRUE(Load("  Version = '7.04 Beta Build 9'\n")->ConvertedFromPre40());
  EXPECT_TRUE(Load("  Version = '7.04 Beta Build x'\n")->ConvertedFromPre40());
  EXPECT_TRUE(Load("  Version = '7.04 Beta Build'\n")->Converted());

  // The old device identifiers; the version is written as the current one.
  EXPECT_EQ(Load("  Device = dvFile\n")->DeviceType(), "TextFile");
  EXPECT_NE(ComponentToText(current.get()).find("Version = '7.04'"), String::npos);
}

TEST_F(ProducerLanguages, ALanguageThatCannotBeSelectedIsRefusedOrDefaultWhileLoading) {
  EnsureGuiApplication();
  TFixtureReport report(nullptr);
  report.SetLanguage(lgSpanish);
  EXPECT_EQ(report.Language(), lgSpanish);
  report.SetLanguage(lgGerman);  // no module: refused
  EXPECT_EQ(report.Language(), lgSpanish);
  // A new report starts with lgDefault, so a language refused during loading ends there, and the
  // load still yields a report.
  EXPECT_EQ(Load("  Language = lgGerman\n")->Language(), lgDefault);
}

// A 16 x 16 icon of 32-bit pixels laid out by hand: the directory (6 bytes) and its one entry
// (16), then the image at byte 22: a bitmap header (40) whose height, 32, counts the colour
// rows and the mask rows, the colour rows from the bottom up in blue-green-red-alpha order, and
// the mask rows (1 bit a pixel, each row padded to 4 bytes; all clear, so every pixel shows).
// Left half red, right half blue, the top-left pixel lime.
std::vector<Byte> SixteenPixelIcon() {
  std::vector<Byte> bytes;
  // Numbers go in low byte first, and put32 sends its low half before its high half: the image
  // size 1128, 0x468, becomes 68 04 00 00.
  auto put16 = [&bytes](unsigned v) { bytes.insert(bytes.end(), {Byte(v), Byte(v >> 8)}); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF); put16(v >> 16); };
  // 40 + 1024 + 64 = 1128 bytes: the header, 256 pixels of 4 bytes, and 16 mask rows whose 2 bytes
  // are padded to 4.
  const unsigned imageSize = 40 + 16 * 16 * 4 + 16 * 4;
  put16(0), put16(1), put16(1);
  bytes.insert(bytes.end(), {16, 16, 0, 0});
  put16(1), put16(32), put32(imageSize), put32(22);
  put32(40), put32(16), put32(32), put16(1), put16(32);
  for (int i = 0; i < 6; ++i) put32(0);
  for (int row = 15; row >= 0; --row)
    for (int x = 0; x < 16; ++x) {
      const TColor color = x == 0 && row == 0 ? clLime : x < 8 ? clRed : clBlue;
      // TColor holds red in its lowest byte, so the shift by 16 gives blue, which the file wants
      // first.
      bytes.insert(bytes.end(), {Byte(color >> 16), Byte(color >> 8), Byte(color), 0xFF});
    }
  bytes.insert(bytes.end(), 16 * 4, 0);
  EXPECT_EQ(bytes.size(), 22u + imageSize);
  return bytes;
}

TEST(Producer, TheIconStreamsWithTheLayoutKeepingItsPixelsAndAnEmptyOneWritesNothing) {
  EnsureGuiApplication();
  TFixtureReport plain(nullptr);
  EXPECT_EQ(ComponentToText(&plain).find("Icon"), String::npos);

  const std::vector<Byte> ico = SixteenPixelIcon();
  TMemoryStream bytes;
  bytes.WriteBuffer(ico.data(), static_cast<Integer>(ico.size()));
  bytes.SetPosition(0);
  TIcon icon;
  icon.LoadFromStream(bytes);
  TFixtureReport report(nullptr);
  report.SetIcon(&icon);
  const String text = ComponentToText(&report);
  // The hex is the start of the icon file, 18 bytes up to the image length, 68040000 for 1128; the
  // pixels are checked after reading back.
  EXPECT_NE(text.find("  Icon.Data = {\r\n    000001000100101000000100200068040000"), String::npos) << text;

  std::unique_ptr<TFixtureReport> read(static_cast<TFixtureReport*>(ComponentFromText(text)));
  TIcon* readIcon = read->Icon();
  ASSERT_EQ(readIcon->Width(), 16);
  ASSERT_EQ(readIcon->Height(), 16);
  // The points include two opposite corners and both sides of the colour change between x = 7 and
  // x = 8. Were the rows read upside down, (0, 0) would be red; were red and blue exchanged, the
  // other four would fail.
  const struct {
    Integer x, y;
    TColor color;
  } pixels[] = {{0, 0, clLime}, {1, 0, clRed}, {7, 15, clRed}, {8, 0, clBlue}, {15, 15, clBlue}};
  for (const auto& p : pixels)
    EXPECT_EQ(readIcon->Bitmap().Canvas()->Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
  EXPECT_EQ(ComponentToText(read.get()), text);
}

TEST(Producer, SettersAndDeviceTypes) {
  EnsureGuiApplication();
  TFixtureReport report(nullptr);
  report.SetDeviceType("textfile");
  EXPECT_EQ(report.DeviceType(), "textfile");
  report.SetDeviceType("Nonsense");
  EXPECT_EQ(report.DeviceType(), "textfile");
  report.SetDeviceTypeByIndex(3);
  EXPECT_EQ(report.DeviceType(), "ArchiveFile");
  report.SetDeviceTypeByIndex(4);
  EXPECT_EQ(report.DeviceType(), "ArchiveFile");

  // While printing the output settings stay.
  report.SetPrinting(true);
  report.SetAllowPrintToFile(true);
  report.SetTextFileName("x.txt");
  report.SetLanguage(lgEnglish);
  EXPECT_FALSE(report.AllowPrintToFile());
  EXPECT_EQ(report.TextFileName(), "");
  EXPECT_EQ(report.Language(), lgDefault);
  report.SetPrinting(false);

  // Background printing never goes to the screen.
  try {
    report.InternalPrintInBackground(nullptr, "Screen", "", "");
    ADD_FAILURE();
  } catch (const EBackgroundPrintError& e) {
    EXPECT_EQ(e.Message(),
              "TppProducer.InternalPrintInBackground: Cannot print to the screen in the background.");
  }
}

// Records the events a producer sends and the handlers it calls.
class TEventLog : public TppCommunicator {
  KOVAR_CLASS(TEventLog, TppCommunicator)
  using TppCommunicator::TppCommunicator;

  // For the save-text event the listener reads the text from parameter 0, adds a mark and writes
  // it back, which is how a listener changes a by-reference argument.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    (void)aSender;
    Log.push_back("event " + IntToStr(aEventID));
    if (aEventID == ppEvent::ProducerSaveText && aParams) {
      String text;
      aParams->ReadParamValue(0, &text);
      text += "!";
      aParams->WriteParamValue(0, &text);
    }
  }
  void Handler(TObject*) { Log.push_back("property"); }
  void SaveText(TObject*, String& text) {
    Log.push_back("property");
    text += "?";
  }
  void Watch(TppProducer& producer) {
    // Ids 0 to 255 are included, not just the expected ones, so an event sent by mistake also
    // lands in the log and breaks an exact comparison.
    for (Integer id = 0; id < 256; ++id) EventNotifies().Include(id);
    producer.AddEventNotify(this);
    for (TNotifyEvent* event : {&producer.AfterPrint, &producer.BeforePrint, &producer.OnCancel,
                                &producer.OnCancelDialogCreate, &producer.OnCancelDialogClose,
                                &producer.OnAssignPreviewFormSettings, &producer.OnPreviewFormCreate,
                                &producer.OnPreviewFormClose, &producer.OnPrintDialogCreate,
                                &producer.OnPrintDialogClose, &producer.OnPrintingComplete})
      *event = TNotifyEvent(this, &TEventLog::Handler);
    producer.OnSaveText = TppSaveTextEvent(this, &TEventLog::SaveText);
  }

  std::vector<String> Log;
};

TEST(Producer, EachPrintEventFiresAsItsPropertyAndAsItsEventId) {
  EnsureGuiApplication();
  TFixtureReport report(nullptr);
  TEventLog log(nullptr);
  log.Watch(report);
  const std::vector<String> both = {"property", "event "};
  const struct {
    std::function<void()> fire;
    std::vector<String> log;
  } cases[] = {
      {[&] { report.DoOnCancel(); }, {"property", "event 2"}},
      {[&] { report.DoOnCancelDialogCreate(); }, {"property", "event 3"}},
      {[&] { report.DoOnCancelDialogClose(); }, {"property", "event 4"}},
      {[&] { report.DoOnPreviewFormCreate(); }, {"property", "event 5"}},
      {[&] { report.DoOnPreviewFormClose(); }, {"property", "event 6"}},
      {[&] { report.DoOnPrintDialogCreate(); }, {"property", "event 7"}},
      {[&] { report.DoOnPrintDialogClose(); }, {"property", "event 8"}},
      {[&] { report.DoOnAssignPreviewFormSettings(); }, {"property", "event 105"}},
      {[&] { report.DoBeforePrint(); }, {"property"}},
      {[&] { report.DoOnPrintingComplete(); }, {"property"}},
      // AfterPrint sends 0 only after 1 was sent.
      {[&] { report.DoAfterPrint(); }, {"property"}},
      {[&] {
         // BeginProduction logs event 70, the first BeginPrinting event 1 and the second nothing.
         // DoAfterPrint then logs event 0 before the property, the reverse of the cases above that
         // log both, and EndProduction logs event 71.
         report.BeginProduction();
         report.BeginPrinting();
         report.BeginPrinting();
         report.DoAfterPrint();
         report.EndProduction();
       },
       {"event 70", "event 1", "event 0", "property", "event 71"}},
  };
  for (const auto& c : cases) {
    log.Log.clear();
    c.fire();
    EXPECT_EQ(log.Log, c.log);
  }
  // The save-text handler and the event's by-reference parameter both change the text.
  log.Log.clear();
  // "Total" becomes "Total?" in the property handler and "Total?!" in the listener, so the order
  // of the marks shows that the property ran first and that the event received its result.
  String text = "Total";
  report.DoOnSaveText(&report, text);
  EXPECT_EQ(text, "Total?!");
  EXPECT_EQ(log.Log, (std::vector<String>{"property", "event 9"}));
}

TEST(Producer, AfterCancelTheEndBroadcastIsSkippedAndTheNextJobStartsClean) {
  EnsureGuiApplication();
  TFixtureReport report(nullptr);
  report.SetDeviceType("Printer");  // a job that is not for the screen winds up (event 89)
  report.PageCount = 5;
  TPageCollector device(nullptr);
  device.SetPublisher(report.Publisher());
  TEventLog log(nullptr);
  log.Watch(report);
  // Cancel is called while page 2 is being delivered, so that page is still collected and the
  // count stops at 2 of 5.
  device.OnPage = [&](TppPage* page) {
    if (page->AbsolutePageNo() == 2) report.Cancel();
  };
  report.PrintToDevices();
  EXPECT_TRUE(report.JobCancelled());
  EXPECT_EQ(device.Pages.size(), 2u);
  EXPECT_TRUE(device.Cancelled());
  EXPECT_EQ(device.Ends, 0);  // no end broadcast: the device was cancelled instead
  // Not a screen device: AfterPrint, OnPrintingComplete, then the job's wind-up (event 89).
  EXPECT_EQ(std::count(log.Log.begin(), log.Log.end(), "event 89"), 1);

  device.OnPage = nullptr;
  device.Pages.clear();
  device.Reset();
  report.PrintToDevices();
  EXPECT_FALSE(report.JobCancelled());
  // Starts and Ends count over both jobs: two starts but one end, since the first job was
  // cancelled.
  EXPECT_EQ(device.Starts, 2);
  EXPECT_EQ(device.Ends, 1);
  EXPECT_EQ(device.Pages.size(), 5u);
  report.Reset();
  EXPECT_FALSE(report.JobStarted());
}

// A print flow that records what the producer asks of it.
class TRecordingPrintFlow : public IppProducerPrintFlow {
 public:
  // A question mark in the log means that a call came in the wrong state: Print has to find the
  // producer already producing, and the conversion message has to come while Printing is true.
  void Print(TppProducer* aProducer) override { Log.push_back(aProducer->Producing() ? "print" : "print?"); }
  void FinishPrintJob(TppProducer* aProducer) override {
    aProducer->SetProducing(false);
    Log.push_back("finish");
  }
  void ShowConversionMessage(TppProducer* aProducer) override {
    Log.push_back(aProducer->Printing() ? "conversion message" : "conversion message?");
  }
  void ApplyPreviewFormSettings(TppProducer*) override { Log.push_back("apply"); }
  std::vector<String> Log;
};

TEST(Producer, PrintGoesThroughThePrintFlowAfterTheOneTimeConversionMessage) {
  EnsureGuiApplication();
  std::unique_ptr<TFixtureReport> old(
      static_cast<TFixtureReport*>(ComponentFromText("object TFixtureReport\n  Version = '3.52'\nend\n")));
  TRecordingPrintFlow flow;
  old->SetPrintFlow(&flow);
  // The first Print shows the message and clears the pre-4.0 mark, so the second goes straight to
  // printing. Printing, true during the message, is false again afterwards.
  old->Print();
  old->Print();
  EXPECT_EQ(flow.Log, (std::vector<String>{"conversion message", "print", "print"}));
  EXPECT_FALSE(old->ConvertedFromPre40());
  EXPECT_FALSE(old->Printing());

  // A job on a file device ends through the flow's wind-up.
  flow.Log.clear();
  old->SetDeviceType("Printer");
  TPageCollector device(nullptr);
  device.SetPublisher(old->Publisher());
  old->PrintToDevices();
  EXPECT_EQ(flow.Log, (std::vector<String>{"finish"}));
}

TEST(Producer, BackgroundPrintingHandsTheJobOver) {
  EnsureGuiApplication();
  struct Manager : IppBackgroundPrintManager {
    void Print(TppProducer*, TppPageRequest*, const String& deviceType, const String& archive,
               const String& text) override {
      Jobs.push_back(deviceType + "|" + archive + "|" + text);
    }
    std::vector<String> Jobs;
  } manager;
  // The global pointer now refers to a local object, so it has to be cleared before this test
  // returns.
  ppSetBackgroundPrintManager(&manager);
  TFixtureReport report(nullptr);
  report.SetDeviceType("TextFile");
  report.SetTextFileName("out.txt");
  report.BackgroundPrintSettings()->SetActive(true);  // not enabled: stays off
  EXPECT_FALSE(report.BackgroundPrintSettings()->Active());
  report.BackgroundPrintSettings()->SetEnabled(true);
  report.BackgroundPrintSettings()->SetActive(true);
  report.PrintToDevices();
  ppSetBackgroundPrintManager(nullptr);
  EXPECT_EQ(manager.Jobs, (std::vector<String>{"TextFile||out.txt"}));
}

TEST(Producer, ScriptsSeeTheSettingsEventsAndCancel) {
  EnsureGuiApplication();
  TFixtureReport report(nullptr);
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TFixtureReport::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // Asked for the fixture class, the registry answers with the entry of its ancestor TppProducer,
  // so a descendant shows the same properties to scripts.
  EXPECT_EQ(rtti->RefClass(), TppProducer::StaticClass());

  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(report.ClassType(), "OnSaveText", rec));
  EXPECT_EQ(rec.EventID, 9);
  ASSERT_TRUE(rec.Params);
  EXPECT_EQ(rec.Params->GetSignatureText(), "(var Text:String);");
  ASSERT_TRUE(rtti->GetPropRec(report.ClassType(), "OnAssignPreviewFormSettings", rec));
  EXPECT_EQ(rec.EventID, 105);
  ASSERT_TRUE(rtti->GetPropRec(report.ClassType(), "TextFileType", rec));
  EXPECT_EQ(rec.EnumTypeName, "TppFileType");
  ASSERT_TRUE(rtti->GetPropRec(report.ClassType(), "Converted", rec));
  EXPECT_TRUE(rec.ReadOnly);

  // Values pass through untyped pointers, so the variable behind each has to match the property: a
  // String for text, a Byte for a Boolean, a TObject pointer for an object.
  const String name = "out.txt";
  EXPECT_TRUE(rtti->SetPropValue(&report, "TextFileName", &name));
  EXPECT_EQ(report.TextFileName(), "out.txt");
  const Byte on = 1;
  EXPECT_FALSE(rtti->SetPropValue(&report, "Printing", &on));
  String device;
  EXPECT_TRUE(rtti->GetPropValue(&report, "DeviceType", &device));
  EXPECT_EQ(device, "Screen");
  TObject* publisher = nullptr;
  EXPECT_TRUE(rtti->GetPropValue(&report, "Publisher", &publisher));
  EXPECT_EQ(publisher, report.Publisher());
  // Cancel takes no parameters, hence the null list. It marks the job cancelled even though none
  // was started.
  EXPECT_TRUE(rtti->CallMethod(&report, "Cancel", nullptr, false));
  EXPECT_TRUE(report.JobCancelled());
}

}  // namespace
