// Rich-text components over real tables: data rich text continuing over pages covers every
// document exactly once (fonts, colours, tabs, a table, a document from a word processor),
// any page generated alone equals the same page of a full run, a first line taller than the
// space left still ends; mail merge of fields and aliases, nested values and a value naming
// itself; an empty text completing at once; AutoDisplay off printing only what a handler or
// an event subscriber supplies; a load failure printing the error text.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/richedit/tests/RichTextSamples.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/RichText.h"
#include "report/engine/RichTextRtti.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/PipelineTables.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/RichTextEngine.h"
#include "report/foundation/ScriptParams.h"

namespace {

// Rewinds before reading and again afterwards, so a caller's stream can be loaded whatever its
// position and is left at its start for the next reader. The edit is made without an owner; the
// returned pointer alone frees it.
std::unique_ptr<TCustomRichEdit> LoadedEdit(TStream& stream) {
  std::unique_ptr<TCustomRichEdit> edit(ppCreateRichEdit(nullptr));
  stream.SetPosition(0);
  edit->Lines()->LoadFromStream(stream);
  stream.SetPosition(0);
  return edit;
}

// Writing leaves the stream at its end; the overload above rewinds it before loading.
std::unique_ptr<TCustomRichEdit> LoadedEdit(const std::string& rtf) {
  TMemoryStream stream;
  stream.Write(rtf.data(), static_cast<Integer>(rtf.size()));
  return LoadedEdit(stream);
}

// The document's character count includes the closing paragraph separator, and positions start at
// 0, hence minus 2. For "Big" the count is 4 and the last character is at 2.
Integer LastChar(TCustomRichEdit* edit) { return edit->Document()->characterCount() - 2; }

// The fragment's characters and their plain text.
void RegisterRichTextDump() {
  ppRegisterPageDumpFields(TppDrawRichText::StaticClass(), [](TppDrawCommand* c) {
    auto* command = static_cast<TppDrawRichText*>(c);
    std::string fields = "chars=" + std::to_string(command->StartCharPos()) + ".." + std::to_string(command->EndCharPos());
    // A negative start means that no characters were printed in this fragment. The "of" and "text"
    // parts are then left out, and Fragments relies on that.
    if (command->StartCharPos() >= 0) {
      auto edit = LoadedEdit(*command->RichTextStream());
      const QString plain = edit->Document()->toPlainText();
      // The end position is inclusive, hence the plus one: characters 5..7 are three characters.
      const QString part = plain.mid(command->StartCharPos(), command->EndCharPos() - command->StartCharPos() + 1);
      // The quoted text must stay the last part of the line, because Fragments looks for its end
      // as a quote followed by a line break.
      fields += " of=" + std::to_string(LastChar(edit.get())) + " text=\"" + part.toStdString() + "\"";
    }
    return fields;
  });
}

// Supplies rich text through the handler or as the script event's subscriber.
struct TRichTextSupplier : TppCommunicator {
  KOVAR_CLASS(TRichTextSupplier, TppCommunicator)
  TRichTextSupplier() : TppCommunicator(nullptr) { EventNotifies().Include(ppEvent::ComponentGetText); }
  void GetRichText(TObject*, String& Text) { Text = "from the handler"; }
  void EventNotify(TObject*, Integer aEventID, TraParamList* aParams) override {
    // Other events and calls without parameters are ignored, so the supplier writes only where a
    // text is being asked for.
    if (aEventID != ppEvent::ComponentGetText || !aParams) return;
    const String text = "from the event";
    // Parameter 0 is the text, the one the script description of OnGetRichText calls "Text".
    aParams->WriteParamValue(0, &text);
  }
};

// A pipeline whose notes cannot be read.
class TUnreadableNotes : public TppDBPipeline {
 public:
  using TppDBPipeline::TppDBPipeline;
  // Fails for the one field and passes the rest on, so the report can still run over the records.
  String GetFieldAsString(const String& name) override {
    if (SameText(name, "NOTES")) throw Exception("The field cannot be read");
    return TppDBPipeline::GetFieldAsString(name);
  }
};

// Positions count from 0 and both ends are inclusive. The field last is the final position of the
// whole document, which tells the fragments of different documents apart; it stays 0 when the dump
// gave none.
struct Fragment {
  Integer start, end, last;
  std::string text;
};

// Reads the dump lines back into numbers and text, page after page, so the result is in printing
// order.
std::vector<Fragment> Fragments(const std::vector<std::string>& pages) {
  std::vector<Fragment> fragments;
  for (const std::string& page : pages)
    for (std::size_t at = page.find("chars="); at != std::string::npos; at = page.find("chars=", at + 1)) {
      Fragment f{};
      // Without an "of" part the scan stops after two numbers and leaves last at the 0 it was
      // initialised with.
      std::sscanf(page.c_str() + at, "chars=%d..%d of=%d", &f.start, &f.end, &f.last);
      const std::size_t quote = page.find("text=\"", at);
      const std::size_t lineEnd = page.find("\"\n", quote);
      // The check for a negative start matters: such a line has no text of its own, and the search
      // would have found the quote of a later fragment. The 6 is the length of the opening text="
      // itself.
      if (f.start >= 0 && quote != std::string::npos) f.text = page.substr(quote + 6, lineEnd - quote - 6);
      fragments.push_back(f);
    }
  return fragments;
}

std::string ReadSample(const std::string& name) {
  // The environment variable names the source root; without it the root is found four levels above
  // this source file.
  const char* root = std::getenv("KOVAR_SOURCE_DIR");
  const std::filesystem::path dir = root ? std::filesystem::path(root) / "platform/richedit/tests/samples"
                                         : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                                               "platform/richedit/tests/samples";
  // Opened as binary so the bytes arrive unchanged. A file that is not there gives an empty string
  // and no error, so the caller has to check the size.
  std::ifstream in(dir / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Paragraphs of words in several sizes, bold, colours and tabs, and a table of two rows.
std::string Document(int paragraphs, int seed) {
  // The seed appears in the title and shapes the words, so documents in one table differ and a
  // test can look for a title such as "Title 16".
  std::string rtf =
      R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1 Times New Roman;}}{\colortbl;\red200\green0\blue0;\red0\green0\blue160;})"
      R"(\f0\fs32 Title )" + std::to_string(seed) + R"(\par\fs20 )";
  for (int p = 0; p < paragraphs; ++p) {
    rtf += R"({\b Item )" + std::to_string(p) + R"(}\tab{\cf1 red} {\f1\fs28 serif} {\cf2\i blue})";
    // Line lengths vary with paragraph and seed: paragraph 2 with seed 3 gets 9 + 6 % 13 = 15
    // words, beginning w3, w10, w17.
    for (int w = 0; w < 9 + (p * seed) % 13; ++w) rtf += " w" + std::to_string((w * 7 + seed) % 100);
    rtf += R"(\par )";
    // Also true for a document of one paragraph, where p and paragraphs / 2 are both 0, so even
    // the shortest one carries the table.
    if (p == paragraphs / 2)
      rtf += R"(\trowd\cellx2000\cellx4000\intbl a1\cell b1\cell\row\trowd\cellx2000\cellx4000\intbl a2\cell b2\cell\row\pard )";
  }
  return rtf + "}";
}

