// Pipelines and fields as scripts see them: members, event ids, values and calls by name.
#include <gtest/gtest.h>

#include "platform/data/tests/MemDataSet.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DataPipelineRtti.h"
#include "report/engine/Field.h"

namespace {

// A pipeline over an in-memory dataset with rows ID 1..3, NAME "R1".."R3".
struct ScriptedPipeline {
  // The classes are registered first, because the tests look their descriptions up in the
  // registry. Afterwards the pipeline is open with its state flags cleared and stands on the row
  // with ID 1.
  ScriptedPipeline() {
    RegisterPipelineClasses();
    FillNumberedRows(data, "People", 3);
    source.SetDataSet(&data);
    pipeline.SetName("plPeople");
    pipeline.SetDataSource(&source);
    pipeline.Open();
    pipeline.RemoveStateFlags(ppdaAllStates);
    pipeline.First();
  }
  // The order matters on destruction, which runs backwards: the pipeline goes first, then the
  // source it reads through, then the dataset. None of them has an owner.
  TMemDataSet data;
  TDataSource source{nullptr};
  TppDBPipeline pipeline{nullptr};
};

}  // namespace

// Each event name must lead to its own id, from 37 to 47. "onclose" is in lower case on purpose,
// to show that names are found regardless of case.
TEST(PipelineScript, DescribesStateEventsAndMembers) {
  ScriptedPipeline scripted;
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppDBPipeline::StaticClass());
  ASSERT_NE(rtti, nullptr);
  struct EventCase {
    const char* name;
    Integer id;
  } events[] = {{"OnRecordPositionChange", 37}, {"OnMasterRecordPositionChange", 38}, {"OnTraversal", 39},
                {"OnGotoBookmark", 40},         {"OnDataChange", 41},                 {"OnFirst", 42},
                {"OnNext", 43},                 {"OnPrior", 44},                      {"OnLast", 45},
                {"OnOpen", 46},                 {"onclose", 47}};
  for (const EventCase& e : events) {
    TraPropRec rec;
    ASSERT_TRUE(rtti->GetPropRec(TppDBPipeline::StaticClass(), e.name, rec)) << e.name;
    EXPECT_EQ(rec.EventID, e.id) << e.name;
  }
  TraPropList names;
  rtti->GetPropList(TppDBPipeline::StaticClass(), &names);
  for (const char* name : {"FieldValues", "FieldObjects", "GetFieldValue", "NoRecords", "UserName"})
    EXPECT_GE(names.IndexOf(name), 0) << name;

  // Starts at 9, which is neither true nor false, so a read that reports success without writing
  // anything would fail the check.
  Byte flag = 9;
  ASSERT_TRUE(rtti->GetPropValue(&scripted.pipeline, "FirstRecord", &flag));
  EXPECT_EQ(flag, 1);
  ASSERT_TRUE(rtti->GetPropValue(&scripted.pipeline, "EOF", &flag));
  EXPECT_EQ(flag, 0);
  // One step from the first record counts as one traversal. The write below is refused, because
  // scripts may only read the count.
  scripted.pipeline.Next();
  Integer count = 0;
  ASSERT_TRUE(rtti->GetPropValue(&scripted.pipeline, "TraversalCount", &count));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(rtti->SetPropValue(&scripted.pipeline, "TraversalCount", &count));

  // The range through the dataset pipeline's description: setting the end turns the direction.
  Byte rangeEnd = reFirstRecord;
  ASSERT_TRUE(rtti->SetPropValue(&scripted.pipeline, "RangeEnd", &rangeEnd));
  EXPECT_EQ(scripted.pipeline.MoveBy(), -1);
  // Not a value the range end can take. The write must report false and not store it.
  Byte tooLarge = 9;
  EXPECT_FALSE(rtti->SetPropValue(&scripted.pipeline, "RangeEnd", &tooLarge));
}

// Moves to the second row so that the expected "R2" cannot be confused with the starting position.
// The alias is set as "Person" and asked for as "person", so the lookup ignores case.
TEST(PipelineScript, ReadsFieldsByAliasAndByName) {
  ScriptedPipeline scripted;
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppDBPipeline::StaticClass());
  scripted.pipeline.Next();
  TppField* field = scripted.pipeline.GetFieldForName("NAME");
  ASSERT_NE(field, nullptr);
  field->SetFieldAlias("Person");

  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppDBPipeline::StaticClass(), "FieldValues", rec));
  String alias = "person";
  Variant value;
  // The parameter list holds addresses: slot 0 is the index the script gives, and slot 1 is the
  // variable that receives the result. Both variables must therefore outlive the call.
  rec.Params->SetParamValue(0, &alias);
  rec.Params->SetParamValue(1, &value);
  ASSERT_TRUE(rtti->CallMethod(&scripted.pipeline, "FieldValues", rec.Params.get(), true));
  EXPECT_EQ(value.AsString(), "R2");
  // FieldValues is the default indexed property, which a script's "plX['Alias']" asks for
  // without a name.
  TraPropRec unnamed;
  ASSERT_TRUE(rtti->GetPropRec(TppDBPipeline::StaticClass(), "", unnamed));
  EXPECT_EQ(unnamed.Name, "FieldValues");
  EXPECT_TRUE(unnamed.IsArray);

  // The record is filled again for the other member, so its parameters have to be set anew. The
  // result is now an object and not a Variant.
  ASSERT_TRUE(rtti->GetPropRec(TppDBPipeline::StaticClass(), "FieldObjects", rec));
  TObject* found = nullptr;
  rec.Params->SetParamValue(0, &alias);
  rec.Params->SetParamValue(1, &found);
  ASSERT_TRUE(rtti->CallMethod(&scripted.pipeline, "FieldObjects", rec.Params.get(), true));
  // The script gets the pipeline's own field object, not a copy of it.
  EXPECT_EQ(found, field);

  const TraRTTIClass fieldRtti = TraRTTIClassRegistry::GetRTTIClass(TppField::StaticClass());
  String text;
  ASSERT_TRUE(fieldRtti->GetPropValue(field, "AsString", &text));
  EXPECT_EQ(text, "R2");
  Byte isNull = 9;
  ASSERT_TRUE(fieldRtti->GetPropValue(field, "IsNull", &isNull));
  EXPECT_EQ(isNull, 0);
  // AsString can be read by scripts but not written.
  EXPECT_FALSE(fieldRtti->SetPropValue(field, "AsString", &text));
  // A field on its own answers neutral values.
  TppField alone(nullptr);
  ASSERT_TRUE(fieldRtti->GetPropValue(&alone, "IsNull", &isNull));
  EXPECT_EQ(isNull, 1);
  // Starts as 5 so that a null afterwards must have been written by the read, since a field
  // without a pipeline has no value to give.
  Variant nothing = 5;
  ASSERT_TRUE(fieldRtti->GetPropValue(&alone, "Value", &nothing));
  EXPECT_TRUE(nothing.IsNull());
}
