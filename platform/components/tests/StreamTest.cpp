// Component streams: the bytes and text of every value kind, text-form syntax, coercion on reading,
// and full round trips.
#include <gtest/gtest.h>

#include "platform/components/tests/Fixtures.h"

using namespace fixtures;

namespace {

// The start of a stream for a TTestComponent called C: the signature, then the class name and the
// object name, each with its length in front. Fresh() has to use the same name for the byte
// comparisons to hold.
const String kHeader = "TPF0" + ShortStr("TTestComponent") + ShortStr("C");
// The first zero ends the property list and the second ends the list of child components. Both are
// present even when the lists are empty.
const String kEnd = Bytes({0, 0});

class Streams : public LeakCheckedTest {};

// The object must be called C, as in kHeader. The name travels in the header, so setting it adds
// no property to the stream.
std::unique_ptr<TTestComponent> Fresh() {
  auto c = std::make_unique<TTestComponent>(nullptr);
  c->SetName("C");
  return c;
}

// The body must hold bare LF line ends. One that already had CR LF would come out as CR CR LF and
// match nothing.
String Text(const char* body) {
  // Test texts are written with LF; the text form uses CR LF.
  String out;
  for (const char* p = body; *p; ++p) {
    if (*p == '\n') out += "\r\n";
    else out.push_back(*p);
  }
  return out;
}

}  // namespace

TEST_F(Streams, FreshObjectWritesNoPublishedProperty) {
  auto c = Fresh();
  // With each property at its default or not stored, nothing stands between header and end. The
  // cases below rely on this: whatever appears there comes from the one value they set.
  EXPECT_EQ(WriteToString(c.get()), kHeader + kEnd);
}

// One golden stream per value kind: the property's bytes worked out from the encoding
// tables, and the text form that the binary converts to.
TEST_F(Streams, EachValueKindHasItsBytesAndText) {
  // A row sets one property on a fresh object. bytes leaves out header and end marks, and text
  // leaves out the object and end lines; the loop adds them.
  struct Case {
    const char* what;
    std::function<void(TTestComponent&)> set;
    String bytes;  // property name and value
    // Null skips the comparisons with text and the reading back, leaving just the bytes checked.
    const char* text;
  };
  // 300 characters do not fit a one-byte length, so the value needs the form with a four-byte
  // length: 0x2C, 1, 0, 0 is 44 + 256 = 300.
  const String longText(300, 'x');
  // Numbers are stored low byte first in the smallest integer form that holds them. 5 fits one
  // byte; -200 is below -128 and takes two, 0x38 0xFF for 0xFF38; 100000 is 0x000186A0 and takes
  // four. Currency is stored as its count of units, so 15000 units, or 1.5, appear as 0x98 0x3A
  // and as 15000c in text.
  const Case cases[] = {
      {"int8", [](auto& c) { c.FCount = 5; }, ShortStr("Count") + Bytes({2, 5}), "Count = 5"},
      {"int16", [](auto& c) { c.FCount = -200; }, ShortStr("Count") + Bytes({3, 0x38, 0xFF}), "Count = -200"},
      {"int32", [](auto& c) { c.FCount = 100000; }, ShortStr("Count") + Bytes({4, 0xA0, 0x86, 1, 0}), "Count = 100000"},
      {"int64", [](auto& c) { c.FBig = Int64(1) << 40; }, ShortStr("Big") + Bytes({19, 0, 0, 0, 0, 0, 1, 0, 0}),
       "Big = 1099511627776"},
      {"extended", [](auto& c) { c.FPrecise = 1.5L; },
       ShortStr("Precise") + Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}), "Precise = 1.5"},
      {"double property as extended", [](auto& c) { c.FRatio = 0.5; },
       ShortStr("Ratio") + Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}), "Ratio = 0.5"},
      {"single", [](auto& c) { c.FScale = 0.5f; }, ShortStr("Scale") + Bytes({15, 0, 0, 0, 0x3F}), "Scale = 0.5s"},
      {"currency", [](auto& c) { c.FAmount = Currency::FromUnits(15000); },
       ShortStr("Amount") + Bytes({16, 0x98, 0x3A, 0, 0, 0, 0, 0, 0}), "Amount = 15000c"},
      {"date", [](auto& c) { c.FWhen = 2.0; }, ShortStr("When") + Bytes({17, 0, 0, 0, 0, 0, 0, 0, 0x40}), "When = 2d"},
      {"string", [](auto& c) { c.FCaption = "It's"; }, ShortStr("Caption") + Bytes({6, 4}) + "It's",
       "Caption = 'It'#39's'"},
      {"long string", [&](auto& c) { c.FCaption = longText; },
       ShortStr("Caption") + Bytes({12, 0x2C, 1, 0, 0}) + longText, nullptr},
      {"wide string", [](auto& c) { c.FWide = u"\u20AC!"; }, ShortStr("Wide") + Bytes({18, 2, 0, 0, 0, 0xAC, 0x20, '!', 0}),
       "Wide = #8364'!'"},
      {"identifier", [](auto& c) { c.FAlign = alClient; }, ShortStr("Align") + Bytes({7, 8}) + "alClient",
       "Align = alClient"},
      {"identifier for an integer", [](auto& c) { c.Font()->FColor = 0xFFFFFF; },
       ShortStr("Font.Color") + Bytes({7, 7}) + "clWhite", "Font.Color = clWhite"},
      {"true", [](auto& c) { c.FFlag = true; }, ShortStr("Flag") + Bytes({9}), "Flag = True"},
      {"false", [](auto& c) { c.FVisible = false; }, ShortStr("Visible") + Bytes({8}), "Visible = False"},
      {"char", [](auto& c) { c.FLetter = 'Z'; }, ShortStr("Letter") + Bytes({6, 1, 'Z'}), "Letter = 'Z'"},
      {"set", [](auto& c) { c.FStyles = {fsBold, fsUnderline}; },
       ShortStr("Styles") + Bytes({11, 6}) + "fsBold" + Bytes({11}) + "fsUnderline" + Bytes({0}),
       "Styles = [fsBold, fsUnderline]"},
      {"empty set differing from the default", [](auto& c) { c.Font()->FStyle = {fsItalic}; },
       ShortStr("Font.Style") + Bytes({11, 8}) + "fsItalic" + Bytes({0}), "Font.Style = [fsItalic]"},
      {"list", [](auto& c) { c.Lines()->Add("a"); c.Lines()->Add("b"); },
       ShortStr("Lines.Strings") + Bytes({1, 6, 1, 'a', 6, 1, 'b', 0}), "Lines.Strings = (\n    'a'\n    'b')"},
      {"binary", [](auto& c) { c.FData = {1, 0xAB, 3}; }, ShortStr("Data") + Bytes({10, 3, 0, 0, 0, 1, 0xAB, 3}),
       "Data = {01AB03}"},
      {"variant integer", [](auto& c) { c.FValue = Variant(7); }, ShortStr("Value") + Bytes({2, 7}), "Value = 7"},
      {"variant string", [](auto& c) { c.FValue = Variant(String("ab")); }, ShortStr("Value") + Bytes({6, 2, 'a', 'b'}),
       "Value = 'ab'"},
      {"variant null", [](auto& c) { c.FValue = Variant::NullValue(); }, ShortStr("Value") + Bytes({0}), "Value = Null"},
      {"collection", [](auto& c) { static_cast<TTestItem*>(c.Items()->Add())->FCaption = "x"; c.Items()->Add(); },
       ShortStr("Items") + Bytes({14, 1}) + ShortStr("Caption") + Bytes({6, 1, 'x', 0, 1, 0, 0}),
       "Items = <\n    item\n      Caption = 'x'\n    end\n    item\n    end>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = Fresh();
    k.set(*c);
    const String binary = WriteToString(c.get());
    // An exact match of the whole stream also shows that setting this property caused no other one
    // to be written.
    EXPECT_EQ(binary, kHeader + k.bytes + kEnd);
    // The long string stops here, since its text is split over several lines.
    // TextFormSyntaxVariants checks that layout.
    if (!k.text) continue;
    const String text = Text((String("object C: TTestComponent\n  ") + k.text + "\nend\n").c_str());
    // The conversion is checked both ways from fixed expected strings, so an error made alike in
    // both directions cannot cancel out.
    EXPECT_EQ(ObjectBinaryToText(binary), text);
    EXPECT_EQ(ObjectTextToBinary(text), binary);
    // And the value reads back to the same object state.
    std::unique_ptr<TComponent> back(ReadFromString(binary));
    // Comparing the bytes written again covers the published state as a whole, including
    // properties the row did not mean to touch.
    EXPECT_EQ(WriteToString(back.get()), binary);
  }
}

