// The paper table, the normalisation of what drivers report, the printer list over the
// private CUPS daemon (and over no server at all), and printer setups: defaults, changes,
// paper matching across printers and streaming.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/FormatSettings.h"
#include "report/foundation/PaperTable.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"

namespace {

// Copies a list into a vector so that one EXPECT_EQ checks count, order and text together and
// prints both sides when they differ.
std::vector<String> Entries(const TStrings& list) {
  std::vector<String> entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list[i]);
  return entries;
}

// Clears the list first, so one capabilities object can be refilled between two normalisations,
// and an empty vector leaves an empty list.
void Fill(TStrings& list, const std::vector<String>& entries) {
  list.Clear();
  for (const String& entry : entries) list.Add(entry);
}

TEST(PaperTable, NamesSizesAndSizeTexts) {
  EXPECT_EQ(ppPaperNameFromCode(9), "A4 210 x 297 mm");
  EXPECT_EQ(ppPaperNameFromCode(2), ppPaperNameFromCode(1));
  EXPECT_EQ(ppPaperNameFromCode(29), " Envelope C3  324 x 458 mm");
  // The blank after \xBD is needed: a hex escape takes every hex digit that follows it, so a digit
  // or a letter from a to f there would become part of the escape.
  EXPECT_EQ(ppPaperNameFromCode(50), "Letter Extra 9 \xBD x 12 in");
  EXPECT_EQ(ppPaperNameFromCode(118), "DMPAPER_A3_EXTRA_TRANSVERSE");
  EXPECT_EQ(ppPaperNameFromCode(256), "Custom");
  for (Word code : {0, 48, 49, 69, 300}) EXPECT_EQ(ppPaperNameFromCode(code), "Unknown") << code;
  // A name does not imply a size: 118 and 256 are named above, yet they give 0 x 0 just like the
  // unknown codes.
  for (Word code : {0, 48, 49, 69, 118, 256}) EXPECT_EQ(ppPaperSizeFromCode(code), (TPoint{0, 0})) << code;
  // Sizes are in tenths of a millimetre, so 210 x 297 mm is 2100 x 2970.
  EXPECT_EQ(ppPaperSizeFromCode(9), (TPoint{2100, 2970}));
  EXPECT_EQ(ppPaperSizeFromCode(1), (TPoint{2159, 2794}));  // inches through whole screen pixels
  EXPECT_EQ(ppPaperSizeFromCode(5), (TPoint{2159, 3556}));
  // The text drops the tenths instead of rounding: 2159 is 215.9 mm and shows as 215, and 9 shows
  // as 0.
  EXPECT_EQ(ppPaperSizeText(2159, 2794), "215 x 279 mm");
  EXPECT_EQ(ppPaperSizeText(9, 9), "0 x 0 mm");
}

// One driver report and what normalising must make of it. The four input lists are parallel by
// index but may differ in length; for the heights only the resulting count is checked, so there is
// no expected list for them.
struct PaperCase {
  const char* what;
  std::vector<String> names, codes, widths, heights;
  std::vector<String> wantNames, wantCodes, wantWidths;
};

