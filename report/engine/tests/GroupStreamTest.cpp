// A group in a layout: the thresholds and the pipeline by name written beside the published
// properties, and older layouts brought to today's meaning when they load.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/engine/tests/SmallReportLayout.h"

namespace {

// Builds a layout with one report in inches and one group, loads it into the form and returns the
// report, or null if it is not found. The group properties are inserted as they are, so each must
// be a complete line with its own line ending. The form owns all that is loaded and must outlive
// the returned pointer.
TppReport* LoadedReport(TComponent* form, const String& aGroupProperties, const String& aVersion) {
  ComponentFromText(
      "object Form1: TSampleForm\r\n"
      "  object ppReport1: TppReport\r\n"
      "    Units = utInches\r\n"
      "    Version = '" + aVersion + "'\r\n"
      "    object ppGroup1: TppGroup\r\n" + aGroupProperties +
      "    end\r\n"
      "  end\r\n"
      "end\r\n",
      form);
  return dynamic_cast<TppReport*>(form->FindComponent("ppReport1"));
}

TEST(GroupStream, OlderLayoutsTakeTheirSettingsFromTheFormerProperties) {
  PrepareStreaming();
  struct Case {
    const char* version;
    const char* properties;
    const char* breakName;
    // The value -1 marks the case whose page and column thresholds differ; they are checked
    // separately below.
    Integer threshold;
    bool newColumn;
    bool reprint;
  };
  // Thresholds are stored in thousandths of a millimetre, so 1 inch becomes 25400 and 0.5 inch
  // becomes 12700. In the first case NewPage also switches on NewColumn, which the 7.04 layout
  // does not do. A missing reprint flag means false in the older layouts but true in the 7.04 one.
  const Case cases[] = {
      // Before 2.097 one threshold and one reprint flag served page and column alike.
      {"2.096",
       "      BreakName = 'CODE'\r\n      NewPage = True\r\n      NewPageThreshold = 1.000000000000000000\r\n"
       "      ReprintOnSubsequent = True\r\n      Left = 3\r\n      Top = 4\r\n",
       "CODE", 25400, true, true},
      {"2.096", "      NewPageThreshold = 0.500000000000000000\r\n", "", 12700, false, false},
      // Before 1.27 the break field had another name.
      {"1.20", "      FieldName = 'ACCOUNT'\r\n", "ACCOUNT", 0, false, false},
      // Today's layouts keep what they say.
      {"7.04", "      BreakName = 'CODE'\r\n      NewPage = True\r\n      mmNewPageThreshold = 5000\r\n", "CODE", -1,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.properties);
    auto form = std::make_unique<TSampleForm>(nullptr);
    form->SetName("Form1");
    TppReport* report = LoadedReport(form.get(), c.properties, c.version);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->GetGroupCount(), 1);
    TppGroup* group = report->GetGroup(0);
    EXPECT_EQ(group->BreakName(), c.breakName);
    if (c.threshold >= 0) {
      EXPECT_EQ(group->mmNewPageThreshold(), c.threshold);
      // The single former threshold must reach the column as well as the page.
      EXPECT_EQ(group->mmNewColumnThreshold(), c.threshold);
    } else {
      EXPECT_EQ(group->mmNewPageThreshold(), 5000);
      EXPECT_EQ(group->mmNewColumnThreshold(), 0);
    }
    EXPECT_EQ(group->NewColumn(), c.newColumn);
    EXPECT_EQ(group->ReprintOnSubsequentPage(), c.reprint);
    EXPECT_EQ(group->ReprintOnSubsequentColumn(), c.reprint);
  }
}

TEST(GroupStream, ThresholdsAndThePipelineComeBackFromTheText) {
  PrepareStreaming();
  // The reader creates components from the class names in the text, so the pipeline's class has to
  // be registered before the form is loaded.
  RegisterClasses({TppRowsPipeline::StaticClass()});
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  // The form owns the pipeline, so it is streamed along with the report and can be found by name
  // after loading.
  auto* rows = new TppRowsPipeline(form.get());
  rows->SetName("plRows");
  auto* report = new TppReport(form.get());
  report->SetName("ppReport1");
  report->SetUnits(utMillimeters);
  auto* group = new TppGroup(form.get());
  group->SetName("ppGroup1");
  group->SetReport(report);
  group->SetDataPipeline(rows);
  group->SetBreakName("CODE");
  // The report's units are millimetres, so 30 is stored as 30 x 1000 = 30000.
  group->SetNewPageThreshold(30);
  group->SetKeepTogether(true);
  EXPECT_EQ(group->mmNewPageThreshold(), 30000);
  EXPECT_FLOAT_EQ(group->NewPageThreshold(), 30);
  const String text = ComponentToText(form.get());
  EXPECT_NE(text.find("      mmNewPageThreshold = 30000\r\n"), String::npos) << text;
  EXPECT_NE(text.find("      DataPipelineName = 'plRows'\r\n"), String::npos) << text;
  // The threshold in units is a view of the stored one.
  EXPECT_EQ(text.find("      NewPageThreshold"), String::npos) << text;

  auto again = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, again.get());
  auto* loaded = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetGroupCount(), 1);
  TppGroup* back = loaded->GetGroup(0);
  EXPECT_EQ(back->mmNewPageThreshold(), 30000);
  EXPECT_TRUE(back->KeepTogether());
  EXPECT_EQ(back->BreakName(), "CODE");
  // The loaded group must point to the pipeline of its own form, found through the name written in
  // the text.
  ASSERT_NE(back->DataPipeline(), nullptr);
  EXPECT_EQ(back->DataPipeline()->Name(), "plRows");
  // A second writing must match the first, so loading neither loses nor adds a property.
  EXPECT_EQ(ComponentToText(again.get()), text);
}

}  // namespace
