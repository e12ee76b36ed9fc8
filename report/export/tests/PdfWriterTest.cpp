// The PDF writer's files through the export device: the byte structure worked out by hand,
// the page tree, page sizes, viewer preferences, compression levels, filtered pages, the
// information dictionary, content streams, a stream that fails midway, and protected files,
// each read back by the tests' own reader and by qpdf and poppler.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sstream>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/WriteFailureHook.h"
#include "platform/runtime/ZStreams.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportDevices.h"
#include "report/export/PdfFormat.h"
#include "report/export/tests/PdfFileCheck.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

using pdftest::Qpdf;
using pdftest::QdfPageContent;
using pdftest::Quoted;

// Puts fixed operators into the second page's content stream.
class TOperatorsPDFFormat : public TPDFFormat {
  KOVAR_CLASS(TOperatorsPDFFormat, TPDFFormat)
 protected:
  void WritePageContent(TReportItemList& List) override {
    inherited::WritePageContent(List);
    if (PageCount == 2) WriteString("0 0 m 100 100 l S");
  }
};

class TOperatorsPDFDevice : public TPDFDevice {
  KOVAR_CLASS(TOperatorsPDFDevice, TPDFDevice)
  explicit TOperatorsPDFDevice(TComponent* aOwner) : TPDFDevice(aOwner) {
    SetFormat(std::make_unique<TOperatorsPDFFormat>());
  }
};

constexpr const char* kOperators = "0 0 m 100 100 l S\r\n";

// The fixture's page text "Page n" in 10-point Arial at 10 mm, 10 mm (28.3465 points) on a
// page 748 points high: the baseline 10 points below the top, leading the 11-point line
// height less one; black, the default, is still written once on the page, before its text.
std::string PageText(int page) {
  return "0.000 0.000 0.000 rg\r\n/F0 10 Tf\r\n10 TL\r\nBT\r\n28.3465 709.6535 Td\r\n[(Page " + std::to_string(page) +
         ")]TJ\r\nET\r\n";
}

// Public: the table of cases below reaches into the fixture from its lambdas.
class PdfWriterTest : public ::testing::Test {
 public:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterExportDevices();
    options_ = std::make_unique<TExtraOptions>(nullptr);
    TPDFControlOptions& pdf = Pdf();
    pdf.Creator = "";
    pdf.Author = "";
    pdf.Title = "";
    pdf.Subject = "";
    pdf.Keywords = "";
    pdf.ViewerPreferences = {};
    pdf.Permissions = AllPDFPermissions;
    pdf.OwnerPassword = "";
    pdf.UserPassword = "";
    pdf.ItemsToExport = AllReportExportItems;
    report_.Fill = [](TppPage& page, Integer no) {
      devicetest::AddText(page, 10000, 10000, 60000, "Page " + std::to_string(no));
    };
  }

  // The component's values stay in the global set once used: a fresh one for the tests after.
  void TearDown() override {
    options_.reset();
    UnregisterExportDevices();
    RegisterExportDevices();
  }

  TPDFControlOptions& Pdf() { return *options_->PDF(); }

  // Prints the fixture report to the device under the file name; answers the error, or empty.
  String PrintTo(TExtraDevice& device, const String& file) {
    device.SetFileName(file);
    return exporttest::PrintReport(report_, device);
  }

  // Writes the report to a PDF of that name, checks its structure with the tests' reader and
  // qpdf, and answers what the reader found.
  pdftest::PdfFile Write(const std::string& name, TExtraDevice* device = nullptr) {
    TPDFDevice plain(nullptr);
    file_ = folder_.File(name);
    EXPECT_EQ(PrintTo(device ? *device : plain, file_), "");
    bytes_ = ReadFixtureFile(file_);
    pdftest::PdfFile pdf = pdftest::ReadPdf(bytes_);
    EXPECT_EQ(pdf.Problems, std::vector<std::string>{}) << name;
    const std::string password = Pdf().UserPassword.empty() ? "" : " --password=" + Pdf().UserPassword;
    int status = -1;
    const std::string check = Qpdf("--check" + password + " " + Quoted(file_), &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
    return pdf;
  }

  // qpdf's readable form of the file (streams decompressed, decrypted with the password).
  std::string Qdf(const std::string& password = "") {
    const std::string out = file_ + ".qdf";
    const std::string decrypt = password.empty() ? "" : " --decrypt --password=" + password;
    Qpdf("--qdf --object-streams=disable --normalize-content=n" + decrypt + " " + Quoted(file_) + " " + Quoted(out));
    return ReadFixtureFile(out);
  }

  TFixtureFolder folder_{"pdf-writer"};
  TFixtureReport report_{nullptr};
  std::unique_ptr<TExtraOptions> options_;
  ClockForTestingScope clock_{EncodeDateTime(2026, 12, 13, 10, 5, 30, 0)};
  std::string file_;
  std::string bytes_;
};