TEST(PrinterCapabilities, PapersAreNormalisedWithCustomLast) {
  // In the first case code 119 has no size but already serves as the custom paper, so no 256 is
  // added. In the third, code 9 takes its name from the table, while 1000 is not in it and is
  // named from 1000 x 1500 tenths, giving "100 x 150 mm".
  const PaperCase cases[] = {
      {"a user-defined size keeps its own code",
       {"Letter", "User defined size"}, {"1", "119"}, {"2159", "0"}, {"2794", "0"},
       {"Letter", "Custom"}, {"1", "119"}, {"2159", "0"}},
      {"a paper without size goes; Custom is added",
       {"A4", "Odd", "Letter"}, {"9", "300", "1"}, {"2100", "0", "2159"}, {"2970", "0", "2794"},
       {"A4", "Letter", "Custom"}, {"9", "1", "256"}, {"2100", "2159", "0"}},
      {"missing names come from the table or the size",
       {}, {"9", "1000"}, {"2100", "1000"}, {"2970", "1500"},
       {"A4 210 x 297 mm", "100 x 150 mm", "Custom"}, {"9", "1000", "256"}, {"2100", "1000", "0"}},
      {"surplus names go; missing sizes come from the table",
       {"Letter", "A4", "Extra"}, {"1", "9"}, {}, {},
       {"Letter", "A4", "Custom"}, {"1", "9", "256"}, {"2159", "2100", "0"}},
      {"code 256 is the custom paper wherever it stands",
       {"Any size", "A4"}, {"256", "9"}, {"0", "2100"}, {"0", "2970"},
       {"A4", "Custom"}, {"9", "256"}, {"2100", "0"}},
      {"a driver that reports nothing", {}, {}, {}, {}, {"Custom"}, {"256"}, {"0"}},
  };
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh object, so nothing from one report can leak into the next.
    TppPrinterCapabilities caps("Test");
    Fill(caps.PaperNames, c.names);
    Fill(caps.Papers, c.codes);
    Fill(caps.PaperWidths, c.widths);
    Fill(caps.PaperHeights, c.heights);
    // Works on the four lists in place, so all of them have to be filled before the call.
    caps.NormalizePapers();
    EXPECT_EQ(Entries(caps.PaperNames), c.wantNames);
    EXPECT_EQ(Entries(caps.Papers), c.wantCodes);
    EXPECT_EQ(Entries(caps.PaperWidths), c.wantWidths);
    // The lists are read by a common index, so a paper that is added or dropped must change the
    // heights as well.
    EXPECT_EQ(caps.PaperHeights.Count(), caps.Papers.Count());
  }
}

TEST(PrinterCapabilities, BinsGetDefaultFirstUnlessOneBearsTheName) {
  TppPrinterCapabilities caps("Test");
  Fill(caps.BinNames, {"Upper", "Lower"});
  Fill(caps.Bins, {"1", "2"});
  // Neither bin is called Default, so one with code 7 is put in front and the reported bins keep
  // their order and codes.
  caps.NormalizeBins();
  EXPECT_EQ(Entries(caps.BinNames), (std::vector<String>{"Default", "Upper", "Lower"}));
  EXPECT_EQ(Entries(caps.Bins), (std::vector<String>{"7", "1", "2"}));

  // Default is already there in second place, so nothing is inserted and it keeps its own code 15
  // instead of getting 7. "Extra" has no code to go with it and is dropped.
  Fill(caps.BinNames, {"Tray", "Default", "Extra"});
  Fill(caps.Bins, {"1", "15"});
  caps.NormalizeBins();
  EXPECT_EQ(Entries(caps.BinNames), (std::vector<String>{"Tray", "Default"}));
  EXPECT_EQ(Entries(caps.Bins), (std::vector<String>{"1", "15"}));

  // A code without a name is dropped too. That empties the list, and the added Default with code 7
  // is the only bin left.
  Fill(caps.BinNames, {});
  Fill(caps.Bins, {"3"});
  caps.NormalizeBins();
  EXPECT_EQ(Entries(caps.BinNames), std::vector<String>{"Default"});
  EXPECT_EQ(Entries(caps.Bins), std::vector<String>{"7"});
}

// Unlike a printer's list, which ends with the custom paper, the screen's list starts with it, so
// index 0 is Custom and the real papers follow.
TEST(PrinterCapabilities, TheScreenHasItsOwnPapersWithCustomFirst) {
  TppScreenPrinterInfo screen;
  // The pointer belongs to the screen object: the test does not delete it, and the last check
  // expects the same pointer again.
  TppPrinterCapabilities* caps = screen.GetCapabilities();
  EXPECT_EQ(Entries(caps->Papers), (std::vector<String>{"256", "1", "5", "8", "9", "17", "39", "40", "19", "20",
                                                         "21", "22", "23"}));
  EXPECT_EQ(caps->PaperNames[0], "Custom");
  // Index 4 is code 9 in the list above (256, 1, 5, 8, 9), so name and width have to be those of
  // A4.
  EXPECT_EQ(caps->PaperNames[4], "A4 210 x 297 mm");
  EXPECT_EQ(caps->PaperWidths[4], "2100");
  EXPECT_EQ(Entries(caps->BinNames), std::vector<String>{"Default"});
  EXPECT_FALSE(caps->MultipleCopies);
  EXPECT_EQ(screen.GetCapabilities(), caps);  // built once
}

