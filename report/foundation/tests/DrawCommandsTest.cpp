// Text draw commands: what a page stream holds of them, the older alignment, equality and
// the save-order key.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Publisher.h"

namespace {

// The four values differ from each other, so a mix-up between position and size in the stream
// would show.
std::unique_ptr<TppDrawText> NewText() {
  auto text = std::make_unique<TppDrawText>(nullptr);
  text->SetLeft(1000);
  text->SetTop(2000);
  text->SetWidth(30000);
  text->SetHeight(4000);
  return text;
}

// The holder owns the component and the returned pointer only borrows it, so it is valid until the
// holder is reset or destroyed. The result is null if the text describes another class, which is
// why callers assert it first.
TppDrawText* ReadText(const String& text, std::unique_ptr<TComponent>& holder) {
  holder.reset(ComponentFromText(text));
  return dynamic_cast<TppDrawText*>(holder.get());
}

TEST(DrawText, ANewTextStoresOnlyItsPositionAndFont) {
  EnsureGuiApplication();
  auto text = NewText();
  // The font is written although nothing here has set it. Text, colour and alignment are left out
  // while they have their defaults.
  EXPECT_EQ(ComponentToText(text.get()),
            "object TppDrawText\r\n"
            "  Left = 1000\r\n"
            "  Height = 4000\r\n"
            "  Top = 2000\r\n"
            "  Width = 30000\r\n"
            "  Font.Color = clWindowText\r\n"
            "  Font.Name = 'MS Sans Serif'\r\n"
            "  Font.Size = 8\r\n"
            "  Font.Style = []\r\n"
            "end\r\n");
}

TEST(DrawText, StreamsOutAndBackWithWhatDiffersFromTheDefaults) {
  EnsureGuiApplication();
  auto text = NewText();
  text->SetColor(clYellow);
  text->SetTextAlignment(taCentered);
  text->SetText("Total");
  text->SetWordWrap(true);
  text->WrappedText()->Add("first line");
  // The second character lies outside ASCII and has to survive the trip through the text form.
  text->WrappedText()->Add("second" + String{'$', static_cast<char>(0xB6)});
  text->TabStopPositions()->Add("12700");
  text->SetLeading(500);
  text->SetBandSaveNo(3);
  text->SetComponentSaveNo(12);
  text->Font()->SetSize(12);
  const String stored = ComponentToText(text.get());
  EXPECT_NE(stored.find("Color = clYellow"), String::npos) << stored;
  // AutoSize was not touched, so it must not appear.
  EXPECT_EQ(stored.find("AutoSize"), String::npos) << stored;

  std::unique_ptr<TComponent> holder;
  TppDrawText* back = ReadText(stored, holder);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsEqual(text.get()));
  EXPECT_EQ(back->Color(), clYellow);
  // Only the text alignment was set above; the older property is derived from it.
  EXPECT_EQ(back->Alignment(), taCenter);
  EXPECT_EQ(back->WrappedText()->Text(), text->WrappedText()->Text());
  EXPECT_EQ(back->TabStopPositions()->Strings(0), "12700");
  EXPECT_EQ(back->Font()->Size(), 12);
  // Each number is padded with blanks to eight characters, band first and component second.
  // Comparing the keys as strings then orders them as numbers: 3 comes before 12, which unpadded
  // strings would reverse.
  EXPECT_EQ(back->GetSaveOrderKey(), "       3      12");

  // A copy is equal; a different text, font size or position is not.
  TppDrawText copy(nullptr);
  copy.Assign(text.get());
  EXPECT_TRUE(copy.IsEqual(text.get()));
  copy.Font()->SetColor(clRed);  // the font's colour is not compared
  EXPECT_TRUE(copy.IsEqual(text.get()));
  copy.SetText("Sum");
  EXPECT_FALSE(copy.IsEqual(text.get()));
  // The text is put back first, so that the position alone makes the difference in the next check.
  copy.SetText("Total");
  copy.SetLeft(1);
  EXPECT_FALSE(copy.IsEqual(text.get()));
}

TEST(DrawText, TheOlderAlignmentReadsAndFollowsTheTextAlignment) {
  EnsureGuiApplication();
  std::unique_ptr<TComponent> holder;
  // The stream holds only the older property, and reading it must set the newer one.
  TppDrawText* old = ReadText("object TppDrawText\r\n  Left = 0\r\n  Alignment = taRightJustify\r\nend\r\n", holder);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->TextAlignment(), taRightJustified);
  const String rewritten = ComponentToText(old);
  EXPECT_NE(rewritten.find("  TextAlignment = taRightJustified"), String::npos) << rewritten;
  EXPECT_EQ(rewritten.find("  Alignment"), String::npos) << rewritten;  // read, never written

  TppDrawText text(nullptr);
  text.SetTextAlignment(taFullJustified);
  // Full justification has no counterpart in the older property, which reports left instead.
  EXPECT_EQ(text.Alignment(), taLeftJustify);
  text.SetAlignment(taCenter);
  EXPECT_EQ(text.TextAlignment(), taCentered);
  // This also takes Alignment back from centre to left, which the next step needs in order to be
  // no change.
  text.SetTextAlignment(taFullJustified);
  text.SetAlignment(taLeftJustify);  // no change of Alignment, so the full justification stays
  EXPECT_EQ(text.TextAlignment(), taFullJustified);
}

