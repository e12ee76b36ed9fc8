// A band with its components through the component writer and reader, in both forms: the
// published properties that differ from their defaults, then the pseudo-properties in their
// fixed order, the lengths always.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/EngineTestKit.h"

namespace {

// Written by hand from the stream rules: a fresh label stores only its lengths and band type.
const char* const kBandLayoutText =
    "object Form1: TSampleForm\r\n"
    "  object Report1: TppCustomReport\r\n"
    "    Version = '7.04'\r\n"
    "    mmColumnWidth = 0\r\n"
    "    object Band1: TSampleBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "      object Label1: TSampleLabel\r\n"
    "        mmHeight = 4498\r\n"
    "        mmLeft = 0\r\n"
    "        mmTop = 0\r\n"
    "        mmWidth = 17198\r\n"
    "        BandType = 4\r\n"
    "      end\r\n"
    "      object Label2: TSampleLabel\r\n"
    "        Caption = 'Net pay'\r\n"
    "        TextAlignment = taCentered\r\n"
    "        mmHeight = 4498\r\n"
    "        mmLeft = 25400\r\n"
    "        mmTop = 3000\r\n"
    "        mmWidth = 17198\r\n"
    "        BandType = 4\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Makes the bare root that the texts call Form1. It serves both for building a layout in code and
// as the target of a read, which fills a form that already exists.
std::unique_ptr<TComponent> NewSampleForm() {
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  return form;
}

// Builds in code the layout that kBandLayoutText spells out. The form is passed as owner to every
// component, so the raw pointers need no delete here. Properties left alone stay at their
// defaults, which is what keeps them out of the text.
std::unique_ptr<TComponent> BuildSampleLayout() {
  auto form = NewSampleForm();
  TppCustomReport* report = NewSampleReport(form.get());
  report->SetName("Report1");
  auto* band = new TSampleBand(form.get());
  band->SetName("Band1");
  band->SetReport(report);
  auto* first = new TSampleLabel(form.get());
  first->SetName("Label1");
  // The order of the SetBand calls is the order in the band's component list, so Label1 must join
  // before Label2 for the text to match and for GetObject(1) to be Label2.
  first->SetBand(band);
  auto* second = new TSampleLabel(form.get());
  second->SetName("Label2");
  second->SetBand(band);
  // These two values differ from the defaults and so give Label2 its Caption and TextAlignment
  // lines; Label1, which sets neither, has none.
  second->SetCaption("Net pay");
  second->SetTextAlignment(taCentered);
  second->SetmmLeft(25400);
  second->SetmmTop(3000);
  return form;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller still goes
// on to its text comparison. The function must return void for ASSERT to compile.
void CheckSampleLayout(TComponent* form) {
  auto* report = dynamic_cast<TppCustomReport*>(form->FindComponent("Report1"));
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->BandCount(), 1);
  TppBand* band = report->GetBand(0);
  EXPECT_EQ(band->Name(), "Band1");
  EXPECT_EQ(band->mmHeight(), 13229);
  ASSERT_EQ(band->GetObjectCount(), 2);
  auto* second = dynamic_cast<TSampleLabel*>(band->GetObject(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Name(), "Label2");
  EXPECT_EQ(second->Band(), band);
  EXPECT_EQ(second->StoredCaption(), "Net pay");
  // The alignment is set and streamed as taCentered under TextAlignment, but the label reports it
  // here as taCenter.
  EXPECT_EQ(second->Alignment(), taCenter);
  EXPECT_EQ(second->mmLeft(), 25400);
  EXPECT_EQ(second->mmTop(), 3000);
  // A component that was read belongs to the form at the root, not to the band it sits in, just as
  // in the layout built by hand.
  EXPECT_EQ(second->Owner(), form);
}

TEST(BandStream, TheTextFormHoldsThePseudoPropertiesInTheirOrder) {
  EnsureGuiApplication();
  RegisterSampleReportClasses();
  auto form = BuildSampleLayout();
  // The comparison is exact, so the order of the properties, the indentation and the CRLF line
  // ends all count.
  EXPECT_EQ(ComponentToText(form.get()), kBandLayoutText);
}

// The text goes through a form and back to text; the form built in code goes through the binary
// stream into a second form. Both results are held against the same text, so a value lost by
// either reader shows up.
TEST(BandStream, BothFormsReadBackToTheSameLayout) {
  EnsureGuiApplication();
  RegisterSampleReportClasses();
  auto form = BuildSampleLayout();

  auto fromText = NewSampleForm();
  ComponentFromText(kBandLayoutText, fromText.get());
  CheckSampleLayout(fromText.get());
  EXPECT_EQ(ComponentToText(fromText.get()), kBandLayoutText);

  TMemoryStream binary;
  WriteComponent(binary, form.get());
  // Writing leaves the position at the end of the stream; reading has to start again at the first
  // byte.
  binary.SetPosition(0);
  auto fromBinary = NewSampleForm();
  ReadComponent(binary, fromBinary.get());
  CheckSampleLayout(fromBinary.get());
  EXPECT_EQ(ComponentToText(fromBinary.get()), kBandLayoutText);
}

// Reads a layout with property names and fractional numbers of older versions, then upgrades it.
// The first checks see the values as read, rounded but not yet converted; those after
// ConvertFromVersion see them in thousandths of a millimetre.
TEST(BandStream, OlderAndFloatValuesAreReadAndRounded) {
  EnsureGuiApplication();
  RegisterSampleReportClasses();
  auto form = NewSampleForm();
  ComponentFromText(
      "object Form1: TSampleForm\r\n"
      "  object Report1: TppCustomReport\r\n"
      "    Version = '7.04'\r\n"
      "    object Band1: TSampleBand\r\n"
      "      Left = 12\r\n"
      "      Top = 40\r\n"
      "      OnPrint = Band1Print\r\n"
      "      OnSaveLineEnd = Band1LineEnd\r\n"
      "      Height = 50.4\r\n"
      "      mmBottomOffset = 20.6\r\n"
      "      object Label1: TSampleLabel\r\n"
      "        Left = 100\r\n"
      "        Alignment = taRightJustify\r\n"
      "        ReportField = 'EMPNO'\r\n"
      "        ParentDataSource = True\r\n"
      "        mmWidth = 17197.7\r\n"
      "      end\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n",
      form.get());
  auto* band = dynamic_cast<TSampleBand*>(form->FindComponent("Band1"));
  ASSERT_NE(band, nullptr);
  // Height = 50.4 is rounded to 50 and put into mmHeight as it is, still a count of pixels. In the
  // same way 20.6 becomes 21 and the label's width 17197.7 becomes 17198.
  EXPECT_EQ(band->mmHeight(), 50);
  EXPECT_EQ(band->mmBottomOffset(), 21);
  // Until the upgrade the old handler is kept only as the name found in the text.
  EXPECT_EQ(band->LegacyPrintHandler(), "Band1Print");
  auto* label = dynamic_cast<TSampleLabel*>(form->FindComponent("Label1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->mmLeft(), 100);
  EXPECT_EQ(label->mmWidth(), 17198);
  EXPECT_EQ(label->Alignment(), taRightJustify);
  EXPECT_EQ(label->LegacyReportField(), "EMPNO");
  // The call on the band converts its label too. At 96 pixels per inch, 50 pixels are 50 * 25400 /
  // 96 = 13229 and 100 pixels are 26458.
  band->ConvertFromVersion(1000);
  EXPECT_EQ(band->mmHeight(), 13229);
  EXPECT_EQ(label->mmLeft(), 26458);
  EXPECT_EQ(label->UserName(), "Label1");
  // The handler of the old print event becomes BeforePrint.
  band->DoBeforePrint();
  // The cast holds because NewSampleForm makes a TSampleForm. Its printedBy shows that the handler
  // ran and which band it was given.
  EXPECT_EQ(static_cast<TSampleForm*>(form.get())->printedBy, band);
}

TEST(BandStream, AnOldPrintHandlerBindsOnlyWithTheRightSignature) {
  EnsureGuiApplication();
  RegisterSampleReportClasses();
  auto form = NewSampleForm();
  ComponentFromText(
      "object Form1: TSampleForm\r\n"
      "  object Report1: TppCustomReport\r\n"
      "    Version = '7.04'\r\n"
      "    object Band1: TSampleBand\r\n"
      "      OnPrint = Band1Resize\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n",
      form.get());
  auto* band = dynamic_cast<TppBand*>(form->FindComponent("Band1"));
  ASSERT_NE(band, nullptr);
  // The upgrade is the step that turns an OnPrint name into BeforePrint, as the test above shows
  // with Band1Print. Without this call the event would be unassigned anyway and the check below
  // would prove nothing.
  band->ConvertFromVersion(1000);
  EXPECT_FALSE(band->BeforePrint.Assigned());
}

}  // namespace

namespace {

// The stored orders are 2, 0, 7 and 1. With four variables the places run from 0 to 3, so 7 is out
// of range. No upgrade is called: the read alone has to sort them.
TEST(BandStream, VariablesAreReadBackInTheirCalculationOrder) {
  EnsureGuiApplication();
  RegisterSampleReportClasses();
  auto form = NewSampleForm();
  ComponentFromText(
      "object Form1: TSampleForm\r\n"
      "  object Report1: TppCustomReport\r\n"
      "    Version = '7.04'\r\n"
      "    object Band1: TSampleBand\r\n"
      "      object First: TSampleVariable\r\n"
      "        CalcOrder = 2\r\n"
      "      end\r\n"
      "      object Second: TSampleVariable\r\n"
      "        CalcOrder = 0\r\n"
      "      end\r\n"
      "      object Third: TSampleVariable\r\n"
      "        CalcOrder = 7\r\n"
      "      end\r\n"
      "      object Fourth: TSampleVariable\r\n"
      "        CalcOrder = 1\r\n"
      "      end\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n",
      form.get());
  auto* band = dynamic_cast<TppBand*>(form->FindComponent("Band1"));
  ASSERT_NE(band, nullptr);
  ASSERT_EQ(band->GetVariableCount(), 4);
  // Those with an order in range take their places; one out of range keeps its own after them.
  EXPECT_EQ(band->GetVariable(0)->Name(), "Second");
  // Fourth comes last in the text but holds order 1, so it moves ahead of First, which holds 2.
  EXPECT_EQ(band->GetVariable(1)->Name(), "Fourth");
  EXPECT_EQ(band->GetVariable(2)->Name(), "First");
  EXPECT_EQ(band->GetVariable(3)->Name(), "Third");
  // The component list keeps the stored order.
  EXPECT_EQ(band->GetObject(0)->Name(), "First");
}

}  // namespace