// The printer list read again from the daemon of this test program.
class PrinterCatalogue : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before the list is read without a usable daemon.
    if (IsSkipped() || HasFatalFailure()) return;
    // Tests of this fixture also refresh the list against a server without printers, so each test
    // reads it anew before relying on the queues.
    ppGetPrinterList()->Refresh();
  }
};

TEST_F(PrinterCatalogue, ListsDefaultScreenAndTheQueuesWithTheirPapersAndBins) {
  TppPrinterList* list = ppGetPrinterList();
  EXPECT_EQ(Entries(list->Printers()), (std::vector<String>{"Default", "Screen", "KovarManual", "KovarPlain", "KovarTrays"}));
  EXPECT_EQ(list->DefaultPrinterName(), "KovarPlain");
  // "Default" is an alias: the info returned is that of the real default printer and bears its
  // name.
  EXPECT_EQ(list->GetPrinterInfo("Default")->Name(), "KovarPlain");
  // The lookup ignores letter case and, in the next check, also a tail of the form " on device".
  EXPECT_EQ(list->GetPrinterInfo("kovartrays")->Name(), "KovarTrays");
  EXPECT_EQ(list->GetPrinterInfo("KovarTrays on file:/dev/null")->Name(), "KovarTrays");
  EXPECT_EQ(list->GetPrinterInfo("No Such Printer")->Name(), "KovarPlain");  // the default serves
  EXPECT_EQ(list->PrinterNameFromDevice("KovarTrays"), "KovarTrays");
  // This lookup is stricter than GetPrinterInfo: letter case counts, and a name that is not found
  // gives an empty string, not the default printer.
  EXPECT_EQ(list->PrinterNameFromDevice("kovartrays"), "");

  TppPrinterCapabilities* trays = list->GetPrinterInfo("KovarTrays")->GetCapabilities();
  EXPECT_EQ(Entries(trays->PaperNames), (std::vector<String>{"A4", "Letter", "Legal", "Custom"}));
  EXPECT_EQ(Entries(trays->Papers), (std::vector<String>{"9", "1", "5", "256"}));
  // The entries match the papers by index: the third is Legal with code 5 and 355.6 mm, and the
  // custom paper at the end has height 0.
  EXPECT_EQ(Entries(trays->PaperHeights), (std::vector<String>{"2970", "2794", "3556", "0"}));
  EXPECT_EQ(Entries(trays->BinNames), (std::vector<String>{"Default", "Tray 1", "Tray 2"}));
  EXPECT_EQ(Entries(trays->Bins), (std::vector<String>{"7", "1", "2"}));
  TppPrinterCapabilities* plain = list->GetPrinterInfo("KovarPlain")->GetCapabilities();
  EXPECT_EQ(Entries(plain->PaperNames), (std::vector<String>{"A4", "Letter", "Custom"}));
  // A queue without trays of its own still offers one bin, so code that picks the first bin name
  // finds an entry.
  EXPECT_EQ(Entries(plain->BinNames), std::vector<String>{"Default"});
}