// A variable component as reports have them: it formats its page numbers.
class TTestVariableComponent : public TComponent {
  KOVAR_CLASS(TTestVariableComponent, TComponent)
  using TComponent::TComponent;
  // The test below sets this to "000" and expects a page count of 12 to come out as "012".
  String DisplayFormat;
  static void Publish(TPublisher<TTestVariableComponent>& p) {
    p.Property("DisplayFormat", &TTestVariableComponent::DisplayFormat);
  }
};

TEST(DrawVar, PageTextsFillInOnceTheCountIsKnown) {
  EnsureGuiApplication();
  TppPage page(nullptr);
  page.SetPageNo(3);
  // The question mark is a marker: a command that still shows it afterwards was not filled in. The
  // page is attached before the caller sets the kind of the command.
  auto add = [&page](TppDrawText* command) {
    command->SetText("?");
    command->SetPage(&page);
    return command;
  };
  auto* pageSet = static_cast<TppDrawVar*>(add(new TppDrawVar(nullptr)));
  pageSet->SetVarType(vtPageSetDesc);
  // When SetPage ran, the variable still had its default kind, which is not deferred, as the date
  // below shows. It has to be filed again now that its kind depends on the page count.
  page.FileDrawCommand(pageSet);
  auto* date = static_cast<TppDrawVar*>(add(new TppDrawVar(nullptr)));
  // A calculation needs no second filing: it counts as deferred from SetPage on, whatever kind it
  // is given later.
  auto* count = static_cast<TppDrawCalc*>(add(new TppDrawCalc(nullptr)));
  count->SetCalcType(ctPageCount);
  auto* clock = static_cast<TppDrawCalc*>(add(new TppDrawCalc(nullptr)));
  TTestVariableComponent component(nullptr);
  component.DisplayFormat = "000";
  auto* formatted = static_cast<TppDrawVar*>(add(new TppDrawVar(nullptr)));
  formatted->SetVarType(vtPageCount);
  formatted->TextComponent = &component;
  page.FileDrawCommand(formatted);
  // The four are pageSet, count, clock and formatted.
  EXPECT_EQ(page.DeferredDrawCommandCount(), 4);  // not the date

  // The count arrives after the commands are in place, and the update then writes it into their
  // texts.
  page.SetPageCount(12);
  page.UpdateDeferredDrawCommands(nullptr);
  EXPECT_EQ(pageSet->Text(), "Page 3 of 12");
  EXPECT_EQ(count->Text(), "12");
  EXPECT_EQ(formatted->Text(), "012");
  EXPECT_EQ(date->Text(), "?");
  EXPECT_EQ(clock->Text(), "?");  // a date kind answers no change
}

TEST(DrawVar, CachedPagesShowTheFinalCount) {
  EnsureGuiApplication();
  TppPublisher publisher(nullptr);
  publisher.SetCachePages(true);
  // Each page is built with the count known at that moment, so page 1 goes in claiming to be 1 of
  // 1. Only when page 2 arrives can the cached first page read "1 of 2".
  for (Integer no = 1; no <= 2; ++no) {
    TppPage page(nullptr);
    page.SetAbsolutePageNo(no);
    page.SetAbsolutePageCount(no);
    page.SetPageNo(no);
    page.SetPageCount(no);
    page.SetFinal(true);
    auto* var = new TppDrawVar(nullptr);
    // Here the kind is set before the page, so the variable needs no separate filing.
    var->SetVarType(vtPageSet);
    var->SetPage(&page);
    page.UpdateDeferredDrawCommands(nullptr);
    publisher.ReceivePage(&page);
  }
  // The pages built in the loop are gone by now; this one is held by the publisher. The cache
  // counts from 0, page numbers from 1.
  auto* first = static_cast<TppDrawText*>(publisher.GetCachedPage(0)->GetDrawCommand(0));
  EXPECT_EQ(first->Text(), "1 of 2");
}

TEST(DrawVar, DateAndTimeVariablesAreEqualAnywhere) {
  TppDrawVar date(nullptr);
  TppDrawVar time(nullptr);
  time.SetVarType(vtTime);
  time.SetLeft(5000);
  // The two differ in kind and in position and still compare equal.
  EXPECT_TRUE(date.IsEqual(&time));
  TppDrawVar pageOne(nullptr);
  TppDrawVar pageTwo(nullptr);
  pageOne.SetVarType(vtPageNo);
  pageTwo.SetVarType(vtPageNo);
  pageOne.SetText("1");
  pageTwo.SetText("2");
  // Page numbers are different: for them the text decides.
  EXPECT_FALSE(pageOne.IsEqual(&pageTwo));
  pageTwo.SetText("1");
  EXPECT_TRUE(pageOne.IsEqual(&pageTwo));
}