TEST_F(PdfWriterTest, OnePageWithDefaultOptionsHasTheBytesWorkedOutByHand) {
  Pdf().Creator = "C";
  Pdf().Author = "Au";
  pdftest::PdfFile pdf = Write("one.pdf");
  ASSERT_EQ(pdf.Objects.size(), 10u);

  const std::string catalog =
      "%PDF-1.2\r\n1 0 obj\r\n<< /Type /Catalog \r\n/Pages 3 0 R \r\n/ViewerPreferences << \r\n>>\r\n>> \r\nendobj\r\n";
  ASSERT_EQ(catalog.size(), 95u);
  // 160 x 264 mm are 453.5 x 748.3 points. The resources are in the page's dictionary, the
  // content's length in the content's, and a page without links has no annotation array.
  const std::string page =
      "5 0 obj\r\n<< /Type /Page \r\n/Parent 4 0 R \r\n/MediaBox [0 0 454 748] \r\n/Resources <<\r\n"
      "/Font << /F0 7 0 R >>\r\n/ProcSet 8 0 R >>\r\n/Contents 6 0 R >> \r\nendobj\r\n"
      "6 0 obj\r\n<< /Length ";
  EXPECT_EQ(bytes_.substr(0, catalog.size() + page.size()), catalog + page);

  const std::string content = pdftest::StreamData(pdf.Objects[6]);
  EXPECT_EQ(pdf.Objects[6].Text,
            "6 0 obj\r\n<< /Length " + std::to_string(content.size()) + " /Filter /FlateDecode >> \r\nstream\r\n" + content +
                "\r\nendstream\r\nendobj\r\n");
  EXPECT_EQ(ZDecompressStr(content), PageText(1));
  // One procedure set for the document's pages without images.
  EXPECT_EQ(pdf.Objects[8].Text, "8 0 obj\r\n[ /PDF /Text ] \r\nendobj\r\n");
  // "D:20261213100530" in hex; the others are the plain bytes, unencrypted.
  EXPECT_EQ(pdf.Objects[2].Text,
            "2 0 obj\r\n<<\r\n/Creator <43>\r\n/CreationDate <443A3230323631323133313030353330>\r\n/Title <>\r\n"
            "/Author <4175>\r\n/Producer <545661726E6F5072696E746572>\r\n/Keywords <>\r\n/Subject <>\r\n>>\r\n"
            "endobj\r\n");
  EXPECT_EQ(pdf.Objects[3].Text, "3 0 obj\r\n<< /Type /Pages \r\n/Kids [ 4 0 R  ] \r\n/Count 1 >> \r\nendobj\r\n");
  EXPECT_EQ(pdf.Objects[4].Text,
            "4 0 obj\r\n<< /Type /Pages \r\n/Kids [ 5 0 R ] \r\n/Count 1 \r\n/Parent 3 0 R >> \r\nendobj\r\n");
  // Written after the page that refers to them, listed in numeric order all the same.
  EXPECT_GT(pdf.Objects[2].Offset, pdf.Objects[8].Offset);
  EXPECT_LT(pdf.Objects[4].Offset - pdf.Objects[3].Offset, 100u);
  EXPECT_EQ(pdf.Trailer, "trailer\r\n<< /Root 1 0 R \r\n/ID [<><>] \r\n/Info 2 0 R \r\n/Size 11 >> \r\n");
  EXPECT_EQ(bytes_.substr(bytes_.rfind("startxref")),
            "startxref\r\n" + std::to_string(bytes_.find("xref\r\n0 11\r\n")) + "\r\n%%EOF");

  // Arial is a TrueType face of the Western charset: described, with widths, not embedded;
  // its objects come at the end, before the information dictionary.
  EXPECT_LT(pdf.Objects[7].Offset, pdf.Objects[2].Offset);
  const std::string& font = pdf.Objects[7].Text;
  const std::string head =
      "7 0 obj\r\n<< /Type /Font \r\n/Name /F0 \r\n/BaseFont /Arial \r\n/Encoding 9 0 R\r\n"
      "/Subtype /TrueType \r\n/FirstChar 32\r\n/LastChar 255\r\n/Widths [\r\n";
  ASSERT_EQ(font.substr(0, head.size()), head);
  const std::size_t widthsEnd = font.find("]\r\n/FontDescriptor 10 0 R \r\n>>\r\nendobj\r\n");
  ASSERT_NE(widthsEnd, std::string::npos) << font;
  std::istringstream widths(font.substr(head.size(), widthsEnd - head.size()));
  std::vector<int> values;
  for (std::string line; std::getline(widths, line);) {
    EXPECT_LE(line.size(), 81u + 5u) << line;  // flushed once past 80 characters
    std::istringstream numbers(line);
    for (int width; numbers >> width;) values.push_back(width);
  }
  ASSERT_EQ(values.size(), 224u);
  EXPECT_EQ(values['W' - 32], 944);  // the metric-compatible face's advance widths
  EXPECT_EQ(values[' ' - 32], 278);
  EXPECT_EQ(pdf.Objects[9].Text,
            "9 0 obj\r\n<< /Type /Encoding \r\n/BaseEncoding /WinAnsiEncoding \r\n>>\r\nendobj\r\n");
  EXPECT_EQ(pdf.Objects[10].Text,
            "10 0 obj\r\n<< /Type /FontDescriptor \r\n/FontName /Arial\r\n/FontBBox [ 0 0 0 0 ] \r\n/Flags 32\r\n"
            "/StemV 84\r\n/ItalicAngle 0\r\n/CapHeight 1000\r\n/Ascent 1000\r\n/Descent -250\r\n"
            "/MaxWidth 1000\r\n>>\r\nendobj\r\n");
}