TEST_F(PrinterCatalogue, WithoutPrintersOnlyDefaultAndScreenServe) {
  // SetUp has already read the queues, so the list must be refreshed after the switch to see that
  // this address offers none.
  printtest::UseServer("127.0.0.1:1");
  TppPrinterList* list = ppGetPrinterList();
  list->Refresh();
  EXPECT_EQ(Entries(list->Printers()), (std::vector<String>{"Default", "Screen"}));
  EXPECT_EQ(list->DefaultPrinterName(), "Screen");
  EXPECT_EQ(list->GetPrinterInfo("Default")->Name(), "Screen");

  TppPrinterSetup setup(nullptr);
  EXPECT_EQ(setup.PrinterInfo()->Name(), "Screen");
  setup.SetPrinterName("KovarPlain");  // gone: the default printer, the screen, serves
  EXPECT_EQ(setup.PrinterName(), "Screen");
  // The single bin is the screen's Default, which shows that the bin list follows the printer that
  // really serves.
  EXPECT_EQ(setup.GetBinNames()->Count(), 1);
  // This info is separate from the list, which holds just Default and Screen here. Its papers are
  // what normalising an empty report gives.
  EXPECT_EQ(ppGetNoPrinterInfo()->Name(), "No Printer Installed");
  EXPECT_EQ(Entries(ppGetNoPrinterInfo()->GetCapabilities()->PaperNames), std::vector<String>{"Custom"});
}

// Counts the setup's notices and may refuse page changes.
class TSetupWatcher : public TObject {
  KOVAR_CLASS(TSetupWatcher, TObject)
 public:
  TSetupWatcher() = default;
  // Combines with the value passed in, so a refusal made earlier is not turned back into consent.
  void Validate(TObject*, TppPageDef*, bool& accept) { accept = accept && !refuse; }
  void PageDefChanged(TObject*) { ++pageDefChanges; }
  void Changed(TObject*) { ++changes; }
  // The events hold the watcher's address, so it must be alive whenever the watched setup is
  // changed.
  void Watch(TppPrinterSetup& setup) {
    setup.OnValidatePageDef = TppValidatePageDefEvent(this, &TSetupWatcher::Validate);
    setup.OnPageDefChange = TNotifyEvent(this, &TSetupWatcher::PageDefChanged);
    setup.OnChange = TNotifyEvent(this, &TSetupWatcher::Changed);
  }
  bool refuse = false;
  int pageDefChanges = 0;
  int changes = 0;
};

TEST_F(PrinterCatalogue, SetupDefaultsAndChanges) {
  FormatSettingsScope scope;
  // The separator picks the paper a new setup starts with: a point gives Letter, a comma gives A4.
  // It is therefore set before each setup is constructed.
  FormatSettings().DecimalSeparator = '.';
  TppPrinterSetup letter(nullptr);
  EXPECT_EQ(letter.PageDef()->mmWidth(), 215900);
  // Lengths are held in thousandths of a millimetre. 11 inches are exactly 279400, and the default
  // height is one thousandth more; 8.5 inches are 215900 and the quarter-inch margin is 6350.
  EXPECT_EQ(letter.PageDef()->mmHeight(), 279401);
  EXPECT_EQ(letter.PageDef()->mmMarginTop(), 6350);
  FormatSettings().DecimalSeparator = ',';
  TppPrinterSetup setup(nullptr);
  EXPECT_EQ(setup.PageDef()->mmWidth(), 210000);
  EXPECT_EQ(setup.PageDef()->mmHeight(), 297000);

  TSetupWatcher watcher;
  watcher.Watch(setup);
  // Zero and negative counts are ignored, so the count stays 1, and an ignored value must not fire
  // OnChange either.
  setup.SetCopies(0);
  setup.SetCopies(-2);
  EXPECT_EQ(setup.Copies(), 1);
  setup.SetBinName("Current");
  EXPECT_EQ(setup.BinName(), "Default");
  EXPECT_EQ(watcher.changes, 0);
  setup.SetCopies(3);
  EXPECT_EQ(watcher.changes, 1);

  watcher.refuse = true;
  // A refused change must leave no half-done state: the orientation and the page's width are both
  // checked to be the old ones.
  setup.SetOrientation(poLandscape);
  EXPECT_EQ(setup.Orientation(), poPortrait);
  EXPECT_EQ(setup.PageDef()->mmWidth(), 210000);
  setup.SetMarginLeft(1);
  EXPECT_EQ(setup.PageDef()->mmMarginLeft(), 6350);
  watcher.refuse = false;
  // Once accepted, the orientation swaps the sides, from 210000 x 297000 to 297000 x 210000.
  setup.SetOrientation(poLandscape);
  EXPECT_EQ(setup.PageDef()->mmWidth(), 297000);
  EXPECT_EQ(setup.PageDef()->mmHeight(), 210000);
  setup.SetMarginLeft(-1);  // ignored
  EXPECT_EQ(setup.PageDef()->mmMarginLeft(), 6350);
  // Two changes were refused and the negative margin was ignored, so only the accepted turn to
  // landscape counts.
  EXPECT_EQ(watcher.pageDefChanges, 1);

  // Another unit shows the same stored size.
  setup.SetUnits(utMillimeters);
  EXPECT_EQ(setup.PageDef()->mmWidth(), 297000);
  // Only the reading is converted, 297000 thousandths to 297 mm. If a change of unit rewrote the
  // stored length, going through inches could shift it by rounding.
  EXPECT_FLOAT_EQ(setup.GetPaperWidth(), 297);
  setup.SetUnits(utInches);
  EXPECT_EQ(setup.PageDef()->mmWidth(), 297000);
}