// A report on a 100 x 100 mm page with 10 mm margins over a table of RTF notes.
class RichTextPages : public PipelineTables {
 protected:
  void SetUp() override {
    PipelineTables::SetUp();
    EnsureGuiApplication();
    RegisterRichTextDump();
    report = new TppReport(&form);
    // Lengths are in thousandths of a millimetre, so 100000 is 100 mm and the margins leave an
    // area of 80 x 80 mm.
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    device = ppNewPageDumpDevice(&form, report->Publisher());
  }
  // Has to run before DataRichText, which hands on the pipeline set here. Each text becomes one
  // record, with ID and GLCODE counted from 1.
  void CreateNotes(const std::vector<String>& texts) {
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("GLCODE", ADS_STRING, 20).AddField("NOTES", ADS_MEMO);
    Create("NOTES", d);
    auto writer = Table("NOTES");
    writer->Open();
    int id = 0;
    for (const String& text : texts) {
      writer->Append();
      writer->FieldByName("ID")->SetAsInteger(++id);
      writer->FieldByName("GLCODE")->SetAsString("GL" + std::to_string(id));
      writer->FieldByName("NOTES")->SetAsString(text);
      writer->Post();
    }
    writer->Close();
    // Reading goes through a second table object once the writer is closed. It is kept in the
    // fixture because the pipeline reads from it long after this method returns.
    table = Table("NOTES");
    pipeline = NewPipelineOver(&form, source, table.get(), "plNotes");
    report->SetDataPipeline(pipeline);
  }
  TppDetailBand* Detail(Integer height = 4000) {
    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    detail->SetmmHeight(height);
    return detail;
  }
  TppDBRichText* DataRichText(TppDetailBand* detail) {
    auto* rich = new TppDBRichText(&form);
    rich->SetBand(detail);
    rich->SetDataPipeline(pipeline);
    rich->SetDataField("NOTES");
    // 60 mm wide and 4 mm high to begin with. Stretching lets a longer text take more height than
    // that, which is what brings about the page breaks the tests are after.
    rich->SetBounds(0, 0, 60000, 4000);
    rich->SetStretch(true);
    return rich;
  }
  std::vector<std::string> FinalPages() const { return FinalPagesOf(*device); }
  // Prints the report to the private PDF queue; the file the queue wrote, empty on failure.
  std::string PrintedPdf(const char* documentName) {
    printtest::Daemon& daemon = printtest::Daemon::Instance();
    if (!daemon.Running()) {
      ADD_FAILURE() << daemon.Error();
      return "";
    }
    printtest::UseServer(daemon.Server());
    const std::string file = daemon.Output("KovarPlain");
    // Removes the output of an earlier print; otherwise the wait below could be satisfied by the
    // old file.
    std::filesystem::remove(file);
    // The server is chosen first, the list is refreshed next, and only then is the printer picked
    // by name, so the name refers to a queue of the private server.
    ppGetPrinterList()->Refresh();
    report->PrinterSetup()->SetPrinterName("KovarPlain");
    report->PrinterSetup()->SetDocumentName(documentName);
    auto* printer = new TppPrinterDevice(&form);
    printer->Printer()->SetPrinterSetup(report->PrinterSetup());
    printer->SetPublisher(report->Publisher());
    report->Print();
    // The queue writes the file outside this process, so the end of Print() does not mean that it
    // is there yet.
    if (!printtest::WaitForFile(file)) {
      ADD_FAILURE() << "the queue wrote no " << file;
      return "";
    }
    return file;
  }
  void Request(TppPageSettingType setting, Integer page = 1) { RequestReportPages(*report, setting, page); }
  // Every text's fragments follow one another from its first character to its last.
  void ExpectEachTextOnce(const std::vector<Fragment>& fragments, const std::vector<String>& texts) {
    // The index f runs on through all texts, so the fragments must also come in the order of the
    // records. For a text whose last position is 99, fragments 0..59 and 60..99 pass; 0..59 and
    // 61..99 fail at the second start.
    std::size_t f = 0;
    for (const String& text : texts) {
      auto edit = LoadedEdit(text);
      const Integer last = LastChar(edit.get());
      Integer next = 0;
      while (f < fragments.size() && next <= last) {
        if (fragments[f].start < 0) {  // waits for the next page
          ++f;
          continue;
        }
        ASSERT_EQ(fragments[f].start, next) << "text " << text.substr(0, 40);
        ASSERT_GE(fragments[f].end, fragments[f].start);
        // Shows that the fragment belongs to this very text and not to a neighbour whose positions
        // happen to fit.
        EXPECT_EQ(fragments[f].last, last);
        next = fragments[f].end + 1;
        ++f;
      }
      // Catches a text whose fragments ran out before its last character.
      EXPECT_EQ(next, last + 1) << "text " << text.substr(0, 40);
    }
    // Nothing may be left over, so a text printed a second time after the last one fails here.
    EXPECT_EQ(f, fragments.size());
  }

