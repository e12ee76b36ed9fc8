// Datasets, persistent fields and data sources as components: loading a data module from
// its text stream, writing it back, ownership, and references cleared when a component goes.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

// A data module: lists its components that have no parent; handlers bound by name.
class TTestDataModule : public TComponent {
  KOVAR_CLASS(TTestDataModule, TComponent)
  explicit TTestDataModule(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    (void)Root;
    // The persistent fields are owned by the module too, but their text stands inside their
    // dataset's object. Passing on only components without a parent keeps them from being listed a
    // second time at module level.
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  }
  // Keeps one entry for each call, so a test can tell both which dataset opened and how many times
  // the event ran.
  void PeopleAfterOpen(TDataSet* DataSet) { opened.push_back(DataSet->Name()); }
  void NameGetText(TField* Sender, String& Text, bool DisplayText) {
    // The "<" goes only into the display text, which lets a test tell DisplayText from Text for
    // the same value.
    Text = (DisplayText ? "<" : "") + Sender->AsString();
  }
  std::vector<String> opened;
  // The stream refers to handlers by name, so a method must be published here before a line such
  // as "AfterOpen = PeopleAfterOpen" can be bound to it.
  static void Publish(TPublisher<TTestDataModule>& p) {
    p.Method("PeopleAfterOpen", &TTestDataModule::PeopleAfterOpen);
    p.Method("NameGetText", &TTestDataModule::NameGetText);
  }
};

// Laid out as the writer writes it, so the round trip can be compared byte for byte.
const char* const kModuleText =
    "object Module: TTestDataModule\n"
    "  object People: TMemDataSet\n"
    "    Active = True\n"
    "    AfterOpen = PeopleAfterOpen\n"
    "    object PeopleID: TIntegerField\n"
    "      DisplayLabel = 'Number'\n"
    "      FieldName = 'ID'\n"
    "      MaxValue = 100\n"
    "      MinValue = 1\n"
    "    end\n"
    "    object PeopleNAME: TStringField\n"
    "      DisplayWidth = 12\n"
    "      FieldName = 'NAME'\n"
    "      OnGetText = NameGetText\n"
    "      Size = 10\n"
    "    end\n"
    "    object PeopleCODE: TStringField\n"
    "      FieldName = 'CODE'\n"
    "      Visible = False\n"
    "      EditMask = '>LL-00;0;_'\n"
    "      Size = 4\n"
    "    end\n"
    "  end\n"
    "  object PeopleSource: TDataSource\n"
    "    DataSet = People\n"
    "  end\n"
    "end\n";

class DataModuleStream : public ::testing::Test {
 protected:
  // The reader creates objects from the class names in the text, so every class named there has to
  // be registered before Load runs.
  void SetUp() override {
    RegisterDataClasses();
    RegisterClassesOf<TTestDataModule, TMemDataSet>();
  }
  // The caller owns the module, and through it the components read with it. The result is null
  // when the root is of another class.
  std::unique_ptr<TTestDataModule> Load() {
    TComponent* root = ComponentFromText(kModuleText);
    return std::unique_ptr<TTestDataModule>(dynamic_cast<TTestDataModule*>(root));
  }
};

