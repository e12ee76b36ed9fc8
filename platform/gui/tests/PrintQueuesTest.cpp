// The printer list and capabilities as the private CUPS daemon reports them, and the same
// calls with no server at all.
#include <cstring>

#include "platform/gui/PrinterCanvas.h"
#include "platform/gui/PrinterCapabilities.h"
#include "platform/gui/PrinterDeviceMode.h"
#include "platform/gui/PrinterPapers.h"
#include "platform/gui/tests/PrintTestSupport.h"

using printtest::CupsTest;

namespace {

struct PaperRow {
  const char* Name;
  Word Code;
  Integer Width, Height;
};

}  // namespace

TEST_F(CupsTest, ListsTheQueuesByNameAndTheDefault) {
  EXPECT_EQ(EnumPrinterNames(), (std::vector<String>{"KovarManual", "KovarPlain", "KovarTrays"}));
  EXPECT_EQ(DefaultPrinterName(), "KovarPlain");
  const auto plain = GetPrinterQueueInfo("kovarplain");  // letter case does not matter
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Name, "KovarPlain");
  EXPECT_EQ(plain->Driver, "Kovar KovarPlain PDF");
  EXPECT_EQ(plain->Port.rfind("file://", 0), 0u);
  EXPECT_TRUE(plain->IsDefault);
  EXPECT_FALSE(GetPrinterQueueInfo("NoSuchQueue"));
  EXPECT_THROW(RequirePrinterQueueInfo("NoSuchQueue"), EPrinter);
}

TEST_F(CupsTest, TraysQueueHasThreePapersTwoTraysAndCustomSizes) {
  const auto trays = RequirePrinterQueueInfo("KovarTrays");
  const std::vector<PaperRow> expected{
      {"A4", 9, 2100, 2970}, {"Letter", 1, 2159, 2794}, {"Legal", 5, 2159, 3556}, {"Custom", 256, 0, 0}};
  ASSERT_EQ(trays->Papers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(trays->Papers[i].Name, expected[i].Name);
    EXPECT_EQ(trays->Papers[i].Code, expected[i].Code);
    EXPECT_EQ(trays->Papers[i].Width, expected[i].Width);
    EXPECT_EQ(trays->Papers[i].Height, expected[i].Height);
  }
  ASSERT_EQ(trays->Bins.size(), 2u);
  EXPECT_EQ(trays->Bins[0].Name, "Tray 1");
  EXPECT_EQ(trays->Bins[0].Code, DMBIN_UPPER);
  EXPECT_EQ(trays->Bins[1].Name, "Tray 2");
  EXPECT_EQ(trays->Bins[1].Code, DMBIN_LOWER);
  EXPECT_TRUE(trays->Duplex);
  EXPECT_TRUE(trays->CustomSizes);

  const auto plain = RequirePrinterQueueInfo("KovarPlain");
  EXPECT_EQ(plain->Papers.size(), 3u);  // A4, Letter, Custom
  EXPECT_TRUE(plain->Bins.empty());
  EXPECT_FALSE(plain->Duplex);

  // The trays in the driver's order; the daemon gives no names of its own for them, so the
  // two keywords outside the table of known trays are named from their words.
  const auto manual = RequirePrinterQueueInfo("KovarManual");
  std::vector<String> bins;
  for (const TPrinterBin& bin : manual->Bins) bins.push_back(bin.Name);
  EXPECT_EQ(bins, (std::vector<String>{"Tray 1", "Manual feed", "Manual envelope"}));
}

TEST_F(CupsTest, DeviceCapabilitiesFillsBuffersInTheDriverLayouts) {
  ASSERT_EQ(DeviceCapabilities("KovarTrays", "", DC_PAPERS, nullptr), 4);
  Word codes[4] = {};
  EXPECT_EQ(DeviceCapabilities("KovarTrays", "", DC_PAPERS, codes), 4);
  EXPECT_EQ(codes[0], 9);
  EXPECT_EQ(codes[3], 256);
  char names[4 * PaperNameLength + 1] = {};
  DeviceCapabilities("KovarTrays", "", DC_PAPERNAMES, names);
  EXPECT_STREQ(names + 2 * PaperNameLength, "Legal");
  TPoint sizes[4];
  DeviceCapabilities("KovarTrays", "", DC_PAPERSIZE, sizes);
  EXPECT_EQ(sizes[1], (TPoint{2159, 2794}));
  char bins[2 * BinNameLength + 1] = {};
  EXPECT_EQ(DeviceCapabilities("KovarTrays", "", DC_BINNAMES, bins), 2);
  EXPECT_STREQ(bins + BinNameLength, "Tray 2");
  Word binCodes[2] = {};
  DeviceCapabilities("KovarTrays", "", DC_BINS, binCodes);
  EXPECT_EQ(binCodes[1], DMBIN_LOWER);
  EXPECT_GT(DeviceCapabilities("KovarTrays", "", DC_COPIES, nullptr), 2);
  EXPECT_EQ(DeviceCapabilities("KovarTrays", "", DC_COLLATE, nullptr), 1);
  EXPECT_EQ(DeviceCapabilities("KovarTrays", "", DC_DUPLEX, nullptr), 1);
  EXPECT_EQ(DeviceCapabilities("KovarPlain", "", DC_DUPLEX, nullptr), 0);
  EXPECT_EQ(DeviceCapabilities("KovarPlain", "", DC_ORIENTATION, nullptr), 90);
  TPoint resolutions[2];
  ASSERT_EQ(DeviceCapabilities("KovarPlain", "", DC_ENUMRESOLUTIONS, resolutions), 2);
  EXPECT_EQ(resolutions[0], (TPoint{300, 300}));
  EXPECT_EQ(DeviceCapabilities("Vanished", "", DC_PAPERS, nullptr), -1);
}