  TComponent form{nullptr};
  TDataSource source{nullptr};
  std::unique_ptr<TAdsTable> table;
  TppDBPipeline* pipeline = nullptr;
  TppReport* report = nullptr;
  TppPageDumpDevice* device = nullptr;
};

}  // namespace

TEST_F(RichTextPages, DataRichTextCoversEveryDocumentOnceAndAnyPageAloneIsTheSame) {
  const std::vector<String> texts = {Document(1, 1), Document(6, 2), Document(40, 3), ReadSample("word-processor.rtf"),
                                     Document(3, 4)};
  // A missing sample reads as an empty string, and the test would then pass without having covered
  // that document.
  ASSERT_GT(texts[3].size(), 1000u) << "the sample document was not found";
  CreateNotes(texts);
  auto* rich = DataRichText(Detail());
  Request(psAll);
  const std::vector<std::string> sequential = FinalPages();
  ExpectEachTextOnce(Fragments(sequential), texts);
  EXPECT_GE(sequential.size(), 5u);
  // Back at the beginning after the full run, so no position left over from the last text can leak
  // into the single pages requested next.
  EXPECT_EQ(rich->ContinuationPosition(), 0);

  // Every page alone, from the last to the first.
  ExpectEachPageAloneAsInSequence(*report, *device, sequential);
}

