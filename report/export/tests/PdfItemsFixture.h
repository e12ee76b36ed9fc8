// A PDF writer driven with page items built by hand: the items of one Letter page, the file
// checked by the tests' reader and qpdf, and its content in qpdf's readable form.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "report/export/PdfFormat.h"
#include "report/export/tests/PdfFileCheck.h"
#include "report/export/tests/PopplerReadBack.h"
#include "report/foundation/tests/ReportFixture.h"

namespace pdftest {

inline constexpr Integer kTop = 20000;  // 56.6929 points; on a Letter page (792 points) the box top is 735.3071

// Public: the table of cases reaches into the fixture from its lambdas.
class PdfItemsTest : public ::testing::Test {
 public:
  void SetUp() override {
    EnsureGuiApplication();
    writer_.Stream = &out_;
  }

  // Starts the document with the options as set, and its first page.
  void Begin() {
    writer_.BeginDocument();
    writer_.BeginPage();
  }

  TReportTextItem* Text(Integer top, Integer left, Integer width, const String& text, Integer size = 10,
                        const String& face = "Arial") {
    TReportTextItem* item = writer_.AddTextItem(top, left, 5000, width);
    item->Kind = rkText;
    item->Font()->SetName(face);
    item->Font()->SetSize(size);
    item->Text = text;
    return item;
  }

  // Ends page and document, checks the file with qpdf and answers qpdf's readable form.
  std::string Finish(const std::string& name, const std::string& password = "") {
    writer_.EndPage();
    writer_.EndDocument();
    file_ = folder_.File(name);
    bytes_ = std::string(reinterpret_cast<const char*>(out_.Memory()), static_cast<std::size_t>(out_.Size()));
    WriteFixtureFile(file_, bytes_);
    pdf_ = pdftest::ReadPdf(bytes_);
    EXPECT_EQ(pdf_.Problems, std::vector<std::string>{});
    const std::string withPassword = password.empty() ? "" : " --password=" + password;
    int status = -1;
    const std::string check = Qpdf("--check" + withPassword + " " + Quoted(file_), &status);
    EXPECT_EQ(status, 0) << check;
    const std::string qdf = file_ + ".qdf";
    const std::string decrypt = password.empty() ? "" : " --decrypt --password=" + password;
    Qpdf("--qdf --object-streams=disable --normalize-content=n" + decrypt + " " + Quoted(file_) + " " + Quoted(qdf));
    return ReadFixtureFile(qdf);
  }

  std::string Content(const std::string& qdf) { return pdftest::QdfPageContent(qdf, 1); }

  std::string Run(const std::string& command) { return printtest::Run(command + " 2>&1"); }

  TPDFFormatOptions& Options() { return *writer_.GlobalOptions()->PDF(); }

  TPDFFormat writer_;
  TMemoryStream out_;
  TFixtureFolder folder_{"pdf-items"};
  ClockForTestingScope clock_{EncodeDateTime(2026, 12, 13, 10, 5, 30, 0)};  // the file identifier
  std::string file_;
  std::string bytes_;
  pdftest::PdfFile pdf_;
};

}  // namespace pdftest