TEST_F(CupsTest, DeviceModeIsCheckedAgainstThePrinter) {
  const auto trays = RequirePrinterQueueInfo("KovarTrays");
  TDeviceMode mode = DefaultDeviceMode(*trays);
  EXPECT_EQ(mode.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(mode.dmDefaultSource, DMBIN_AUTO);  // the queue names no default tray
  EXPECT_EQ(mode.dmPrintQuality, 600);
  mode.dmPaperSize = DMPAPER_LEGAL;
  mode.dmDefaultSource = DMBIN_LOWER;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  const TResolvedPage page = ResolveDeviceMode(*trays, mode);
  EXPECT_EQ(page.Media, "na_legal_8.5x14in");
  EXPECT_EQ(page.Source, "tray-2");
  EXPECT_TRUE(page.Landscape);

  struct Bad {
    const char* What;
    SmallInt Paper, Bin;
  };
  for (const Bad& bad : {Bad{"paper it lacks", DMPAPER_A3, DMBIN_UPPER}, Bad{"bin it lacks", DMPAPER_A4, DMBIN_MANUAL}}) {
    SCOPED_TRACE(bad.What);
    TDeviceMode wrong = mode;
    wrong.dmPaperSize = bad.Paper;
    wrong.dmDefaultSource = bad.Bin;
    try {
      ResolveDeviceMode(*trays, wrong);
      ADD_FAILURE() << "no error";
    } catch (const EPrinter& e) {
      EXPECT_NE(e.Message().find("KovarTrays"), String::npos) << e.Message();
    }
  }
  TDeviceMode custom = mode;
  custom.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  custom.dmPaperSize = static_cast<SmallInt>(DMPAPER_USER);
  custom.dmPaperWidth = 1000;
  custom.dmPaperLength = 1505;
  EXPECT_EQ(ResolveDeviceMode(*trays, custom).Media, "custom_100x150.5mm");
  custom.dmPaperLength = 9000;  // beyond the queue's largest size
  EXPECT_THROW(ResolveDeviceMode(*trays, custom), EPrinter);
}

// Measuring asks the server once per printer: the kept record serves until a fresh read of
// that printer brings another (a stopped queue) or finds it gone, or until all are forgotten.
TEST_F(CupsTest, KeptRecordsAskTheServerOncePerPrinter) {
  printtest::Daemon& daemon = printtest::Daemon::Instance();
  ForgetPrinterQueues();
  const long before = PrintServerRequests();
  const auto plain = KeptPrinterQueueInfo("KovarPlain");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->Stopped);
  const long asked = PrintServerRequests();
  EXPECT_GT(asked, before);
  EXPECT_EQ(KeptPrinterQueueInfo("kovarplain"), plain);  // letter case does not matter
  EXPECT_EQ(DeviceCapabilities("KovarPlain", "", DC_PAPERS, nullptr), 3);
  EXPECT_EQ(DefaultDeviceMode("KovarPlain").dmDeviceName, "KovarPlain");
  TPrinterCanvas canvas("KovarPlain", "", DefaultDeviceMode("KovarPlain"));
  EXPECT_GT(canvas.TextWidth("Measured"), 0);
  EXPECT_EQ(PrintServerRequests(), asked);

  // Another printer is asked once, and answers for itself.
  const auto trays = KeptPrinterQueueInfo("KovarTrays");
  ASSERT_TRUE(trays);
  EXPECT_EQ(trays->Bins.size(), 2u);
  EXPECT_GT(PrintServerRequests(), asked);

  // The server's fresh answer replaces the kept one.
  daemon.Command("cupsdisable", "KovarPlain");
  EXPECT_FALSE(KeptPrinterQueueInfo("KovarPlain")->Stopped);
  EXPECT_TRUE(GetPrinterQueueInfo("KovarPlain")->Stopped);
  EXPECT_TRUE(KeptPrinterQueueInfo("KovarPlain")->Stopped);
  daemon.Command("cupsenable", "KovarPlain");
  EXPECT_FALSE(GetPrinterQueueInfo("KovarPlain")->Stopped);

  // A queue found gone is no longer kept.
  daemon.AddQueue("KovarLater");
  ASSERT_TRUE(KeptPrinterQueueInfo("KovarLater"));
  daemon.RemoveQueue("KovarLater");
  EXPECT_TRUE(KeptPrinterQueueInfo("KovarLater"));
  EXPECT_FALSE(GetPrinterQueueInfo("KovarLater"));
  EXPECT_FALSE(KeptPrinterQueueInfo("KovarLater"));
  EXPECT_THROW(RequireKeptPrinterQueueInfo("KovarLater"), EPrinter);

  // Forgotten, the records are asked for again.
  ForgetPrinterQueues();
  const long forgotten = PrintServerRequests();
  EXPECT_NE(KeptPrinterQueueInfo("KovarPlain"), plain);
  EXPECT_GT(PrintServerRequests(), forgotten);
}

// No server listens: nothing is listed and nothing fails hard.
TEST(PrintNoServerTest, ListIsEmptyAndCallsFailCleanly) {
  EnsureGuiApplication();
  printtest::UseServer("127.0.0.1:1");
  EXPECT_TRUE(EnumPrinterNames().empty());
  EXPECT_EQ(DefaultPrinterName(), "");
  EXPECT_FALSE(GetPrinterQueueInfo("KovarPlain"));
  EXPECT_EQ(DeviceCapabilities("KovarPlain", "", DC_PAPERS, nullptr), -1);
  EXPECT_THROW(DefaultDeviceMode("KovarPlain"), EPrinter);
}
