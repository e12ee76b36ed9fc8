// A program that names no crosstab class: what the library's start-up alone makes of a layout
// holding a crosstab, and what its shutdown leaves. The classes are met only by their names in
// the layout's text, as a program that reads a stored layout meets them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Exceptions.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/tests/StoredCrossTabLayout.h"
#include "report/engine/Report.h"
#include "report/engine/tests/SmallReportLayout.h"

namespace {

// The class names of the components a component owns, in order.
std::vector<String> OwnedClasses(TComponent* owner) {
  std::vector<String> names;
  for (int i = 0; i < owner->ComponentCount(); ++i) names.push_back(owner->Components(i)->ClassName());
  return names;
}

}  // namespace

TEST(CrossTabLibraryStartup, ALayoutWithACrossTabReadsAfterStartUpAndIsRefusedAfterShutdown) {
  PrepareStreaming();
  InitializeCrossTabLibrary();
  InitializeCrossTabLibrary();  // counted: the second start-up registers nothing more
  {
    TSampleForm form(nullptr);
    form.SetName("Form1");
    ComponentFromText(kStoredCrossTabLayout, &form);
    TComponent* crossTab = form.FindComponent("ppCrossTab1");
    ASSERT_NE(crossTab, nullptr);
    EXPECT_EQ(crossTab->ClassName(), "TppCrossTab");
    // Its definitions and totals belong to it, in stream order.
    EXPECT_EQ(OwnedClasses(crossTab), (std::vector<String>{"TppGrandTotal", "TppGrandTotal", "TppColumnDef",
                                                           "TppValueDef"}));
    // All of it was read: written back, the layout comes out with every setting it had.
    const String text = ComponentToText(&form);
    for (const char* line : {"Pagination = ctptAcrossThenDown", "Style = 'RepeatedCaptions'", "FieldName = 'YEAR'",
                             "CalcType = dcSum", "object TppSubTotal"})
      EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;
  }

  // The first shutdown is matched by the second start-up: still registered.
  FinalizeCrossTabLibrary();
  {
    TSampleForm form(nullptr);
    form.SetName("Form1");
    ComponentFromText(kStoredCrossTabLayout, &form);
    EXPECT_NE(form.FindComponent("ppCrossTab1"), nullptr);
  }

  // The last shutdown removes the classes: the reader refuses the layout and keeps nothing.
  FinalizeCrossTabLibrary();
  TSampleForm form(nullptr);
  form.SetName("Form1");
  try {
    ComponentFromText(kStoredCrossTabLayout, &form);
    ADD_FAILURE() << "read without the crosstab's classes";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TppCrossTab not found");
  }
  EXPECT_EQ(form.ComponentCount(), 0);

  // And a start-up after that registers again.
  InitializeCrossTabLibrary();
  TSampleForm again(nullptr);
  again.SetName("Form1");
  ComponentFromText(kStoredCrossTabLayout, &again);
  EXPECT_NE(again.FindComponent("ppCrossTab1"), nullptr);
  FinalizeCrossTabLibrary();
}
