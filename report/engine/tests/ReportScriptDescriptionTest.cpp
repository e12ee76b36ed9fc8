// What scripts see of reports, bands and groups through the description registry: names
// matched ignoring case, the run's page numbers, bands found or made by name, writes that are
// refused or taken without effect, and the descriptions' life with the engine unit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "report/engine/BandRtti.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DetailBandEngine.h"
#include "report/engine/ReportRtti.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/ScriptRtti.h"

namespace {

TraRTTIClass DescriptionOf(TObject* object) { return TraRTTIClassRegistry::GetRTTIClass(object->ClassType()); }

template <class T>
T Read(TObject* object, const String& name) {
  T value{};
  EXPECT_TRUE(DescriptionOf(object)->GetPropValue(object, name, &value)) << name;
  return value;
}

Integer ReadInteger(TObject* object, const String& name) { return Read<Integer>(object, name); }
bool ReadBoolean(TObject* object, const String& name) { return Read<Byte>(object, name) != 0; }
TObject* ReadObject(TObject* object, const String& name) { return Read<TObject*>(object, name); }
String ReadString(TObject* object, const String& name) { return Read<String>(object, name); }

template <class T>
bool Write(TObject* object, const String& name, T value) {
  return DescriptionOf(object)->SetPropValue(object, name, &value);
}

// Every listed name is described, and every described value type reads through the chain.
void ExpectListedNamesReadable(TObject* object) {
  TraRTTIClass rtti = DescriptionOf(object);
  TraPropList names;
  rtti->GetPropList(object->ClassType(), &names);
  ASSERT_GT(names.Count(), 0);
  for (int i = 0; i < names.Count(); ++i) {
    const String name = names.Strings(i);
    TraPropRec rec;
    ASSERT_TRUE(rtti->GetPropRec(object->ClassType(), name, rec)) << name;
    if (rec.DataType == daMethod || rec.Params || rec.IsArray || rec.EventID >= 0) continue;
    alignas(16) unsigned char buffer[64] = {};
    if (rec.DataType == daString) {
      String text;
      EXPECT_TRUE(rtti->GetPropValue(object, name, &text)) << name;
    } else if (rec.DataType == daVariant) {
      Variant variant;
      EXPECT_TRUE(rtti->GetPropValue(object, name, &variant)) << name;
    } else {
      EXPECT_TRUE(rtti->GetPropValue(object, name, buffer)) << name;
    }
  }
}

class ReportScriptDescriptions : public GroupPagesFixture {
 protected:
  ReportScriptDescriptions() { RegisterStandardReportComponents(); }
};

TEST_F(ReportScriptDescriptions, TheReportsBandsAreFoundOrMadeByNameIgnoringCase) {
  EXPECT_EQ(DescriptionOf(report)->DescriptionClass(), TraTppReportRTTI::StaticClass());
  EXPECT_EQ(ReadObject(report, "title"), nullptr);
  EXPECT_EQ(ReadObject(report, "TitleBand"), nullptr);
  // Reading the detail band makes one.
  auto* made = dynamic_cast<TppDetailBand*>(ReadObject(report, "DETAIL"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Report(), report);
  EXPECT_EQ(ReadObject(report, "DetailBand"), made);
  EXPECT_EQ(ReadObject(report, "Header"), header);

  TppGroup* group = AddGroup("A");
  auto* rtti = DescriptionOf(report);
  auto params = rtti->GetParams("GetBand");
  ASSERT_TRUE(params);
  Byte kind = 3;
  Integer groupIndex = 0;
  TObject* band = nullptr;
  params->SetParamValue(0, &kind);
  params->SetParamValue(1, &groupIndex);
  params->SetParamValue(2, &band);
  for (Integer index : {0, 1}) {
    groupIndex = index;
    band = report;  // overwritten by the call
    ASSERT_TRUE(rtti->CallMethod(report, "getband", params.get(), true));
    EXPECT_EQ(band, index == 0 ? group->HeaderBand() : nullptr) << index;
  }
  auto footers = rtti->GetParams("GroupFooter");
  ASSERT_TRUE(footers);
  Integer index = 0;
  TObject* footer = nullptr;
  footers->SetParamValue(0, &index);
  footers->SetParamValue(1, &footer);
  ASSERT_TRUE(rtti->CallMethod(report, "GroupFooter", footers.get(), true));
  EXPECT_EQ(footer, group->FooterBand());
}

TEST_F(ReportScriptDescriptions, WritesGoThroughTheSettersOrAreRefused) {
  EXPECT_TRUE(Write<Integer>(report, "Columns", 0));
  EXPECT_EQ(report->Columns(), 1);
  EXPECT_EQ(ReadInteger(report, "columns"), 1);
  EXPECT_TRUE(Write<Integer>(report, "PageLimit", 7));
  EXPECT_EQ(report->PageLimit(), 7);
  EXPECT_TRUE(Write<Byte>(report, "Modified", 1));
  EXPECT_TRUE(report->Modified());
  // Read-only names and names no description knows are refused, and change nothing.
  EXPECT_FALSE(Write<Integer>(report, "AbsolutePageNo", 5));
  EXPECT_FALSE(Write<Integer>(report, "BandCount", 5));
  EXPECT_EQ(ReadInteger(report, "BandCount"), report->BandCount());
  Integer unknown = 0;
  EXPECT_FALSE(DescriptionOf(report)->GetPropValue(report, "NoSuchName", &unknown));
  EXPECT_FALSE(DescriptionOf(report)->SetPropValue(report, "NoSuchName", &unknown));

  // A published name no description lists still answers.
  TraPropRec rec;
  ASSERT_TRUE(DescriptionOf(report)->GetPropRec(report->ClassType(), "OutlineSettings", rec));
  EXPECT_EQ(ReadObject(report, "OutlineSettings"), report->OutlineSettings());

  // A band's size in mm/1000 is taken and ignored; its height goes through the setter.
  const Integer height = header->mmHeight();
  EXPECT_TRUE(Write<Integer>(header, "mmHeight", height + 5000));
  EXPECT_EQ(header->mmHeight(), height);
  EXPECT_TRUE(Write<Single>(header, "Height", header->GetHeight() * 2));
  EXPECT_EQ(header->mmHeight(), height * 2);
  EXPECT_FALSE(Write<Integer>(header, "ObjectCount", 3));
  TraPropRec printHeight;
  ASSERT_TRUE(DescriptionOf(header)->GetPropRec(header->ClassType(), "PrintHeight", printHeight));
  EXPECT_TRUE(printHeight.ReadOnly);
}

TEST_F(ReportScriptDescriptions, EveryListedNameReads) {
  TppGroup* group = AddGroup("A");
  AddDetail();
  for (TObject* object : std::vector<TObject*>{report, header, detail, group, group->HeaderBand(), group->FooterBand()}) {
    SCOPED_TRACE(object->ClassName());
    ExpectListedNamesReadable(object);
  }
  TraPropList names;
  DescriptionOf(report)->GetPropList(report->ClassType(), &names);
  for (const char* listed : {"AbsolutePageNo", "Bands", "Detail", "Title", "GroupHeader", "Stop", "PreviewForm"})
    EXPECT_GE(names.IndexOf(listed), 0) << listed;
  for (const char* unlisted : {"AbsolutePage", "DetailBand", "Columns", "Engine"})
    EXPECT_LT(names.IndexOf(unlisted), 0) << unlisted;
  TraPropList events;
  DescriptionOf(report)->GetEventList(report->ClassType(), &events);
  EXPECT_GE(events.IndexOf("OnPrintingComplete"), 0);
  EXPECT_GE(events.IndexOf("OnOutlineNodeCreate"), 0);
  TraPropRec rec;
  ASSERT_TRUE(DescriptionOf(group)->GetPropRec(group->ClassType(), "onGetBreakValue", rec));
  EXPECT_EQ(rec.EventID, 31);
  ASSERT_TRUE(rec.Params);
  EXPECT_EQ(rec.Params->Strings(0), "BreakValue");
}

// Reads what a script would read while the detail band prints, per record.
struct TScriptReader : TObject {
  void Before(TObject*) {
    const Integer record = rows->Cursor();
    // A record tried at a page's foot prints again on the next page: the last reading holds.
    pages[record] = std::to_string(ReadInteger(report, "PageNo")) + "/" +
                    std::to_string(ReadInteger(report, "AbsolutePageNo")) + "/" +
                    std::to_string(ReadInteger(group, "PageNo"));
    const String before = group->BreakValue();
    values.push_back(ReadString(group, "CurrentValue") + "|" + ReadString(group, "BreakValue"));
    if (group->BreakValue() != before) values.push_back("changed");
    if (record == stopAt) {
      auto* rtti = DescriptionOf(report);
      EXPECT_TRUE(rtti->CallMethod(report, "Stop", nullptr, false));
    }
  }
  TppRowsPipeline* rows = nullptr;
  TppReport* report = nullptr;
  TppGroup* group = nullptr;
  Integer stopAt = -1;
  std::map<Integer, std::string> pages;
  std::vector<String> values;
};

// Reads the group's values as its footer prints.
struct TFooterReader : TObject {
  void Before(TObject*) {
    const String before = group->BreakValue();
    values.push_back(ReadString(group, "CurrentValue") + "|" + ReadString(group, "BreakValue"));
    if (group->BreakValue() != before) values.push_back("changed");
  }
  TppGroup* group = nullptr;
  std::vector<String> values;
};

TEST_F(ReportScriptDescriptions, ARunReadsItsPagesGroupValuesAndStops) {
  TppGroup* group = AddGroup("A");
  group->SetNewPage(true);
  group->SetResetPageNo(true);
  AddDetail();
  UseRows({"A", "A", "A", "A", "A", "A", "A", "A", "B", "C", "C", "C", "C", "C", "C", "C", "C", "C", "C"});
  // No run yet: the detail band has no engine and reads no overflow.
  EXPECT_FALSE(ReadBoolean(detail, "OverFlow"));
  EXPECT_EQ(ReadInteger(detail, "BandsPerRecordCount"), 0);

  TScriptReader reader;
  reader.rows = rows;
  reader.report = report;
  reader.group = group;
  detail->BeforePrint = TNotifyEvent(&reader, &TScriptReader::Before);
  TFooterReader footerReader;
  footerReader.group = group;
  group->FooterBand()->BeforePrint = TNotifyEvent(&footerReader, &TFooterReader::Before);
  RequestPages(psAll);
  // Page in the run/page in the report/the group's page.
  EXPECT_EQ(reader.pages.size(), 19u);
  EXPECT_EQ(reader.pages[7], "2/2/2");
  EXPECT_EQ(reader.pages[8], "1/3/1");
  EXPECT_EQ(reader.pages[15], "2/5/2");
  // As a footer prints, the current record still belongs to its run while the stored break
  // value already names the next run; reading one leaves the other.
  EXPECT_EQ(footerReader.values, (std::vector<String>{"A|B", "B|C", "C|C"}));
  for (const String& value : reader.values) EXPECT_NE(value, "changed");
  ASSERT_NE(detail->BandEngine(), nullptr);
  // The detail band's own layout state is not the one scripts read.
  detail->BandEngine()->SetOverFlow(true);
  detail->SetOverFlow(false);
  EXPECT_TRUE(ReadBoolean(detail, "OverFlow"));
  detail->BandEngine()->SetOverFlow(false);

  // Stop from a script: the current record finishes, then the open footer and the end.
  report->Reset();
  device->Clear();
  reader.pages.clear();
  reader.stopAt = 1;
  RequestPages(psAll);
  EXPECT_EQ(reader.pages.size(), 2u);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2");
}

TEST(ReportScriptDescriptionRegistry, TheEngineUnitAddsAndRemovesTheDescriptions) {
  struct Expected {
    TClass described;
    TClass description;
  };
  const Expected kExpected[] = {
      {TppCustomReport::StaticClass(), TraTppCustomReportRTTI::StaticClass()},
      {TppReport::StaticClass(), TraTppReportRTTI::StaticClass()},
      {TppBand::StaticClass(), TraTppBandRTTI::StaticClass()},
      {TppDetailBand::StaticClass(), TraTppDetailBandRTTI::StaticClass()},
      {TppFooterBand::StaticClass(), TraTppFooterBandRTTI::StaticClass()},
      {TppGroupHeaderBand::StaticClass(), TraTppGroupHeaderBandRTTI::StaticClass()},
      {TppGroup::StaticClass(), TraTppGroupRTTI::StaticClass()},
      {TppComponent::StaticClass(), TraTppComponentRTTI::StaticClass()},
  };
  RegisterStandardReportComponents();
  for (const Expected& e : kExpected) {
    TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(e.described);
    ASSERT_NE(rtti, nullptr) << e.described->ClassName();
    EXPECT_EQ(rtti->DescriptionClass(), e.description) << e.described->ClassName();
  }
  UnregisterStandardReportComponents();
  for (const Expected& e : kExpected) {
    TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(e.described);
    if (rtti) {
      EXPECT_NE(rtti->DescriptionClass(), e.description) << e.described->ClassName();
    }
  }
  RegisterStandardReportComponents();
}

}  // namespace
