// Report layouts through the report template: the envelope (offsets, forms, signatures), the
// load into a fresh report with the old layout kept on failure, files written by replacing,
// the refusals, and handler binding.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Button.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Threads.h"
#include "platform/runtime/tests/DecimalCommaLocale.h"
#include "platform/runtime/tests/KilledSave.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DBCalc.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Group.h"
#include "report/engine/Line.h"
#include "report/engine/Text.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateDialogs.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/engine/TemplateRtti.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/SmallReportLayout.h"
#include "report/foundation/ReportErrors.h"

namespace templatetest {

// Answers the template error dialog from a script of answers (the last one repeats) and keeps
// the messages it showed.
struct ErrorAnswers {
  // The responder captures this object's address, so an ErrorAnswers must stay where it was built,
  // neither copied nor moved. Build it before the load whose dialogs it is to answer; it stops
  // answering when it leaves its block.
  explicit ErrorAnswers(std::vector<TModalResult> answers)
      : script(std::move(answers)), scope([this](TModalRequest& r) {
          auto* dialog = dynamic_cast<TppTemplateErrorDialog*>(r.Subject);
          // Inside the lambda an ASSERT ends only the lambda. The dialog is then left without a
          // click and the test body runs on, with the failure recorded.
          ASSERT_NE(dialog, nullptr) << r.Caption;
          captions.push_back(r.Caption);
          messages.push_back(dialog->GetMessage());
          // The message was pushed just above, so its count is the number of this dialog, starting
          // at 1. With the script {mrIgnore} the second dialog takes min(2, 1) - 1 = 0 and gets
          // mrIgnore again. The script needs at least one answer: for an empty one the unsigned
          // subtraction wraps round and at() throws.
          const TModalResult answer = script.at(std::min(messages.size(), script.size()) - 1);
          // An answer that is neither mrIgnore nor mrAll presses Cancel, so a mistyped answer in a
          // script shows up as a cancelled load.
          TButton* button = answer == mrIgnore ? dialog->btnIgnore : answer == mrAll ? dialog->btnIgnoreAll : dialog->btnCancel;
          buttons.push_back(button->Caption());
          // The dialog is answered by clicking its real button, not by setting a result, so the
          // buttons' own wiring is exercised as well.
          button->Click();
        }) {}
  std::vector<TModalResult> script;
  std::vector<String> messages;
  std::vector<String> captions;
  std::vector<String> buttons;
  // Declared last on purpose of order: members are built from top to bottom and destroyed in
  // reverse, so the lists exist before the first dialog can be answered and outlive the responder
  // that writes to them.
  TModalResponderScope scope;
};

// A form holding a report with a title, header and footer band (the layout a load replaces).
struct TemplateFixture : ::testing::Test {
  // Every test starts from this state, on a new fixture object. The application and the streaming
  // setup come first, before a form or report is named, saved or loaded.
  void SetUp() override {
    EnsureGuiApplication();
    PrepareStreaming();
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    for (Integer kind : {ppBandKindNo::Title, ppBandKindNo::Header, ppBandKindNo::Footer}) report->CreateBand(kind);
    // These pointers are kept to compare identity. A load that failed but rebuilt an equal layout
    // would still be noticed, because its bands would be other objects.
    oldBands = {report->GetBand(0), report->GetBand(1), report->GetBand(2)};
    // This is a second template working on the same report, beside the one that report->Template()
    // answers. Settings such as the file name, the format and the event handlers belong to one of
    // them and must be made on the one the test then uses.
    tpl = std::make_unique<TppReportTemplate>(report);
  }
  // The template was made for a report that the form owns, so it is released first, while that
  // report still exists.
  void TearDown() override {
    tpl.reset();
    form.reset();
  }
  // Passes only if the very same three band objects are still in place. An ASSERT in here leaves
  // just this helper, and the calling test continues.
  void ExpectOldLayout() {
    ASSERT_EQ(report->BandCount(), 3);
    // Three entries are read from oldBands, so the helper fits only while the list is as SetUp
    // filled it. Tests that shorten the list to one band compare that band themselves.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(report->GetBand(i), oldBands[static_cast<std::size_t>(i)]);
  }
  // The expected values describe kBinaryLayout: no AutoStop, millimetres and a single detail band
  // 5000 high. They differ from the three-band layout of SetUp, so the check cannot pass on a
  // layout that was never replaced.
  void ExpectFixtureLayout() {
    EXPECT_FALSE(report->AutoStop());
    EXPECT_EQ(report->Units(), utMillimeters);
    ASSERT_EQ(report->BandCount(), 1);
    auto* detail = dynamic_cast<TppDetailBand*>(report->GetBand(0));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->mmHeight(), 5000);
  }
  // Writes at the current position and leaves the stream behind the last byte. Consecutive calls
  // therefore append, and a caller has to set the position back before loading.
  static void Put(TMemoryStream& stream, const void* data, std::size_t count) {
    stream.WriteBuffer(data, static_cast<Integer>(count));
  }

  std::unique_ptr<TComponent> form = std::make_unique<TSampleForm>(nullptr);
  TppReport* report = nullptr;
  std::vector<TppBand*> oldBands;
  std::unique_ptr<TppReportTemplate> tpl;
};

// The plain case, with the layout at the very start of the stream and the offset at its default.
// The report is marked modified first, so that the cleared mark afterwards is the work of the
// load.
TEST_F(TemplateFixture, TheHandAssembledBinaryLayoutReplacesTheLayout) {
  report->SetModified(true);
  TMemoryStream stream;
  Put(stream, kBinaryLayout, sizeof kBinaryLayout);
  stream.SetPosition(0);
  tpl->LoadFromStream(stream);
  ExpectFixtureLayout();
  EXPECT_EQ(tpl->Format(), ftBinary);
  EXPECT_EQ(tpl->Offset(), 0);
  EXPECT_FALSE(report->Modified());
  EXPECT_EQ(report->Flags() & ppcfTemplateLoading, 0);
  // The fresh report read from the stream is gone; only the report itself keeps the layout.
  int reports = 0;
  // Each comparison adds 0 or 1, so the sum counts the reports among the form's components. A
  // helper report forgotten on the form would make it 2.
  for (int i = 0; i < form->ComponentCount(); ++i) reports += dynamic_cast<TppCustomReport*>(form->Components(i)) != nullptr;
  EXPECT_EQ(reports, 1);
}