void SendLookAhead(TppCommunicator& variable, String key, Integer sequence, String text) {
  TraParamList params;
  params.AddParam("Key", daString, nullptr, String(), false, false);
  params.AddParam("Sequence", daInteger, nullptr, String(), false, false);
  params.AddParam("Text", daString, nullptr, String(), false, false);
  // Values are set by index, so these lines must keep the order in which the parameters were
  // added. The parameters are given the addresses of this function's own arguments, which live
  // until the event has been sent.
  params.SetParamValue(0, &key);
  params.SetParamValue(1, &sequence);
  params.SetParamValue(2, &text);
  variable.SendEventNotify(&variable, ppEvent::LookAheadText, &params);
}

TEST(DrawVariable, LookAheadKeepsTheHighestSequenceAndAForeignKeyStopsIt) {
  TppCommunicator variable(nullptr);
  TppPage page(nullptr);
  auto* command = new TppDrawVariable(nullptr);
  command->SetPage(&page);
  command->SetText("first pass");
  // Turning look-ahead on creates the listener, so this has to come before the listener is handed
  // to the variable below. Turning it off at the end takes the listener away again, and the page
  // then has no deferred commands left.
  command->SetLookAhead(true);
  command->SetLookAheadKey("GrandTotal");
  variable.AddEventNotify(command->LookAheadListener());
  EXPECT_TRUE(page.HasDeferredDrawCommands());

  // A copy listens to the same variable, from its own start.
  TppDrawVariable copy(nullptr);
  // Nothing registers the copy with the variable by hand. Assign must do so with a listener of its
  // own, or the copy would miss the "500" checked below.
  copy.Assign(command);
  ASSERT_NE(copy.LookAheadListener(), nullptr);
  EXPECT_NE(copy.LookAheadListener(), command->LookAheadListener());

  std::vector<String> seen;
  // The sequences arrive out of order. 3 is taken, 2 is lower and leaves "300" standing, and 5
  // replaces it.
  for (auto [sequence, text] : {std::pair{3, "300"}, std::pair{2, "200"}, std::pair{5, "500"}}) {
    SendLookAhead(variable, "GrandTotal", sequence, text);
    seen.push_back(command->Text());
  }
  EXPECT_EQ(seen, (std::vector<String>{"300", "300", "500"}));
  EXPECT_EQ(command->LookAheadSequence(), 5);
  EXPECT_EQ(copy.Text(), "500");
  EXPECT_TRUE(command->UpdateDeferredValue());

  // The foreign key is not taken although its sequence 9 is higher than 5, and it also ends the
  // listening: the right key with sequence 10 no longer changes the text.
  SendLookAhead(variable, "Other", 9, "900");
  SendLookAhead(variable, "GrandTotal", 10, "1000");
  EXPECT_EQ(command->Text(), "500");
  EXPECT_FALSE(command->UpdateDeferredValue());

  command->SetLookAhead(false);
  EXPECT_EQ(command->LookAheadListener(), nullptr);
  EXPECT_FALSE(page.HasDeferredDrawCommands());
}

TEST(DrawShapeAndLine, StreamOutAndBackAndCompare) {
  EnsureGuiApplication();
  TppDrawShape shape(nullptr);
  shape.SetWidth(1000);
  shape.SetShapeType(stRoundRect);
  shape.SetXCornerRound(500);
  shape.Brush()->SetColor(clYellow);
  const String shapeText = ComponentToText(&shape);
  EXPECT_EQ(shapeText.find("DataType"), String::npos) << shapeText;  // dtGraphic is its default
  std::unique_ptr<TComponent> holder(ComponentFromText(shapeText));
  auto* shapeBack = dynamic_cast<TppDrawShape*>(holder.get());
  ASSERT_NE(shapeBack, nullptr);
  EXPECT_TRUE(shapeBack->IsEqual(&shape));
  EXPECT_EQ(shapeBack->DataType(), dtGraphic);
  // The pen takes part in the comparison, so its width alone makes the shapes differ.
  shapeBack->Pen()->SetWidth(3);
  EXPECT_FALSE(shapeBack->IsEqual(&shape));

  TppDrawLine line(nullptr);
  line.SetLinePosition(lpBottom);
  line.SetLineStyle(lsDouble);
  // 1.5 has an exact binary form, so the value read back can be compared without a tolerance.
  line.SetWeight(1.5f);
  const String lineText = ComponentToText(&line);
  EXPECT_NE(lineText.find("Weight = 1.5"), String::npos) << lineText;
  // Resetting the holder destroys the shape read before, so shapeBack must not be used from here
  // on.
  holder.reset(ComponentFromText(lineText));
  auto* lineBack = dynamic_cast<TppDrawLine*>(holder.get());
  ASSERT_NE(lineBack, nullptr);
  EXPECT_EQ(lineBack->Weight(), 1.5f);
  EXPECT_EQ(lineBack->LineStyle(), lsDouble);
  lineBack->SetWeight(3);
  EXPECT_TRUE(lineBack->IsEqual(&line));  // the weight is not compared
  // The weights already differ and did not matter, so this result comes from the position alone.
  lineBack->SetLinePosition(lpTop);
  EXPECT_FALSE(lineBack->IsEqual(&line));
}

}  // namespace