TEST_F(PdfWriterTest, QpdfAndPopplerReadEveryShapeOfDocument) {
  const auto letterThenA4 = [](TppPage& page, Integer no) {
    page.PageDef()->SetmmWidth(no == 1 ? 215900 : 210000);
    page.PageDef()->SetmmHeight(no == 1 ? 279400 : 297000);
    devicetest::AddText(page, 10000, 10000, 60000, "Page " + std::to_string(no));
  };
  const struct {
    const char* name;
    int pages;
    std::function<void(PdfWriterTest&)> setUp;
    std::function<void(PdfWriterTest&, pdftest::PdfFile&)> check;
  } cases[] = {
      {"eleven", 11, nullptr,
       [](PdfWriterTest& t, pdftest::PdfFile& pdf) {
         // Node 4 holds pages 5, 9, 11, ..., 25 (each page takes two numbers, its own and its
         // content's; the first page also the font's and the procedure set's); node 27 page 28.
         std::string kids = "/Kids [ 5 0 R";
         for (int page = 9; page <= 25; page += 2) kids += " " + std::to_string(page) + " 0 R";
         EXPECT_NE(pdf.Objects[4].Text.find(kids + " ] \r\n/Count 10 \r\n"), std::string::npos) << pdf.Objects[4].Text;
         EXPECT_NE(pdf.Objects[27].Text.find("/Kids [ 28 0 R ] \r\n/Count 1 \r\n"), std::string::npos);
         EXPECT_NE(pdf.Objects[3].Text.find("/Kids [ 4 0 R 27 0 R  ] \r\n/Count 11 >> "), std::string::npos);
         // Every page names the one procedure set.
         for (int page : {5, 9, 25, 28})
           EXPECT_NE(pdf.Objects[page].Text.find("/ProcSet 8 0 R >>"), std::string::npos) << page;
         const std::string pages = Qpdf("--show-pages " + Quoted(t.file_));
         EXPECT_NE(pages.find("page 11: 28 0 R"), std::string::npos) << pages;
         EXPECT_EQ(Qpdf("--show-npages " + Quoted(t.file_)), "11\n");
         EXPECT_EQ(printtest::ReadPdfInfo(t.file_).Pages, 11);
       }},
      {"letter-a4", 2, [&](PdfWriterTest& t) { t.report_.Fill = letterThenA4; },
       [](PdfWriterTest& t, pdftest::PdfFile&) {
         const printtest::PdfInfo info = printtest::ReadPdfInfo(t.file_);
         using Size = std::pair<double, double>;
         EXPECT_EQ(info.Sizes, (std::vector<Size>{{612, 792}, {595, 842}}));
       }},
      {"preferences", 1,
       [](PdfWriterTest& t) {
         t.Pdf().ViewerPreferences = {pvHideToolbar, pvHideMenuBar, pvHideWindowUI, pvFitWindow, pvCenterWindow};
       },
       [](PdfWriterTest&, pdftest::PdfFile& pdf) {
         EXPECT_EQ(pdf.Objects[1].Text,
                   "1 0 obj\r\n<< /Type /Catalog \r\n/Pages 3 0 R \r\n/ViewerPreferences << \r\n/HideToolbar true \r\n"
                   "/HideMenubar true \r\n/HideWindowUI true \r\n/FitWindow true \r\n/CenterWindow true \r\n>>\r\n>> "
                   "\r\nendobj\r\n");
       }},
      {"fast", 1, [](PdfWriterTest& t) { t.Pdf().FastCompression = true; },
       [](PdfWriterTest&, pdftest::PdfFile& pdf) {
         // The zlib header names the level: 0x01 fastest.
         EXPECT_EQ(pdftest::StreamData(pdf.Objects[6]).substr(0, 2), "\x78\x01");
       }},
      {"default level", 1, [](PdfWriterTest& t) { t.Pdf().FastCompression = false; },
       [](PdfWriterTest&, pdftest::PdfFile& pdf) {
         EXPECT_EQ(pdftest::StreamData(pdf.Objects[6]).substr(0, 2), "\x78\x9C");
       }},
      {"filtered", 1, [](PdfWriterTest& t) { t.Pdf().ItemsToExport = {reLine}; },
       [](PdfWriterTest& t, pdftest::PdfFile& pdf) {
         EXPECT_NE(pdf.Objects[5].Text.find("/Resources <<\r\n/ProcSet 7 0 R >>\r\n/Contents 6 0 R >> "),
                   std::string::npos)
             << pdf.Objects[5].Text;
         EXPECT_EQ(pdf.Objects[5].Text.find("/Annots"), std::string::npos);
         EXPECT_EQ(ZDecompressStr(pdftest::StreamData(pdf.Objects[6])), "");
         EXPECT_EQ(printtest::ReadPdfInfo(t.file_).Pages, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    report_.PageCount = c.pages;
    if (c.setUp) c.setUp(*this);
    pdftest::PdfFile pdf = Write(std::string(c.name) + ".pdf");
    c.check(*this, pdf);
  }
}

TEST_F(PdfWriterTest, AStreamThatFailsOnTheThirdPageLeavesNoFile) {
  report_.PageCount = 4;
  report_.Fill = [](TppPage& page, Integer no) {
    devicetest::AddText(page, 10000, 10000, 60000, "Page " + std::to_string(no));
    if (no == 3) FailNextFileWrite(ENOSPC);
  };
  TPDFDevice device(nullptr);
  const String file = folder_.File("failed.pdf");
  const String error = PrintTo(device, file);
  ClearFileWriteFailure();
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(device.Format()->Stream, nullptr);
  EXPECT_EQ(static_cast<TPDFFormat*>(device.Format())->Encryption(), nullptr);

  // The same device writes a whole file afterwards.
  report_.Fill = [](TppPage& page, Integer) { devicetest::AddText(page, 10000, 10000, 60000, "Again"); };
  report_.PageCount = 1;
  EXPECT_EQ(PrintTo(device, file), "");
  EXPECT_TRUE(pdftest::ReadPdf(ReadFixtureFile(file)).Problems.empty());
}

// pdfinfo's value of a key ("Producer:" ...), or "(none)".
std::string InfoValue(const std::string& info, const std::string& key) {
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key, 0) == 0) {
      const std::size_t value = line.find_first_not_of(' ', key.size());
      return value == std::string::npos ? "" : line.substr(value);
    }
  return "(none)";
}

TEST_F(PdfWriterTest, PdfinfoShowsTheDocumentInformation) {
  report_.PageCount = 3;
  Pdf().Creator = "Payroll";
  Pdf().Title = "Journal (December)";
  Pdf().Author = "Accounts";
  Pdf().Subject = "Month end";
  Pdf().Keywords = "";
  Write("info.pdf");
  const std::string info = printtest::Run("pdfinfo -isodates " + Quoted(file_) + " 2>&1");
  EXPECT_EQ(InfoValue(info, "Pages:"), "3");
  EXPECT_EQ(InfoValue(info, "Producer:"), "TVarnoPrinter");
  EXPECT_EQ(InfoValue(info, "Creator:"), "Payroll");
  EXPECT_EQ(InfoValue(info, "Title:"), "Journal (December)");
  EXPECT_EQ(InfoValue(info, "Author:"), "Accounts");
  EXPECT_EQ(InfoValue(info, "Subject:"), "Month end");
  EXPECT_EQ(InfoValue(info, "Keywords:"), "");
  EXPECT_EQ(InfoValue(info, "CreationDate:").substr(0, 19), "2026-12-13T10:05:30") << info;
}

TEST_F(PdfWriterTest, ContentStreamsCarryTheWritersOperators) {
  report_.PageCount = 3;
  for (const char* password : {"", "u"}) {
    SCOPED_TRACE(password);
    Pdf().UserPassword = password;
    TOperatorsPDFDevice device(nullptr);
    Write(std::string("operators") + password + ".pdf", &device);
    const std::string qdf = Qdf(password);
    EXPECT_EQ(QdfPageContent(qdf, 2), PageText(2) + kOperators);
    EXPECT_EQ(QdfPageContent(qdf, 1), PageText(1));
    EXPECT_EQ(QdfPageContent(qdf, 3), PageText(3));
  }
}

TEST_F(PdfWriterTest, ProtectedFilesOpenWithTheirPasswordsInQpdfAndPoppler) {
  report_.PageCount = 2;
  Pdf().Title = "Protected journal";
  Pdf().UserPassword = "u";
  Pdf().OwnerPassword = "o";
  TOperatorsPDFDevice device(nullptr);
  pdftest::PdfFile pdf = Write("protected.pdf", &device);
  // The dictionary is the last object; the trailer names it and the identifier twice.
  ASSERT_EQ(pdf.Objects.size(), 13u);
  EXPECT_EQ(pdf.Objects[13].Text.substr(0, 46), "13 0 obj\r\n<<\r\n/Filter /Standard \r\n/V 1 \r\n/R 2 ");
  EXPECT_NE(pdf.Trailer.find("/Encrypt 13 0 R \r\n/ID [<"), std::string::npos) << pdf.Trailer;
  EXPECT_EQ(pdf.Trailer.find("/ID [<><>]"), std::string::npos);
  // Strings are encrypted: the title's plain hex is not in the file.
  EXPECT_EQ(pdf.Objects[2].Text.find("50726F746563746564"), std::string::npos);

  const std::string encryption = Qpdf("--show-encryption --password=u " + Quoted(file_));
  EXPECT_NE(encryption.find("R = 2"), std::string::npos) << encryption;
  EXPECT_NE(encryption.find("P = -4"), std::string::npos) << encryption;
  EXPECT_NE(Qpdf("--show-encryption --password=o " + Quoted(file_)).find("Supplied password is owner password"),
            std::string::npos);
  int status = -1;
  Qpdf("--check --password=x " + Quoted(file_), &status);
  EXPECT_NE(status, 0);

  const struct {
    const char* arguments;
    bool opens;
  } readers[] = {{"", false}, {"-upw u ", true}, {"-opw o ", true}, {"-upw x ", false}, {"-opw u ", false}};
  for (const auto& r : readers) {
    const std::string info = printtest::Run(std::string("pdfinfo ") + r.arguments + Quoted(file_) + " 2>&1", &status);
    EXPECT_EQ(status == 0, r.opens) << r.arguments << info;
    if (r.opens) {
      EXPECT_EQ(InfoValue(info, "Title:"), "Protected journal") << r.arguments;
    }
  }
  EXPECT_EQ(QdfPageContent(Qdf("u"), 2), PageText(2) + kOperators);
}

TEST_F(PdfWriterTest, PermissionsWithoutPrintingNeedNoPassword) {
  Pdf().Title = "Not for print";
  Pdf().Permissions = {ppModify, ppCopy, ppModifyAnnot};
  pdftest::PdfFile pdf = Write("noprint.pdf");
  EXPECT_NE(pdf.Trailer.find("/Encrypt "), std::string::npos);
  const std::string encryption = Qpdf("--show-encryption " + Quoted(file_));
  EXPECT_NE(encryption.find("P = -8"), std::string::npos) << encryption;
  EXPECT_NE(encryption.find("print low resolution: not allowed"), std::string::npos) << encryption;
  EXPECT_NE(encryption.find("modify other: allowed"), std::string::npos) << encryption;
  EXPECT_EQ(InfoValue(printtest::Run("pdfinfo " + Quoted(file_) + " 2>&1"), "Title:"), "Not for print");
}

TEST_F(PdfWriterTest, PasswordRulesHoldInTheFile) {
  // Only a user password: it opens the file as its owner too.
  Pdf().UserPassword = "u";
  Write("user-only.pdf");
  EXPECT_NE(Qpdf("--show-encryption --password=u " + Quoted(file_)).find("Supplied password is owner password"),
            std::string::npos);

  // A 40-byte password counts with its first 32 bytes: the same file as with those.
  const std::string long40 = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  Pdf().UserPassword = long40;
  Pdf().OwnerPassword = long40;
  Write("long.pdf");
  const std::string longBytes = bytes_;
  int status = -1;
  Qpdf("--check --password=" + long40.substr(0, 32) + " " + Quoted(file_), &status);
  EXPECT_EQ(status, 0);
  Pdf().UserPassword = long40.substr(0, 32);
  Pdf().OwnerPassword = long40.substr(0, 32);
  Write("first32.pdf");
  EXPECT_EQ(longBytes, bytes_);
}

}  // namespace