TEST_F(TemplateFixture, TheOffsetStoredInTheContainerIsFoundWhateverOffsetWas) {
  TMemoryStream stream;
  // The first four bytes, lowest first, give 16: the length of this header and so the place where
  // the layout begins. The x bytes are filler that carries no signature.
  const unsigned char header[16] = {16, 0, 0, 0, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  Put(stream, header, sizeof header);
  Put(stream, kBinaryLayout, sizeof kBinaryLayout);
  // None of these offsets is the right one: 0 and 5 fall inside the header and 300 is far from 16.
  // The rounds share one template and one report, so the second and third also replace a layout
  // that a load has put there.
  for (Integer before : {0, 5, 300}) {
    SCOPED_TRACE(before);
    tpl->SetOffset(before);
    stream.SetPosition(0);
    tpl->LoadFromStream(stream);
    // The template takes over the offset it found, so a later save with the same template would go
    // to position 16 too.
    EXPECT_EQ(tpl->Offset(), 16);
    ExpectFixtureLayout();
  }
}

TEST_F(TemplateFixture, AnOffsetReachingBeforeTheStreamIsRefused) {
  // From position 16 an offset of -16 points at the layout at 0; as a position it is none.
  TMemoryStream stream;
  Put(stream, kBinaryLayout, sizeof kBinaryLayout);
  stream.SetPosition(16);
  tpl->SetOffset(-16);
  // Only EInvalidTemplateError is caught here. Another exception would leave the test body and
  // fail the test, so the class of the refusal is checked along with its text.
  try {
    tpl->LoadFromStream(stream);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidTemplateError& e) {
    EXPECT_STREQ(e.what(), "Invalid Template Format");
  }
  ExpectOldLayout();
}

TEST_F(TemplateFixture, StreamsWithoutALayoutAreRefusedAndTheLayoutStays) {
  // Three bytes are one short of the four-byte signature TPF0, although they begin like it.
  const std::string threeBytes("TPF", 3);
  const std::string noSignature = "This is no layout at all, only text.";
  // The length is given because the text contains zero bytes; without it the string would end
  // after its first character. The stored offset is 0x40, that is 64, while the whole stream has 8
  // bytes.
  const std::string shortContainer("\x40\x00\x00\x00TPF0", 8);  // the stored offset lies past the end
  for (const std::string& bytes : {threeBytes, noSignature, shortContainer}) {
    SCOPED_TRACE(bytes);
    // Offset 0 lies inside each of the streams and 1000 behind the end of each, so both a wrong
    // signature and a position that cannot be read have to end in the same refusal.
    for (Integer offset : {0, 1000}) {
      TMemoryStream stream;
      Put(stream, bytes.data(), bytes.size());
      stream.SetPosition(0);
      tpl->SetOffset(offset);
      try {
        tpl->LoadFromStream(stream);
        ADD_FAILURE() << "loaded";
      } catch (const EInvalidTemplateError& e) {
        EXPECT_STREQ(e.what(), "Invalid Template Format");
      }
      ExpectOldLayout();
      // The loading flag has to be taken back on the failing path too. While it is set, Loaded()
      // does not fetch a report's template file.
      EXPECT_EQ(report->Flags() & ppcfTemplateLoading, 0);
    }
  }
}

TEST_F(TemplateFixture, SavingAtAnOffsetLeavesTheContainerBytes) {
  TMemoryStream stream;
  Put(stream, "ABCDEFGHIJKL", 12);
  stream.SetPosition(0);
  tpl->SetOffset(8);
  tpl->SaveToStream(stream);
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  EXPECT_EQ(bytes.substr(0, 8), "ABCDEFGH");
  EXPECT_EQ(bytes.substr(8, 4), "TPF0");
  // After the signature comes the class name with its length in front: one byte 9 and the nine
  // letters of TppReport, ten bytes in all. The count passed to the string covers both.
  EXPECT_EQ(bytes.substr(12, 10), std::string("\x09TppReport", 10));
  EXPECT_EQ(bytes.back(), '\0');

  auto other = std::make_unique<TSampleForm>(nullptr);
  auto* copy = new TppReport(other.get());
  TppReportTemplate copyTemplate(copy);
  // This container begins with letters, not with a stored offset, so the reading template has to
  // be told where the layout starts.
  copyTemplate.SetOffset(8);
  stream.SetPosition(0);
  copyTemplate.LoadFromStream(stream);
  EXPECT_EQ(copy->BandCount(), 3);
  EXPECT_EQ(copyTemplate.Offset(), 8);
}

TEST_F(TemplateFixture, TheTextFormStartsWithObjectUsesAPointAndConvertsStably) {
  // Both the format settings and the C library's locale use a decimal comma.
  FormatSettingsScope scope;
  // With a comma in force in both places, a writer using either one would print the weight as 1,5,
  // and a reader using either one would stumble over the point.
  FormatSettings().DecimalSeparator = ',';
  DecimalCommaLocale comma;
  auto* line = new TppLine(form.get());
  line->SetName("ppLine1");
  line->SetBand(oldBands[1]);
  // The value 1.5 has an exact binary representation, so the text must read 1.5 without rounding
  // digits.
  line->SetWeight(1.5);
  tpl->SetFormat(ftASCII);
  TMemoryStream stream;
  tpl->SaveToStream(stream);
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(text.data(), static_cast<Integer>(text.size()));
  EXPECT_EQ(text.rfind("object ppReport1: TppReport", 0), 0u) << text;
  EXPECT_NE(text.find("Weight = 1.5"), std::string::npos) << text;
  // Comparing text with text after a detour through binary shows that neither conversion drops or
  // reorders anything in this layout.
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);

  auto other = std::make_unique<TSampleForm>(nullptr);
  auto* copy = new TppReport(other.get());
  TppReportTemplate copyTemplate(copy);
  stream.SetPosition(0);
  copyTemplate.LoadFromStream(stream);
  // The copy's format was never set, so ftASCII can only come from what the loader recognised in
  // the stream.
  EXPECT_EQ(copyTemplate.Format(), ftASCII);
  ASSERT_EQ(copy->BandCount(), 3);
  // The line is looked up on the form, not in a band, because the components of a layout are owned
  // by the form the report stands on.
  auto* readLine = dynamic_cast<TppLine*>(other->FindComponent("ppLine1"));
  ASSERT_NE(readLine, nullptr);
  EXPECT_FLOAT_EQ(readLine->Weight(), 1.5f);
}

TEST_F(TemplateFixture, NamesTakenOnTheFormAreRenamedWhileLoading) {
  // The layout read carries the names of the report's own bands, still on the form.
  TMemoryStream stream;
  tpl->SaveToStream(stream);
  stream.SetPosition(0);
  tpl->LoadFromStream(stream);
  ASSERT_EQ(report->BandCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // The old bands were still alive when the new ones were created, so the addresses cannot have
    // been reused and different pointers do mean different objects.
    EXPECT_NE(report->GetBand(i), oldBands[static_cast<std::size_t>(i)]);
    // Looking a band up by its own name must lead back to that band. With a duplicate name on the
    // form, the search could end at another component.
    EXPECT_EQ(form->FindComponent(report->GetBand(i)->Name()), report->GetBand(i));
  }
  EXPECT_EQ(report->Name(), "ppReport1");
}

