// The page dump tests compare with: commands in page order, writers found for subclasses, and the diff
// of two dumps.
#include "report/engine/tests/PageDump.h"

#include <gtest/gtest.h>

namespace {

// Font, alignment and colour stay at their defaults, so the dump line of such a text ends after
// its text field.
TppDrawText* AddText(TppPage& page, Integer left, Integer top, const String& text) {
  auto* command = new TppDrawText(nullptr);
  command->SetLeft(left);
  command->SetTop(top);
  command->SetWidth(50800);
  command->SetHeight(4233);
  command->SetText(text);
  page.AddDrawCommand(command);
  return command;
}

}  // namespace

TEST(PageDumpTest, WritesHeaderAndCommandsInPageOrder) {
  TppPage page(nullptr);
  page.SetAbsolutePageNo(2);
  page.SetAbsolutePageCount(3);
  page.SetPageNo(1);
  page.SetPageCount(2);
  page.SetFinal(true);
  AddText(page, 6350, 12700, "Row 7");
  // No field writer is found for a shape, so its line stops after the four rectangle numbers.
  auto* shape = new TppDrawShape(nullptr);
  shape->SetLeft(1);
  shape->SetTop(2);
  shape->SetWidth(3);
  shape->SetHeight(4);
  page.AddDrawCommand(shape);

  TppPageDumpDevice device(nullptr);
  device.ReceivePage(&page);
  // The device turned the page into text on receipt, so changing the same page now leaves Pages[0]
  // as it was.
  page.SetCalculation(true);
  page.SetFinal(false);
  page.SetLastPage(true);
  device.ReceivePage(&page);

  EXPECT_PAGE_DUMP(
      "page abs=2 count=3 no=1 of=2 first=0 last=0 final=1 calc=0\n"
      "TppDrawText 6350 12700 50800 4233 text=\"Row 7\"\n"
      "TppDrawShape 1 2 3 4\n"
      "page abs=2 count=3 no=1 of=2 first=0 last=1 final=0 calc=1\n"
      "TppDrawText 6350 12700 50800 4233 text=\"Row 7\"\n"
      "TppDrawShape 1 2 3 4\n",
      device.Dump());
  EXPECT_EQ(device.FinalDump(), device.Pages[0]);
}

TEST(PageDumpTest, SubclassesUseTheNearestRegisteredWriter) {
  // The lookup climbs from the variable's class through its parents until it meets the writer of
  // TppDrawText.
  TppPage page(nullptr);
  auto* variable = new TppDrawVariable(nullptr);
  variable->SetText("12");
  page.AddDrawCommand(variable);
  EXPECT_EQ("TppDrawVariable 0 0 0 0 text=\"12\"", ppDumpDrawCommand(page.GetDrawCommand(0)));

  ppRegisterPageDumpFields(TppDrawVariable::StaticClass(), [](TppDrawCommand*) { return std::string("var"); });
  EXPECT_EQ("TppDrawVariable 0 0 0 0 var", ppDumpDrawCommand(page.GetDrawCommand(0)));
  // The writer map is static and shared by the whole test program; an entry left here would change
  // later dumps of variables.
  ppPageDumpFieldWriters().erase(TppDrawVariable::StaticClass());
}

TEST(PageDumpTest, DiffMarksMissingAndExtraLines) {
  // At b against x both choices keep one common line (c), and the tie goes to the removal, so "-
  // b" comes before "+ x".
  EXPECT_EQ("  a\n- b\n+ x\n  c\n+ d\n", ppDumpDiff("a\nb\nc\n", "a\nx\nc\nd\n"));
  EXPECT_TRUE(ppDumpsEqual("a\n", "a\n"));
  const auto failure = ppDumpsEqual("a\nb\n", "a\n");
  EXPECT_FALSE(failure);
  EXPECT_NE(std::string(failure.message()).find("- b"), std::string::npos);
}
