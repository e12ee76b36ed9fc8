// Case tables for the helper routines: page ranges, names, system variables, text helpers,
// look-ahead in component streams, message dialogs and temporary files.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <unistd.h>

#include "platform/components/Reader.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReaderUtils.h"
#include "report/foundation/RegList.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

namespace {

// The naming tests depend on this class name: ppGetDefaultNameBase turns it into ppTestLabel and
// ppGetDefaultUserNameBase into TestLabel.
class TppTestLabel : public TComponent {
  KOVAR_CLASS(TppTestLabel, TComponent)
  using TComponent::TComponent;
};

// Its numbers count when a TppTestLabel asks for a free one, but plain labels do not count when
// this class asks.
class TppTestBigLabel : public TppTestLabel {
  KOVAR_CLASS(TppTestBigLabel, TppTestLabel)
  using TppTestLabel::TppTestLabel;
};

class TppTestShape : public TComponent {
  KOVAR_CLASS(TppTestShape, TComponent)
  using TComponent::TComponent;
};

class TppTestProps : public TComponent {
  KOVAR_CLASS(TppTestProps, TComponent)
  using TComponent::TComponent;
  String FCaption;
  Integer FCount = 0;
  TppUnitType FUnits = utInches;
  // Makes the fields reachable by name; one left out here would count as a missing property.
  static void Publish(TPublisher<TppTestProps>& p) {
    p.Property("Caption", &TppTestProps::FCaption);
    p.Property("Count", &TppTestProps::FCount);
    p.Property("Units", &TppTestProps::FUnits);
  }
};

// Puts "|" between items only. An empty list and a list holding one empty string both give "".
String Joined(TStrings& list) {
  String s;
  for (int i = 0; i < list.Count(); ++i) s += (i ? "|" : "") + list[i];
  return s;
}

// Results are ascending without repeats. A backward range keeps only its ends, so 3-1 gives 1 and
// 3. After a finished range a further dash starts no second one: 1-3-5 fills in 2 but not 4. A
// dash still reaches back over a comma, so 1,-3 gives 1, 2 and 3.
TEST(PageList, RangesAndOddInput) {
  struct Case {
    const char* Text;
    const char* Pages;
  } cases[] = {
      {"1-3,5", "1|2|3|5"},    {"12 - 15", "12|13|14|15"}, {"3-1", "1|3"},  {"-5", "5"},
      {"1-3-5", "1|2|3|5"},    {"5,5,2", "2|5"},           {"a7b", "7"},    {"", ""},
      {"2-", "2"},             {"1,-3", "1|2|3"},          {"0", "0"},
  };
  // One list serves every case, so each call must replace what the previous one left.
  TStringList list;
  for (const Case& c : cases) {
    ppTextToPageList(c.Text, list, true);
    EXPECT_EQ(Joined(list), c.Pages) << c.Text;
  }
  // Unstripped numbers are right-aligned in eight characters, so text order agrees with number
  // order; bare "10" would sort before "9".
  ppTextToPageList("9,10", list, false);
  EXPECT_EQ(Joined(list), "       9|      10");
}

TEST(PageList, HugeRangesStopAtTheBoundAndOverlongNumbersRaise) {
  TStringList list;
  // Pages are filled in one by one up to ppMaxPageListPage, then the end of the range is added by
  // itself: 100000 entries plus one.
  ppTextToPageList("1-2000000000", list, true);
  ASSERT_EQ(list.Count(), ppMaxPageListPage + 1);
  EXPECT_EQ(list[ppMaxPageListPage - 1], "100000");
  EXPECT_EQ(list[ppMaxPageListPage], "2000000000");
  // The fourth argument replaces the bound: 2 to 4 are filled in, 5 to 8 left out, and the end 9
  // still added.
  ppTextToPageList("2-9", list, true, 4);
  EXPECT_EQ(Joined(list), "2|3|4|9");
  // 99999999999 exceeds the 32-bit maximum of 2147483647, so it raises, whereas 2000000000 still
  // fits.
  EXPECT_THROW(ppTextToPageList("1-99999999999", list, true), EConvertError);
}

TEST(Naming, DefaultNamesAndFirstFreeNumbers) {
  TComponent owner(nullptr);
  auto* label1 = new TppTestLabel(&owner);
  label1->SetName("ppTestLabel1");
  auto* label3 = new TppTestLabel(&owner);
  label3->SetName("ppTestLabel3");
  auto* shape2 = new TppTestShape(&owner);
  shape2->SetName("ppTestLabel2");  // another class: does not count
  TppTestLabel fresh(nullptr);

  EXPECT_EQ(ppGetDefaultNameBase(&fresh), "ppTestLabel");
  EXPECT_EQ(ppGetDefaultUserNameBase(&fresh), "TestLabel");
  String name;
  // Labels hold 1 and 3, and the shape's 2 is passed over, so the first gap is 2.
  ppUniqueComponentName(&owner, ppGetDefaultNameBase(&fresh), &fresh, name);
  EXPECT_EQ(name, "ppTestLabel2");
  ppUniqueComponentName(nullptr, "ppTestLabel", &fresh, name);
  EXPECT_EQ(name, "ppTestLabel");

  auto* label2 = new TppTestLabel(&owner);
  label2->SetName("ppTestLabel02");  // reads as 2
  ppUniqueComponentName(&owner, "ppTestLabel", &fresh, name);
  EXPECT_EQ(name, "ppTestLabel4");

  TStringList numbers;
  numbers.Add("       1");
  numbers.Add("       1");
  numbers.Add("       2");
  EXPECT_EQ(ppFirstFreeNumber(numbers), 3);  // a repeated number is not a gap
}

// The owner keeps the numbers in its components' names: each answer below is worked out from
// the names the owner holds at that moment, as they join, are renamed and leave.
TEST(Naming, FirstFreeNumbersFollowJoinsRenamesAndLeaves) {
  TComponent owner(nullptr);
  TppTestLabel fresh(nullptr);
  auto next = [&] {
    String name;
    ppUniqueComponentName(&owner, "ppTestLabel", &fresh, name);
    return name;
  };
  // The constructor has already joined the component to its owner, so the number arrives by a
  // rename, not with the join.
  auto add = [&](TComponent* component, const char* name) {
    component->SetName(name);
    return component;
  };
  TComponent* one = add(new TppTestLabel(&owner), "ppTestLabel1");
  add(new TppTestBigLabel(&owner), "ppTestLabel2");      // a descendant counts
  add(new TppTestShape(&owner), "ppTestLabel3");         // another class does not
  add(new TppTestLabel(&owner), "ppTestLabelx4");        // read as hexadecimal 4
  add(new TppTestLabel(&owner), "pptestlabel7");         // the base's case must match
  TComponent* five = add(new TppTestLabel(&owner), "ppTestLabel5");
  // Held are 1, 2, 4 and 5.
  EXPECT_EQ(next(), "ppTestLabel3");
  // The callback turns down 3, and the search goes on past the held 4 and 5.
  EXPECT_EQ(ppUniqueComponentNameSkipping(&owner, "ppTestLabel", &fresh,
                                          [](const String& name) { return name == "ppTestLabel3"; }),
            "ppTestLabel6");

  // Renamed into the gap, then out of it; a name read as 0 or below holds nothing.
  add(new TppTestLabel(&owner), "ppTestLabel03");
  EXPECT_EQ(next(), "ppTestLabel6");
  // Giving up 1 reopens the lowest gap while 2 to 5 stay held.
  one->SetName("ppTestLabel0");
  EXPECT_EQ(next(), "ppTestLabel1");
  one->SetName("ppTestLabel1");
  delete five;
  EXPECT_EQ(next(), "ppTestLabel5");

  // The component asked about does not count against itself, though it is owned.
  auto* self = add(new TppTestLabel(&owner), "ppTestLabel5");
  String name;
  // 1 to 5 are held, but 5 is self's own, so self keeps its name.
  ppUniqueComponentName(&owner, "ppTestLabel", self, name);
  EXPECT_EQ(name, "ppTestLabel5");
  // A component moving in brings its number; moving out takes it along.
  TComponent elsewhere(nullptr);
  auto* mover = add(new TppTestLabel(&elsewhere), "ppTestLabel6");
  owner.InsertComponent(mover);
  EXPECT_EQ(next(), "ppTestLabel7");
  // Joining another owner also takes the component out of the first, so 6 is free without an
  // explicit removal.
  elsewhere.InsertComponent(mover);
  EXPECT_EQ(next(), "ppTestLabel6");
  // Asked about the descendant's class, the other labels do not count.
  TppTestBigLabel big(nullptr);
  // Only the TppTestBigLabel holding 2 counts, so 1 is free although a plain label has that name.
  ppUniqueComponentName(&owner, "ppTestLabel", &big, name);
  EXPECT_EQ(name, "ppTestLabel1");
}

TEST(TextHelpers, Cases) {
  // The digit and blank at the start are dropped and the dash becomes an underscore; below, a run
  // of blanks gives just one.
  EXPECT_EQ(ppTextToIdentifier("1 Order-Total"), "Order_Total");
  EXPECT_EQ(ppTextToIdentifier("A  B"), "A_B");
  EXPECT_EQ(ppCapitalizeWords("my_first value"), "My_First Value");
  EXPECT_EQ(ppPadText("abc", 6, taCentered), " abc  ");
  EXPECT_EQ(ppPadText("abc", 5, taRightJustified), "  abc");
  EXPECT_EQ(ppPadText("abcdef", 4, taLeftJustified), "abcd");
  // This alignment writes nothing, so the caller's earlier text survives.
  String kept = "kept";
  ppPadText("abc", 6, taFullJustified, kept);
  EXPECT_EQ(kept, "kept");
  // Reading stops at the closing quote and a doubled quote stands for one; text that opens without
  // a quote gives an empty result.
  EXPECT_EQ(ppRemoveDoubleQuotes("\"say \"\"hi\"\"\" rest"), "say \"hi\"");
  EXPECT_EQ(ppRemoveDoubleQuotes("plain"), "");
  EXPECT_EQ(ppRemoveChar(',', "1,234,5"), "12345");
  EXPECT_EQ(ppExtractPath("C:\\a\\b.rtm"), "C:\\a\\");
  EXPECT_EQ(ppExtractPath("b.rtm"), "");
  TStringList parts;
  // Blanks and empty items between commas are kept, but a final comma adds no item.
  ppParseCommaList("a, b,,c,", parts);
  EXPECT_EQ(Joined(parts), "a| b||c");

  String table, other;
  bool isExtension = false;
  // The part after the dot decides: dbf passes for a file extension, so the table comes before it;
  // customer does not, so the table comes after the dot.
  ppStripOffTableName("customer.dbf", table, other, isExtension);
  EXPECT_EQ(table, "customer");
  EXPECT_EQ(other, "dbf");
  EXPECT_TRUE(isExtension);
  ppStripOffTableName("dbo.customer", table, other, isExtension);
  EXPECT_EQ(table, "customer");
  EXPECT_EQ(other, "dbo");
  EXPECT_FALSE(isExtension);
  EXPECT_THROW(ppStripOffTableName("\"x\"", table, other, isExtension), EDataError);
}

TEST(TextHelpers, NumberTextsAndVariants) {
  FormatSettingsScope scope;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  String text;
  // Without a format the result is neutral: decimal point, no thousands separators, no trailing
  // zero. A format such as 0.00 brings the local comma back.
  ppFormatNumberText("1.234,50", "", text);
  EXPECT_EQ(text, "1234.5");
  ppFormatNumberText("abc", "", text);
  EXPECT_EQ(text, "");
  ppFormatNumberText("12,3", "0.00", text);
  EXPECT_EQ(text, "12,30");
  TStringList values;
  values.Add("1.5");
  values.Add("7");
  ppLocalizeDecimalPoints(values);
  EXPECT_EQ(Joined(values), "1,5|7");

  // Case is ignored. By character code "abc" would come after "ABD", since a is 97 and A is 65.
  EXPECT_EQ(ppCompareVariants(Variant("abc"), Variant("ABD")), -1);
  EXPECT_EQ(ppCompareVariants(Variant::NullValue(), Variant(1)), -1);
  EXPECT_EQ(ppCompareVariants(Variant(1), Variant::NullValue()), 1);
  EXPECT_EQ(ppCompareVariants(Variant::NullValue(), Variant::NullValue()), 0);
  EXPECT_EQ(ppCompareVariants(Variant(5), Variant(2)), 1);
}

TEST(SystemVariables, Texts) {
  FormatSettingsScope scope;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '/';
  // The date comes from the clock, so it is fixed here and released after the loop, before other
  // tests run.
  SetClockForTesting(EncodeDateTime(2006, 8, 31, 14, 5, 0, 0));
  struct Case {
    TppVarType Type;
    bool WithPages;
    const char* Text;
  } cases[] = {
      {vtPageNo, true, "3"},         {vtPageCount, true, "12"},       {vtPageSet, true, "3 of 12"},
      {vtPageSetDesc, true, "Page 3 of 12"}, {vtPageNoDesc, true, "Page 3"}, {vtPageSet, false, "1 of 1"},
      {vtDate, true, "31/08/2006"},  {vtDocumentName, true, "unchanged"},
  };
  for (const Case& c : cases) {
    // Preset to show which types write nothing: vtDocumentName leaves it alone.
    String text = "unchanged";
    ppMakeSystemVarText(c.Type, 3, 12, 0, c.WithPages, text);
    EXPECT_EQ(text, c.Text) << c.Type;
  }
  RestoreSystemClock();
  EXPECT_EQ(ppCalcTypeToVarType(ctCustom), vtDate);
  EXPECT_EQ(ppCalcTypeToVarType(ctPageSetDesc), vtPageSetDesc);
  EXPECT_EQ(ppVarEventTypeToEventId(veGroupBeforeFooter), 30);
  EXPECT_EQ(ppVarEventTypeToEventId(vePageEnd), 17);
}

TEST(Properties, ByNameWithNeutralAnswers) {
  TppTestProps props(nullptr);
  ppSetStrProp(&props, "caption", "Total");
  ppSetOrdProp(&props, "Count", 4);
  EXPECT_EQ(props.FCaption, "Total");
  EXPECT_EQ(ppGetOrdProp(&props, "Count"), 4);
  EXPECT_TRUE(ppPropertyExists(&props, "Units"));
  EXPECT_FALSE(ppPropertyExists(&props, "Nothing"));
  EXPECT_FALSE(ppPropertyExists(nullptr, "Count"));
  // Missing properties read as 0 and writes to them are ignored, so only ppPropertyExists tells a
  // missing property from a zero one.
  EXPECT_EQ(ppGetOrdProp(&props, "Nothing"), 0);
  EXPECT_EQ(ppGetStrProp(nullptr, "Caption"), "");
  ppSetOrdProp(&props, "Nothing", 1);
  EXPECT_FALSE(ppGetMethodByName(&props, "Nothing").Assigned());

  const TTypeInfo* units = TypeInfo<TppUnitType>();
  // Values count from zero, so utMillimeters is 2. Lookup by name ignores case and answers 255 for
  // an unknown name.
  EXPECT_EQ(ppGetEnumName(units, 2), "utMillimeters");
  EXPECT_EQ(ppGetEnumValue(units, "UTINCHES"), 1);
  EXPECT_EQ(ppGetEnumValue(units, "utFeet"), 255);
  TStringList names;
  ppGetEnumNames(units, names);
  EXPECT_EQ(names.Count(), 5);
  EXPECT_EQ(names[4], "utMMThousandths");
}

TEST(ThreadCounters, GateTheSharedPrinter) {
  EXPECT_TRUE(ppCanUseSharedPrinter());
  // Starts as the opposite of the expected answer, so the check passes only once the worker has
  // written it; join orders that write before the read.
  bool fromWorker = true;
  std::thread([&] { fromWorker = ppCanUseSharedPrinter(); }).join();
  EXPECT_FALSE(fromWorker);
  ppIncBackgroundPrintThreadCount();
  std::thread([&] { fromWorker = ppCanUseSharedPrinter(); }).join();
  EXPECT_TRUE(fromWorker);
  ppDecBackgroundPrintThreadCount();
  ppDecBackgroundPrintThreadCount();  // never below zero
  EXPECT_EQ(ppBackgroundPrintThreadCount(), 0);

  std::vector<std::thread> workers;
  for (int i = 0; i < 8; ++i)
    workers.emplace_back([] {
      // Raising comes before lowering, so the true count never drops below zero; an update lost
      // among the 8000 pairs would leave a remainder.
      for (int k = 0; k < 1000; ++k) {
        ppIncPreviewThreadCount();
        ppDecPreviewThreadCount();
      }
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(ppPreviewThreadCount(), 0);
}

TEST(RegList, SubscribersHearAddsAndDeletes) {
  TppRegList list;
  int heard = 0;
  int listChanges = 0;
  list.SetOnChange([&](TObject*) { ++listChanges; });
  TppRegListSubscriber first([&](TppRegListSubscriber*) { ++heard; });
  TppRegListSubscriber leaving;
  leaving.SetOnChange([&](TppRegListSubscriber* s) { list.RemoveSubscriber(s); });
  // It joins ahead of first, so an index walk would skip first when leaving removes itself
  // mid-notification. A count of 2, for the add and the delete, shows first missed neither.
  list.AddSubscriber(&leaving);
  list.AddSubscriber(&first);
  list.Add("Standard");
  list.Delete(0);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(listChanges, 2);
  EXPECT_EQ(list.SubscriberCount(), 1);
  list.RemoveSubscriber(&first);
  EXPECT_EQ(list.SubscriberCount(), 0);
}

TEST(Streams, StringsToStream) {
  TStringList lines;
  lines.Add("a");
  lines.Add("b");
  TMemoryStream stream;
  // Longer than the six bytes written next, so the size check fails unless the old content is cut
  // off.
  stream.Write("old content", 11);
  ppStringsToStream(&lines, &stream);
  ASSERT_EQ(stream.Size(), 6);
  char buffer[6];
  stream.SetPosition(0);
  stream.ReadBuffer(buffer, 6);
  EXPECT_EQ(std::string(buffer, 6), "a\r\nb\r\n");
  ppStringsToStream(nullptr, &stream);
}

// The property list of a component as the binary stream form holds it, built byte by byte.
class PropertyBytes {
 public:
  PropertyBytes& Name(const char* name) { return Short(name); }
  PropertyBytes& Int8(signed char v) { return Tag(vaInt8).Raw(&v, 1); }
  PropertyBytes& Double(double v) { return Tag(vaDouble).Raw(&v, 8); }
  PropertyBytes& Extended(long double v) { return Tag(vaExtended).Raw(&v, 10); }  // x86's 80-bit form
  PropertyBytes& Ident(const char* text) { return Tag(vaIdent).Short(text); }
  PropertyBytes& Str(const char* text) { return Tag(vaString).Short(text); }
  PropertyBytes& Tag(TValueType type) { bytes_.push_back(static_cast<char>(type)); return *this; }
  // A stream of the bytes, positioned at the start.
  std::unique_ptr<TMemoryStream> Stream() const {
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(bytes_.data(), static_cast<Integer>(bytes_.size()));
    stream->SetPosition(0);
    return stream;
  }

 private:
  // The length takes one byte, which limits texts to 255 characters.
  PropertyBytes& Short(const char* text) {
    bytes_.push_back(static_cast<char>(std::strlen(text)));
    return Raw(text, std::strlen(text));
  }
  PropertyBytes& Raw(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
    return *this;
  }
  std::string bytes_;
};

// Order matters, as searches run forward: Items precedes Ratio so that a list has to be stepped
// over, and Caption holds dotted text that is no identifier.
PropertyBytes SampleProperties() {
  PropertyBytes b;
  b.Name("Left").Int8(10);
  // This vaNull closes only the list; the one at the end closes the properties. Stopping at the
  // first would hide Ratio.
  b.Name("Items").Tag(vaList).Str("a").Int8(1).Tag(vaNull);
  b.Name("Ratio").Double(-2.75);
  b.Name("Width").Extended(7.9L);
  b.Name("Caption").Str("Form1.x");
  b.Name("DataPipeline").Ident("Form1.plCustomer");
  b.Name("Pipe2").Ident("plOrders");
  b.Tag(vaNull);
  return b;
}

TEST(StreamLookAhead, IdentifierValuesLeaveTheReaderWhereItWas) {
  auto stream = SampleProperties().Stream();
  TReader reader(*stream);
  const Int64 start = reader.Position();
  struct Case {
    const char* property;
    const char* value;
  } cases[] = {
      {"DataPipeline", "plCustomer"},  // the qualifier up to the last "." is dropped
      {"Pipe2", "plOrders"},
      {"Caption", ""},       // a string, not an identifier
      {"datapipeline", ""},  // names compare with case
      {"Missing", ""},
  };
  for (const Case& c : cases) {
    String value = "stale";
    TppHReaderUtils::GetIdentPropValue(reader, c.property, value);
    EXPECT_EQ(value, c.value) << c.property;
    EXPECT_EQ(reader.Position(), start) << c.property;
  }
  EXPECT_EQ(reader.ReadStr(), "Left");

  // A stream cut short raises, and the position is still restored.
  PropertyBytes cut;
  // Pipe has no value and no end marker follows, so the search runs out of data.
  cut.Name("Left").Int8(1).Name("Pipe");
  auto cutStream = cut.Stream();
  TReader cutReader(*cutStream);
  String value;
  EXPECT_THROW(TppHReaderUtils::GetIdentPropValue(cutReader, "DataPipeline", value), EReadError);
  EXPECT_EQ(cutReader.Position(), 0);
}

TEST(StreamLookAhead, FindPropertyStopsAtTheValueAndIntegersTruncateFloats) {
  const PropertyBytes bytes = SampleProperties();
  auto stream = bytes.Stream();
  TReader reader(*stream);
  ASSERT_TRUE(TppHReaderUtils::FindProperty(reader, "Ratio"));  // past a list value
  // Truncation is toward zero: rounding down would give -3, and rounding to nearest would turn the
  // 7.9 below into 8.
  EXPECT_EQ(ppReadInteger(reader), -2);
  ASSERT_TRUE(TppHReaderUtils::FindProperty(reader, "Width"));
  EXPECT_EQ(ppReadInteger(reader), 7);
  EXPECT_FALSE(TppHReaderUtils::FindProperty(reader, "Left"));  // already passed: the list ends
  EXPECT_TRUE(reader.EndOfList());

  auto againStream = bytes.Stream();
  TReader again(*againStream);
  ASSERT_TRUE(TppHReaderUtils::FindProperty(again, "Left"));
  EXPECT_EQ(ppReadInteger(again), 10);
  ASSERT_TRUE(TppHReaderUtils::FindProperty(again, "Caption"));
  EXPECT_THROW(ppReadInteger(again), EReadError);
}

TEST(TempFiles, EachNameIsANewFileWithThePrefixInTheFolder) {
  const String folder = IncludeTrailingPathDelimiter(ppGetTempPath()) + "kovar-temp-" + IntToStr(::getpid());
  ASSERT_TRUE(ForceDirectories(folder));
  const String first = ppGetTempFileName(folder, "arc");
  const String second = ppGetTempFileName(folder, "arc");
  EXPECT_NE(first, second);
  for (const String& name : {first, second}) {
    EXPECT_TRUE(FileExists(name)) << name;
    EXPECT_EQ(ExtractFilePath(name), IncludeTrailingPathDelimiter(folder)) << name;
    EXPECT_EQ(ExtractFileName(name).substr(0, 3), "arc") << name;
    // RemoveDir takes only an empty folder, so the files go first.
    DeleteFile(name);
  }
  RemoveDir(folder);
  EXPECT_THROW(ppGetTempFileName(folder + "/missing", "arc"), EInOutError);
}

}  // namespace