TEST_F(RichTextPages, AFirstLineTallerThanThePageStillEnds) {
  // 300 points: taller than the page's 80 mm.
  const String giant = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs600 Big\par\fs20 after the big line\par})";
  // The giant stands between two ordinary documents, so the test covers both arriving at it
  // partway down a page and going on after it.
  const std::vector<String> texts = {Document(8, 5), giant, Document(2, 6)};
  CreateNotes(texts);
  DataRichText(Detail());
  Request(psAll);
  const std::vector<std::string> pages = FinalPages();
  // A line that fits on no page could be put off from page to page; the limit tells such a run
  // from the few pages these texts need.
  ASSERT_LT(pages.size(), 20u);
  const std::vector<Fragment> fragments = Fragments(pages);
  ExpectEachTextOnce(fragments, texts);
  // The big line prints clipped at the top of a page of its own, and the text goes on after it.
  const Integer giantLast = LastChar(LoadedEdit(giant).get());
  // The dump carries no record number, so the document is recognised by its last position, and its
  // first piece by the start at 0.
  const auto big = std::find_if(fragments.begin(), fragments.end(),
                                [&](const Fragment& f) { return f.last == giantLast && f.start == 0; });
  ASSERT_NE(big, fragments.end()) << device->FinalDump();
  EXPECT_EQ(big->text.substr(0, 1), "B");
  EXPECT_NE(big + 1, fragments.end());
}