// Below 32 bytes the hex stays on the property's line; from 32 on, every 32 bytes start a line.
TEST_F(Streams, BinaryValuesBreakIntoLinesFromThirtyTwoBytes) {
  // Gives the digits for bytes whose value equals their index, two digits a byte with the high
  // half first. hexOf(32, 1) is therefore "20", the byte at index 32.
  auto hexOf = [](std::size_t from, std::size_t count) {
    static const char hex[] = "0123456789ABCDEF";
    String r;
    for (std::size_t i = from; i < from + count; ++i) r += String{hex[i >> 4 & 15], hex[i & 15]};
    return r;
  };
  struct Case {
    std::size_t size;
    String text;
  };
  // The sizes stand on both sides of the limits. 31 bytes stay on the property's line, 32 move to
  // a line of their own, 33 leave a last line with the single byte 20, and 64 fill two lines
  // without an empty third.
  const Case cases[] = {
      {4, "Data = {" + hexOf(0, 4) + "}"},
      {31, "Data = {" + hexOf(0, 31) + "}"},
      {32, "Data = {\n    " + hexOf(0, 32) + "}"},
      {33, "Data = {\n    " + hexOf(0, 32) + "\n    " + hexOf(32, 1) + "}"},
      {64, "Data = {\n    " + hexOf(0, 32) + "\n    " + hexOf(32, 32) + "}"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    auto c = Fresh();
    // Storing its own index in each byte makes the data match hexOf, and a byte lost or moved at a
    // line break shows up. The sizes stay below 256, so the cast does not wrap.
    for (std::size_t i = 0; i < k.size; ++i) c->FData.push_back(static_cast<Byte>(i));
    const String binary = WriteToString(c.get());
    const String text = Text(("object C: TTestComponent\n  " + k.text + "\nend\n").c_str());
    EXPECT_EQ(ObjectBinaryToText(binary), text);
    EXPECT_EQ(ObjectTextToBinary(text), binary);
  }
}

TEST_F(Streams, TextFormSyntaxVariants) {
  // Long strings break into 64-character pieces joined by '+'.
  auto c = Fresh();
  // 72 characters in total: 64 of the y fill the first piece, and the other six go to the second
  // with the tab and the z. The tab cannot stand inside the quotes and is written as #9.
  c->FCaption = String(70, 'y') + "\tz";
  const String text = ObjectBinaryToText(WriteToString(c.get()));
  EXPECT_EQ(text, Text(("object C: TTestComponent\n  Caption = \n    '" + String(64, 'y') + "' +\n    '" +
                        String(6, 'y') + "'#9'z'\nend\n").c_str()));
  // Reading the text back proves that the pieces are joined with nothing added or lost at the '+'.
  std::unique_ptr<TComponent> back(ComponentFromText(text));
  EXPECT_EQ(static_cast<TTestComponent*>(back.get())->FCaption, c->FCaption);

  // Hex integers, LF line ends, nil and Null, inherited/inline headers with positions.
  EXPECT_EQ(ObjectTextToBinary("object C: TTestComponent\n Count = $10\n Link = nil\nend"),
            kHeader + ShortStr("Count") + Bytes({2, 16}) + ShortStr("Link") + Bytes({13}) + kEnd);
  // 0xF3 is the mark 0xF0 with bit 1 for inherited and bit 2 for a position. The position follows
  // as an ordinary integer value, type 2 and then 2, ahead of the class name.
  EXPECT_EQ(ObjectTextToBinary("inherited X: TTestComponent [2]\nend"),
            "TPF0" + Bytes({0xF3, 2, 2}) + ShortStr("TTestComponent") + ShortStr("X") + kEnd);
  // 0xF4 carries the bit for inline. The object has no name here, so the text leaves out the name
  // and its colon and must not print an empty one.
  EXPECT_EQ(ObjectBinaryToText("TPF0" + Bytes({0xF4}) + ShortStr("TTestComponent") + ShortStr("") + kEnd),
            Text("inline TTestComponent\nend\n"));
  try {
    ObjectTextToBinary("object C: TTestComponent\n  Count 5\nend");
    FAIL();
  } catch (const EParserError& e) {
    // The parser counts lines from 1 and reports the line of the token that did not fit, here the
    // 5 that stands where = should be.
    EXPECT_EQ(e.Message(), "Line 2: = expected");
  }
  // Two digits make a byte, so three digits leave half a byte over. The conversion must refuse
  // this and not drop or pad the last digit. Likewise, a quoted string has to close on its own
  // line.
  EXPECT_THROW(ObjectTextToBinary("object C: TTestComponent\n  Data = {0A1}\nend"), EParserError);
  EXPECT_THROW(ObjectTextToBinary("object C: TTestComponent\n  Caption = 'open\nend"), EParserError);
}

TEST_F(Streams, ReadingCoercesAndAcceptsEveryEncoding) {
  struct Case {
    const char* what;
    String bytes;
    std::function<void(TTestComponent&)> check;
  };
  // The float bytes of the first row are the extended value 41.6: exponent field 0x4004 gives 2^5,
  // the significand is about 1.3, and 1.3 * 32 = 41.6, which is rounded to 42 and not cut to 41.
  // The string rows cross between encodings: UTF-8 C3 A9 becomes the single byte E9, and byte 80
  // becomes the euro sign.
  const Case cases[] = {
      {"integer stored as a float is rounded", ShortStr("Count") + Bytes({5, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0xA6, 0x04, 0x40}),
       [](auto& c) { EXPECT_EQ(c.FCount, 42); }},  // 41.6
      {"double value", ShortStr("Ratio") + Bytes({21, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}),
       [](auto& c) { EXPECT_EQ(c.FRatio, 1.5); }},
      {"UTF-8 string", ShortStr("Caption") + Bytes({20, 2, 0, 0, 0, 0xC3, 0xA9}),
       [](auto& c) { EXPECT_EQ(c.FCaption, "\xE9"); }},
      {"8-bit string into a wide property", ShortStr("Wide") + Bytes({6, 1, 0x80}),
       [](auto& c) { EXPECT_EQ(c.FWide, u"\u20AC"); }},
      {"Boolean as an identifier-free integer", ShortStr("Flag") + Bytes({2, 1}),
       [](auto& c) { EXPECT_TRUE(c.FFlag); }},
      {"integer into a float property", ShortStr("Precise") + Bytes({2, 7}),
       [](auto& c) { EXPECT_EQ(c.FPrecise, 7); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The value bytes are placed in the stream by hand, because these are forms the reader has to
    // accept though the writer, as shown above, picks another for the same property.
    std::unique_ptr<TComponent> c(ReadFromString(kHeader + k.bytes + kEnd));
    k.check(*static_cast<TTestComponent*>(c.get()));
  }
}

namespace {

// This text must be exactly what the writer produces, down to property order, indentation and
// spacing, because the round trip compares it byte for byte. It also has a reference to a later
// component, one to a parent and one into another module, and TruncatedOrCorruptStreamsFailCleanly
// uses its binary form.
const char* kMainText =
    "object MainForm: TTestForm\n"
    "  Title = 'Main'\n"
    "  object Panel: TTestComponent\n"
    "    Caption = 'It'#39's a panel'#13#10'second line'\n"
    "    Items = <\n"
    "      item\n"
    "        Caption = 'First'\n"
    "      end\n"
    "      item\n"
    "        Width = 80\n"
    "      end>\n"
    "    Lines.Strings = (\n"
    "      'one'\n"
    "      'two')\n"
    "    Link = Label2\n"
    "    OnClick = ButtonClick\n"
    "    Left = 10\n"
    "    Top = 20\n"
    "    object Inner: TTestComponent\n"
    "      Font.Name = 'Courier'\n"
    "      Font.Style = [fsBold, fsItalic]\n"
    "      Link = Panel\n"
    "    end\n"
    "  end\n"
    "  object Label2: TTestComponent\n"
    "    Count = 3\n"
    "    Link = Other.Remote\n"
    "    OnClick = OtherClick\n"
    "  end\n"
    "end\n";

}  // namespace

TEST_F(Streams, RoundTripsWithChildrenCollectionsReferencesAndHandlers) {
  TTestForm other(nullptr);
  other.SetName("Other");
  auto* remote = new TTestComponent(&other);
  remote->SetName("Remote");
  // Label2 refers to Other.Remote, which is found by name among the global modules. The module has
  // to be named, filled and made global before the text is read for the link to be there at once.
  other.SetGlobalModule(true);

  const String text = Text(kMainText);
  std::unique_ptr<TComponent> root(ComponentFromText(text));
  auto* form = static_cast<TTestForm*>(root.get());
  auto* panel = static_cast<TTestComponent*>(form->FindComponent("Panel"));
  auto* inner = static_cast<TTestComponent*>(form->FindComponent("Inner"));
  auto* label = static_cast<TTestComponent*>(form->FindComponent("Label2"));
  ASSERT_TRUE(panel && inner && label);
  // The root owns the nested component while Panel is merely its parent. That is why
  // form->FindComponent finds Inner although it is written inside Panel.
  EXPECT_EQ(inner->Owner(), form);
  EXPECT_EQ(inner->GetParentComponent(), panel);
  EXPECT_EQ(panel->FCaption, "It's a panel\r\nsecond line");
  EXPECT_EQ(panel->Items()->Count(), 2);
  EXPECT_EQ(panel->Items()->ItemAs<TTestItem>(1)->FWidth, 80);
  EXPECT_EQ(panel->Lines()->Strings(1), "two");
  // Label2 comes after Panel in the text, so the reference cannot be settled when it is read. It
  // has to wait until the later component exists.
  EXPECT_EQ(panel->Link(), label);  // forward reference
  EXPECT_EQ(inner->Link(), panel);
  EXPECT_EQ(label->Link(), remote);  // another root's component
  // Left and Top share one 32-bit number, Left in the low 16 bits and Top in the high 16: 20 *
  // 65536 + 10 = 1310730.
  EXPECT_EQ(panel->DesignInfo(), (20 << 16) | 10);
  EXPECT_EQ(inner->Font()->FStyle, (TTestFontStyles{fsBold, fsItalic}));
  panel->FOnClick(panel);
  EXPECT_EQ(form->clicked, panel);
  label->FOnClick(label);
  EXPECT_EQ(form->other, label);
  // Once exactly: a nested component must not have Loaded called a second time because its root is
  // finished as well.
  EXPECT_EQ(panel->loadedCalls, 1);
  EXPECT_FALSE(panel->IsLoading());

  // text -> objects -> text and binary -> objects -> binary, byte for byte.
  EXPECT_EQ(ComponentToText(form), text);
  const String binary = ObjectTextToBinary(text);
  std::unique_ptr<TComponent> again(ReadFromString(binary));
  EXPECT_EQ(WriteToString(again.get()), binary);

  // Freeing the other module clears the reference to its component.
  other.SetGlobalModule(false);
}

TEST_F(Streams, ReferencesToAModuleLoadedLaterAreFixedWhenItArrives) {
  std::unique_ptr<TComponent> root(ComponentFromText(
      "object Late: TTestForm\n object User: TTestComponent\n  Link = Later.Target\n end\nend\n"));
  auto* user = static_cast<TTestComponent*>(root->FindComponent("User"));
  // A reference into a module that does not exist yet is no error. It stays null and is
  // remembered, and the read succeeds.
  EXPECT_EQ(user->Link(), nullptr);
  auto later = std::make_unique<TTestForm>(nullptr);
  later->SetName("Later");
  later->SetGlobalModule(true);
  // Reading into the existing module creates Target, and the end of this read is when the waiting
  // reference in the other form gets its value.
  ComponentFromText("object Later: TTestForm\n object Target: TTestComponent\n end\nend\n", later.get());
  EXPECT_EQ(user->Link(), later->FindComponent("Target"));
  // Destroying the module destroys Target with it. User outlives them, so its link has to be
  // cleared and not left pointing at freed memory.
  later.reset();
  EXPECT_EQ(user->Link(), nullptr);
}

// Its Loaded frees the component of the form its Caption names, or raises for "raise".
class TLoadedActor : public TTestComponent {
  KOVAR_CLASS(TLoadedActor, TTestComponent)
  using TTestComponent::TTestComponent;
  void Loaded() override {
    // The inherited call comes first, so A is itself loaded before it raises or deletes a
    // neighbour.
    inherited::Loaded();
    if (FCaption == "raise") throw Exception("cannot load");
    // This removes a component while the reader is still calling Loaded on the ones it created, so
    // the reader has to notice and skip it. When no component has that name, the lookup gives null
    // and delete does nothing.
    delete Owner()->FindComponent(FCaption);
  }
};

TEST_F(Streams, EveryComponentReadIsLoadedOnceUnlessAnEarlierLoadedFreedIt) {
  // The reader finds classes by the name in the text, so this class has to be registered before
  // the first layout that names it.
  RegisterClassesOf<TLoadedActor>();
  // A stands first in the layout, so B and C are still waiting for their own Loaded when A deletes
  // or raises.
  auto layoutWith = [](const String& caption) {
    const String layout = "object F: TTestForm\n  object A: TLoadedActor\n    Caption = '" + caption +
                          "'\n  end\n  object B: TTestComponent\n  end\n  object C: TTestComponent\n  end\nend\n";
    return Text(layout.c_str());
  };
  auto expectLoaded = [](TComponent* form, const char* name) {
    auto* c = static_cast<TTestComponent*>(form->FindComponent(name));
    // An ASSERT in the lambda leaves only the lambda, not the test, so the later checks still run
    // when one component is missing.
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->loadedCalls, 1) << name;
    EXPECT_FALSE(c->ComponentState().Contains(csLoading)) << name;
  };

  TTestForm freeing(nullptr);
  ComponentFromText(layoutWith("B"), &freeing);
  EXPECT_EQ(freeing.FindComponent("B"), nullptr);
  expectLoaded(&freeing, "C");

  // The error goes on to the caller once the others are loaded.
  TTestForm raising(nullptr);
  // B and C are checked after the throw, and so the exception has to be held back until they are
  // loaded. The form was supplied by the test and stays alive with its components.
  EXPECT_THROW(ComponentFromText(layoutWith("raise"), &raising), Exception);
  expectLoaded(&raising, "B");
  expectLoaded(&raising, "C");
  // The component whose Loaded raised must not remain marked as loading either.
  EXPECT_FALSE(raising.FindComponent("A")->ComponentState().Contains(csLoading));
}

TEST_F(Streams, InheritedFormWritesOnlyWhatDiffers) {
  const String baseText = Text(
      "object Base: TTestForm\n"
      "  Title = 'Base'\n"
      "  object Button: TTestComponent\n"
      "    Caption = 'OK'\n"
      "    Count = 1\n"
      "  end\n"
      "end\n");
  std::unique_ptr<TComponent> ancestor(ComponentFromText(baseText));
  TTestDerivedForm derived(nullptr);
  // The same text is read into the derived form, so the two start out equal and the differences
  // are just those made on the next lines.
  ComponentFromText(baseText, &derived);
  static_cast<TTestComponent*>(derived.FindComponent("Button"))->FCaption = "Cancel";
  auto* extra = new TTestComponent(&derived);
  extra->SetName("Extra");

  // The writer compares with the ancestor. Title and Count are equal and left out, Button appears
  // as inherited with its new Caption alone, and Extra, which the ancestor lacks, is written in
  // full as object.
  const String derivedText = ComponentToText(&derived, static_cast<TComponent*>(ancestor.get()));
  EXPECT_EQ(derivedText, Text(
                             "inherited Base: TTestDerivedForm\n"
                             "  inherited Button: TTestComponent\n"
                             "    Caption = 'Cancel'\n"
                             "  end\n"
                             "  object Extra: TTestComponent\n"
                             "  end\n"
                             "end\n"));

  // Built back from the stored layouts, ancestors' first.
  RegisterResourceText("TTestForm", baseText);
  // Layouts are stored under the name of the class they belong to, which is how the rebuilding
  // below finds one for each level.
  RegisterResourceText("TTestDerivedForm", derivedText);
  TTestDerivedForm rebuilt(nullptr);
  // The base layout has to be applied before the derived one. It creates Button with OK and Count
  // 1; the derived layout then finds Button by name and changes the Caption to Cancel. In the
  // other order there would be no Button to inherit.
  ASSERT_TRUE(InitInheritedComponent(&rebuilt, TComponent::StaticClass()));
  EXPECT_EQ(static_cast<TTestComponent*>(rebuilt.FindComponent("Button"))->FCaption, "Cancel");
  EXPECT_EQ(static_cast<TTestComponent*>(rebuilt.FindComponent("Button"))->FCount, 1);
  EXPECT_NE(rebuilt.FindComponent("Extra"), nullptr);
  EXPECT_EQ(rebuilt.FTitle, "Base");
  // Comparing the rebuilt form with the ancestor must give the same differences again, so saving
  // and loading does not make a derived layout grow.
  EXPECT_EQ(ComponentToText(&rebuilt, static_cast<TComponent*>(ancestor.get())), derivedText);

  // Resource names are matched without regard to case. No instance is passed, so the component is
  // created from the class the layout names and belongs to the caller.
  std::unique_ptr<TComponent> fromRes(ReadComponentRes("ttestform"));
  EXPECT_EQ(fromRes->ClassName(), "TTestForm");
  EXPECT_THROW(ReadComponentRes("NoSuchLayout"), EResNotFound);
}

TEST_F(Streams, ProblemsReachTheErrorHook) {
  const String text =
      "object F: TTestForm\n"
      "  object A: TTestComponent\n"
      "    Nonsense = 12\n"
      "    OnClick = NoSuchHandler\n"
      "    Caption = 'kept'\n"
      "  end\n"
      "  object B: TUnknownThing\n"
      "    Caption = 'x'\n"
      "    object B2: TTestComponent\n"
      "    end\n"
      "  end\n"
      "  object C: TTestComponent\n"
      "  end\n"
      "end\n";
  std::vector<String> messages;
  // The last argument receives the reader before reading starts, which is the moment to install
  // hooks.
  std::unique_ptr<TComponent> root(ComponentFromText(text, nullptr, [&](TReader& r) {
    r.OnError = [&](TReader&, const String& message, bool& handled) {
      messages.push_back(message);
      // Setting handled lets the read go on past the problem. Otherwise the same problem ends the
      // read with an exception, as the cases further down show.
      handled = true;
    };
  }));
  // The messages come in stream order, one for each problem. Caption 'x' and B2 inside the unknown
  // B cause none, because a component that cannot be created is skipped with its properties and
  // children.
  EXPECT_EQ(messages, (std::vector<String>{"Property Nonsense does not exist", "Method NoSuchHandler not found",
                                           "Class TUnknownThing not found"}));
  EXPECT_EQ(static_cast<TTestComponent*>(root->FindComponent("A"))->FCaption, "kept");
  EXPECT_EQ(root->FindComponent("B2"), nullptr);
  // C stands after the skipped component, so finding it shows that the reader stopped skipping at
  // exactly the right byte.
  EXPECT_NE(root->FindComponent("C"), nullptr);

  // Without a hook each problem fails the read, and nothing it created survives.
  EXPECT_THROW(ComponentFromText("object F: TTestForm\n object A: TTestComponent\n  OnClick = Nope\n end\nend\n"),
               EMethodNotFound);
  EXPECT_THROW(ComponentFromText("object F: TTestForm\n object A: TTestComponent\n  Nonsense = 1\n end\nend\n"),
               EReadError);
  try {
    // A is complete before B fails, so there is already something to free when the exception
    // leaves the read.
    ComponentFromText("object F: TTestForm\n object A: TTestComponent\n end\n object B: TUnknownThing\n end\nend\n");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TUnknownThing not found");
  }
  // A handler of the wrong shape is refused too.
  EXPECT_THROW(ComponentFromText("object F: TTestForm\n object A: TTestComponent\n  OnClick = WrongShape\n end\nend\n"),
               EReadError);
}

TEST_F(Streams, ReadingIntoAnExistingRootRenamesClashingComponents) {
  TTestForm form(nullptr);
  form.SetName("F");
  auto* existing = new TTestComponent(&form);
  existing->SetName("Panel");
  ComponentFromText(
      "object F: TTestForm\n object Panel: TTestComponent\n  Caption = 'new'\n end\n"
      " object User: TTestComponent\n  Link = Panel\n end\nend\n",
      &form);
  // The form already has a Panel, and object, unlike inherited, asks for a new component, so the
  // new one gets the suffix _1 instead of failing or replacing the old one.
  auto* renamed = static_cast<TTestComponent*>(form.FindComponent("Panel_1"));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->FCaption, "new");
  // User was stored next to the new Panel, so its reference means that one. Looking the plain name
  // up in the form would find the old component.
  EXPECT_EQ(static_cast<TTestComponent*>(form.FindComponent("User"))->Link(), renamed);
  EXPECT_EQ(form.FindComponent("Panel"), existing);
}

TEST_F(Streams, AReferenceToAComponentReadLaterFollowsItsRename) {
  TTestForm form(nullptr);
  form.SetName("F");
  auto* existing = new TTestComponent(&form);
  existing->SetName("Panel");
  // Here the reference comes before the component it names, when the sole Panel in the form is the
  // old one. Settling it straight away would pick the wrong object, so it has to wait for the
  // rename.
  ComponentFromText(
      "object F: TTestForm\n object User: TTestComponent\n  Link = Panel\n end\n"
      " object Panel: TTestComponent\n  Caption = 'new'\n end\nend\n",
      &form);
  auto* renamed = static_cast<TTestComponent*>(form.FindComponent("Panel_1"));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(static_cast<TTestComponent*>(form.FindComponent("User"))->Link(), renamed);
}

TEST_F(Streams, ReferencesFollowNamesTheSetNameHookChangesAndPassTheReferenceHook) {
  TTestForm form(nullptr);
  form.SetName("F");
  std::vector<String> referenced;
  TComponent* read = nullptr;
  {
    TMemoryStream binary;
    // Two (signature, component) pairs then the end-of-list marker, as a layout file holds.
    for (const char* text : {"object Panel: TTestComponent\n  Caption = 'new'\nend\n",
                             "object User: TTestComponent\n  Link = Panel\nend\n"}) {
      // Each conversion gives a complete component with its own signature, so the stream holds two
      // independent ones in a row.
      const String bytes = ObjectTextToBinary(String(text));
      binary.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    }
    // Without this zero the reader would take whatever follows, here the end of the stream, for a
    // third component.
    const Byte endOfList = 0;
    binary.WriteBuffer(&endOfList, 1);
    // Writing left the position at the end, so the stream has to be put back to its start before
    // the reader uses it.
    binary.SetPosition(0);
    TReader reader(binary);
    reader.SetRoot(&form);
    // The hook changes the name in place before the component receives it. Reading has to keep the
    // link from the stored name Panel to the new name Panel7.
    reader.OnSetName = [](TReader&, TComponent*, String& name) {
      if (name == "Panel") name = "Panel7";
    };
    // The reference hook is given the name after that translation, which is why the test expects
    // Panel7 and not the Panel written in the stream.
    reader.OnReferenceName = [&](TReader&, String& name) { referenced.push_back(name); };
    int count = 0;
    reader.ReadComponents(&form, nullptr, [&](TComponent* c) {
      ++count;
      // Components are reported in stream order, so keeping the first one gives Panel.
      if (!read) read = c;
    });
    EXPECT_EQ(count, 2);
  }
  auto* panel = static_cast<TTestComponent*>(form.FindComponent("Panel7"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(read, panel);
  EXPECT_EQ(static_cast<TTestComponent*>(form.FindComponent("User"))->Link(), panel);
  EXPECT_EQ(referenced, std::vector<String>{"Panel7"});
  EXPECT_FALSE(panel->ComponentState().Contains(csLoading));
}

TEST_F(Streams, LookAheadSkipsAnyValueAndComesBack) {
  auto c = Fresh();
  c->FCaption = "x";
  c->FRatio = 2;
  c->FStyles = {fsItalic};
  c->Lines()->Add("l");
  c->Items()->Add();
  c->FData = {9};
  c->FAlign = alTop;
  const String binary = WriteToString(c.get());
  TStringStream stream(binary);
  TReader reader(stream);
  // The signature, the prefix and the two names have to be read in this order before the position
  // is at the first property.
  reader.ReadSignature();
  Byte flags;
  int pos;
  reader.ReadPrefix(flags, pos);
  reader.ReadStr();
  reader.ReadStr();
  const Int64 start = reader.Position();
  String found;
  // A turn reads a name and then either reads the value or skips it, leaving the position at the
  // next name. Caption is declared ahead of Align, so its value is passed over first. EndOfList
  // just looks at the next byte and does not consume it.
  while (!reader.EndOfList()) {
    if (reader.ReadStr() == "Align") {
      found = reader.ReadIdent();
      break;
    }
    reader.SkipValue();
  }
  EXPECT_EQ(found, "alTop");
  // Going back to the saved position must also discard what the reader has looked at since, so
  // that Caption is read again as if for the first time.
  reader.SetPosition(start);
  EXPECT_EQ(reader.ReadStr(), "Caption");
  EXPECT_EQ(reader.ReadString(), "x");
}

TEST_F(Streams, TruncatedOrCorruptStreamsFailCleanly) {
  TTestForm other(nullptr);
  other.SetName("Other");
  (new TTestComponent(&other))->SetName("Remote");
  other.SetGlobalModule(true);
  const String binary = ObjectTextToBinary(Text(kMainText));
  // Taken after the other module is created, so that it counts in the baseline and any difference
  // comes from a failed read.
  const int live = LiveCount();
  // The lengths run from nothing up to one byte short of the whole, so the stream is cut inside
  // names, numbers, lists and child components in turn.
  for (std::size_t n = 0; n < binary.size(); ++n) {
    SCOPED_TRACE(n);
    try {
      std::unique_ptr<TComponent> root(ReadFromString(binary.substr(0, n)));
      ADD_FAILURE() << "a truncated stream was read";
    } catch (const EReadError& e) {
      // The error must say where the stream broke off, and it must be an EReadError, not some
      // exception from deeper down.
      EXPECT_NE(e.Message().find("at offset"), String::npos) << e.Message();
    }
    // A failed read has to free the components, items and fonts it had made up to then.
    EXPECT_EQ(LiveCount(), live);
  }
  // Starts at 4 to leave the signature intact; a wrong signature is tested at the end. A changed
  // byte may still give a readable stream, for example inside a caption, so both success and an
  // Exception are accepted. What must hold is that nothing else is thrown and no object is left
  // behind.
  for (std::size_t i = 4; i < binary.size(); ++i) {
    for (int value : {0x00, 0x7F, 0xFF}) {
      String corrupt = binary;
      corrupt[i] = static_cast<char>(value);
      try {
        std::unique_ptr<TComponent> root(ReadFromString(corrupt));
      } catch (const Exception&) {
      }
      EXPECT_EQ(LiveCount(), live) << "byte " << i;
    }
  }
  try {
    ReadFromString("TPF1");
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Invalid stream format: signature TPF0 expected at offset 0");
  }
}

namespace {

// A record streamed inside a binary property with the writer's value calls, no root.
class TTestProgram : public TPersistent {
  KOVAR_CLASS(TTestProgram, TPersistent)
  Integer FChildType = 0;
  bool FHidden = false;
  String FProgramName, FSource, FComponentName, FEventName;
  Integer FEventID = 0;
  // ChildType and Hidden have defaults and are left out while they equal them. EventID has none,
  // so it would be written even as zero.
  static void Publish(TPublisher<TTestProgram>& p) {
    p.Property("ChildType", &TTestProgram::FChildType).Default(0);
    p.Property("Hidden", &TTestProgram::FHidden).Default(false);
    p.Property("ProgramName", &TTestProgram::FProgramName);
    p.Property("Source", &TTestProgram::FSource);
    p.Property("ComponentName", &TTestProgram::FComponentName);
    p.Property("EventName", &TTestProgram::FEventName);
    p.Property("EventID", &TTestProgram::FEventID);  // no default: always written
  }
};

}  // namespace

TEST_F(Streams, RecordsWrittenWithValueCallsOutsideAComponent) {
  TTestProgram program;
  program.FProgramName = "Label1OnGetText";
  program.FSource = "begin\r\nend;\r\n";
  program.FComponentName = "Label1";
  program.FEventName = "OnGetText";
  program.FEventID = 53;
  TMemoryStream stream;
  {
    // The writer lives in a block of its own, so it is finished and destroyed before the stream's
    // bytes are examined.
    TWriter writer(stream);
    writer.WriteListBegin();
    writer.WriteString(program.ClassName());
    writer.WriteProperties(&program);
    // WriteProperties does not close its list of names and values. The first end closes that list
    // and the second closes the outer one opened above, which accounts for the two zeros at the
    // end of the expected bytes.
    writer.WriteListEnd();
    writer.WriteListEnd();
  }
  const String expected = Bytes({1, 6}) + ShortStr("TTestProgram") + ShortStr("ProgramName") + Bytes({6}) +
                          ShortStr("Label1OnGetText") + ShortStr("Source") + Bytes({6}) + ShortStr("begin\r\nend;\r\n") +
                          ShortStr("ComponentName") + Bytes({6}) + ShortStr("Label1") + ShortStr("EventName") +
                          Bytes({6}) + ShortStr("OnGetText") + ShortStr("EventID") + Bytes({2, 0x35, 0, 0});
  EXPECT_EQ(String(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size())), expected);

  stream.SetPosition(0);
  TReader reader(stream);
  TTestProgram back;
  // Reading follows the order of writing: open the outer list, take the class name, read
  // properties up to the zero, then step over that zero.
  reader.ReadListBegin();
  EXPECT_EQ(reader.ReadString(), "TTestProgram");
  while (!reader.EndOfList()) reader.ReadProperty(&back);
  reader.ReadListEnd();
  EXPECT_EQ(back.FSource, program.FSource);
  EXPECT_EQ(back.FEventID, 53);
}

namespace {

// A component whose class name is longer than a record's length byte can tell from flags.
class TLongNamed : public TTestComponent {
 public:
  using TTestComponent::TTestComponent;
  TClass ClassType() const override {
    // The T and kLongestClassName further letters make a name one character over the limit. Both
    // objects are static because info keeps a pointer into name's characters, so name has to be
    // built first and live as long.
    static const std::string name = "T" + std::string(kLongestClassName, 'L');
    static const TClassInfo info{name.c_str(), TTestComponent::StaticClass(), nullptr, nullptr};
    return &info;
  }
};

}  // namespace

TEST_F(Streams, WhatTheFormsCannotHoldIsRefusedWhereItIsWritten) {
  // Out-of-range numbers would read as infinity and be written back as text no parser reads.
  for (const char* number : {"-1e5000", "1e5000", "1.5e40s", "2e999d", "1e19c"}) {
    try {
      // A suffix sets the range. 1.5e40 is too large for a Single, 2e999 for a Double, and 1e19
      // units do not fit the 64-bit count of a Currency; the two numbers without a suffix exceed
      // even an Extended.
      ObjectTextToBinary(String("object C: TTestComponent\n  Ratio = ") + number + "\nend");
      ADD_FAILURE() << number;
    } catch (const EParserError& e) {
      // strcspn cuts the expected text at the suffix, so 1.5e40s is reported as 1.5e40. A number
      // without a suffix is kept whole.
      EXPECT_EQ(e.Message(), String("Line 2: Invalid number ") + String(number).substr(0, std::strcspn(number, "sdc")))
          << number;
    }
  }
  // Just inside a Double's range, whose limit is about 1.797e308, so large values are not refused
  // too early.
  EXPECT_NO_THROW(ObjectTextToBinary("object C: TTestComponent\n  Ratio = -1.7e308\nend"));
  // Nor is infinity in a binary stream turned into text.
  const String infinite = kHeader + ShortStr("Ratio") + Bytes({21, 0, 0, 0, 0, 0, 0, 0xF0, 0xFF}) + kEnd;
  // The eight bytes form 0xFFF0000000000000, which is negative infinity as a double.
  EXPECT_THROW(ObjectBinaryToText(infinite), EReadError);
  // A whole float keeps its point, so its text reads back as a float and not as an integer.
  const String whole = kHeader + ShortStr("Ratio") + Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x40}) + kEnd;
  EXPECT_EQ(ObjectBinaryToText(whole), Text("object C: TTestComponent\n  Ratio = 2.0\nend\n"));
  // Written as a bare 2, the value would come back as a one-byte integer and the bytes would
  // differ from the original float.
  EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(whole)), whole);
  // Extended values below the normal range are subnormal, not zero, both ways: 1.29E-4932 is
  // 0x311CB3A4809A3BAE times the smallest subnormal (2^-16445), exponent field 0.
  const String subnormal =
      kHeader + ShortStr("Precise") + Bytes({5, 0xAE, 0x3B, 0x9A, 0x80, 0xA4, 0xB3, 0x1C, 0x31, 0, 0}) + kEnd;
  EXPECT_EQ(ObjectTextToBinary("object C: TTestComponent\n  Precise = 1.29E-4932\nend"), subnormal);
  EXPECT_EQ(ObjectBinaryToText(subnormal), Text("object C: TTestComponent\n  Precise = 1.29E-4932\nend\n"));
  const String elevenSmallest = kHeader + ShortStr("Precise") + Bytes({5, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + kEnd;
  // Eleven times the smallest subnormal: the text must carry enough digits for the parser to land
  // on 11 again and not on 10 or 12.
  EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(elevenSmallest)), elevenSmallest);
  // Nor names the text form would read as something else.
  const String badNames[] = {
      "TPF0" + ShortStr("TT]est") + ShortStr("C") + kEnd,
      "TPF0" + ShortStr("TTestComponent") + ShortStr("1C") + kEnd,
      kHeader + ShortStr("end") + Bytes({2, 1}) + kEnd,
      kHeader + ShortStr("Co unt") + Bytes({2, 1}) + kEnd,
      kHeader + ShortStr("Link") + Bytes({7}) + ShortStr("a b") + kEnd,
      kHeader + ShortStr("Flags") + Bytes({11}) + ShortStr("f'") + Bytes({0}) + kEnd,
  };
  // In text, a ] or quote ends or opens something, a leading digit starts a number, a space splits
  // the name in two, and end closes the object. Writing such names out would give text with
  // another meaning.
  for (const String& bytes : badNames) EXPECT_THROW(ObjectBinaryToText(bytes), EReadError) << bytes;
  // The check must not go too far: a dotted property path and an identifier that starts with an
  // underscore are both valid.
  EXPECT_EQ(ObjectBinaryToText(kHeader + ShortStr("Font.Size") + Bytes({7}) + ShortStr("_x1") + kEnd),
            Text("object C: TTestComponent\n  Font.Size = _x1\nend\n"));

  // Class names of 240 characters and more.
  const String longest = "T" + String(kLongestClassName - 1, 'L');
  // T and kLongestClassName - 1 letters reach the limit exactly and are accepted; the next case
  // adds one letter and is refused.
  EXPECT_EQ(ObjectTextToBinary(("object C: " + longest + "\nend").c_str()),
            "TPF0" + ShortStr(longest) + ShortStr("C") + kEnd);
  try {
    ObjectTextToBinary(("object C: " + longest + "L\nend").c_str());
    ADD_FAILURE();
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message(), "Line 2: Class name too long");  // once the header is read
  }
  auto named = std::make_unique<TLongNamed>(nullptr);
  TMemoryStream out;
  // The writer applies the same limit to a live object, whose class name never went through the
  // parser.
  EXPECT_THROW(WriteComponent(out, named.get()), EWriteError);
}

