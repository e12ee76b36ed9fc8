// Text draw commands: what a page stream holds of them, the older alignment, equality and
// the save-order key.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/DrawCommands.h"

namespace {

std::unique_ptr<TppDrawText> NewText() {
  auto text = std::make_unique<TppDrawText>(nullptr);
  text->SetLeft(1000);
  text->SetTop(2000);
  text->SetWidth(30000);
  text->SetHeight(4000);
  return text;
}

TppDrawText* ReadText(const String& text, std::unique_ptr<TComponent>& holder) {
  holder.reset(ComponentFromText(text));
  return dynamic_cast<TppDrawText*>(holder.get());
}

TEST(DrawText, ANewTextStoresOnlyItsPositionAndFont) {
  EnsureGuiApplication();
  auto text = NewText();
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
  text->WrappedText()->Add("second" + String{'$', static_cast<char>(0xB6)});
  text->TabStopPositions()->Add("12700");
  text->SetLeading(500);
  text->SetBandSaveNo(3);
  text->SetComponentSaveNo(12);
  text->Font()->SetSize(12);
  const String stored = ComponentToText(text.get());
  EXPECT_NE(stored.find("Color = clYellow"), String::npos) << stored;
  EXPECT_EQ(stored.find("AutoSize"), String::npos) << stored;

  std::unique_ptr<TComponent> holder;
  TppDrawText* back = ReadText(stored, holder);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsEqual(text.get()));
  EXPECT_EQ(back->Color(), clYellow);
  EXPECT_EQ(back->Alignment(), taCenter);
  EXPECT_EQ(back->WrappedText()->Text(), text->WrappedText()->Text());
  EXPECT_EQ(back->TabStopPositions()->Strings(0), "12700");
  EXPECT_EQ(back->Font()->Size(), 12);
  EXPECT_EQ(back->GetSaveOrderKey(), "       3      12");

  // A copy is equal; a different text, font size or position is not.
  TppDrawText copy(nullptr);
  copy.Assign(text.get());
  EXPECT_TRUE(copy.IsEqual(text.get()));
  copy.Font()->SetColor(clRed);  // the font's colour is not compared
  EXPECT_TRUE(copy.IsEqual(text.get()));
  copy.SetText("Sum");
  EXPECT_FALSE(copy.IsEqual(text.get()));
  copy.SetText("Total");
  copy.SetLeft(1);
  EXPECT_FALSE(copy.IsEqual(text.get()));
}

TEST(DrawText, TheOlderAlignmentReadsAndFollowsTheTextAlignment) {
  EnsureGuiApplication();
  std::unique_ptr<TComponent> holder;
  TppDrawText* old = ReadText("object TppDrawText\r\n  Left = 0\r\n  Alignment = taRightJustify\r\nend\r\n", holder);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->TextAlignment(), taRightJustified);
  const String rewritten = ComponentToText(old);
  EXPECT_NE(rewritten.find("  TextAlignment = taRightJustified"), String::npos) << rewritten;
  EXPECT_EQ(rewritten.find("  Alignment"), String::npos) << rewritten;  // read, never written

  TppDrawText text(nullptr);
  text.SetTextAlignment(taFullJustified);
  EXPECT_EQ(text.Alignment(), taLeftJustify);
  text.SetAlignment(taCenter);
  EXPECT_EQ(text.TextAlignment(), taCentered);
  text.SetTextAlignment(taFullJustified);
  text.SetAlignment(taLeftJustify);  // no change of Alignment, so the full justification stays
  EXPECT_EQ(text.TextAlignment(), taFullJustified);
}

}  // namespace