TEST_F(RichTextPages, KeepTogetherMovesATextThatWouldSplitToTheNextPage) {
  const std::vector<String> texts = {Document(4, 15), Document(6, 16), Document(1, 17)};
  // The first document leaves some room on page 1, though not enough for the second, which would
  // be split there if it were not kept together.
  CreateNotes(texts);
  auto* rich = DataRichText(Detail());
  rich->SetKeepTogether(true);
  Request(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_GE(pages.size(), 2u);
  const std::vector<Fragment> fragments = Fragments(pages);
  ExpectEachTextOnce(fragments, texts);
  // The second text, too long for what the first left, starts whole at the top of page 2.
  const std::string second = pages[1].substr(pages[1].find('\n') + 1);
  // The first line of the page dump is skipped. What follows must be a rich text at 10000, 10000,
  // the corner inside the 10 mm margins, so nothing stands above it.
  EXPECT_EQ(second.rfind("TppDrawRichText 10000 10000 ", 0), 0u) << device->FinalDump();
  // Starting at character 0 rules out a remainder continued from page 1.
  EXPECT_NE(second.find("chars=0.."), std::string::npos);
  EXPECT_EQ(pages[0].find("Title 16"), std::string::npos) << device->FinalDump();
}

TEST_F(RichTextPages, MailMergeOfFieldsAliasesAndNestedValues) {
  TableDefinition d;
  d.AddField("GLCODE", ADS_STRING, 20).AddField("INNER", ADS_STRING, 40).AddField("OUTER", ADS_STRING, 40)
      .AddField("SELFREF", ADS_STRING, 40).AddField("LOOPA", ADS_STRING, 20).AddField("LOOPB", ADS_STRING, 20);
  Create("MERGE", d);
  auto writer = Table("MERGE");
  writer->Open();
  writer->Append();
  writer->FieldByName("GLCODE")->SetAsString("GL100");
  // The values set up the nesting: OUTER contains INNER, SELFREF contains itself, and LOOPA and
  // LOOPB contain each other.
  writer->FieldByName("INNER")->SetAsString("deep");
  writer->FieldByName("OUTER")->SetAsString("[<inner>]");
  writer->FieldByName("SELFREF")->SetAsString("x<selfref>y");
  writer->FieldByName("LOOPA")->SetAsString("a<loopb>");
  writer->FieldByName("LOOPB")->SetAsString("b<loopa>");
  writer->Post();
  writer->Close();
  table = Table("MERGE");
  pipeline = NewPipelineOver(&form, source, table.get());
  report->SetDataPipeline(pipeline);
  pipeline->Open();
  ASSERT_NE(pipeline->GetFieldForName("GLCODE"), nullptr);
  // The alias differs from the field name, so the cases can refer to one field by either of them.
  pipeline->GetFieldForName("GLCODE")->SetFieldAlias("Account");

  auto* rich = new TppRichText(&form);
  rich->SetBand(Detail());
  rich->SetBounds(0, 0, 70000, 20000);
  rich->SetMailMerge(true);
  // Names match whatever their case, and unknown names or stray brackets stay as written. A field
  // met again inside its own value is left as text: <loopa> gives a<loopb>, that gives ab<loopa>,
  // and there it stops. The last case shows that the same field twice side by side is no such
  // repetition, and both are filled in.
  struct Case {
    const char* text;
    const char* merged;
  } cases[] = {
      {"code <glcode>.", "code GL100."},
      {"alias <account>!", "alias GL100!"},
      {"<nofield> and < lone and > close", "<nofield> and < lone and > close"},
      {"nested <outer>", "nested [deep]"},
      {"self <selfref> once", "self x<selfref>y once"},
      {"loop <loopa>", "loop ab<loopa>"},
      {"two <inner><inner>", "two deepdeep"},
  };
  for (const Case& c : cases) {
    rich->SetRichText(c.text);
    // Merging works on the output edit, so this order is kept for each case: set the text,
    // prepare, merge, then read the result from OutputRichEdit.
    rich->PrepareMailMerge();
    rich->MergeFields();
    EXPECT_EQ(rich->OutputRichEdit()->Document()->toPlainText().toStdString(), c.merged) << c.text;
    // The component keeps its field references.
    EXPECT_EQ(rich->PlainText(), c.text);
  }
  pipeline->Close();
}

TEST_F(RichTextPages, EmptyTextsCompleteAtOnceAndPrintNothing) {
  // Empty notes stand at the very start and twice in a row in the middle, each a place where a
  // continuation could fail to finish.
  CreateNotes({"", Document(1, 7), "", "", Document(1, 8)});
  auto* rich = DataRichText(Detail(4000));
  Request(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 1u) << device->FinalDump();
  // Only the two filled documents are expected, so the characters printed must be theirs, complete
  // and in order.
  ExpectEachTextOnce(Fragments(pages), {Document(1, 7), Document(1, 8)});
  EXPECT_EQ(rich->ContinuationPosition(), 0);
  EXPECT_FALSE(rich->OverFlow());
}

TEST_F(RichTextPages, AutoDisplayOffPrintsOnlySuppliedText) {
  CreateNotes({Document(1, 9), Document(1, 10)});
  auto* rich = DataRichText(Detail());
  rich->SetAutoDisplay(false);
  Request(psAll);
  // Fragments may still be drawn, but none may hold text, although the field has some for both
  // records.
  for (const Fragment& f : Fragments(FinalPages())) EXPECT_EQ(f.text, "") << f.start << ".." << f.end;

  TRichTextSupplier supplier;
  rich->OnGetRichText = TppGetTextEvent(&supplier, &TRichTextSupplier::GetRichText);
  // Clears the recorded pages and resets the report, so the next request generates anew and the
  // two fragments counted below belong to that run alone.
  device->Clear();
  report->Reset();
  Request(psAll);
  std::vector<Fragment> fragments = Fragments(FinalPages());
  ASSERT_EQ(fragments.size(), 2u);
  EXPECT_EQ(fragments[0].text, "from the handler");

  // The handler is taken away first, so the text of the second run can come only from the event
  // subscriber.
  rich->OnGetRichText = TppGetTextEvent();
  rich->AddEventNotify(&supplier);
  device->Clear();
  report->Reset();
  Request(psAll);
  fragments = Fragments(FinalPages());
  ASSERT_EQ(fragments.size(), 2u);
  EXPECT_EQ(fragments[1].text, "from the event");
  // The supplier is a local while the rich text lives on in the fixture's form, so it is
  // unsubscribed before it goes out of scope.
  rich->RemoveEventNotify(&supplier);
}

TEST_F(RichTextPages, AFieldThatCannotBeReadPrintsTheErrorText) {
  CreateNotes({Document(1, 11)});
  auto* unreadable = new TUnreadableNotes(&form);
  // Shares the data source that CreateNotes connected, so the record is there and only reading its
  // notes fails.
  unreadable->SetDataSource(&source);
  report->SetDataPipeline(unreadable);
  auto* rich = DataRichText(Detail());
  // DataRichText has just connected the fixture's readable pipeline; this replaces it with the
  // failing one.
  rich->SetDataPipeline(unreadable);
  Request(psAll);
  const std::vector<Fragment> fragments = Fragments(FinalPages());
  // The exception does not end the run: the one record still prints, with the message in place of
  // its text.
  ASSERT_EQ(fragments.size(), 1u);
  EXPECT_EQ(fragments[0].text, "Error loading rich text.");
}

namespace {

// A page's text as pdftotext lays it out: a table's row is one line, its cells in order.
std::string LaidOutText(const std::string& file, int page) {
  // The same first and last page limits the output to one page. Error output is merged in, so a
  // failing tool shows its message among the compared words.
  return printtest::Run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + file +
                        "' - 2>&1");
}

// Splitting at white space makes the comparison independent of line breaks and column spacing,
// which differ between the printed page and the plain text.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  // A picture is one object character in the plain text, and no text on the page.
  for (std::string word; in >> word;)
    if (word != "\xEF\xBF\xBC") words.push_back(word);
  return words;
}

}  // namespace

