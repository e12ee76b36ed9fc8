// The export unit's registration: the nine device classes in their order with their texts,
// the print dialog's file choices, and the Visible options that add and remove a device.
#include <gtest/gtest.h>

#include "platform/gui/Application.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportDevices.h"
#include "report/export/ExportFormats.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/ReportPrinter.h"

namespace {

// One expected row per device. Ext, Filter and Description are compared with the texts registered
// for the class, while WriterExt is compared with the extension that the writer inside a new
// device answers, so the two sources are checked apart even where they agree.
struct DeviceCase {
  TClass Class;
  const char* Name;
  const char* Ext;
  const char* Filter;
  const char* Description;
  const char* WriterExt;
};

// The order of the rows is itself an expected value: the first test compares the names, top to
// bottom, with the registry's list. A device registered at another place needs its row moved to
// match.
const DeviceCase kDevices[] = {
    {TWK1Device::StaticClass(), "LotusFile", "WK1", "123 files|*.WK1|All files|*.*", "Lotus File", "WK1"},
    {TWQ1Device::StaticClass(), "QuattroFile", "WQ1", "Quattro files|*.WQ1|All files|*.*", "Quattro File", "WQ1"},
    {TXLSDevice::StaticClass(), "ExcelFile", "XLS", "Excel files|*.XLS|All files|*.*", "Excel File", "XLS"},
    {TGraphicDevice::StaticClass(), "GraphicFile", "BMP",
     "BMP files|*.BMP|JPEG files|*.JPG|TIFF files|*.TIF|WMF files|*.WMF", "Graphic File", "BMP"},
    {THTMLDevice::StaticClass(), "HTMLFile", "HTM", "HTML files|*.HTM|All files|*.*", "HTML File", "HTM"},
    {TXHTMLDevice::StaticClass(), "XHTMLFile", "HTM", "XHTML files|*.HTM|All files|*.*", "XHTML File", "HTM"},
    {TRTFDevice::StaticClass(), "RTFFile", "RTF", "RTF files|*.RTF|All files|*.*", "RTF File", "RTF"},
    {TPDFDevice::StaticClass(), "PDFFile", "PDF", "PDF files|*.PDF|All files|*.*", "PDF File", "PDF"},
    {TPRNDevice::StaticClass(), "PrinterFile", "PRN", "Printer File|*.PRN|All files|*.*", "Printer File", "PRN"},
};

// The export devices the registry lists, in its order.
std::vector<String> RegisteredExportNames() {
  // The registry fills the list with device names and keeps the class of each in the object slot
  // beside it, hence the cast back to TClass. Devices not derived from TExtraDevice are dropped,
  // so they cannot disturb the comparisons of order.
  TStringList list;
  ppGetDeviceClasses(list);
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i)
    if (reinterpret_cast<TClass>(list.Objects(i))->InheritsFrom(TExtraDevice::StaticClass())) names.push_back(list[i]);
  return names;
}

// There is no TearDown: a test may leave devices moved to the end of the list, and the next SetUp
// restores the order by unregistering and registering everything.
class ExportDeviceRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    // A fresh unit, so that the order is the start's and not what earlier tests left.
    UnregisterExportDevices();
    RegisterExportDevices();
  }
};

TEST_F(ExportDeviceRegistrationTest, TheUnitRegistersTheNineDevicesInOrderWithTheirTexts) {
  std::vector<String> expected;
  for (const DeviceCase& d : kDevices) expected.push_back(d.Name);
  // Comparing whole vectors catches a missing, an additional, a repeated and a misplaced device at
  // once.
  EXPECT_EQ(RegisteredExportNames(), expected);
  ASSERT_NE(ExtraDevicesOptions(), nullptr);

  for (const DeviceCase& d : kDevices) {
    SCOPED_TRACE(d.Name);
    EXPECT_EQ(ppGetDeviceClass(UpperCase(d.Name)), d.Class);  // case ignored
    const TppDeviceClassTexts texts = ppGetDeviceClassTexts(d.Class);
    ASSERT_NE(texts.DeviceDescription, nullptr);
    EXPECT_EQ(texts.DefaultExt(), d.Ext);
    EXPECT_EQ(texts.DefaultExtFilter(), d.Filter);
    EXPECT_EQ(texts.DeviceDescription(3), d.Description);
    // Each device owns one writer of its format.
    std::unique_ptr<TExtraDevice> device(static_cast<TExtraDevice*>(d.Class->NewInstance(nullptr)));
    ASSERT_NE(device->Format(), nullptr);
    EXPECT_EQ(device->Format()->DefaultExtension(), d.WriterExt);
  }
  // HTMLFile and XHTMLFile both answer HTM as their writer's extension, so the loop above cannot
  // tell their writers apart; the writer's class can.
  std::unique_ptr<TXHTMLDevice> xhtml(new TXHTMLDevice(nullptr));
  EXPECT_EQ(xhtml->Format()->ClassType(), TXHTMLFormat::StaticClass());

  // Unregistering takes away the global option set along with the devices, so a pointer got from
  // ExtraDevicesOptions before this call must not be used after it.
  UnregisterExportDevices();
  EXPECT_TRUE(RegisteredExportNames().empty());
  EXPECT_EQ(ExtraDevicesOptions(), nullptr);
  EXPECT_EQ(ppGetDeviceClass("PDFFile"), nullptr);
  // Puts the devices back for tests outside this fixture, which do not run its SetUp.
  RegisterExportDevices();
}

