// The options through real jobs: which values a writer holds at the start of its document with
// and without option components, and the option component streamed on a form.
#include <gtest/gtest.h>

#include "report/foundation/ReportErrors.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportFormats.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// A form in text form that carries the option component.
class TExportOptionsForm : public TComponent {
  KOVAR_CLASS(TExportOptionsForm, TComponent)
  using OwnerType = TComponent;
  explicit TExportOptionsForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    // Passes on the components that Root owns, which is how the option component gets into the
    // form's text when the form itself is the root.
    for (int i = 0; i < ComponentCount(); ++i)
      if (Components(i)->Owner() == Root) Proc(Components(i));
  }
};

// The dot-matrix writer with the item kinds WriteItems sees.
class TKindRecordingPRNFormat : public TPRNFormat {
  KOVAR_CLASS(TKindRecordingPRNFormat, TPRNFormat)
  void WriteItems(TReportItemList& List) override {
    // The base WriteItems is not called, so the items are noted here instead of being written out.
    // Kinds grows with every call and is not cleared between pages.
    for (int i = 0; i < List.Count(); ++i) Kinds.push_back(List.Item(i)->Kind);
  }
  std::vector<Byte> Kinds;
};

class TKindRecordingPRNDevice : public TPRNDevice {
  KOVAR_CLASS(TKindRecordingPRNDevice, TPRNDevice)
  explicit TKindRecordingPRNDevice(TComponent* aOwner) : TPRNDevice(aOwner) {
    // Installs the recording writer in the constructor. The unchecked cast in Kinds() relies on
    // this writer staying in place.
    SetFormat(std::make_unique<TKindRecordingPRNFormat>());
  }
  const std::vector<Byte>& Kinds() const { return static_cast<TKindRecordingPRNFormat*>(Format())->Kinds; }
};

// Every group at its default, as a form stores the component: every value but empty texts.
const char* const kDefaultOptionsText = R"(object Form1: TExportOptionsForm
  object ExtraOptions1: TExtraOptions
    About = 'Kovar Report Export 1.0'
    HTML.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    HTML.BackLink = '&lt&lt'
    HTML.ForwardLink = '&gt&gt'
    HTML.ShowLinks = True
    HTML.UseTextFileName = False
    HTML.ZoomableImages = False
    HTML.Visible = True
    HTML.PixelFormat = pf8bit
    HTML.SingleFileOutput = False
    XHTML.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    XHTML.BackLink = '&lt&lt'
    XHTML.ForwardLink = '&gt&gt'
    XHTML.ShowLinks = True
    XHTML.UseTextFileName = False
    XHTML.ZoomableImages = False
    XHTML.Visible = True
    XHTML.PixelFormat = pf8bit
    XHTML.SingleFileOutput = False
    RTF.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    RTF.Visible = True
    RTF.RichTextAsImage = False
    RTF.UseTextBox = True
    RTF.PixelFormat = pf8bit
    RTF.PixelsPerInch = 96
    Lotus.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Lotus.Visible = True
    Lotus.ColSpacing = 16934
    Quattro.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Quattro.Visible = True
    Quattro.ColSpacing = 16934
    Excel.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Excel.Visible = True
    Excel.ColSpacing = 16934
    Excel.RowSizing = False
    Excel.AutoConvertToNumber = True
    Graphic.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    Graphic.PixelFormat = pf8bit
    Graphic.UseTextFileName = False
    Graphic.Visible = True
    Graphic.PixelsPerInch = 96
    Graphic.GrayScale = False
    PDF.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    PDF.FastCompression = False
    PDF.CompressImages = True
    PDF.ScaleImages = True
    PDF.Visible = True
    PDF.RichTextAsImage = False
    PDF.RichEditPixelFormat = pf1bit
    PDF.PixelFormat = pf24bit
    PDF.PixelsPerInch = 96
    PDF.Permissions = [ppPrint, ppModify, ppCopy, ppModifyAnnot]
    PDF.ViewerPreferences = []
    PDF.AutoEmbedFonts = True
    PDF.ImageFormat = riBitmap
    DotMatrix.ItemsToExport = [reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox]
    DotMatrix.Visible = True
    DotMatrix.CharsPerInch = cs10CPI
    DotMatrix.LinesPerInch = ls6LPI
    DotMatrix.Port = 'LPT1'
    DotMatrix.ContinousPaper = False
    DotMatrix.PrinterType = ptEpson
  end
end
)";