TEST_F(PrinterCatalogue, SetupFindsTheSamePaperByCodeNameAndSize) {
  TppPrinterSetup setup(nullptr);
  setup.SetUnits(utMillimeters);
  setup.SetPrinterName("Screen");
  setup.SetPaperName("A4 210 x 297 mm");
  EXPECT_EQ(setup.GetPaperCode(), 9);
  EXPECT_EQ(setup.PageDef()->mmWidth(), 210000);

  // The setup takes over the list's spelling of the printer. Code 9 is kept across the change,
  // while the paper's name becomes the one this queue uses for it.
  setup.SetPrinterName("kovartrays");  // by code
  EXPECT_EQ(setup.PrinterName(), "KovarTrays");
  EXPECT_EQ(setup.GetPaperName(), "A4");
  setup.SetPaperName("Legal");
  EXPECT_EQ(setup.GetPaperCode(), 5);
  setup.SetPrinterName("KovarPlain");  // no Legal there, nor a paper of its size
  EXPECT_EQ(setup.GetPaperName(), "Custom");
  EXPECT_EQ(setup.GetPaperCode(), 256);

  // By size, within 1 mm.
  EXPECT_EQ(setup.PaperNameFromSize(210, 297.5f), "A4");
  // 297.5 is half a millimetre off A4 and still matches; 298.1 is 1.1 mm off and does not.
  EXPECT_EQ(setup.PaperNameFromSize(210, 298.1f), "Custom");
  setup.SetOrientation(poLandscape);
  // In landscape the sides are given as they lie on the page, so 297 x 210 has to find the paper
  // listed as 210 x 297.
  EXPECT_EQ(setup.PaperNameFromSize(297, 210), "A4");

  // By name, without letter case; SamePaper compares the stored texts exactly.
  TppPrinterSetup other(nullptr);
  // Copying brings over the printer as well, so both setups look names up in the same paper list.
  other.Assign(&setup);
  // The text is stored as given while the code is still found. That is why SamePaper fails below
  // although both setups have code 9.
  other.SetPaperName("a4");
  EXPECT_EQ(other.GetPaperCode(), 9);
  setup.SetPaperName("A4");
  EXPECT_FALSE(setup.SamePaper(&other));
  other.SetPaperName("A4");
  EXPECT_TRUE(setup.SamePaper(&other));

  // An envelope turns the page to landscape.
  setup.SetOrientation(poPortrait);
  // KovarPlain has no envelopes, but code 20 is among the screen's papers. The page was set to
  // portrait just before, so the landscape found below can only come from choosing the paper.
  setup.SetPrinterName("Screen");
  setup.SetPaperName(ppPaperNameFromCode(20));
  EXPECT_EQ(setup.Orientation(), poLandscape);
}