TEST_F(Streams, AnInheritedComponentMustBeOfTheClassTheStreamNames) {
  TTestForm form(nullptr);
  form.SetName("F");
  auto* button = new TTestComponent(&form);
  button->SetName("Button");
  // Extra is placed ahead of Button on purpose of order: it has already been created when the
  // class of Button is found not to fit.
  const auto layout = [](const char* className) {
    return String("inherited F: TTestForm\n  object Extra: TTestComponent\n  end\n  inherited Button: ") + className +
           "\n    Caption = 'changed'\n  end\nend\n";
  };
  try {
    ComponentFromText(layout("TTestForm"), &form);
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message().substr(0, e.Message().find(" at offset")),
              "Class TTestForm of Button does not fit TTestComponent");
  }
  // The failed read takes back the Extra it had created but leaves the form and the Button that
  // were there before it.
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.FindComponent("Extra"), nullptr);
  EXPECT_EQ(button->FCaption, "");

  // The error hook may let the read pass over it; the rest of the stream is read.
  std::vector<String> messages;
  ComponentFromText(layout("TTestForm"), &form, [&](TReader& r) {
    r.OnError = [&](TReader&, const String& message, bool& handled) {
      messages.push_back(message);
      handled = true;
    };
  });
  EXPECT_EQ(messages, (std::vector<String>{"Class TTestForm of Button does not fit TTestComponent"}));
  // Passing over the component includes its properties, so the stored Caption must not reach the
  // existing Button.
  EXPECT_EQ(button->FCaption, "");
  delete form.FindComponent("Extra");

  // Its own class and its ancestors' are what it is.
  for (const char* className : {"TTestComponent", "tcomponent", "TPersistent"}) {
    // Button is a TTestComponent and therefore also a TComponent and a TPersistent. Class names
    // are compared without regard to case.
    ComponentFromText(layout(className), &form);
    EXPECT_EQ(button->FCaption, "changed") << className;
    // Both resets keep the passes independent. An Extra left behind would make the next one clash
    // and be renamed, and an old Caption would let a read that changed nothing pass.
    delete form.FindComponent("Extra");
    button->FCaption.clear();
  }
}