TEST_F(RichTextPages, PrintedToThePdfQueueTheTextComesBackInOrder) {
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";

  // The first note holds a WMF and an EMF picture: red rectangles with blue borders and lines.
  const std::string pictures = "{\\rtf1\\ansi Pictures\\par " + richtext_samples::WmfPicture() + "\\par " +
                               richtext_samples::EmfPicture() + "\\par after them}";
  const std::vector<String> texts = {pictures, Document(2, 12), Document(30, 13), ReadSample("word-processor.rtf"),
                                     Document(4, 14)};
  CreateNotes(texts);
  DataRichText(Detail());
  const std::string file = PrintedPdf("Rich text");
  ASSERT_FALSE(file.empty());

  std::string expected;
  for (const String& text : texts) expected += LoadedEdit(text)->Document()->toPlainText().toStdString() + "\n";
  const int pages = printtest::ReadPdfInfo(file).Pages;
  // Several pages are needed for the comparison to cover text that continues across page breaks.
  ASSERT_GE(pages, 3);
  std::string printed;
  for (int page = 1; page <= pages; ++page) printed += LaidOutText(file, page);
  const std::vector<std::string> got = Words(printed), want = Words(expected);
  // Counts the words that agree from the start. The texts are equal only when this reaches the end
  // of both lists, so missing and surplus words at the end fail too.
  std::size_t same = 0;
  while (same < got.size() && same < want.size() && got[same] == want[same]) ++same;
  // Shows up to twelve words from the first difference on, enough to find the place without
  // printing whole documents.
  auto around = [same](const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = same; i < words.size() && i < same + 12; ++i) text += words[i] + " ";
    return text;
  };
  EXPECT_TRUE(same == got.size() && same == want.size())
      << "after " << same << " words, printed: " << around(got) << "\nexpected: " << around(want);

  // The pictures of the first page, at 96 dots per inch: each rectangle's inside is some
  // 37 x 27 pixels of red, its border and line some 525 of blue.
  const std::string prefix = (std::filesystem::path(testing::TempDir()) / "rich-text-pictures").string();
  // With -singlefile the tool adds no page number, so the picture is found under the prefix plus
  // .png.
  printtest::Run("pdftoppm -r 96 -f 1 -l 1 -singlefile -png '" + file + "' '" + prefix + "'");
  const QImage first = QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(first.isNull()) << "pdftoppm wrote no " << prefix << ".png";
  int reds = 0, blues = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) {
      const QRgb c = first.pixel(x, y);
      if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) ++reds;
      if (qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120) ++blues;
    }
  // Two rectangles make 2 x 37 x 27 = 1998 red pixels. The tolerance of 300 allows for blurred
  // edges, yet one lost picture would leave about 999 and fail; the same holds for 1050 blue
  // pixels against 525.
  EXPECT_NEAR(reds, 2 * 37 * 27, 300);
  EXPECT_NEAR(blues, 2 * 525, 300);
}