TEST_F(PrinterCatalogue, ScriptsReachTheSetupsListsAndUnits) {
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppPrinterSetup::StaticClass());
  ASSERT_EQ(rtti, raRTTIClassOf<TraTppPrinterSetupRTTI>());
  TppPrinterSetup setup(nullptr);
  setup.SetPrinterName("KovarTrays");
  TraPropRec rec;
  // Property names are looked up without regard to letter case: "units" here, "Units" further
  // down.
  ASSERT_TRUE(rtti->GetPropRec(TppPrinterSetup::StaticClass(), "units", rec));
  EXPECT_EQ(rec.DataType, daEnum);
  EXPECT_EQ(rec.EnumTypeName, "TppUnitType");
  ASSERT_TRUE(rtti->GetPropRec(TppPrinterSetup::StaticClass(), "Copies", rec));  // published
  EXPECT_EQ(rec.DataType, daInteger);

  String description;
  // Values pass through an untyped pointer, so the variable must have the property's own type:
  // String here, then TObject*, Byte, Single and Integer.
  EXPECT_TRUE(rtti->GetPropValue(&setup, "PrinterDescription", &description));
  EXPECT_EQ(description, "KovarTrays");
  TObject* bins = nullptr;
  EXPECT_TRUE(rtti->GetPropValue(&setup, "BinNames", &bins));
  // CommaText puts quotes around entries that contain a blank, which is why the trays are quoted
  // and Default is not.
  EXPECT_EQ(static_cast<TStrings*>(bins)->CommaText(), "Default,\"Tray 1\",\"Tray 2\"");
  const Byte millimetres = utMillimeters;
  EXPECT_TRUE(rtti->SetPropValue(&setup, "Units", &millimetres));
  EXPECT_EQ(setup.Units(), utMillimeters);
  Single printable = 0;
  EXPECT_TRUE(rtti->GetPropValue(&setup, "PrintableWidth", &printable));
  EXPECT_FLOAT_EQ(printable, setup.GetPrintableWidth());
  TObject* page = nullptr;
  // The page definition can be read but not set from a script; the call reports this by returning
  // false.
  EXPECT_FALSE(rtti->SetPropValue(&setup, "PageDef", &page));
  const Integer copies = 2;
  EXPECT_TRUE(rtti->SetPropValue(&setup, "Copies", &copies));
  EXPECT_EQ(setup.Copies(), 2);
}

// A component that streams a printer setup, as reports and pages do.
class TSetupHolder : public TComponent {
  KOVAR_CLASS(TSetupHolder, TComponent)
 public:
  explicit TSetupHolder(TComponent* owner) : TComponent(owner), setup_(std::make_unique<TppPrinterSetup>(this)) {}
  TppPrinterSetup* PrinterSetup() const { return setup_.get(); }
  // Copies the contents into the holder's own setup instead of taking the pointer, so the caller
  // keeps its object and pointers from PrinterSetup() stay valid.
  void SetPrinterSetup(TppPrinterSetup* value) { setup_->Assign(value); }
  static void Publish(TPublisher<TSetupHolder>& p) {
    p.Property("PrinterSetup", &TSetupHolder::PrinterSetup, &TSetupHolder::SetPrinterSetup);
  }

 private:
  std::unique_ptr<TppPrinterSetup> setup_;
};