TEST_F(TemplateFixture, ReferencesInsideTheLayoutFollowTheRenamedComponents) {
  auto* group = new TppGroup(form.get());
  group->SetName("ppGroup1");
  group->SetReport(report);
  auto* total = new TppDBCalc(form.get());
  total->SetName("ppDBCalc1");
  total->SetBand(oldBands[1]);
  // This is the reference under test. The stream has to express it by the group's name, and that
  // name will belong to another group when the layout is read again.
  total->SetResetGroup(group);
  TMemoryStream stream;
  tpl->SaveToStream(stream);
  stream.SetPosition(0);

  // A second report on the same form: every name of the layout is taken there.
  auto* second = new TppReport(form.get());
  second->SetName("ppReport2");
  second->Template()->LoadFromStream(stream);
  ASSERT_EQ(second->GetGroupCount(), 1);
  TppGroup* readGroup = second->GetGroup(0);
  EXPECT_NE(readGroup->Name(), "ppGroup1");
  EXPECT_EQ(form->FindComponent(readGroup->Name()), readGroup);
  TppDBCalc* readTotal = nullptr;
  for (int i = 0; i < second->BandCount(); ++i)
    for (int j = 0; j < second->GetBand(i)->GetObjectCount(); ++j)
      if (auto* calc = dynamic_cast<TppDBCalc*>(second->GetBand(i)->GetObject(j))) readTotal = calc;
  ASSERT_NE(readTotal, nullptr);
  EXPECT_NE(readTotal->Name(), "ppDBCalc1");
  // Resolving the streamed name directly on the form would find the first report's ppGroup1. The
  // reference has to follow the group to its new name instead.
  EXPECT_EQ(readTotal->ResetGroup(), readGroup);
  // The first report's total must keep its own group; reading a second layout may not redirect
  // references that already exist.
  EXPECT_EQ(total->ResetGroup(), group);
}

TEST_F(TemplateFixture, LoadingWhileTheReportPrintsIsRefused) {
  TMemoryStream stream;
  Put(stream, kBinaryLayout, sizeof kBinaryLayout);
  stream.SetPosition(0);
  bool began = false;
  // The handler records whether the load got as far as OnLoadBegin. The refusal has to come
  // earlier, before user code is told of a load that will not take place.
  tpl->OnLoadBegin = [&](TppTemplate*, TStream&) { began = true; };
  report->SetPrinting(true);
  EXPECT_THROW(tpl->LoadFromStream(stream), ETemplateLoadError);
  // Printing is switched off again straight after the attempt, so that the remaining checks and
  // TearDown meet an idle report. EXPECT_THROW does not end the test, so this line is reached even
  // if nothing was thrown.
  report->SetPrinting(false);
  EXPECT_FALSE(began);
  ExpectOldLayout();
}