// A bordered table with merged cells and a nested table, printed to the PDF queue: pdftoppm's
// pixels show every cell border, none across the merged cells, and each text in its cell.
TEST_F(RichTextPages, ATablePrintedToThePdfQueueKeepsItsBordersAndCells) {
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";

  // The larger page leaves 190 mm between the margins, room for the text 180 mm wide, and lets the
  // whole table stand on one page.
  ppSetPageSize(report->PageDef(), 210000, 297000, 10000);
  CreateNotes({"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before\\par " + richtext_samples::TableRtf() +
               "\\pard after\\par}"});
  DataRichText(Detail())->SetBounds(0, 0, 180000, 4000);
  const std::string file = PrintedPdf("Rich-text table");
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(printtest::ReadPdfInfo(file).Pages, 1);
  // Every text once, the table between the paragraphs around it.
  std::vector<std::string> words = Words(LaidOutText(file, 1));
  ASSERT_FALSE(words.empty());
  // First and last word are checked before sorting, which destroys the order.
  EXPECT_EQ(words.front(), "before");
  EXPECT_EQ(words.back(), "after");
  std::sort(words.begin(), words.end());
  // Cells may come back in an order that depends on the layout, so the sorted words are compared.
  // The list is in the same order, capitals before small letters, and a word printed twice would
  // make it longer.
  const std::vector<std::string> want = {"A1", "A2", "A3", "B1", "B3", "C1", "C3", "after", "before", "n1", "n2"};
  EXPECT_EQ(words, want);

  const std::string prefix = (std::filesystem::path(testing::TempDir()) / "rich-text-table").string();
  printtest::Run("pdftoppm -r 96 -singlefile -png '" + file + "' '" + prefix + "'");
  const QImage page = QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull()) << "pdftoppm wrote no " << prefix << ".png";
  // An empty answer means no fault; otherwise the comparison prints the description it got.
  EXPECT_EQ(richtext_samples::TableInkFaults(page), "");
}

// The plain text a script reads or a text export writes holds the characters written: a
// no-break space stays one, accented letters stay single characters, paragraphs end in CR LF.
TEST(RichTextScripts, PlainTextKeepsTheCharactersWritten) {
  EnsureGuiApplication();
  TComponent form(nullptr);
  auto* rich = new TppRichText(&form);
  // In RTF \~ is a no-break space and \'e9 a character given by its code; each must come out as
  // one byte. The expected strings are split after \xA0 because a hexadecimal escape would
  // otherwise swallow the following 5 or b as further digits.
  struct Case {
    const char* rtf;
    const char* plain;
  } cases[] = {
      {R"({\rtf1 12\~500 net})", "12\xA0" "500 net"},
      {R"({\rtf1\ansi caf\'e9\~bar})", "caf\xE9\xA0" "bar"},
      {R"({\rtf1 one\~two\par three})", "one\xA0two\r\nthree"},
  };
  for (const Case& c : cases) {
    rich->SetRichText(c.rtf);
    EXPECT_EQ(rich->PlainText(), c.plain) << c.rtf;
  }
}

