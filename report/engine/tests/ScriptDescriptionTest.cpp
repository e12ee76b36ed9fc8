// What scripts see of cacheables, printables and components: names, types, events with their
// ids and parameters, and which names they may write.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/EngineTestKit.h"

namespace {

// Builds a label in a band of a sample report and looks up the script description for the label's
// class, which turns out to be the component one, TraTppComponentRTTI. Property records are read
// from that description first; then values are written and read through it on the live label, each
// passed by address.
TEST(ScriptDescriptions, AComponentIsDescribedDownToItsCacheSlots) {
  EnsureGuiApplication();
  RegisterSampleReportClasses();
  TComponent form(nullptr);
  TppCustomReport* report = NewSampleReport(&form);
  auto* band = new TSampleBand(&form);
  band->SetReport(report);
  auto* label = new TSampleLabel(&form);
  label->SetBand(band);

  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TSampleLabel::StaticClass());
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->DescriptionClass(), TraTppComponentRTTI::StaticClass());

  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TSampleLabel::StaticClass(), "OnDrawCommandClick", rec));
  EXPECT_EQ(rec.EventID, 85);
  ASSERT_TRUE(rec.Params);
  EXPECT_EQ(rec.Params->Strings(0), "aDrawCommand");
  ASSERT_TRUE(rtti->GetPropRec(TSampleLabel::StaticClass(), "OnPrint", rec));
  EXPECT_EQ(rec.EventID, 32);
  ASSERT_TRUE(rtti->GetPropRec(TSampleLabel::StaticClass(), "mmLeft", rec));
  EXPECT_TRUE(rec.ReadOnly);
  ASSERT_TRUE(rtti->GetPropRec(TSampleLabel::StaticClass(), "BandType", rec));
  EXPECT_EQ(rec.EnumTypeName, "TppBandType");
  ASSERT_TRUE(rtti->GetPropRec(TSampleLabel::StaticClass(), "CacheRecordSize", rec));
  EXPECT_TRUE(rec.ReadOnly);

  // Left is written in the report's units, inches here, and stored in thousandths of a millimetre:
  // 0.5 x 25.4 mm = 12.7 mm, so 12700.
  Single inches = 0.5f;
  EXPECT_TRUE(rtti->SetPropValue(label, "Left", &inches));
  EXPECT_EQ(label->mmLeft(), 12700);
  // A refused write has to return false and also leave the value alone, so mmLeft is read again
  // afterwards.
  Integer raw = 99;
  EXPECT_FALSE(rtti->SetPropValue(label, "mmLeft", &raw));
  EXPECT_FALSE(rtti->SetPropValue(label, "CacheCount", &raw));
  EXPECT_EQ(label->mmLeft(), 12700);

  TObject* parent = nullptr;
  ASSERT_TRUE(rtti->GetPropValue(label, "Parent", &parent));
  EXPECT_EQ(parent, band);
  // Starts at a value no index has, so a getter that returned true without writing would show.
  Integer index = -9;
  ASSERT_TRUE(rtti->GetPropValue(label, "Index", &index));
  EXPECT_EQ(index, 0);
  TObject* none = nullptr;
  EXPECT_TRUE(rtti->SetPropValue(label, "Band", &none));
  EXPECT_EQ(label->Band(), nullptr);
  delete label;
}

}  // namespace