TEST_F(Streams, NullIsRefusedAsAnItemOfAList) {
  // In the binary form Null is the list's end marker: the list would end early and what
  // follows would be read as something else or vanish.
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  // The reported line is that of the Null itself, not of the property: in the first text it is the
  // fourth line, though Value starts on the second. The third text has Null in a nested list, and
  // the spelling varies because the word is recognised in any case.
  const Case cases[] = {
      {"a property follows", "object C: TTestComponent\n  Value = (\n    1\n    Null)\n  Caption = 'x'\nend\n",
       "Line 4: Null cannot be an item of a list"},
      {"nothing follows in the component", "object C: TTestComponent\n  Value = (null)\nend\n",
       "Line 2: Null cannot be an item of a list"},
      {"a sibling follows",
       "object F: TTestForm\n  object A: TTestComponent\n    Value = ((1 NULL))\n  end\n"
       "  object B: TTestComponent\n  end\nend\n",
       "Line 3: Null cannot be an item of a list"},
  };
  for (const Case& c : cases) {
    try {
      ObjectTextToBinary(String(c.text));
      ADD_FAILURE() << c.what;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
  }
  // Null stays a value of its own.
  const String value = ObjectTextToBinary(String("object C: TTestComponent\n  Value = Null\nend\n"));
  // Directly after a property name a zero byte is read as a value, so here it cannot be mistaken
  // for the end of a list.
  EXPECT_EQ(value, kHeader + ShortStr("Value") + Bytes({0}) + kEnd);
}