// The writer ends lines with CR LF.
String WithoutCR(String text) {
  // The expected text is a raw literal with bare line feeds, so carriage returns are taken out of
  // a by-value copy before the two are compared.
  std::erase(text, '\r');
  return text;
}

class ExportOptionsJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    // A fresh global set: the values a component left must not leak into the next test.
    UnregisterExportDevices();
    // Registering again after the removal above gives each test a set with the writers' own
    // defaults, whatever an earlier test or suite assigned.
    RegisterExportDevices();
    RegisterClass(TExportOptionsForm::StaticClass());
  }
  // The values the components left stay in the global set: a fresh one for the tests after.
  void TearDown() override {
    UnregisterExportDevices();
    RegisterExportDevices();
  }

  // Starts a job on the device, so that its writer has begun its document.
  template <class Device>
  std::unique_ptr<Device> Started(const std::string& name) {
    auto device = std::make_unique<Device>(nullptr);
    // The file name has to be in place before StartJob. Option components must also have their
    // values by then, because the tests read the writer's options as they stand once the job has
    // begun.
    device->SetFileName(folder_.File(name));
    device->StartJob();
    // The job is handed back still open. A caller can send pages and end it, or just let the
    // device go after reading the options.
    return device;
  }
  static TPDFFormatOptions& PDFOf(TppDevice& device) {
    // Both casts are unchecked, so the device must be one whose format is a TPDFFormat. The
    // reference points into that writer and is valid only as long as the device lives.
    return *static_cast<TPDFFormat*>(static_cast<TExtraDevice&>(device).Format())->Options();
  }

  TFixtureFolder folder_{"export-options"};
};

TEST_F(ExportOptionsJobTest, WithoutAComponentTheWriterKeepsItsOwnDefaults) {
  auto device = Started<TPDFDevice>("plain.pdf");
  const TPDFFormatOptions& pdf = PDFOf(*device);
  // The writer alone draws rich text as an image and names itself as creator and author. The
  // option component has other defaults for all three, which the second half of the test shows.
  EXPECT_TRUE(pdf.RichTextAsImage);
  EXPECT_EQ(pdf.Creator, "TVarnoPrinter");
  EXPECT_EQ(pdf.Author, "TVarnoPrinter");
  EXPECT_THROW(device->EndJob(), EPrintError);  // no page was output

  // Constructing the component is enough for the next job to use it; nothing here links it to a
  // device.
  TExtraOptions component(nullptr);
  auto withComponent = Started<TPDFDevice>("component.pdf");
  EXPECT_FALSE(PDFOf(*withComponent).RichTextAsImage);
  // An empty text in the component counts as a value: it replaces the writer's "TVarnoPrinter"
  // instead of leaving it alone.
  EXPECT_EQ(PDFOf(*withComponent).Creator, "");
  EXPECT_EQ(PDFOf(*withComponent).Author, "");
}

TEST_F(ExportOptionsJobTest, TheComponentsOptionsReachTheirWriters) {
  TExtraOptions component(nullptr);
  // Every value is set before the first job starts, and one component then feeds four different
  // writers. HTML and XHTML get different addresses so that a mix-up of the two groups would show.
  component.Excel()->RowSizing = true;
  component.HTML()->SingleFileOutput = true;
  component.HTML()->BaseURL = "http://intranet/journal/";
  component.XHTML()->SingleFileOutput = true;
  component.XHTML()->BaseURL = "http://intranet/xhtml/";
  component.DotMatrix()->ContinousPaper = true;
  // Takes bit 1 out of the full set of 127, leaving 126: every kind except text.
  component.DotMatrix()->ItemsToExport = AllReportExportItems - TReportExportItems{reText};

  auto xls = Started<TXLSDevice>("journal.xls");
  EXPECT_TRUE(static_cast<TXLSFormat*>(xls->Format())->Options()->RowSizing);
  // The component has no row height, so the writer's own 4498 remains although the other Excel
  // options were copied.
  EXPECT_EQ(static_cast<TXLSFormat*>(xls->Format())->Options()->RowHeight, 4498);
  auto html = Started<THTMLDevice>("journal.htm");
  EXPECT_TRUE(static_cast<THTMLFormat*>(html->Format())->Options()->SingleFileOutput);
  EXPECT_EQ(static_cast<THTMLFormat*>(html->Format())->Options()->BaseURL, "http://intranet/journal/");
  auto xhtml = Started<TXHTMLDevice>("journal.xhtml");
  // The XHTML writer's options are read through XHTMLOptions(), which must hold the XHTML group's
  // address and not the HTML group's.
  EXPECT_TRUE(static_cast<TXHTMLFormat*>(xhtml->Format())->XHTMLOptions()->SingleFileOutput);
  EXPECT_EQ(static_cast<TXHTMLFormat*>(xhtml->Format())->XHTMLOptions()->BaseURL, "http://intranet/xhtml/");

  // Without reText in the dot-matrix items, every text reaches WriteItems dropped.
  auto prn = Started<TKindRecordingPRNDevice>("journal.prn");
  EXPECT_TRUE(static_cast<TPRNFormat*>(prn->Format())->Options()->ContinousPaper);
  TppPage page(nullptr);
  page.SetFinal(true);
  devicetest::AddText(page, 10000, 10000, 60000, "Gross pay");
  devicetest::AddText(page, 10000, 20000, 60000, "Net pay");
  // A shape is still among the kinds to export, so it acts as the control beside the two texts.
  devicetest::AddCommand<TppDrawShape>(page, 10000, 30000, 20000, 20000);
  prn->ReceivePage(&page);
  prn->EndJob();
  // Dropped items are not removed from the list. They keep their places with the kind rkDropped,
  // so three commands give three entries and the shape stays third.
  EXPECT_EQ(prn->Kinds(), (std::vector<Byte>{rkDropped, rkDropped, rkShape}));
}