TEST_F(DataModuleStream, LoadsOpensAndBindsDatasetFieldsAndSource) {
  auto module = Load();
  ASSERT_TRUE(module);
  auto* people = dynamic_cast<TMemDataSet*>(module->FindComponent("People"));
  auto* source = dynamic_cast<TDataSource*>(module->FindComponent("PeopleSource"));
  ASSERT_TRUE(people && source);
  EXPECT_TRUE(people->Active());
  // Active stands before AfterOpen and before the fields in the text, yet the handler ran, exactly
  // once, and the three fields are bound. Opening therefore has to wait until the whole module has
  // been read.
  EXPECT_EQ(module->opened, (std::vector<String>{"People"}));
  EXPECT_EQ(source->DataSet(), people);
  EXPECT_EQ(source->State(), dsBrowse);

  // Persistent fields belong to the module, in stream order, bound to the dataset.
  ASSERT_EQ(people->FieldCount(), 3);
  TField* id = people->Fields()->Fields(0);
  TField* name = people->Fields()->Fields(1);
  TField* code = people->Fields()->Fields(2);
  EXPECT_EQ(id->Owner(), module.get());
  EXPECT_EQ(id->Name(), "PeopleID");
  EXPECT_EQ(id->DisplayLabel(), "Number");
  EXPECT_EQ(dynamic_cast<TIntegerField*>(id)->MinValue(), 1);
  EXPECT_EQ(name->DisplayWidth(), 12);
  EXPECT_EQ(name->Size(), 10);
  EXPECT_FALSE(code->Visible());
  // The text lists no definitions for People, only persistent fields; the three definitions match
  // those fields.
  EXPECT_EQ(people->FieldDefs()->Count(), 3);

  people->Append();
  people->FieldByName("ID")->SetAsInteger(7);
  people->FieldByName("NAME")->SetAsString("Tan");
  // Four characters fill the field's Size of 4 exactly; the dash of the mask would not fit if it
  // were stored.
  people->FieldByName("CODE")->SetAsString("AB12");
  people->Post();
  EXPECT_EQ(name->DisplayText(), "<Tan");
  EXPECT_EQ(name->Text(), "Tan");
  // The mask stores no literals; the display text puts them in.
  EXPECT_EQ(code->DisplayText(), "AB-12");
  EXPECT_EQ(code->Text(), "AB12");
  // The range the stream gave is enforced.
  people->Edit();
  // MinValue is 1 in the text, so 0 is the nearest value outside the range 1 to 100.
  EXPECT_THROW(id->SetAsInteger(0), EDatabaseError);
  people->Cancel();
}

TEST_F(DataModuleStream, WritesBackTheSameText) {
  auto module = Load();
  // The writer ends its lines the Windows way.
  String expected;
  // Only the line ends differ from kModuleText: each "\n" becomes "\r\n". The rest must match
  // exactly, including the order of properties, the handler names and the absence of properties
  // left at their defaults, such as Transliterate.
  for (const char* c = kModuleText; *c; ++c) expected += *c == '\n' ? String("\r\n") : String(1, *c);
  EXPECT_EQ(ComponentToText(module.get()), expected);
}

TEST_F(DataModuleStream, FreeingTheDatasetClearsTheSourceAndLeavesFieldsUnbound) {
  auto module = Load();
  auto* people = dynamic_cast<TMemDataSet*>(module->FindComponent("People"));
  auto* source = dynamic_cast<TDataSource*>(module->FindComponent("PeopleSource"));
  TField* id = dynamic_cast<TField*>(module->FindComponent("PeopleID"));
  // The module owns the dataset, but a component deleted directly takes itself off its owner's
  // list, so the module does not free it again. The field is owned by the module and not by the
  // dataset, which is why id may still be used below.
  delete people;
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_EQ(source->State(), dsInactive);
  EXPECT_EQ(id->DataSet(), nullptr);
  EXPECT_EQ(module->FindComponent("People"), nullptr);
}

TEST_F(DataModuleStream, FreeingAFieldClosesItsDatasetAndLeavesTheList) {
  auto module = Load();
  auto* people = dynamic_cast<TMemDataSet*>(module->FindComponent("People"));
  // A dataset cannot stay open on a field that is gone, so deleting one closes it. The other two
  // fields stay in the list.
  delete module->FindComponent("PeopleCODE");
  EXPECT_FALSE(people->Active());
  EXPECT_EQ(people->FieldCount(), 2);
  EXPECT_EQ(people->FindField("CODE"), nullptr);
}

// A dataset that keeps its field definitions in the stream.
class TDefsDataSet : public TMemDataSet {
  KOVAR_CLASS(TDefsDataSet, TMemDataSet)
  using TMemDataSet::TMemDataSet;
  // FieldDefs becomes a streamed property only by being published here. Both members are written
  // in this order, which kDefsText follows.
  static void Publish(TPublisher<TDefsDataSet>& p) {
    PublishMember(p, "Active");
    PublishMember(p, "FieldDefs");
  }
};

// Already has the writer's "\r\n" line ends, so it is compared without conversion. There are no
// field objects under Codes, so opening it has to make default fields from the two definitions.
const char* const kDefsText =
    "object Module: TTestDataModule\r\n"
    "  object Codes: TDefsDataSet\r\n"
    "    Active = True\r\n"
    "    FieldDefs = <\r\n"
    "      item\r\n"
    "        Name = 'CODE'\r\n"
    "        DataType = ftString\r\n"
    "        Size = 4\r\n"
    "      end\r\n"
    "      item\r\n"
    "        Name = 'AMOUNT'\r\n"
    "        Attributes = [faRequired]\r\n"
    "        DataType = ftCurrency\r\n"
    "      end>\r\n"
    "  end\r\n"
    "end\r\n";