TEST_F(TemplateFixture, EveryReportHasATemplateThatStreamsWithItAndForgetsAFreedPipeline) {
  ASSERT_NE(report->Template(), nullptr);
  EXPECT_EQ(report->Template()->FileExtension(), "rtm");
  report->Template()->SetFileName("journal.rtm");
  report->Template()->SetSaveTo(stDatabase);
  const String text = ComponentToText(form.get());
  // The two lines are searched as one piece, which fixes their order and the four spaces that a
  // property of a component nested in the form is indented by.
  EXPECT_NE(text.find("    Template.FileName = 'journal.rtm'\r\n    Template.SaveTo = stDatabase\r\n"), String::npos)
      << text;
  // The offset still has its default here, and a property at its default is left out of the
  // stream.
  EXPECT_EQ(text.find("Template.Offset"), String::npos);
  auto other = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, other.get());
  auto* read = dynamic_cast<TppReport*>(other->FindComponent("ppReport1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Template()->FileName(), "journal.rtm");
  EXPECT_EQ(read->Template()->SaveTo(), stDatabase);

  auto* pipeline = new TppDBPipeline(form.get());
  report->Template()->DatabaseSettings()->SetDataPipeline(pipeline);
  // Deleting the pipeline must clear the reference that the settings hold; otherwise the getter
  // below would return a dangling pointer.
  delete pipeline;
  EXPECT_EQ(report->Template()->DatabaseSettings()->DataPipeline(), nullptr);
}

// ---- files ----

struct TemplateFileFixture : TemplateFixture {
  void SetUp() override {
    TemplateFixture::SetUp();
    // The test's name is part of the path, so the tests of this fixture each work in a folder of
    // their own and can count its entries.
    folder = std::filesystem::temp_directory_path() /
             ("rtm-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    fileName = (folder / "journal.rtm").string();
  }
  // The order matters: access to the folder comes first, then the file, and only then the removal.
  // The existence check is needed because permissions() throws for a file that is not there, and
  // not every test writes one.
  void TearDown() override {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    if (std::filesystem::exists(fileName))
      std::filesystem::permissions(fileName, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder);
    TemplateFixture::TearDown();
  }
  std::string FileBytes() const {
    // A file that is missing or cannot be opened reads as an empty string, so a comparison with
    // expected bytes fails without an exception.
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path folder;
  std::string fileName;
};

TEST_F(TemplateFileFixture, AFileRoundTripsAndAMissingFileIsNamed) {
  tpl->SetFileName(fileName);
  // The mark is set so that the save has something to clear.
  // AFailedSaveLeavesTheOldFileAndTheReportModified covers the opposite, where the mark has to
  // stay.
  report->SetModified(true);
  tpl->SaveToFile();
  EXPECT_FALSE(report->Modified());
  EXPECT_EQ(FileBytes().substr(0, 4), "TPF0");

  auto other = std::make_unique<TSampleForm>(nullptr);
  auto* copy = new TppReport(other.get());
  TppReportTemplate copyTemplate(copy);
  copyTemplate.SetFileName(fileName);
  copyTemplate.LoadFromFile();
  EXPECT_EQ(copy->BandCount(), 3);

  copyTemplate.SetFileName(fileName + ".missing");
  try {
    copyTemplate.LoadFromFile();
    ADD_FAILURE() << "loaded";
  } catch (const ETemplateLoadError& e) {
    EXPECT_EQ(String(e.what()), "File not found: " + fileName + ".missing");
  }
  EXPECT_EQ(copy->BandCount(), 3);
}

// Large files, sparse (no disk taken), are refused before they are read, however they start.
TEST_F(TemplateFileFixture, ALargeFileIsRefusedBeforeItIsRead) {
  struct Case {
    std::string start;
    std::uintmax_t size;
    std::string message;
  };
  // Written as a 64-bit shift: 2 << 30 is 2147483648, one more than a signed 32-bit integer can
  // hold, so sizes kept in such an integer would go wrong here.
  const std::uintmax_t twoGigabytes = std::uintmax_t{2} << 30;
  const Case cases[] = {
      {"Not a layout, and two gigabytes of nothing after it.", twoGigabytes, "Invalid Template Format: "},
      {"TPF0", twoGigabytes, "Too large for a layout: "},
      {"object ppReport1: TppReport\n", twoGigabytes, "Too large for a layout: "},
      {"TPF0", 64 * 1024 * 1024 + 1, "Too large for a layout: "},  // one byte past 64 MiB
  };
  // The peak only ever grows, so the difference at the end bounds the extra memory of all four
  // attempts together. The check that it is above zero makes sure the measurement works at all on
  // this system.
  const double peakBefore = PeakResidentKilobytes();
  ASSERT_GT(peakBefore, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " " + std::to_string(c.size));
    {
      std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
      out << c.start;
    }
    // Growing the file through its size leaves a hole that reads as zeros. The stream above is
    // closed by its block first, so the opening bytes are already in the file.
    std::filesystem::resize_file(fileName, c.size);
    tpl->SetFileName(fileName);
    try {
      tpl->LoadFromFile();
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(String(e.what()), c.message + fileName);
    }
    ExpectOldLayout();
  }
  // The allowance is 64 * 1024 kilobytes, or 64 MiB. Reading even one of the two-gigabyte files
  // whole would exceed it many times over.
  EXPECT_LT(PeakResidentKilobytes() - peakBefore, 64 * 1024);
}

// A body that breaks off is refused by the reader, and the message names the file too.
TEST_F(TemplateFileFixture, ALayoutThatBreaksOffIsRefusedNamingTheFile) {
  for (TppFormatType format : {ftBinary, ftASCII}) {
    SCOPED_TRACE(format);
    tpl->SetFileName(fileName);
    tpl->SetFormat(format);
    tpl->SaveToFile();
    // A valid layout is saved and then cut to half its length, so the signature is intact and the
    // load gets past the envelope before it fails in the body.
    std::filesystem::resize_file(fileName, std::filesystem::file_size(fileName) / 2);
    // The reader may ask about an error on its way; Cancel makes sure that such a question ends
    // the load instead of skipping the damage.
    ErrorAnswers answers({mrCancel});
    try {
      tpl->LoadFromFile();
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      const String message = e.what();
      // This guards the subtraction in the next line: sizes are unsigned, and a message shorter
      // than the file name plus two would give a huge start position.
      ASSERT_GT(message.size(), fileName.size() + 2);
      EXPECT_EQ(message.substr(message.size() - fileName.size() - 2), ": " + fileName) << message;
    }
    ExpectOldLayout();
  }
}

TEST_F(TemplateFileFixture, AFailedSaveLeavesTheOldFileAndTheReportModified) {
  {
    std::ofstream out(fileName, std::ios::binary);
    out << "old layout";
  }
  tpl->SetFileName(fileName);
  report->SetModified(true);

  // A failure once the layout is written out, before the file is replaced.
  tpl->OnSaveFinish = [](TppTemplate*, TStream&) { throw EStreamError("disk full"); };
  // The handler runs when the layout has been written but the target not yet exchanged. Old
  // contents, a standing modified mark and a cleared saving flag together show that nothing was
  // committed.
  EXPECT_THROW(tpl->SaveToFile(), EStreamError);
  EXPECT_EQ(FileBytes(), "old layout");
  EXPECT_TRUE(report->Modified());
  EXPECT_EQ(report->Flags() & ppcfTemplateSaving, 0);
  // Without the handler, the next failure can only come from the write permission taken away
  // below.
  tpl->OnSaveFinish = nullptr;

  std::filesystem::permissions(fileName, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  try {
    tpl->SaveToFile();
    ADD_FAILURE() << "saved";
  } catch (const ETemplateSaveError& e) {
    EXPECT_STREQ(e.what(), "File is read-only.");
  }
  EXPECT_EQ(FileBytes(), "old layout");
  EXPECT_TRUE(report->Modified());
}

TEST_F(TemplateFileFixture, TheBusyCursorShowsWhileAFileMovesAndComesBackAfterwards) {
  ASSERT_NE(Application.Get(), nullptr);  // the program's application object, whose screen shows it
  // A cursor other than the default is chosen, so that putting back the previous cursor can be
  // told from simply resetting it to crDefault.
  Screen->SetCursor(crCross);
  tpl->SetFileName(fileName);
  std::vector<TCursor> seen;
  tpl->OnSaveBegin = [&](TComponent*) { seen.push_back(Screen->Cursor()); };
  tpl->OnLoadBegin = [&](TppTemplate*, TStream&) { seen.push_back(Screen->Cursor()); };
  tpl->SaveToFile();
  tpl->LoadFromFile();
  // A failing save gives the cursor back too; without ShowBusyCursor it is left alone.
  tpl->OnSaveFinish = [](TppTemplate*, TStream&) { throw EStreamError("disk full"); };
  EXPECT_THROW(tpl->SaveToFile(), EStreamError);
  EXPECT_EQ(Screen->Cursor(), crCross);
  tpl->SetShowBusyCursor(false);
  tpl->LoadFromFile();
  // The entries in order: the save, the load, the failing save, and the load with ShowBusyCursor
  // off, which sees the cross. The failing save is counted because OnSaveBegin runs before
  // OnSaveFinish throws.
  EXPECT_EQ(seen, (std::vector<TCursor>{crHourGlass, crHourGlass, crHourGlass, crCross}));
  EXPECT_EQ(Screen->Cursor(), crCross);
  // The screen outlives the test, so the cursor is handed back for the tests that follow.
  Screen->SetCursor(crDefault);
}

TEST_F(TemplateFileFixture, AWriteFailingHalfwayLeavesTheOldFileWhole) {
  const std::string old(300, 'o');
  {
    std::ofstream out(fileName, std::ios::binary);
    out << old;
  }
  tpl->SetFileName(fileName);
  report->SetModified(true);
  TMemoryStream layout;
  // The layout is first written to memory just to learn its size. The ASSERT below keeps half of
  // it above 50 bytes, so the limit bites inside the layout and not at its very first byte.
  tpl->WriteLayout(layout);
  ASSERT_GT(layout.Size(), 100);

  // The process may write only half the layout: the write itself fails part way.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, which lets the process raise the soft
  // one again afterwards without special rights.
  small.rlim_cur = static_cast<rlim_t>(layout.Size() / 2);
  // Crossing the limit raises SIGXFSZ, whose default action ends the process. Ignoring it before
  // the limit is lowered turns the event into a write that fails with EFBIG.
  auto* const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  String message;
  try {
    tpl->SaveToFile();
  } catch (const ETemplateSaveError& e) {
    message = e.what();
  }
  // The limit holds for every file the process writes, so it is lifted before the checks, and the
  // signal handler is put back only once the limit is gone.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(message, "Cannot write " + fileName + ": " + std::strerror(EFBIG));
  EXPECT_EQ(FileBytes(), old);
  EXPECT_TRUE(report->Modified());
  // Nothing is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  // The same template saves once the limit is lifted, so the failure left no state behind that
  // blocks a later save.
  tpl->SaveToFile();
  EXPECT_EQ(FileBytes().substr(0, 4), "TPF0");
  EXPECT_FALSE(report->Modified());
}

// A save of the layout killed half-way leaves its copy beside the layout; the next load of the
// layout removes it, and so does the next save.
TEST_F(TemplateFileFixture, ACopyLeftByAKilledSaveGoesAtTheNextLoadOrSave) {
  tpl->SetFileName(fileName);
  tpl->SaveToFile();
  const std::vector<String> alone{"journal.rtm"};
  ASSERT_EQ(NamesIn(folder.string()), alone);
  ASSERT_TRUE(SaveKilledHalfWay(fileName));
  // Proves that the killed save really left a second file. Without this check the clean-up below
  // could pass with nothing to clean up.
  ASSERT_EQ(NamesIn(folder.string()).size(), 2u);
  tpl->LoadFromFile();
  EXPECT_EQ(NamesIn(folder.string()), alone);

  // The load has already removed the first leftover, so a new one is made for the save to deal
  // with.
  ASSERT_TRUE(SaveKilledHalfWay(fileName));
  ASSERT_EQ(NamesIn(folder.string()).size(), 2u);
  tpl->SaveToFile();
  EXPECT_EQ(NamesIn(folder.string()), alone);
  EXPECT_EQ(FileBytes().substr(0, 4), "TPF0");
}

// ---- a report stored as a reference to its template ----

struct TemplateReferenceFixture : TemplateFileFixture {
  void SetUp() override {
    TemplateFileFixture::SetUp();
    // The file holds the hand-assembled layout: one detail band 5000 high.
    std::ofstream(fileName, std::ios::binary).write(reinterpret_cast<const char*>(kBinaryLayout), sizeof kBinaryLayout);
    // The name goes to the report's own template, because that is the one streamed with the form;
    // tpl is not part of the stream.
    report->Template()->SetFileName(fileName);
    oldClasses = BandClasses(report);
  }
  // Layouts on different forms have different band objects, so they are compared by the class
  // names of their bands in order.
  static std::vector<String> BandClasses(TppCustomReport* aReport) {
    std::vector<String> classes;
    for (int i = 0; i < aReport->BandCount(); ++i) classes.push_back(aReport->GetBand(i)->ClassName());
    return classes;
  }
  // The form streamed out and read into a fresh one; the report read.
  TppReport* ReadBack() {
    const String text = ComponentToText(form.get());
    // The form is a member so that the report answered stays alive in the test. It is assigned
    // before the reading starts, so a test can still inspect what was read when ComponentFromText
    // throws. A second call frees the earlier form and its report.
    readForm = std::make_unique<TSampleForm>(nullptr);
    ComponentFromText(text, readForm.get());
    return dynamic_cast<TppReport*>(readForm->FindComponent("ppReport1"));
  }
  std::vector<String> oldClasses;
  std::unique_ptr<TComponent> readForm;
};

TEST_F(TemplateReferenceFixture, WithSaveAsTemplateTheReportReadsTheFilesLayoutNotTheStreams) {
  report->SetSaveAsTemplate(true);
  TppReport* read = ReadBack();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(BandClasses(read), std::vector<String>{"TppDetailBand"});
  EXPECT_EQ(read->GetBand(0)->mmHeight(), 5000);
  EXPECT_EQ(read->Units(), utMillimeters);
  // The bands the stream held are gone from the form, not merely from the report.
  for (TppBand* band : oldBands) EXPECT_EQ(readForm->FindComponent(band->Name()), nullptr) << band->Name();
  // The two components are the report and the detail band from the file.
  EXPECT_EQ(readForm->ComponentCount(), 2);
  EXPECT_FALSE(read->ComponentState().Contains(csLoading));
}

TEST_F(TemplateReferenceFixture, WithoutSaveAsTemplateTheReportKeepsTheStreamsLayout) {
  TppReport* read = ReadBack();
  ASSERT_NE(read, nullptr);
  // The template's file name is set here as well; the name alone, without SaveAsTemplate, must not
  // make the report fetch the file.
  EXPECT_EQ(BandClasses(read), oldClasses);
  EXPECT_EQ(read->Units(), report->Units());
}

TEST_F(TemplateReferenceFixture, AReportReadByATemplateLoadDoesNotLoadAgain) {
  report->SetSaveAsTemplate(true);
  // Loaded() is called directly, once with the loading flag and once without. With it, the three
  // old bands stay; without it, the same call replaces them by the layout of the file.
  report->AddFlags(ppcfTemplateLoading);
  report->Loaded();
  ExpectOldLayout();
  report->RemoveFlags(ppcfTemplateLoading);
  report->Loaded();
  ExpectFixtureLayout();

  // A layout that names itself as its template loads once and comes out whole.
  report->Template()->SaveToFile();
  // The file has just been rewritten from a report that has SaveAsTemplate on and names this very
  // file. If reading it triggered another template load, each load would start the next one.
  auto other = std::make_unique<TSampleForm>(nullptr);
  auto* copy = new TppReport(other.get());
  int loads = 0;
  copy->Template()->OnLoadBegin = [&loads](TppTemplate*, TStream&) { ++loads; };
  copy->Template()->SetFileName(fileName);
  copy->Template()->LoadFromFile();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(BandClasses(copy), std::vector<String>{"TppDetailBand"});
}

TEST_F(TemplateReferenceFixture, AMissingTemplateFileFailsTheReadAndTheStreamsLayoutStays) {
  report->SetSaveAsTemplate(true);
  report->Template()->SetFileName(fileName + ".missing");
  // The exception comes out of ReadBack after readForm was set, so the report is fetched from the
  // form below instead of from the return value.
  EXPECT_THROW(ReadBack(), ETemplateLoadError);
  auto* read = dynamic_cast<TppReport*>(readForm->FindComponent("ppReport1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(BandClasses(read), oldClasses);
  // Everything read was told it is loaded, although the report's load raised.
  for (int i = 0; i < readForm->ComponentCount(); ++i)
    EXPECT_FALSE(readForm->Components(i)->ComponentState().Contains(csLoading)) << readForm->Components(i)->Name();
}

// ---- a child report stored as a reference to its own template ----

// Keeps the child reports the main report is told of.
class TChildTemplateHook : public TObject {
 public:
  // The pointers are kept without ownership. A later load replaces the child, so only the latest
  // entry is meant to be compared with a living report.
  void Loaded(TppCustomReport* aChildReport) { children.push_back(aChildReport); }
  std::vector<TppCustomReport*> children;
};

// The report of the fixture holds a subreport in its detail band. The child's own file holds a
// title band labelled "From the file"; the layout the main report carries gives the child a
// summary band labelled "From the stream" instead, and marks it SaveAsTemplate.
struct ChildTemplateFixture : TemplateFileFixture {
  // The sequence builds the difference between file and stream: the title goes onto the child and
  // is saved to its file, then it is deleted, and the summary takes its place in the layout the
  // main report streams. A load's source can then be read off the child's band.
  void SetUp() override {
    TemplateFileFixture::SetUp();
    auto* detail = new TppDetailBand(form.get());
    detail->SetName("ppDetailBand1");
    detail->SetReport(report);
    auto* subReport = new TppSubReport(form.get());
    subReport->SetName("ppSubReport1");
    subReport->SetBand(detail);
    subReport->CreateReport(report);
    child = subReport->Report();
    child->SetName("ppChildReport1");
    TppBand* title = AddLabelledBand(new TppTitleBand(form.get()), "ppChildTitle", "lblFile", "From the file");
    childFile = (folder / "child.rtm").string();
    child->Template()->SetFileName(childFile);
    child->Template()->SaveToFile();
    // The title has to go after the save, or the streamed layout would hold both bands and the two
    // sources would look alike.
    delete title;
    AddLabelledBand(new TppSummaryBand(form.get()), "ppChildSummary", "lblStream", "From the stream");
    // Marked only now, after the child's file was written, so the mark travels with the main
    // report's layout and not in the child's own file.
    child->SetSaveAsTemplate(true);
  }
  TppBand* AddLabelledBand(TppBand* aBand, const String& aBandName, const String& aLabelName, const String& aCaption) {
    aBand->SetName(aBandName);
    aBand->SetReport(child);
    // The label gets the same owner as its band, the form, so that it is streamed with it and can
    // be found there by name. Names must therefore be unique across the main report and its child.
    auto* label = new TSampleLabel(aBand->Owner());
    label->SetName(aLabelName);
    label->SetCaptionPublished(aCaption);
    label->SetBand(aBand);
    return aBand;
  }
  // Each band of the report's child as its class and the captions of its labels.
  static std::vector<String> ChildLayout(TppCustomReport* aMain) {
    std::vector<TppSubReport*> subReports;
    aMain->GetSubReports(subReports);
    std::vector<String> layout;
    // An empty list stands for a main report without exactly one subreport that has a child. It
    // equals neither expected layout, so such a report fails the comparison instead of crashing
    // it.
    if (subReports.size() != 1 || !subReports[0]->Report()) return layout;
    TppCustomReport* childReport = subReports[0]->Report();
    for (int i = 0; i < childReport->BandCount(); ++i) {
      TppBand* band = childReport->GetBand(i);
      String entry = band->ClassName();
      // Captions are appended to the class name with a space, so a title band with one label gives
      // "TppTitleBand From the file".
      for (int j = 0; j < band->GetObjectCount(); ++j)
        if (auto* label = dynamic_cast<TSampleLabel*>(band->GetObject(j))) entry += " " + label->CaptionPublished();
      layout.push_back(entry);
    }
    return layout;
  }
  static TppCustomReport* ChildOf(TppCustomReport* aMain) {
    std::vector<TppSubReport*> subReports;
    aMain->GetSubReports(subReports);
    return subReports.size() == 1 ? subReports[0]->Report() : nullptr;
  }
  TppChildReport* child = nullptr;
  std::string childFile;
};

TEST_F(ChildTemplateFixture, AChildSavedAsItsOwnTemplateReadsItsFileAndTheMainReportHearsOfIt) {
  const std::vector<String> fromFile{"TppTitleBand From the file"};
  const std::vector<String> fromStream{"TppSummaryBand From the stream"};
  // Confirms the starting point: before any reading, the child shows the stream's layout, so a
  // later match with fromFile must come from a load.
  ASSERT_EQ(ChildLayout(report), fromStream);

  // A form read from a stream: the child takes the layout of its file.
  const String formText = ComponentToText(form.get());
  auto readForm = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(formText, readForm.get());
  auto* read = dynamic_cast<TppReport*>(readForm->FindComponent("ppReport1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ChildLayout(read), fromFile);
  // The summary's label must be gone from the form too, not merely detached from the child.
  EXPECT_EQ(readForm->FindComponent("lblStream"), nullptr);

  // A template load of the main report: the hook hears of the child of the layout read (the
  // one the report ends with), and the report keeps the hook for the next load.
  TChildTemplateHook hook;
  report->TemplateHook = TppSubReportTemplateLoadedEvent(&hook, &TChildTemplateHook::Loaded);
  TMemoryStream layout;
  // The layout is saved once, while the child still has its summary band. Both rounds read these
  // same bytes, so each has to fetch the title from the file anew.
  report->Template()->SaveToStream(layout);
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    layout.SetPosition(0);
    report->Template()->LoadFromStream(layout);
    EXPECT_EQ(ChildLayout(report), fromFile);
    // One call is expected for each load: one entry after the first round, two after the second. A
    // hook lost with the replaced layout would leave the count at 1.
    ASSERT_EQ(hook.children.size(), static_cast<std::size_t>(load));
    EXPECT_EQ(hook.children.back(), ChildOf(report));
    EXPECT_FALSE(report->Flags() & ppcfTemplateLoading);
  }

  // A child whose file is missing fails the main report's load, which keeps its layout.
  TppCustomReport* before = ChildOf(report);
  std::filesystem::remove(childFile);
  layout.SetPosition(0);
  EXPECT_THROW(report->Template()->LoadFromStream(layout), ETemplateLoadError);
  // The same child object has to be there, not an equal one built again.
  EXPECT_EQ(ChildOf(report), before);
  EXPECT_EQ(ChildLayout(report), fromFile);
}

TEST_F(TemplateFileFixture, TheSaveDialogRefusesAReadOnlyFileAndAsksAgain) {
  EnsureGuiApplication();
  const std::string locked = (folder / "locked.rtm").string();
  {
    std::ofstream out(locked, std::ios::binary);
    out << "kept";
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  tpl->SetFileName(fileName);
  std::vector<String> asked;
  std::vector<String> boxes;
  const std::vector<String> answers = {"locked.rtm", "journal2.rtm"};
  TModalResponderScope responder([&](TModalRequest& r) {
    // The one responder answers two kinds of request. The read-only notice gets OK; any other
    // message box is taken as the question about replacing a file and gets Yes.
    if (r.Kind == mkMessage) {
      boxes.push_back(r.Text);
      r.Result = r.Text == "File is read-only." ? mrOk : mrYes;  // Yes: replace the existing file
      return;
    }
    ASSERT_EQ(r.Kind, mkFileSave);
    asked.push_back(r.Value);
    r.Folder = folder.string();
    // The request was pushed just before, so the first one takes index 0, the locked file, and the
    // second index 1, the free name. A third request would make at() throw rather than loop on.
    r.Value = answers.at(asked.size() - 1);
    r.Result = mrOk;
  });
  EXPECT_TRUE(tpl->ShowSaveDialog());
  ASSERT_EQ(asked.size(), 2u);
  // The dialog is offered the bare file name, although the template holds the full path.
  EXPECT_EQ(asked[0], "journal.rtm");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "File is read-only.");
  EXPECT_EQ(tpl->FileName(), (folder / "journal2.rtm").string());

  // Cancel after a refused pick puts the previous name back.
  int picks = 0;
  // Installed while the first responder is still in scope. The count of picks checked below shows
  // that this one was asked.
  TModalResponderScope cancel([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      r.Result = r.Text == "File is read-only." ? mrOk : mrYes;
      return;
    }
    r.Folder = folder.string();
    r.Value = "locked.rtm";
    // The first request picks the locked file and is refused; the second is cancelled. The counter
    // rises on each file request only, as message boxes return above.
    r.Result = ++picks == 1 ? mrOk : mrCancel;
  });
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  EXPECT_FALSE(tpl->ShowSaveDialog());
  EXPECT_EQ(picks, 2);
  EXPECT_EQ(tpl->FileName(), (folder / "journal2.rtm").string());
  // TearDown gives write permission back to journal.rtm alone, so this second file is unlocked
  // here.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(TemplateFileFixture, ScriptsReadSetAndCallTheTemplate) {
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppReportTemplate::StaticClass());
  // The lookup has to answer the entry made for the report template and not one for an ancestor
  // class, which would lack Report.
  ASSERT_NE(dynamic_cast<const TraTppReportTemplateRTTI*>(rtti), nullptr);
  TraPropList names;
  rtti->GetPropList(TppReportTemplate::StaticClass(), &names);
  for (const char* name : {"DatabaseSettings", "Description", "FileName", "Format", "Offset", "Owner", "SaveTo",
                           "FileExtension", "FileFilter", "Root", "ReadOnly", "LoadFromDatabase", "LoadFromFile", "New",
                           "SaveToDatabase", "SaveToFile", "Report"})
    EXPECT_GE(names.IndexOf(name), 0) << name;
  struct Member {
    const char* name;
    TraDataType type;
    bool readOnly;
  };
  // One member of each kind is checked. Methods count as read-only, as do the objects and the
  // computed values; Format and Offset can be assigned.
  for (const Member& m : {Member{"DatabaseSettings", daClass, true}, Member{"Description", daString, true},
                          Member{"Format", daEnum, false}, Member{"Offset", daInteger, false},
                          Member{"Root", daClass, true}, Member{"ReadOnly", daBoolean, true},
                          Member{"Report", daClass, true}, Member{"SaveToFile", daMethod, true}}) {
    TraPropRec rec;
    ASSERT_TRUE(rtti->GetPropRec(TppReportTemplate::StaticClass(), m.name, rec)) << m.name;
    EXPECT_EQ(rec.DataType, m.type) << m.name;
    EXPECT_EQ(rec.ReadOnly, m.readOnly) << m.name;
  }

  TppReportTemplate* own = report->Template();
  // Values pass through untyped pointers, so the variable behind each pointer must have the type
  // the property expects: a String here, a Byte for the enumeration and a TObject* for an object.
  const String name = fileName;
  ASSERT_TRUE(rtti->SetPropValue(own, "FileName", &name));
  Byte text = static_cast<Byte>(ftASCII);
  ASSERT_TRUE(rtti->SetPropValue(own, "Format", &text));
  EXPECT_EQ(own->Format(), ftASCII);
  String description;
  ASSERT_TRUE(rtti->GetPropValue(own, "Description", &description));
  EXPECT_EQ(description, fileName);
  // A read-only property answers false instead of throwing, and the same holds for
  // DatabaseSettings below.
  EXPECT_FALSE(rtti->SetPropValue(own, "Description", &description));
  TObject* object = nullptr;
  for (const char* self : {"Owner", "Report"}) {
    ASSERT_TRUE(rtti->GetPropValue(own, self, &object));
    EXPECT_EQ(object, report) << self;
  }
  ASSERT_TRUE(rtti->GetPropValue(own, "Root", &object));
  EXPECT_EQ(object, form.get());
  EXPECT_FALSE(rtti->SetPropValue(own, "DatabaseSettings", &object));

  ASSERT_TRUE(rtti->CallMethod(own, "SaveToFile", nullptr, false));
  // The text form shows that the Format set through the script interface reached the template that
  // saves.
  EXPECT_EQ(FileBytes().rfind("object ppReport1: TppReport", 0), 0u);
  // Preset to 9, which is neither false nor true, so that the 0 found afterwards must have been
  // written by GetPropValue.
  Byte readOnly = 9;
  ASSERT_TRUE(rtti->GetPropValue(own, "ReadOnly", &readOnly));
  EXPECT_EQ(readOnly, 0);
  ASSERT_TRUE(rtti->CallMethod(own, "LoadFromFile", nullptr, false));
  EXPECT_EQ(report->BandCount(), 3);
}

// ---- handlers ----

TEST_F(TemplateFixture, HandlersBindOnlyToPublishedMethodsOfTheEventsSignature) {
  // Builds the same small layout with two handler names filled in, one for the band and one for
  // its label, so that a single name is what separates a good layout from a refused one.
  const auto layout = [](const String& bandHandler, const String& labelHandler) {
    return "object ppReport1: TppReport\r\n"
           "  object ppDetailBand1: TppDetailBand\r\n"
           "    BeforePrint = " + bandHandler + "\r\n"
           "    mmBottomOffset = 0\r\n"
           "    mmHeight = 5000\r\n"
           "    mmPrintPosition = 0\r\n"
           "    object ppLabel1: TppLabel\r\n"
           "      Caption = 'Label'\r\n"
           "      OnGetText = " + labelHandler + "\r\n"
           "    end\r\n"
           "  end\r\n"
           "end\r\n";
  };
  {
    TStringStream stream(layout("Band1Print", "ppLabel1GetText"));
    tpl->LoadFromStream(stream);
    ASSERT_EQ(report->BandCount(), 1);
    EXPECT_TRUE(report->GetBand(0)->BeforePrint.Assigned());
    auto* label = dynamic_cast<TppLabel*>(form->FindComponent("ppLabel1"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->OnGetText.Assigned());
    EXPECT_EQ(label->OnGetText.MethodName(), "ppLabel1GetText");
    String text;
    // Calling the event runs the method it was bound to; the text it fills in shows that the
    // binding leads to working code and not just to a name.
    label->OnGetText(label, text);
    EXPECT_EQ(text, "Got by a label");
  }
  // From here on, the layout to be kept is the single band just loaded, so the loop below compares
  // that band itself.
  oldBands = {report->GetBand(0)};
  // Another event's signature, a method the form does not publish, and one of the label's
  // own class are all refused (here the user cancels the load).
  const std::pair<String, String> refused[] = {{"Band1Resize", "ppLabel1GetText"},
                                               {"Destroy", "ppLabel1GetText"},
                                               {"Band1Print", "Band1Print"},
                                               {"Band1Print", "Band1Resize"}};
  // Each pair has one bad name beside one that is accepted above, so the one dialog expected per
  // round can be blamed on that name.
  for (const auto& [bandHandler, labelHandler] : refused) {
    SCOPED_TRACE(bandHandler + " " + labelHandler);
    ErrorAnswers answers({mrCancel});
    TStringStream stream(layout(bandHandler, labelHandler));
    EXPECT_ANY_THROW(tpl->LoadFromStream(stream));
    EXPECT_EQ(answers.messages.size(), 1u);
    ASSERT_EQ(report->BandCount(), 1);
    EXPECT_EQ(report->GetBand(0), oldBands[0]);
  }
}

}  // namespace templatetest

namespace templatetest {

// Colour on the report and Shade on the band are the two unknown properties; Version raises no
// question. The height follows Shade, so it arrives only if the reader resumes at the right place
// after skipping.
const char* const kLayoutWithUnknownProperties =
    "object ppReport1: TppReport\r\n"
    "  Colour = 12\r\n"
    "  Version = '7.04'\r\n"
    "  object ppDetailBand1: TppDetailBand\r\n"
    "    Shade = 3\r\n"
    "    mmHeight = 5000\r\n"
    "  end\r\n"
    "end\r\n";

TEST_F(TemplateFixture, ReadingErrorsAreSkippedOneByOneOrAllAtOnceOrCancelTheLoad) {
  form->SetComponentState(csDesigning, true);
  {
    // The script has one answer and it repeats, so both errors are skipped one at a time, each
    // with its own dialog.
    ErrorAnswers answers({mrIgnore});
    TStringStream stream(kLayoutWithUnknownProperties);
    tpl->LoadFromStream(stream);
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_NE(answers.messages[0].find("Colour"), String::npos) << answers.messages[0];
    EXPECT_NE(answers.messages[0].find("\r\nIgnore the error and continue?"), String::npos);
    EXPECT_EQ(answers.captions[0], "Error Reading Template");
    EXPECT_EQ(answers.buttons[0], "&Ignore");
    ASSERT_EQ(report->BandCount(), 1);
    EXPECT_EQ(report->GetBand(0)->mmHeight(), 5000);
    EXPECT_FALSE(report->Modified());
  }
  {
    ErrorAnswers answers({mrAll});
    TStringStream stream(kLayoutWithUnknownProperties);
    tpl->LoadFromStream(stream);
    // A single press is recorded for two errors: after Ignore All the second one is passed over
    // without asking.
    EXPECT_EQ(answers.buttons, (std::vector<String>{"Ignore &All"}));
    ASSERT_EQ(report->BandCount(), 1);
    EXPECT_EQ(report->GetBand(0)->mmHeight(), 5000);
  }
  oldBands = {report->GetBand(0)};
  {
    ErrorAnswers answers({mrCancel});
    TStringStream stream(kLayoutWithUnknownProperties);
    EXPECT_ANY_THROW(tpl->LoadFromStream(stream));
    // Cancel at the first error ends the load, so Shade is never asked about.
    EXPECT_EQ(answers.messages.size(), 1u);
    ASSERT_EQ(report->BandCount(), 1);
    EXPECT_EQ(report->GetBand(0), oldBands[0]);
  }
  form->SetComponentState(csDesigning, false);
}

// Loads a layout through a template on a thread of its own.
class TLayoutLoadingThread : public TThread {
 public:
  // The thread is created suspended, because the base class is constructed before template_ and
  // layout_ are set. Execute may run only after Start(), when both are in place. The pointers are
  // borrowed and must outlive the thread.
  TLayoutLoadingThread(TppTemplate* aTemplate, const char* aLayout)
      : TThread(true), template_(aTemplate), layout_(aLayout) {}
  // Written by the thread and read by the test, so it may be read only after WaitFor() has
  // returned.
  std::string error;

 protected:
  void Execute() override {
    TStringStream stream(layout_);
    // The exception is turned into text here, because it has to be handled on the thread that
    // raised it; the test checks the text afterwards.
    try {
      template_->LoadFromStream(stream);
    } catch (const Exception& e) {
      error = e.what();
    }
  }

 private:
  TppTemplate* template_;
  const char* layout_;
};

TEST_F(TemplateFixture, OnlyTheGuiThreadAsksAboutReadingErrorsWhateverThreadsRanBefore) {
  // Installed before the thread starts, so a dialog opened from the wrong thread would be recorded
  // and spoil the check for no messages.
  ErrorAnswers answers({mrIgnore});
  {
    TLayoutLoadingThread thread(tpl.get(), kLayoutWithUnknownProperties);
    thread.Start();
    thread.WaitFor();
    // Off the GUI thread nobody is asked, so the first unknown property fails the load and its
    // name appears in the message.
    EXPECT_NE(thread.error.find("Colour"), std::string::npos) << thread.error;
  }
  EXPECT_TRUE(answers.messages.empty());
  ExpectOldLayout();

  // The thread has ended: a load on the GUI thread asks as it did before any thread ran.
  TStringStream stream(kLayoutWithUnknownProperties);
  // The same template and the same layout as on the thread; only the calling thread differs. Both
  // errors are asked about this time and skipped.
  tpl->LoadFromStream(stream);
  EXPECT_EQ(answers.messages.size(), 2u);
  ASSERT_EQ(report->BandCount(), 1);
  EXPECT_EQ(report->GetBand(0)->mmHeight(), 5000);
}

}  // namespace templatetest
