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
const char* const kGolden =
    "object Form1: TTestForm\r\n"
    "  object Report1: TppCustomReport\r\n"
    "    object Band1: TTestBand\r\n"
    "      mmBottomOffset = 0\r\n"
    "      mmHeight = 13229\r\n"
    "      mmPrintPosition = 0\r\n"
    "      object Label1: TTestLabel\r\n"
    "        mmHeight = 4498\r\n"
    "        mmLeft = 0\r\n"
    "        mmTop = 0\r\n"
    "        mmWidth = 17198\r\n"
    "        BandType = 4\r\n"
    "      end\r\n"
    "      object Label2: TTestLabel\r\n"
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

std::unique_ptr<TComponent> NewForm() {
  auto form = std::make_unique<TTestForm>(nullptr);
  form->SetName("Form1");
  return form;
}

std::unique_ptr<TComponent> BuildLayout() {
  auto form = NewForm();
  TppCustomReport* report = NewTestReport(form.get());
  report->SetName("Report1");
  auto* band = new TTestBand(form.get());
  band->SetName("Band1");
  band->SetReport(report);
  auto* first = new TTestLabel(form.get());
  first->SetName("Label1");
  first->SetBand(band);
  auto* second = new TTestLabel(form.get());
  second->SetName("Label2");
  second->SetBand(band);
  second->SetCaption("Net pay");
  second->SetTextAlignment(taCentered);
  second->SetmmLeft(25400);
  second->SetmmTop(3000);
  return form;
}

void CheckLayout(TComponent* form) {
  auto* report = dynamic_cast<TppCustomReport*>(form->FindComponent("Report1"));
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->BandCount(), 1);
  TppBand* band = report->GetBand(0);
  EXPECT_EQ(band->Name(), "Band1");
  EXPECT_EQ(band->mmHeight(), 13229);
  ASSERT_EQ(band->GetObjectCount(), 2);
  auto* second = dynamic_cast<TTestLabel*>(band->GetObject(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Name(), "Label2");
  EXPECT_EQ(second->Band(), band);
  EXPECT_EQ(second->StoredCaption(), "Net pay");
  EXPECT_EQ(second->Alignment(), taCenter);
  EXPECT_EQ(second->mmLeft(), 25400);
  EXPECT_EQ(second->mmTop(), 3000);
  EXPECT_EQ(second->Owner(), form);
}

TEST(BandStream, TheTextFormHoldsThePseudoPropertiesInTheirOrder) {
  EnsureGuiApplication();
  RegisterEngineTestClasses();
  auto form = BuildLayout();
  EXPECT_EQ(ComponentToText(form.get()), kGolden);
}

TEST(BandStream, BothFormsReadBackToTheSameLayout) {
  EnsureGuiApplication();
  RegisterEngineTestClasses();
  auto form = BuildLayout();

  auto fromText = NewForm();
  ComponentFromText(kGolden, fromText.get());
  CheckLayout(fromText.get());
  EXPECT_EQ(ComponentToText(fromText.get()), kGolden);

  TMemoryStream binary;
  WriteComponent(binary, form.get());
  binary.SetPosition(0);
  auto fromBinary = NewForm();
  ReadComponent(binary, fromBinary.get());
  CheckLayout(fromBinary.get());
  EXPECT_EQ(ComponentToText(fromBinary.get()), kGolden);
}

TEST(BandStream, OlderAndFloatValuesAreReadAndRounded) {
  EnsureGuiApplication();
  RegisterEngineTestClasses();
  auto form = NewForm();
  ComponentFromText(
      "object Form1: TTestForm\r\n"
      "  object Report1: TppCustomReport\r\n"
      "    object Band1: TTestBand\r\n"
      "      Left = 12\r\n"
      "      Top = 40\r\n"
      "      OnPrint = Band1Print\r\n"
      "      OnSaveLineEnd = Band1LineEnd\r\n"
      "      Height = 50.4\r\n"
      "      mmBottomOffset = 20.6\r\n"
      "      object Label1: TTestLabel\r\n"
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
  auto* band = dynamic_cast<TTestBand*>(form->FindComponent("Band1"));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->mmHeight(), 50);
  EXPECT_EQ(band->mmBottomOffset(), 21);
  EXPECT_EQ(band->LegacyPrintHandler(), "Band1Print");
  auto* label = dynamic_cast<TTestLabel*>(form->FindComponent("Label1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->mmLeft(), 100);
  EXPECT_EQ(label->mmWidth(), 17198);
  EXPECT_EQ(label->Alignment(), taRightJustify);
  EXPECT_EQ(label->LegacyReportField(), "EMPNO");
  band->ConvertFromVersion(2000);
  EXPECT_EQ(band->mmHeight(), 13229);
  EXPECT_EQ(label->mmLeft(), 26458);
}

}  // namespace