TEST_F(DataModuleStream, FieldDefinitionsStreamAsACollection) {
  // Adds to the classes registered by SetUp; it must come before the text that names TDefsDataSet
  // is read.
  RegisterClassesOf<TDefsDataSet>();
  std::unique_ptr<TComponent> module(ComponentFromText(kDefsText));
  auto* codes = dynamic_cast<TDefsDataSet*>(module->FindComponent("Codes"));
  ASSERT_TRUE(codes);
  ASSERT_EQ(codes->FieldDefs()->Count(), 2);
  TFieldDef* amount = codes->FieldDefs()->Items(1);
  EXPECT_EQ(amount->Name(), "AMOUNT");
  // Field numbers count from 1, so the definition at index 1 has number 2.
  EXPECT_EQ(amount->FieldNo(), 2);
  EXPECT_TRUE(amount->Required());
  EXPECT_TRUE(codes->Active());
  EXPECT_TRUE(codes->DefaultFields());
  EXPECT_EQ(codes->FieldByName("CODE")->Size(), 4);
  EXPECT_EQ(codes->FieldByName("AMOUNT")->DataType(), ftCurrency);
  // By now the dataset has made two fields of its own, yet the text must come out without them:
  // only persistent fields are written as objects.
  EXPECT_EQ(ComponentToText(module.get()), kDefsText);
}

// Default fields are owned by the dataset, unlike persistent ones, which belong to the module.
// Opening makes one component for the single definition, and closing frees it again.
TEST(DataSetComponents, DefaultFieldsBelongToTheDatasetAndGoWithIt) {
  TMemDataSet ds;
  ds.FieldDefs()->Add("ID", ftInteger);
  ds.Open();
  EXPECT_EQ(ds.ComponentCount(), 1);
  EXPECT_EQ(ds.Fields()->Fields(0)->Owner(), &ds);
  ds.Close();
  EXPECT_EQ(ds.ComponentCount(), 0);
  EXPECT_EQ(ds.FieldCount(), 0);
}

// The master stands on ID 2 and the detail holds 1, 2 and 2, so two rows match while they are
// linked and all three show once the source is gone.
TEST(DataSetComponents, FreeingTheMasterSourceLetsTheDetailShowEveryRow) {
  TComponent owner(nullptr);
  auto* master = new TMemDataSet(&owner);
  master->FieldDefs()->Add("ID", ftInteger);
  master->Open();
  master->Append();
  master->FieldByName("ID")->SetAsInteger(2);
  master->Post();
  auto* source = new TDataSource(&owner);
  source->SetDataSet(master);
  TMemDataSet detail;
  detail.FieldDefs()->Add("MASTER", ftInteger);
  detail.Open();
  for (int m : {1, 2, 2}) {
    detail.Append();
    detail.FieldByName("MASTER")->SetAsInteger(m);
    detail.Post();
  }
  detail.SetMasterSource(source);
  // Pairs the master's ID with the detail's MASTER; the row with 1 is then filtered out.
  detail.SetMasterFields("ID", "MASTER");
  detail.First();
  EXPECT_EQ(detail.RecordCount(), 2);
  delete source;
  // The detail does not own the source, so its pointer has to be cleared when the source is
  // deleted, or the next First would follow a dangling reference.
  EXPECT_EQ(detail.MasterSource(), nullptr);
  detail.First();
  EXPECT_EQ(detail.RecordCount(), 3);
  delete master;
  // Source and master were both deleted directly, and each must have left the owner's list, or the
  // owner would free them a second time.
  EXPECT_EQ(owner.ComponentCount(), 0);
}

// A lookup field refers to two datasets: the one it belongs to and the one it looks values up in.
// Deleting the second must clear only that reference. Neither dataset is opened, since only the
// references matter here.
TEST(DataSetComponents, FreeingTheLookupDatasetClearsTheLookupField) {
  TComponent owner(nullptr);
  auto* detail = new TMemDataSet(&owner);
  auto* lookup = new TMemDataSet(&owner);
  auto* field = new TStringField(&owner);
  field->SetFieldName("DEPTNAME");
  field->SetFieldKind(fkLookup);
  field->SetLookupDataSet(lookup);
  field->SetDataSet(detail);
  delete lookup;
  EXPECT_EQ(field->LookupDataSet(), nullptr);
  EXPECT_EQ(field->DataSet(), detail);
}

}  // namespace