TEST_F(ExportOptionsJobTest, TheLaterComponentWinsAndItsValuesOutliveIt) {
  {
    // Both components are alive when the job starts, and the one constructed later supplies the
    // values. The block ends their lives before the next job.
    TExtraOptions first(nullptr);
    first.PDF()->Author = "First";
    TExtraOptions second(nullptr);
    second.PDF()->Author = "Second";
    second.PDF()->UserPassword = "secret";
    // The temporary device lives until the comparison is done, so the reference returned by PDFOf
    // is still valid when it is read.
    EXPECT_EQ(PDFOf(*Started<TPDFDevice>("two.pdf")).Author, "Second");
  }
  // Kept as designed: a later export without a component uses the last values, password too.
  auto after = Started<TPDFDevice>("after.pdf");
  // Both components are gone by now, yet the new writer gets "Second" and not "TVarnoPrinter",
  // because the global set keeps what was last copied into it.
  EXPECT_EQ(PDFOf(*after).Author, "Second");
  EXPECT_EQ(PDFOf(*after).UserPassword, "secret");
}

TEST_F(ExportOptionsJobTest, TheComponentStreamsOnAFormAndBackIdentically) {
  TExportOptionsForm form;
  ComponentFromText(kDefaultOptionsText, &form);
  // The assertions on the count and on the cast stop the test before a missing or wrongly typed
  // component is used.
  ASSERT_EQ(form.ComponentCount(), 1);
  auto* options = dynamic_cast<TExtraOptions*>(form.Components(0));
  ASSERT_NE(options, nullptr);
  // Reading and writing back must give the same text, which fixes the order of the properties as
  // well as their values. Empty texts such as PDF.Creator are left out when writing, so the
  // literal has no lines for them.
  EXPECT_EQ(WithoutCR(ComponentToText(&form)), kDefaultOptionsText);

  // Font lines and a permission set without ppPrint survive the round trip.
  options->PDF()->FontsToEmbed()->Add("Arial");
  options->PDF()->FontsToEmbed()->Add("Courier New");
  // The default set includes ppPrint. If the reader added the names it finds to the defaults
  // instead of replacing them, ppPrint would return in the copy and the check below would fail.
  options->PDF()->Permissions = TPDFPermissions{ppModify, ppCopy};
  const String text = ComponentToText(&form);
  TExportOptionsForm read;
  ComponentFromText(text, &read);
  auto* readOptions = dynamic_cast<TExtraOptions*>(read.Components(0));
  ASSERT_NE(readOptions, nullptr);
  // Text() ends each entry with CR LF, the last one included, so two fonts give two line ends.
  EXPECT_EQ(readOptions->PDF()->FontsToEmbed()->Text(), "Arial\r\nCourier New\r\n");
  EXPECT_EQ(readOptions->PDF()->Permissions, (TPDFPermissions{ppModify, ppCopy}));
  // Both texts come from the same writer and have the same line ends, so they are compared without
  // WithoutCR.
  EXPECT_EQ(ComponentToText(&read), text);
}

}  // namespace