TEST_F(ExportDeviceRegistrationTest, ThePrintDialogOffersTheNineDescriptions) {
  // Declared before the dialog, which holds its address, so that it is destroyed after it.
  TppPrinter printer;
  TppPrintDialog dialog(nullptr);
  dialog.Printer = &printer;
  dialog.DeviceType = "PDFFile";
  dialog.AllowPrintToFile = true;
  dialog.TextFileName = "/tmp/journal.pdf";
  // A file device without texts of its own is offered under its device name.
  ppRegisterDeviceClass<exporttest::TRecordingExportDevice>();
  std::vector<String> offered;
  String filter;
  bool shown = false;
  // The responder has to be in place before ShowModal, since it runs while the dialog is open. It
  // copies the entries and the filter into locals for the checks below, and its cancel result lets
  // ShowModal return.
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Subject != &dialog) return;
    shown = true;
    TStrings& items = *dialog.cbxPrintToFileTypes->Items();
    for (int i = 0; i < items.Count(); ++i) offered.push_back(items[i]);
    filter = dialog.SaveDialog1->Filter();
    dialog.SetModalResult(mrCancel);
  });
  dialog.ShowModal();
  // Comes before the first ASSERT, which would leave the test on failure and skip this, keeping
  // the recording device registered for later tests.
  ppUnregisterDeviceClass(exporttest::TRecordingExportDevice::StaticClass());
  ASSERT_TRUE(shown);
  EXPECT_NE(std::find(offered.begin(), offered.end(), String("RecordingExport")), offered.end());
  for (const DeviceCase& d : kDevices)
    EXPECT_NE(std::find(offered.begin(), offered.end(), String(d.Description)), offered.end()) << d.Description;
  // The chosen type selects its own entry and filter.
  EXPECT_EQ(filter, "PDF files|*.PDF|All files|*.*");
}

TEST_F(ExportDeviceRegistrationTest, VisibleAddsAndRemovesItsDeviceOnlyOnAChange) {
  TExtraOptions options(nullptr);
  ASSERT_EQ(ppGetDeviceClass("ExcelFile"), TXLSDevice::StaticClass());
  options.Excel()->SetVisible(false);
  EXPECT_EQ(ppGetDeviceClass("ExcelFile"), nullptr);
  auto names = RegisteredExportNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "ExcelFile"), 0);
  options.Excel()->SetVisible(true);
  EXPECT_EQ(ppGetDeviceClass("ExcelFile"), TXLSDevice::StaticClass());
  // Listed once, at the end, however often the same value is set.
  ppUnregisterDeviceClass(TXLSDevice::StaticClass());
  // Visible is already true from the call above, while the device was taken out of the registry
  // directly. Setting true again is no change, so the lookup must still find nothing.
  options.Excel()->SetVisible(true);
  EXPECT_EQ(ppGetDeviceClass("ExcelFile"), nullptr) << "an unchanged value registered again";
  // Going to false and back to true makes a real change, which registers the device once more.
  // Registration appends: ExcelFile, third in kDevices, now stands behind PrinterFile.
  options.Excel()->SetVisible(false);
  options.Excel()->SetVisible(true);
  names = RegisteredExportNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "ExcelFile"), 1);
  EXPECT_EQ(names.back(), "ExcelFile");

  // The global set's device options do the same for their format.
  TExtraDevicesOptions& global = *ExtraDevicesOptions();
  global.PDF()->SetVisibleOption(false);
  EXPECT_EQ(ppGetDeviceClass("PDFFile"), nullptr);
  global.PDF()->SetVisibleOption(true);
  EXPECT_EQ(ppGetDeviceClass("PDFFile"), TPDFDevice::StaticClass());
}

TEST_F(ExportDeviceRegistrationTest, TheOptionComponentRegistersWithTheGlobalSetWhileItLives) {
  TExtraDevicesOptions& global = *ExtraDevicesOptions();
  {
    TExtraOptions first(nullptr);
    TExtraOptions second(nullptr);
    // The components are compared by address and in order of construction. The exact match also
    // requires that nothing else is registered with the set.
    EXPECT_EQ(global.Components(), (std::vector<TExtraComponent*>{&first, &second}));
    EXPECT_FALSE(first.About().empty());
    EXPECT_EQ(GetStrProp(&first, "Version"), first.About());
    EXPECT_EQ(first.Excel()->ClassType(), TXLSDeviceControlOptions::StaticClass());
  }
  // Both components were destroyed at the end of the block, and each must have taken itself out of
  // the set, which would otherwise keep dangling pointers.
  EXPECT_TRUE(global.Components().empty());
}

}  // namespace
