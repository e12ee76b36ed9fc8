// The export options: the option component's defaults and the writers' format option
// defaults, copies from control options and from other format options, option sets fed by
// components, and the published sets and enumerations in component streams.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/SysUtils.h"
#include "report/export/ExtraComponent.h"
#include "report/export/FormatsOptions.h"

namespace {

// Counts the Visible setter's calls, as a device-aware group that registers its device would.
class TCountingXLSControlOptions : public TXLSControlOptions {
  KOVAR_CLASS(TCountingXLSControlOptions, TXLSControlOptions)
  void SetVisible(bool Value) override {
    // Counts the call and then passes the value on, so the group behaves as before and the test
    // can tell a setter call from a direct write to the field.
    ++SetterCalls;
    inherited::SetVisible(Value);
  }
  int SetterCalls = 0;
};

class TTestOptionComponent : public TExtraComponent {
  KOVAR_CLASS(TTestOptionComponent, TExtraComponent)
  using OwnerType = TComponent;
  // Groups() is static because it runs while the base class is still to be constructed, when no
  // member of this object may be used.
  explicit TTestOptionComponent(TComponent* AOwner) : TExtraComponent(AOwner, Groups()) {}

 private:
  static TExtraControlOptionObjects Groups() {
    // Starts from the plain groups and replaces just the Excel entry with the counting one. The
    // groups are held by unique_ptr, so returning the struct passes their ownership on.
    TExtraControlOptionObjects groups = TExtraControlOptionObjects::MakePlain();
    groups.Excel = std::make_unique<TCountingXLSControlOptions>();
    return groups;
  }
};

// SetToString and GetPropText separate names with a bare comma, while component text uses a comma
// and a space. This constant therefore does not fit streamed text.
const String kAllItems = "[reText,reImage,reLine,reShape,reRTF,reBarCode,reCheckBox]";

// The Text overloads turn typed fields into the same spelling that property text has, so both
// default tests can compare strings.
String Text(bool v) { return v ? "True" : "False"; }
String Text(Integer v) { return IntToStr(v); }
// An enumerator could also convert to bool or Integer. This template is the exact match and wins,
// so pf8bit gives its name and not a number. The constraint keeps other types, such as sets, away
// from it.
template <class E>
  requires std::is_enum_v<E>
String Text(E v) {
  return GetEnumName(TypeInfo<E>(), v);
}
template <class E>
String Text(TSet<E> v) {
  // Passes the set as its bit mask. For example, reText and reLine are bits 1 and 4, so the mask 5
  // becomes "[reText,reLine]"; the last argument asks for the brackets.
  return SetToString(TypeInfo<TSet<E>>(), static_cast<Int64>(v.Bits()), true);
}

// One row of a defaults table. Both values are held as text so that flags, numbers, enumerations
// and sets fit in one list.
struct DefaultCase {
  String Property;
  String Actual;
  String Expected;
};

void ExpectDefaults(const std::vector<DefaultCase>& cases) {
  // EXPECT_EQ does not stop at the first difference, so one run reports every wrong default, each
  // with its property name.
  for (const DefaultCase& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Property;
}

class ExportOptionsTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, and the registration then serves all of its
  // tests.
  static void SetUpTestSuite() { RegisterClass(TTestOptionComponent::StaticClass()); }
};

TEST_F(ExportOptionsTest, TheComponentSetsItsDefaultsOnTheNineGroups) {
  TTestOptionComponent component(nullptr);
  std::vector<DefaultCase> cases;
  auto expect = [&](const String& path, const String& expected) {
    // Reads the value through the published property path, such as "PDF.Permissions". A field that
    // exists but is not published under that name would not satisfy the row.
    cases.push_back({path, GetPropText(&component, path), expected});
  };
  // The two web groups publish the same options with the same defaults, so one list of rows serves
  // both.
  for (const char* group : {"HTML", "XHTML"}) {
    const String g = String(group) + ".";
    expect(g + "ItemsToExport", kAllItems);
    expect(g + "BackLink", "&lt&lt");
    expect(g + "ForwardLink", "&gt&gt");
    expect(g + "ShowLinks", "True");
    expect(g + "UseTextFileName", "False");
    expect(g + "ZoomableImages", "False");
    expect(g + "Visible", "True");
    expect(g + "PixelFormat", "pf8bit");
    expect(g + "SingleFileOutput", "False");
    for (const char* text : {"BaseURL", "Author", "Description", "Keywords", "Charset",
                             "ExternalStyleSheet", "InlineStyleSheet"})
      expect(g + text, "");
  }
  expect("RTF.ItemsToExport", kAllItems);
  expect("RTF.Visible", "True");
  // Differs from the format options, where rich text goes out as an image by default;
  // FormatOptionsHaveTheWritersDefaults expects True for RTF and for PDF.
  expect("RTF.RichTextAsImage", "False");
  expect("RTF.UseTextBox", "True");
  expect("RTF.PixelFormat", "pf8bit");
  expect("RTF.PixelsPerInch", "96");
  // The three spreadsheet groups share these options; the rows after the loop are for Excel alone.
  for (const char* group : {"Lotus", "Quattro", "Excel"}) {
    const String g = String(group) + ".";
    expect(g + "ItemsToExport", kAllItems);
    expect(g + "Visible", "True");
    expect(g + "ColSpacing", "16934");
  }
  expect("Excel.RowSizing", "False");
  expect("Excel.FormatChars", "");
  expect("Excel.AutoConvertToNumber", "True");
  expect("PDF.ItemsToExport", kAllItems);
  // The component leaves Creator and Author empty, while the PDF format options start with
  // "TVarnoPrinter" in both.
  for (const char* text : {"Creator", "Title", "Author", "Keywords", "Subject", "OwnerPassword", "UserPassword"})
    expect(String("PDF.") + text, "");
  expect("PDF.FastCompression", "False");
  expect("PDF.CompressImages", "True");
  expect("PDF.ScaleImages", "True");
  expect("PDF.Visible", "True");
  expect("PDF.RichTextAsImage", "False");
  expect("PDF.RichEditPixelFormat", "pf1bit");
  expect("PDF.PixelFormat", "pf24bit");
  expect("PDF.PixelsPerInch", "96");
  // Names appear in the order of their bits, whatever order they were assigned in.
  expect("PDF.Permissions", "[ppPrint,ppModify,ppCopy,ppModifyAnnot]");
  expect("PDF.ViewerPreferences", "[]");
  expect("PDF.AutoEmbedFonts", "True");
  expect("PDF.ImageFormat", "riBitmap");
  expect("Graphic.ItemsToExport", kAllItems);
  expect("Graphic.PixelFormat", "pf8bit");
  expect("Graphic.UseTextFileName", "False");
  expect("Graphic.Visible", "True");
  expect("Graphic.PixelsPerInch", "96");
  expect("Graphic.GrayScale", "False");
  expect("DotMatrix.ItemsToExport", kAllItems);
  expect("DotMatrix.Visible", "True");
  expect("DotMatrix.CharsPerInch", "cs10CPI");
  expect("DotMatrix.LinesPerInch", "ls6LPI");
  expect("DotMatrix.Port", "LPT1");
  expect("DotMatrix.ContinousPaper", "False");
  expect("DotMatrix.PrinterType", "ptEpson");
  // This component returns an empty About, unlike TExtraOptions, whose streamed form carries a
  // product text.
  expect("About", "");
  expect("Version", "");
  ExpectDefaults(cases);
  // The font list is an object and not a text property, so it is checked by its count instead of
  // through the table.
  EXPECT_EQ(component.PDF()->FontsToEmbed()->Count(), 0);
  // Visible is set once, through the group's own setter.
  EXPECT_EQ(static_cast<TCountingXLSControlOptions*>(component.Excel())->SetterCalls, 1);
}

TEST_F(ExportOptionsTest, AboutIgnoresWhatItIsGiven) {
  TTestOptionComponent component(nullptr);
  // The assignment is accepted without an exception, which lets a form with an About line be read,
  // but the value is discarded.
  SetStrProp(&component, "About", "anything");
  EXPECT_EQ(GetStrProp(&component, "About"), "");
  // Version refuses differently from About: it is published as read-only.
  EXPECT_TRUE(GetPropInfo(&component, "Version")->ReadOnly());
}

TEST_F(ExportOptionsTest, FormatOptionsHaveTheWritersDefaults) {
  // A set made directly, with no component assigned, shows what the writers use when a program has
  // no option component.
  TExtraGlobalOptions set;
  const auto& html = *set.HTML();
  const auto& rtf = *set.RTF();
  const auto& xls = *set.XLS();
  const auto& pdf = *set.PDF();
  const auto& graphic = *set.Graphic();
  const auto& prn = *set.PRN();
  // Rows that join several texts are empty only if every part is empty, so one row covers them
  // all. WK1, WQ1 and XLS correspond to the component's Lotus, Quattro and Excel groups.
  std::vector<DefaultCase> cases = {
      {"HTML.PixelFormat", Text(html.PixelFormat), "pf8bit"},
      {"HTML.BackLink", html.BackLink, "&lt&lt"},
      {"HTML.ForwardLink", html.ForwardLink, "&gt&gt"},
      {"HTML.UseTextFileName", Text(html.UseTextFileName), "False"},
      {"HTML.ZoomableImages", Text(html.ZoomableImages), "False"},
      {"HTML.ShowLinks", Text(html.ShowLinks), "True"},
      {"HTML.SingleFileOutput", Text(html.SingleFileOutput), "False"},
      {"HTML.texts", html.BaseURL + html.Keywords + html.Description + html.Author + html.Charset +
                         html.ExternalStyleSheet + html.InlineStyleSheet, ""},
      {"XHTML.BackLink", set.XHTML()->BackLink, "&lt&lt"},
      {"XHTML.ShowLinks", Text(set.XHTML()->ShowLinks), "True"},
      {"RTF.RichTextAsImage", Text(rtf.RichTextAsImage), "True"},
      {"RTF.UseTextBox", Text(rtf.UseTextBox), "True"},
      {"RTF.PixelsPerInch", Text(rtf.PixelsPerInch), "96"},
      {"RTF.PixelFormat", Text(rtf.PixelFormat), "pf8bit"},
      {"WK1.ColSpacing", Text(set.WK1()->ColSpacing), "16934"},
      {"WQ1.ColSpacing", Text(set.WQ1()->ColSpacing), "16934"},
      {"XLS.ColSpacing", Text(xls.ColSpacing), "16934"},
      {"XLS.RowHeight", Text(xls.RowHeight), "4498"},
      {"XLS.RowSizing", Text(xls.RowSizing), "False"},
      {"XLS.FormatChars", xls.FormatChars, ""},
      {"XLS.AutoConvertToNumber", Text(xls.AutoConvertToNumber), "True"},
      {"PDF.Creator", pdf.Creator, "TVarnoPrinter"},
      {"PDF.Author", pdf.Author, "TVarnoPrinter"},
      {"PDF.texts", pdf.Title + pdf.Keywords + pdf.Subject + pdf.OwnerPassword + pdf.UserPassword, ""},
      {"PDF.FastCompression", Text(pdf.FastCompression), "False"},
      {"PDF.CompressImages", Text(pdf.CompressImages), "True"},
      {"PDF.ScaleImages", Text(pdf.ScaleImages), "True"},
      {"PDF.PixelFormat", Text(pdf.PixelFormat), "pf24bit"},
      {"PDF.RichTextAsImage", Text(pdf.RichTextAsImage), "True"},
      {"PDF.PixelsPerInch", Text(pdf.PixelsPerInch), "96"},
      {"PDF.Permissions", Text(pdf.Permissions), "[ppPrint,ppModify,ppCopy,ppModifyAnnot]"},
      {"PDF.ViewerPreferences", Text(pdf.ViewerPreferences), "[]"},
      {"PDF.AutoEmbedFonts", Text(pdf.AutoEmbedFonts), "True"},
      {"PDF.FontsToEmbed", pdf.FontsToEmbed()->Text(), ""},
      {"PDF.RichEditPixelFormat", Text(pdf.RichEditPixelFormat), "pf1bit"},
      {"PDF.ImageFormat", Text(pdf.ImageFormat), "riBitmap"},
      {"Graphic.PixelFormat", Text(graphic.PixelFormat), "pf8bit"},
      {"Graphic.UseTextFileName", Text(graphic.UseTextFileName), "False"},
      {"Graphic.PixelsPerInch", Text(graphic.PixelsPerInch), "96"},
      {"Graphic.GrayScale", Text(graphic.GrayScale), "False"},
      {"PRN.Port", prn.Port, "LPT1"},
      {"PRN.CharsPerInch", Text(prn.CharsPerInch), "cs10CPI"},
      {"PRN.LinesPerInch", Text(prn.LinesPerInch), "ls6LPI"},
      {"PRN.ContinousPaper", Text(prn.ContinousPaper), "False"},
      {"PRN.PrinterType", Text(prn.PrinterType), "ptEpson"},
  };
  // Every format, the dot-matrix one included, starts visible with every item kind.
  for (TExtraFormatOptions* o : std::initializer_list<TExtraFormatOptions*>{
           set.HTML(), set.XHTML(), set.RTF(), set.WK1(), set.WQ1(), set.XLS(), set.Graphic(), set.PDF(), set.PRN()}) {
    // ClassName labels the row, so a failure in this shared loop still tells which format it came
    // from.
    cases.push_back({o->ClassName() + ".Visible", Text(o->Visible), "True"});
    cases.push_back({o->ClassName() + ".ItemsToExport", Text(o->ItemsToExport), kAllItems});
  }
  ExpectDefaults(cases);
}

TEST_F(ExportOptionsTest, ItemKindKIsBitKMinusOne) {
  const struct {
    TReportExportType Kind;
    int ItemKind;
    std::uint64_t Bit;
  } cases[] = {{reText, 1, 1},   {reImage, 2, 2},    {reLine, 3, 4},      {reShape, 4, 8},
               {reRTF, 5, 16}, {reBarCode, 6, 32}, {reCheckBox, 7, 64}};
  // For reRTF, kind 5, the bit is 1 shifted left by 4, which is 16. An enumerator inserted or
  // moved would change the bits and break code that derives them from an item's kind number.
  for (const auto& c : cases) {
    EXPECT_EQ(TReportExportItems{c.Kind}.Bits(), c.Bit) << c.ItemKind;
    EXPECT_EQ(std::uint64_t{1} << (c.ItemKind - 1), c.Bit);
  }
  // All seven bits together: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127.
  EXPECT_EQ(AllReportExportItems.Bits(), 127u);
}

// Gives every published option of the component a value other than its default.
void ChangeEveryOption(TExtraComponent& c) {
  const TReportExportItems someItems{reText, reLine};
  // Casting to the shared value struct makes the assignment replace just that part; ItemsToExport
  // and Visible lie outside it. The values are positional, so a field added or moved in the struct
  // needs the same change here.
  for (THTMLOptionValues* html : {static_cast<THTMLOptionValues*>(c.HTML()), static_cast<THTMLOptionValues*>(c.XHTML())}) {
    *html = THTMLOptionValues{pf4bit, "<", ">", true, true, false, true, "http://b/", "k", "d", "a", "c", "x.css", "i"};
  }
  c.HTML()->ItemsToExport = someItems;
  // HTML alone is hidden. XHTML stays visible and gets another address below, so the tests can
  // tell which of the two groups a value came from.
  c.HTML()->SetVisible(false);
  c.XHTML()->BaseURL = "http://xhtml/";
  c.RTF()->ItemsToExport = someItems;
  static_cast<TRTFOptionValues&>(*c.RTF()) = {true, false, 300, pf1bit};
  // The three spreadsheet groups get different spacings so that a copy from the wrong group would
  // show up in the number.
  c.Lotus()->ColSpacing = 1000;
  c.Quattro()->ColSpacing = 2000;
  c.Excel()->ColSpacing = 3000;
  // The block assignment replaces ColSpacing as well, so the 3000 has to be repeated here.
  static_cast<TXLSOptionValues&>(*c.Excel()) = {3000, true, "$", false};
  c.Excel()->SetVisible(false);
  auto& pdf = *c.PDF();
  // Positional again, from Creator to ImageFormat. The image format is pf8bit and the rich-text
  // format pf24bit, so swapping these two fields would be noticed.
  static_cast<TPDFOptionValues&>(pdf) = {"cr", "ti", "au", "kw", "su", true, false, false, pf8bit, true, 300, "own",
                                         "usr", TPDFPermissions{ppCopy}, TPDFViewerPreferences{pvFitWindow}, false,
                                         pf24bit, riJPEG};
  // The fonts are a separate list object outside the value struct, so they have to be added on
  // their own.
  pdf.FontsToEmbed()->Add("Arial");
  pdf.FontsToEmbed()->Add("Courier New");
  static_cast<TGraphicOptionValues&>(*c.Graphic()) = {pf32bit, true, 150, true};
  static_cast<TPRNOptionValues&>(*c.DotMatrix()) = {"/dev/lp0", csCondensed, ls8LPI, true, ptNone};
  // One kind only, unlike the pair given to HTML and RTF, so a set copied from another group would
  // differ.
  c.DotMatrix()->ItemsToExport = TReportExportItems{reLine};
}

TEST_F(ExportOptionsTest, FormatOptionsCopyEveryPublishedControlOption) {
  TTestOptionComponent component(nullptr);
  ChangeEveryOption(component);
  TExtraGlobalOptions set;
  // The value 1 is neither the default 4498 nor anything a control option holds. If it survives,
  // the copy has neither written the field nor reset it.
  set.XLS()->RowHeight = 1;  // no option reaches it: it stays as it was
  // One call passes each of the component's groups to the format options that match it; the checks
  // below go through them one by one.
  set.AssignFrom(&component);

  const auto& html = *set.HTML();
  EXPECT_EQ(html.PixelFormat, pf4bit);
  EXPECT_EQ(html.BackLink + html.ForwardLink, "<>");
  EXPECT_TRUE(html.UseTextFileName && html.ZoomableImages && html.SingleFileOutput);
  EXPECT_FALSE(html.ShowLinks);
  // Joining the seven texts checks each value and its place at once. Exchanging Author and
  // Charset, for instance, would give "kdcax.cssi" after the address instead of "kdacx.cssi".
  EXPECT_EQ(html.BaseURL + html.Keywords + html.Description + html.Author + html.Charset + html.ExternalStyleSheet +
                html.InlineStyleSheet,
            "http://b/kdacx.cssi");
  EXPECT_FALSE(html.Visible);
  EXPECT_EQ(html.ItemsToExport, (TReportExportItems{reText, reLine}));
  EXPECT_EQ(set.XHTML()->BaseURL, "http://xhtml/");
  // The HTML group was hidden and the XHTML group was not, so visibility must have come from
  // XHTML's own group.
  EXPECT_TRUE(set.XHTML()->Visible);

  const auto& rtf = *set.RTF();
  EXPECT_TRUE(rtf.RichTextAsImage);
  EXPECT_FALSE(rtf.UseTextBox);
  EXPECT_EQ(rtf.PixelsPerInch, 300);
  EXPECT_EQ(rtf.PixelFormat, pf1bit);
  EXPECT_EQ(rtf.ItemsToExport, (TReportExportItems{reText, reLine}));
  // The Lotus group feeds WK1 and the Quattro group feeds WQ1; their spacings of 1000 and 2000
  // show that the two are not crossed.
  EXPECT_EQ(set.WK1()->ColSpacing, 1000);
  EXPECT_EQ(set.WQ1()->ColSpacing, 2000);

  const auto& xls = *set.XLS();
  EXPECT_EQ(xls.ColSpacing, 3000);
  EXPECT_TRUE(xls.RowSizing);
  EXPECT_EQ(xls.FormatChars, "$");
  EXPECT_FALSE(xls.AutoConvertToNumber);
  EXPECT_FALSE(xls.Visible);
  EXPECT_EQ(xls.RowHeight, 1);

  const auto& pdf = *set.PDF();
  // The parts are "cr", "ti", "au", "kw" and "su", joined in field order, so a text copied into
  // the wrong field changes the result.
  EXPECT_EQ(pdf.Creator + pdf.Title + pdf.Author + pdf.Keywords + pdf.Subject, "crtiaukwsu");
  EXPECT_TRUE(pdf.FastCompression);
  EXPECT_FALSE(pdf.CompressImages || pdf.ScaleImages || pdf.AutoEmbedFonts);
  EXPECT_EQ(pdf.PixelFormat, pf8bit);
  EXPECT_TRUE(pdf.RichTextAsImage);
  EXPECT_EQ(pdf.PixelsPerInch, 300);
  EXPECT_EQ(pdf.OwnerPassword + "/" + pdf.UserPassword, "own/usr");
  EXPECT_EQ(pdf.Permissions, TPDFPermissions{ppCopy});
  EXPECT_EQ(pdf.ViewerPreferences, TPDFViewerPreferences{pvFitWindow});
  EXPECT_EQ(pdf.RichEditPixelFormat, pf24bit);
  EXPECT_EQ(pdf.ImageFormat, riJPEG);
  EXPECT_EQ(pdf.FontsToEmbed()->Text(), "Arial\r\nCourier New\r\n");
  // The names are copied into a list of the format's own. Sharing the component's list would tie
  // the writer to an object that may be destroyed before it.
  EXPECT_NE(pdf.FontsToEmbed(), component.PDF()->FontsToEmbed());

  const auto& graphic = *set.Graphic();
  EXPECT_EQ(graphic.PixelFormat, pf32bit);
  EXPECT_TRUE(graphic.UseTextFileName && graphic.GrayScale);
  EXPECT_EQ(graphic.PixelsPerInch, 150);

  const auto& prn = *set.PRN();
  EXPECT_EQ(prn.Port, "/dev/lp0");
  EXPECT_EQ(prn.CharsPerInch, csCondensed);
  EXPECT_EQ(prn.LinesPerInch, ls8LPI);
  EXPECT_TRUE(prn.ContinousPaper);
  EXPECT_EQ(prn.PrinterType, ptNone);
  EXPECT_EQ(prn.ItemsToExport, TReportExportItems{reLine});
}

TEST_F(ExportOptionsTest, ASetCopiesAnotherSetEntryByEntry) {
  TTestOptionComponent component(nullptr);
  ChangeEveryOption(component);
  TExtraGlobalOptions changed;
  changed.AssignFrom(&component);
  // Set directly on the format options, since no control option can carry a row height.
  changed.XLS()->RowHeight = 5000;

  TExtraGlobalOptions copy;
  // AssignFrom takes another whole set as well as a component. Here each entry gets its values
  // from the entry for the same format.
  copy.AssignFrom(&changed);
  EXPECT_EQ(copy.HTML()->BaseURL, "http://b/");
  EXPECT_FALSE(copy.HTML()->Visible);
  EXPECT_EQ(copy.XHTML()->BaseURL, "http://xhtml/");
  EXPECT_EQ(copy.RTF()->PixelsPerInch, 300);
  EXPECT_EQ(copy.WK1()->ColSpacing, 1000);
  EXPECT_EQ(copy.WQ1()->ColSpacing, 2000);
  EXPECT_EQ(copy.XLS()->RowHeight, 5000);  // between format options every field is copied
  EXPECT_EQ(copy.PDF()->Permissions, TPDFPermissions{ppCopy});
  EXPECT_EQ(copy.PDF()->FontsToEmbed()->Text(), "Arial\r\nCourier New\r\n");
  EXPECT_EQ(copy.Graphic()->PixelsPerInch, 150);
  EXPECT_EQ(copy.PRN()->Port, "/dev/lp0");
}

TEST_F(ExportOptionsTest, ASourceOfAnotherFormatChangesNothing) {
  TTestOptionComponent component(nullptr);
  ChangeEveryOption(component);
  TExtraGlobalOptions other;
  other.AssignFrom(&component);

  TXLSFormatOptions xls;
  // Each source below is ignored without an exception, null included. The Lotus group and WK1 both
  // hold a spacing of 1000, so a mistaken copy would replace the 16934 expected further down.
  xls.AssignFrom(component.Lotus());   // control options of another format
  xls.AssignFrom(other.WK1());         // format options of another format
  xls.AssignFrom(&component);          // not options at all
  xls.AssignFrom(nullptr);
  EXPECT_EQ(xls.ColSpacing, 16934);
  EXPECT_TRUE(xls.Visible);
  EXPECT_EQ(xls.ItemsToExport, AllReportExportItems);

  // WK1 and WQ1 hold the same option, yet neither takes the other's.
  TWQ1FormatOptions wq1;
  // Matching goes by type and not by which fields two formats have in common: the 1000 on offer
  // must not replace the default.
  wq1.AssignFrom(component.Lotus());
  wq1.AssignFrom(other.WK1());
  EXPECT_EQ(wq1.ColSpacing, 16934);

  // The HTML options take XHTML format options (a descendant) but not XHTML control options.
  THTMLFormatOptions html;
  html.AssignFrom(component.XHTML());
  EXPECT_EQ(html.BaseURL, "");
  // Accepted because XHTML format options are themselves HTML format options, so the shared part
  // can be copied.
  html.AssignFrom(other.XHTML());
  EXPECT_EQ(html.BaseURL, "http://xhtml/");

  TExtraGlobalOptions set;
  // A single group is neither a component nor a set, so even the PDF entry stays untouched and
  // Creator does not become "cr".
  set.AssignFrom(component.PDF());
  EXPECT_EQ(set.PDF()->Creator, "TVarnoPrinter");
}

TEST_F(ExportOptionsTest, XHTMLCopiesItsHTMLPartAndItsOwn) {
  TTestOptionComponent component(nullptr);
  ChangeEveryOption(component);
  TExtraGlobalOptions other;
  other.AssignFrom(&component);

  // From XHTML control options: every published option, through the XHTML part.
  TXHTMLFormatOptions fromControl;
  // The values pass through both parts of the target: the address proves the XHTML source, and the
  // back link proves that the inherited HTML fields came along.
  fromControl.AssignFrom(component.XHTML());
  EXPECT_EQ(fromControl.BaseURL, "http://xhtml/");
  EXPECT_EQ(fromControl.BackLink, "<");

  // From plain HTML format options: the HTML part takes them.
  TXHTMLFormatOptions fromHTMLFormat;
  // Visibility is copied together with the texts: the source set took Visible = false from the
  // HTML group.
  fromHTMLFormat.AssignFrom(other.HTML());
  EXPECT_EQ(fromHTMLFormat.BaseURL, "http://b/");
  EXPECT_FALSE(fromHTMLFormat.Visible);

  // From HTML control options: the HTML part takes format options only, so nothing changes.
  TXHTMLFormatOptions fromHTMLControl;
  fromHTMLControl.AssignFrom(component.HTML());
  EXPECT_EQ(fromHTMLControl.BaseURL, "");
  EXPECT_TRUE(fromHTMLControl.Visible);
  EXPECT_EQ(fromHTMLControl.BackLink, "&lt&lt");
}

TEST_F(ExportOptionsTest, UpdateFromComponentsTakesTheLastRegisteredComponent) {
  TExtraGlobalOptions set;
  set.UpdateFromComponents();  // none registered: the defaults stay
  EXPECT_TRUE(set.PDF()->RichTextAsImage);
  EXPECT_EQ(set.PDF()->Author, "TVarnoPrinter");

  // These components have to be added to the set by hand. The set does not own them, so each is
  // removed again before it goes out of scope.
  TTestOptionComponent first(nullptr);
  TTestOptionComponent second(nullptr);
  first.Excel()->RowSizing = true;
  second.Excel()->ColSpacing = 777;
  set.AddComponent(&first);
  set.AddComponent(&second);
  set.UpdateFromComponents();
  // The last component added supplies all values and nothing is merged: the spacing comes from the
  // second, and the first's RowSizing does not show through.
  EXPECT_EQ(set.XLS()->ColSpacing, 777);
  EXPECT_FALSE(set.XLS()->RowSizing);
  EXPECT_FALSE(set.PDF()->RichTextAsImage);  // the component's default, not the writer's
  EXPECT_EQ(set.PDF()->Author, "");

  // With the second gone, the first is the last in the list, and the next update takes over its
  // values.
  set.RemoveComponent(&second);
  ASSERT_EQ(set.Components().size(), 1u);
  set.UpdateFromComponents();
  EXPECT_TRUE(set.XLS()->RowSizing);
  set.RemoveComponent(&first);
  EXPECT_TRUE(set.Components().empty());
  // With no components the update leaves the set alone; it does not return to the defaults, so
  // RowSizing stays true.
  set.UpdateFromComponents();  // the last values stay
  EXPECT_TRUE(set.XLS()->RowSizing);
}

TEST_F(ExportOptionsTest, SetsAndEnumerationsStreamByName) {
  TTestOptionComponent written(nullptr);
  // The name is written on the object line of the text, so the final comparison checks that it is
  // read back too.
  written.SetName("ExtraOptions1");
  // These are not the defaults, so the reading component, which starts with its defaults, can
  // match only by taking the values from the text.
  written.PDF()->Permissions = TPDFPermissions{ppModify, ppCopy, ppModifyAnnot};
  written.PDF()->ViewerPreferences = TPDFViewerPreferences{pvHideToolbar, pvCenterWindow};
  written.HTML()->PixelFormat = pf1bit;
  written.PDF()->FontsToEmbed()->Add("Arial");
  const String text = ComponentToText(&written);
  // Streamed sets use a comma and a space between the names, unlike the property text compared in
  // the default tests. The whole text is attached to each check for use when it fails.
  EXPECT_NE(text.find("PDF.Permissions = [ppModify, ppCopy, ppModifyAnnot]"), String::npos) << text;
  EXPECT_NE(text.find("PDF.ViewerPreferences = [pvHideToolbar, pvCenterWindow]"), String::npos) << text;
  EXPECT_NE(text.find("HTML.PixelFormat = pf1bit"), String::npos) << text;
  // This option was left at its default and is still written, so the text does not depend on a
  // later change of defaults.
  EXPECT_NE(text.find("Excel.ColSpacing = 16934"), String::npos) << text;

  TTestOptionComponent read(nullptr);
  ComponentFromText(text, &read);
  EXPECT_EQ(read.PDF()->Permissions, (TPDFPermissions{ppModify, ppCopy, ppModifyAnnot}));
  EXPECT_EQ(read.PDF()->ViewerPreferences, (TPDFViewerPreferences{pvHideToolbar, pvCenterWindow}));
  EXPECT_EQ(read.HTML()->PixelFormat, pf1bit);
  EXPECT_EQ(read.PDF()->FontsToEmbed()->Text(), "Arial\r\n");
  // Writing the copy again covers every streamed property, including those not checked one by one
  // above.
  EXPECT_EQ(ComponentToText(&read), text);
}

TEST_F(ExportOptionsTest, TheReaderRefusesAValueOutsideItsType) {
  TTestOptionComponent read(nullptr);
  // The class and the property exist, so the value is the only thing the reader can object to.
  const String text = "object ExtraOptions1: TTestOptionComponent\n  PDF.ImageFormat = riGIF\nend\n";
  try {
    ComponentFromText(text, &read);
    // FAIL records the failure and returns from the test. It normally throws nothing, so the
    // handler below does not swallow it.
    FAIL() << "an unknown image format was read";
  } catch (const Exception& e) {
    // The message must quote the refused value, which lets a user find the wrong line in a form.
    EXPECT_NE(String(e.what()).find("riGIF"), String::npos) << e.what();
  }
  // The exception came before any assignment to the option, so the default is still there.
  EXPECT_EQ(read.PDF()->ImageFormat, riBitmap);
}

}  // namespace