TEST_F(PrinterCatalogue, SetupStreamsAllLengthsAndThePaperCode) {
  FormatSettingsScope scope;
  // Set before the holder is built, since its setup chooses Letter or A4 when constructed.
  FormatSettings().DecimalSeparator = '.';
  printtest::UseServer("127.0.0.1:1");  // the screen's papers only
  ppGetPrinterList()->Refresh();
  RegisterClassesOf<TSetupHolder>();
  TSetupHolder holder(nullptr);
  holder.SetName("Holder");
  holder.PrinterSetup()->SetDocumentName("Report");
  // Copies and Orientation are at their defaults and are left out, yet the lengths are written
  // although they are defaults too. The paper code, 1 for Letter, comes last.
  EXPECT_EQ(ComponentToText(&holder),
            "object Holder: TSetupHolder\r\n"
            "  PrinterSetup.BinName = 'Default'\r\n"
            "  PrinterSetup.DocumentName = 'Report'\r\n"
            "  PrinterSetup.PaperName = 'Letter 8 1/2 x 11 in'\r\n"
            "  PrinterSetup.PrinterName = 'Default'\r\n"
            "  PrinterSetup.mmMarginBottom = 6350\r\n"
            "  PrinterSetup.mmMarginLeft = 6350\r\n"
            "  PrinterSetup.mmMarginRight = 6350\r\n"
            "  PrinterSetup.mmMarginTop = 6350\r\n"
            "  PrinterSetup.mmPaperHeight = 279401\r\n"
            "  PrinterSetup.mmPaperWidth = 215900\r\n"
            "  PrinterSetup.PaperSize = 1\r\n"
            "end\r\n");

  // A layout from another printer: its paper code names the paper here.
  TSetupHolder read(nullptr);
  // The screen has no paper called 'DIN A4', so only code 9 can identify it. The stored lengths
  // are already those of the turned page, and reading the orientation must not swap them again.
  ComponentFromText("object Holder: TSetupHolder\r\n"
                    "  PrinterSetup.PaperName = 'DIN A4'\r\n"
                    "  PrinterSetup.Orientation = poLandscape\r\n"
                    "  PrinterSetup.mmPaperHeight = 210000\r\n"
                    "  PrinterSetup.mmPaperWidth = 297000\r\n"
                    "  PrinterSetup.PaperSize = 9\r\n"
                    "end\r\n",
                    &read);
  EXPECT_EQ(read.PrinterSetup()->Orientation(), poLandscape);
  EXPECT_EQ(read.PrinterSetup()->PendingPaperCode(), 9);
  EXPECT_EQ(read.PrinterSetup()->GetPaperName(), "A4 210 x 297 mm");
  EXPECT_EQ(read.PrinterSetup()->PageDef()->mmWidth(), 297000);
}

// A setup copied from another takes both locks at once: two threads copying two setups in
// opposite directions (a template load does so) go on, where taking this setup's lock and then
// the source's could leave each holding one lock and waiting for the other.
TEST(PrinterSetupLocks, TwoThreadsCopyingTwoSetupsInOppositeDirectionsBothFinish) {
  // Allocated on the heap so that they can be left behind on a deadlock; local objects would be
  // destroyed on return while the threads still used them.
  auto* a = new TppPrinterSetup(nullptr);
  auto* b = new TppPrinterSetup(nullptr);
  // Makes the two setups differ at the start, so the first copy has something to carry over.
  b->SetCopies(2);
  const auto copy = [](TppPrinterSetup* to, TppPrinterSetup* from) {
    for (int i = 0; i < 2000; ++i) {
      to->Assign(from);
      to->IsEqual(from);
    }
  };
  // Plain threads with packaged tasks allow the test to give up. A future from std::async would
  // wait for its thread in the destructor and hang the test.
  std::packaged_task<void()> there([&] { copy(a, b); });
  std::future<void> thereDone = there.get_future();
  std::thread worker(std::move(there));
  std::packaged_task<void()> here([&] { copy(b, a); });
  std::future<void> hereDone = here.get_future();
  std::thread second(std::move(here));
  const bool finished = thereDone.wait_for(std::chrono::seconds(60)) == std::future_status::ready &&
                        hereDone.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!finished) {
    // Deadlocked: the threads and the setups they hold are left to the process's end.
    worker.detach();
    second.detach();
    // FAIL returns from the test and so skips the joins and deletes. The threads had to be
    // detached first, because destroying a joinable std::thread ends the program.
    FAIL() << "the two copies deadlocked";
  }
  worker.join();
  second.join();
  // Whichever copy runs last makes one setup equal to the other. Whether both end with one copy or
  // two depends on which thread came first, so only equality is checked.
  EXPECT_TRUE(a->IsEqual(b));
  delete a;
  delete b;
}

}  // namespace
