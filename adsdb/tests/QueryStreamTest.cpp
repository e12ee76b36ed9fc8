// A query in component streams: its SQL, its parameters with their values ("ParamData") and
// its opaque "Data" bytes, in the binary form byte for byte and through the text form.
#include <gtest/gtest.h>

#include "adsdb/AdsQuery.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/StringList.h"

namespace {

std::unique_ptr<TAdsQuery> SmallQuery() {
  auto query = std::make_unique<TAdsQuery>();
  query->SetName("AdsQuery1");
  query->SQL()->SetText("SELECT * FROM EMP WHERE DEPT = :DEPT AND AMOUNT > :AMOUNT");
  TParam* dept = query->ParamByName("DEPT");
  dept->SetDataType(ftString);
  dept->SetParamType(ptInput);
  dept->SetAsString("D1");
  TParam* amount = query->ParamByName("AMOUNT");
  amount->SetDataType(ftInteger);
  amount->SetParamType(ptInput);
  amount->SetAsInteger(20);
  query->SetData({0x01, 0x02, 0xFF});
  return query;
}

// A property name as the binary form writes it: its length, then its characters.
std::string Name(const std::string& name) { return std::string(1, static_cast<char>(name.size())) + name; }
// An identifier value (vaIdent 7) and a short string value (vaString 6).
std::string Ident(const std::string& text) { return "\x07" + Name(text); }
std::string Str(const std::string& text) { return "\x06" + Name(text); }

TEST(QueryStream, TheBinaryFormEndsWithTheDataBytesAndTheParameters) {
  auto query = SmallQuery();
  TMemoryStream stream;
  WriteComponent(stream, query.get());
  std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));

  const std::string expected =
      Name("Data") + std::string("\x0A\x03\x00\x00\x00\x01\x02\xFF", 8) +  // vaBinary, 32-bit length, bytes
      Name("ParamData") + "\x0E" +                                          // vaCollection
      "\x01" + Name("DataType") + Ident("ftString") + Name("Name") + Str("DEPT") + Name("ParamType") +
      Ident("ptInput") + Name("Value") + Str("D1") + std::string(1, '\0') +  // an item is a list
      "\x01" + Name("DataType") + Ident("ftInteger") + Name("Name") + Str("AMOUNT") + Name("ParamType") +
      Ident("ptInput") + Name("Value") + "\x02\x14" + std::string(1, '\0') +  // vaInt8 20
      std::string(3, '\0');  // end of the collection, of the properties, of the children
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);
  EXPECT_EQ(bytes.substr(0, 4), "TPF0");
}

TEST(QueryStream, WithoutDataOnlyTheParametersAreWritten) {
  auto query = std::make_unique<TAdsQuery>();
  query->SetName("AdsQuery1");
  String text = ComponentToText(query.get());
  EXPECT_EQ(text.find("Data = {"), String::npos);
  EXPECT_NE(text.find("ParamData = <>"), String::npos) << text;
}

TEST(QueryStream, TheTextFormKeepsSqlParametersAndData) {
  auto original = SmallQuery();
  String text = ComponentToText(original.get());
  EXPECT_NE(text.find("ParamData = <"), String::npos) << text;
  EXPECT_NE(text.find("Value = 'D1'"), String::npos) << text;
  EXPECT_NE(text.find("Data = {"), String::npos) << text;
  EXPECT_NE(text.find("0102FF}"), String::npos) << text;

  TAdsQuery copy;
  ComponentFromText(text, &copy);
  EXPECT_EQ(copy.SQL()->Text(), original->SQL()->Text());
  ASSERT_EQ(copy.Params()->Count(), 2);
  struct Expected {
    const char* name;
    TFieldType type;
    const char* value;
  };
  const Expected expected[] = {{"DEPT", ftString, "D1"}, {"AMOUNT", ftInteger, "20"}};
  for (int i = 0; i < 2; ++i) {
    TParam* param = copy.Params()->Items(i);
    EXPECT_EQ(param->Name(), expected[i].name);
    EXPECT_EQ(param->DataType(), expected[i].type);
    EXPECT_EQ(param->ParamType(), ptInput);
    EXPECT_EQ(param->AsString(), expected[i].value);
  }
  EXPECT_EQ(copy.Data(), (std::vector<Byte>{0x01, 0x02, 0xFF}));

  // A new text discards the bytes, which belonged to the old one.
  copy.SQL()->SetText("SELECT * FROM EMP");
  EXPECT_TRUE(copy.Data().empty());
}

TEST(QueryStream, DateTimesAndFloatsComeBackWithTheirTypes) {
  TAdsQuery original;
  original.SetName("AdsQuery1");
  original.SQL()->SetText("SELECT * FROM STAMPS WHERE STAMP < :AT AND AMOUNT > :AMOUNT AND NAME = :NAME");
  original.ParamByName("AT")->SetDataType(ftDateTime);
  original.ParamByName("AT")->SetAsDateTime(38960.5);  // 31 August 2006, noon
  original.ParamByName("AMOUNT")->SetDataType(ftFloat);
  original.ParamByName("AMOUNT")->SetAsFloat(12.25);
  original.ParamByName("NAME")->SetDataType(ftString);  // no value: none is written

  TAdsQuery copy;
  ComponentFromText(ComponentToText(&original), &copy);
  ASSERT_EQ(copy.Params()->Count(), 3);
  EXPECT_EQ(copy.ParamByName("AT")->DataType(), ftDateTime);
  EXPECT_EQ(static_cast<double>(copy.ParamByName("AT")->AsDateTime()), 38960.5);
  EXPECT_EQ(copy.ParamByName("AMOUNT")->DataType(), ftFloat);
  EXPECT_EQ(copy.ParamByName("AMOUNT")->AsFloat(), 12.25);
  EXPECT_EQ(copy.ParamByName("NAME")->DataType(), ftString);
  EXPECT_TRUE(copy.ParamByName("NAME")->IsNull());
}

}  // namespace
