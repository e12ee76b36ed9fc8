// The journal-shaped report through its template: saved in binary and in text form and loaded
// into a fresh report on a fresh form, it prints the same pages; its text form converts to
// binary and back unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/components/ClassRegistry.h"  // the journal header uses it without including it
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Streams.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/Publisher.h"

namespace templateroundtriptest {

class TemplateRoundTrip : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    Build(60);
  }

  // Prints the report to a page dump device and answers the final pages.
  std::string PrintedPages(TppReport* aReport) {
    auto* device = ppNewPageDumpDevice(&devices, aReport->Publisher());
    device->Clear();
    aReport->Print();
    device->SetPublisher(nullptr);
    return device->FinalDump();
  }

  static std::string Bytes(TMemoryStream& aStream) {
    std::string bytes(static_cast<std::size_t>(aStream.Size()), '\0');
    aStream.SetPosition(0);
    aStream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    aStream.SetPosition(0);
    return bytes;
  }

  TppDumpTextMeasurer measurer;
  // Devices stay off the forms, so that they are no part of a layout.
  TComponent devices{nullptr};
};

TEST_F(TemplateRoundTrip, SavedInEitherFormTheLayoutPrintsTheSamePagesOnAFreshForm) {
  const std::string printed = PrintedPages(report);
  ASSERT_NE(printed.find("page abs=2"), std::string::npos) << "the journal should fill several pages";

  struct Form {
    TppFormatType format;
    const char* start;
  };
  for (const Form& f : {Form{ftBinary, "TPF0"}, Form{ftASCII, "object ppReport1: TppReport"}}) {
    SCOPED_TRACE(f.start);
    report->Template()->SetFormat(f.format);
    TMemoryStream stream;
    report->Template()->SaveToStream(stream);
    const std::string bytes = Bytes(stream);
    EXPECT_EQ(bytes.rfind(f.start, 0), 0u);
    if (f.format == ftASCII) {
      EXPECT_NE(bytes.find("OnGetText = DebitGetText"), std::string::npos) << bytes;
      EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(bytes)), bytes);
    }

    // A fresh form with its own pipeline of the same name and an empty report.
    auto fresh = std::make_unique<TJournalForm>();
    TppDBPipeline* pipeline = NewJournalPipeline(fresh.get(), &source);
    auto* loaded = new TppReport(fresh.get());
    loaded->SetName("ppReport1");
    loaded->Template()->LoadFromStream(stream);
    EXPECT_EQ(loaded->Template()->Format(), f.format);
    EXPECT_EQ(loaded->DataPipeline(), pipeline);
    ASSERT_EQ(loaded->BandCount(), report->BandCount());
    EXPECT_PAGE_DUMP(printed, PrintedPages(loaded));
  }
}

}  // namespace templateroundtriptest