TEST(RichTextScripts, RangeTextSelectionEventAndTextSearch) {
  EnsureGuiApplication();
  TComponent form(nullptr);
  auto* rich = new TppRichText(&form);
  rich->SetRichText(R"({\rtf1 Find the Word and the word here})");
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppRichText::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // The description found for this class is the one written for its custom base, so the properties
  // read below come through that.
  EXPECT_EQ(rtti->DescriptionClass(), TraTppCustomRichTextRTTI::StaticClass());
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppRichText::StaticClass(), "StartCharPos", rec));
  // Printing determines this position; a script may read it but not set it.
  EXPECT_TRUE(rec.ReadOnly);
  ASSERT_TRUE(rtti->GetPropRec(TppRichText::StaticClass(), "OnGetRichText", rec));
  EXPECT_EQ(rec.EventID, 53);
  ASSERT_TRUE(rec.Params);
  EXPECT_EQ(rec.Params->Strings(0), "Text");

  String plain;
  ASSERT_TRUE(rtti->GetPropValue(rich, "PlainText", &plain));
  EXPECT_EQ(plain, "Find the Word and the word here");
  // "Find " fills positions 0 to 4, so three characters from 5 on are "the".
  Integer start = 5, length = 3;
  EXPECT_TRUE(rtti->SetPropValue(rich, "SelStart", &start));
  EXPECT_TRUE(rtti->SetPropValue(rich, "SelLength", &length));
  String selected;
  ASSERT_TRUE(rtti->GetPropValue(rich, "SelText", &selected));
  EXPECT_EQ(selected, "the");

  // FindText with and without its options.
  struct Case {
    const char* search;
    Byte wholeWord, matchCase;
    // The position counted from 0, or -1 when nothing is found. Ignoring case, "word" is met at 9
    // in "Word"; matching case, the first hit is the one at 22. "Wor" occurs only as part of a
    // word, so the search for whole words refuses it.
    Integer result;
  } cases[] = {{"word", 0, 0, 9}, {"word", 0, 1, 22}, {"Wor", 1, 0, -1}, {"missing", 0, 0, -1}};
  for (const Case& c : cases) {
    std::unique_ptr<TraParamList> params = rtti->GetParams("FindText");
    ASSERT_EQ(params->Count(), 6);
    String search = c.search;
    // The span of 100 reaches past the 31 characters of the text and must be tolerated. The result
    // begins at -7, which no case expects, so a call that wrote nothing would fail.
    Integer from = 0, span = 100, result = -7;
    Byte whole = c.wholeWord, match = c.matchCase;
    // The parameters are the text, start, length, whole word, match case and, last, the result.
    // They refer to these locals, which is how the answer arrives in result after the call.
    params->SetParamValue(0, &search);
    params->SetParamValue(1, &from);
    params->SetParamValue(2, &span);
    params->SetParamValue(3, &whole);
    params->SetParamValue(4, &match);
    params->SetParamValue(5, &result);
    ASSERT_TRUE(rtti->CallMethod(rich, "FindText", params.get(), false));
    EXPECT_EQ(result, c.result) << c.search;
  }

  // The data rich text adds AutoDisplay.
  auto* data = new TppDBRichText(&form);
  TraRTTIClass dataRtti = TraRTTIClassRegistry::GetRTTIClass(TppDBRichText::StaticClass());
  ASSERT_NE(dataRtti, nullptr);
  // Booleans cross the script interface as a byte. The value is set through the description and
  // read back from the object itself, which shows that it reached the component.
  Byte off = 0;
  EXPECT_TRUE(dataRtti->SetPropValue(data, "AutoDisplay", &off));
  EXPECT_FALSE(data->AutoDisplay());
}
