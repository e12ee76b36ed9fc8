// The code toolbox without a dialog around it: the type and value texts of scripting members
// on a probe class of the tests' own, the code each kind of list item is dragged in as, the
// language tree and lists, and the tabs keeping their trees' states, on a small report with
// one pipeline and a label.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/toolwindows/ListBuilders.h"
#include "report/designer/code/ToolBox.h"
#include "report/designer/code/ToolBuilders.h"
#include "report/designer/code/ToolTexts.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/EnumRegistry.h"
#include "report/script/ClassManager.h"
#include "report/script/LangInfo.h"

// Tests the code toolbox at two levels. The text functions and the property list are fed a probe
// class whose member descriptions and values are fixed here, so exact texts can be expected. The
// toolbox itself is built on a shown form and driven as a user would: a tab is chosen, a tree node
// selected, and the list read or an item's drag text made. The probe's description must be
// registered before its members are looked up, and the fixture's constructor sees to that for
// every test.
KOVAR_ENUM_TYPE(TToolMode, tmIdle, tmBusy)

namespace {

// A report object with scripting members of every kind the toolbox tells apart.
class TToolProbe : public TppCommunicator {
  KOVAR_CLASS(TToolProbe, TppCommunicator)
  using TppCommunicator::TppCommunicator;

  // Partner and Thing are both object references but differ in declared class. Partner is pointed
  // at the label and shows that label's user name; Thing is pointed at a probe without a user name
  // and shows an empty text.
  TppCommunicator* Partner = nullptr;
  TObject* Thing = nullptr;
};

// Describes TToolProbe to the scripting side. The four overrides below work by member name and
// must agree: a name listed by GetPropList needs a branch in GetPropRec, then one in GetParams if
// it takes parameters or one in GetPropValue if it has a value. Names not handled here go on to
// the inherited description.
class TraTToolProbeRTTI : public TraTppCommunicatorRTTI {
  KOVAR_CLASS(TraTToolProbeRTTI, TraTppCommunicatorRTTI)
  TraTToolProbeRTTI() = default;

  TClass RefClass() const override { return TToolProbe::StaticClass(); }

  // The inherited members are listed first and the probe's own are added in an unsorted order,
  // "Title" before "Active", so the property list test can tell that the builder sorts.
  void GetPropList(TClass aClass, TraPropList* list) const override {
    inherited::GetPropList(aClass, list);
    for (const char* name : {"Count", "Title", "Active", "Mode", "Partner", "Thing", "Amount", "Refresh", "Items",
                             "Broken", "Make"})
      list->AddProp(name);
  }

  // In the PropToRec calls the third argument marks a member as read-only: Count passes true and
  // shows "True" in the list's last column, Title passes false and shows nothing there.
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override {
    if (name == "Count") PropToRec(name, daInteger, true, rec);
    else if (name == "Title") PropToRec(name, daString, false, rec);
    else if (name == "Active") PropToRec(name, daBoolean, false, rec);
    else if (name == "Mode") EnumPropToRec(name, "TToolMode", false, rec);
    else if (name == "Partner") ClassPropToRec(name, TppCommunicator::StaticClass(), false, rec);
    else if (name == "Thing") ClassPropToRec(name, TObject::StaticClass(), false, rec);
    else if (name == "Amount") PropToRec(name, daVariant, false, rec);
    else if (name == "Refresh") MethodToRec(name, true, rec);
    else if (name == "Items") FunctionToRec(name, rec);
    else if (name == "Broken") PropToRec(name, daInteger, true, rec);
    else if (name == "Make") ClassFunctionToRec(name, RefClass(), rec);
    else return inherited::GetPropRec(aClass, name, rec);
    return true;
  }

  // The caller owns the returned list. For Items the result type travels as a last parameter named
  // "Result": the declaration text turns it into ":String" after the bracket, and the dragged code
  // leaves it out. Make gets an empty list, hence "constructor Make;" without parentheses.
  std::unique_ptr<TraParamList> GetParams(const String& name) const override {
    auto params = std::make_unique<TraParamList>();
    if (name == "Refresh") {
      params->AddParam("Value", daInteger, nullptr, "", false, false);
    } else if (name == "Items") {
      params->AddParam("Index", daInteger, nullptr, "", false, false);
      params->AddParam("Result", daString, nullptr, "", false, false);
    } else if (name != "Make") {
      return inherited::GetParams(name);
    }
    return params;
  }

  // The value pointer is untyped storage of the caller's, so each branch must write exactly the
  // type that the member's description promises; a wider write would overrun it. Boolean and
  // enumeration members are written as one Byte, object references as TObject*. Broken throws, and
  // its value text is expected to be empty, not to let the exception out.
  bool GetPropValue(TObject* object, const String& name, void* value) const override {
    auto* probe = dynamic_cast<TToolProbe*>(object);
    // A null object or one of another class fails the cast and is left to the inherited method, so
    // probe is never dereferenced as null.
    if (!probe) return inherited::GetPropValue(object, name, value);
    if (name == "Count") *static_cast<Integer*>(value) = 7;
    else if (name == "Title") *static_cast<String*>(value) = "Pay run";
    else if (name == "Active") *static_cast<Byte*>(value) = 1;
    else if (name == "Mode") *static_cast<Byte*>(value) = tmBusy;
    else if (name == "Partner") *static_cast<TObject**>(value) = probe->Partner;
    else if (name == "Thing") *static_cast<TObject**>(value) = probe->Thing;
    else if (name == "Amount") *static_cast<Variant*>(value) = Null();
    else if (name == "Broken") throw Exception("not built yet");
    else return inherited::GetPropValue(object, name, value);
    return true;
  }
};

// The fixture calls this for each test, but the static's initializer runs only on the first call,
// so the enumeration and the description are registered once in a run.
void RegisterProbe() {
  static const bool done = [] {
    ppRegisterEnumType("TToolMode", TypeInfo<TToolMode>());
    TraRTTIClassRegistry::RegisterRTTI(raRTTIClassOf<TraTToolProbeRTTI>());
    return true;
  }();
  (void)done;
}

// Joins the captions in list order, as in "Active|Amount|Broken", so that order can be checked by
// comparing positions in one string. An empty list gives an empty string.
std::string Captions(TListView* aList) {
  std::string out;
  for (int i = 0; i < aList->Items()->Count(); ++i) out += (i ? "|" : "") + aList->Items()->Item(i)->Caption();
  return out;
}

TListItem* ItemOf(TListView* aList, const String& aCaption) {
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aList->Items()->Item(i)->Caption() == aCaption) return aList->Items()->Item(i);
  return nullptr;
}

// GetNext goes through the whole tree, children included, so a node is found at any depth; the
// first with this text wins, and nullptr means there is none.
TTreeNode* NodeOf(TTreeView* aTree, const String& aText) {
  for (TTreeNode* node = aTree->Items()->GetFirstNode(); node; node = node->GetNext())
    if (node->Text() == aText) return node;
  return nullptr;
}

class ToolboxTest : public ::testing::Test {
 protected:
  ToolboxTest() {
    EnsureGuiApplication();
    RegisterReportClasses();
    RegisterProbe();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 500);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alClient);
    pipeline = new TppRowsPipeline(&owner);
    pipeline->SetName("plEmployee");
    pipeline->SetUserName("plEmployee");
    pipeline->SetAutoCreateFields(false);
    // The blank in "Emp Name" matters: the drag test expects it kept inside the quotes of
    // plEmployee['Emp Name'].
    for (const char* alias : {"Emp Name", "Amount"}) {
      auto* field = new TppField(&owner);
      field->SetFieldName(alias);
      field->SetFieldAlias(alias);
      field->SetDataType(dtString);
      pipeline->AddField(field);
    }
    report = new TppReport(&owner);
    report->SetName("ppReport1");
    report->SetDataPipeline(pipeline);
    // The bands must exist before the label is placed, since the detail band is looked up by kind
    // below.
    report->CreateDefaultBands();
    label = new TppLabel(&owner);
    // Name and user name differ so that the tests can tell them apart: dragged code must read
    // "Label1.Caption", built on the user name.
    label->SetName("ppLabel1");
    label->SetUserName("Label1");
    label->SetBand(report->FindBand(ppBandKindNo::Detail));
    toolbox = std::make_unique<TraToolBox>(panel, true);
    form->Show();
  }
  // The toolbox goes first, while the panel it was built on still exists, and then the form. The
  // owner is the first member declared and so is destroyed last, which keeps the report and
  // pipeline alive until both are gone.
  ~ToolboxTest() override {
    toolbox.reset();
    form.reset();
  }

  TraToolExplorer* Explorer() const { return toolbox->Explorer(); }
  TraReportListView* List() const { return toolbox->Explorer()->List(); }
  TppReportTreeView* Tree() const { return toolbox->Explorer()->TreeView(); }
  // The assertion ends only this helper; after a failure the calling test goes on with the
  // previous selection.
  void SelectNode(const String& aText) {
    TTreeNode* node = NodeOf(Tree(), aText);
    ASSERT_NE(node, nullptr) << aText;
    Tree()->SetSelected(node);
  }
  // Looks for the node by the object it stands for, so the test need not know the node's text.
  void SelectNodeOf(TObject* aObject) {
    for (TTreeNode* node = Tree()->Items()->GetFirstNode(); node; node = node->GetNext())
      if (node->Data() == aObject) return Tree()->SetSelected(node);
    FAIL() << "no node";
  }
  // The drag text of the list's item, or "<none>" when the list gives no builder.
  static std::string DragText(TppReportListView* aList, const String& aCaption) {
    TListItem* item = ItemOf(aList, aCaption);
    if (!item) return "<no item " + aCaption + ">";
    // CreateDragText is handed only the list, so the item has to be selected beforehand.
    aList->SetSelected(item);
    std::unique_ptr<TraToolDragDrop> builder = CreateDragText(aList);
    return builder ? builder->GetText() : "<none>";
  }

  TForm owner{nullptr};
  std::unique_ptr<TForm> form;
  TPanel* panel = nullptr;
  TppRowsPipeline* pipeline = nullptr;
  TppReport* report = nullptr;
  TppLabel* label = nullptr;
  std::unique_ptr<TraToolBox> toolbox;
};

TEST_F(ToolboxTest, MembersShowTheirTypeAndTheirValueAsText) {
  TToolProbe probe(&owner);
  TToolProbe plain(&owner);
  probe.SetUserName("Probe1");
  probe.Partner = label;
  probe.Thing = &plain;
  struct Row {
    const char* name;
    const char* type;
    const char* value;
  };
  // A method, array or constructor shows its kind as the type and its declaration as the value. A
  // Null variant, a reference to an unnamed object and a getter that throws all show an empty
  // value.
  const Row rows[] = {
      {"Count", "Integer", "7"},
      {"Title", "String", "Pay run"},
      {"Active", "Boolean", "True"},
      {"Mode", "TToolMode", "tmBusy"},
      {"Partner", "TppCommunicator", "Label1"},
      {"Thing", "TObject", ""},
      {"Amount", "Variant", ""},
      {"Refresh", "Method", "procedure Refresh(Value:Integer);"},
      {"Items", "Array", "Items[Index:Integer]:String;"},
      {"Make", "Constructor", "constructor Make;"},
      {"Broken", "Integer", ""},
  };
  for (const Row& row : rows) {
    TraPropRec rec;
    // Asking the class manager instead of the probe's description also covers the registration.
    // The loop must not go on with a record that was not filled.
    ASSERT_TRUE(TraClassManager::GetPropRec(TToolProbe::StaticClass(), row.name, rec)) << row.name;
    EXPECT_EQ(raMemberTypeText(rec), row.type) << row.name;
    EXPECT_EQ(raMemberValueText(&probe, rec), row.value) << row.name;
  }
}

TEST_F(ToolboxTest, ThePropertyListShowsEachMemberSortedWithReadOnlyMarked) {
  TToolProbe probe(&owner);
  probe.SetUserName("Probe1");
  auto* list = new TraReportListView(form.get());
  list->SetParent(form.get());
  // The builder is tied to the list before the object is set, so that it is there to fill the
  // columns and items.
  TraPropertyListBuilder builder(list);
  list->SetObject(&probe);
  EXPECT_EQ(list->Title(), "Properties for Probe1");
  // The item's caption takes the first column, so subitem indexes lag by one: the "Value" column 2
  // is SubItems 1, and the read-only mark is SubItems 2.
  ASSERT_EQ(list->Columns()->Count(), 4);
  EXPECT_EQ(list->Column(2)->Caption(), "Value");
  EXPECT_EQ(list->Column(3)->Width(), 100);
  // Sorted by name, whatever order the description lists them in.
  const std::string captions = Captions(list);
  EXPECT_LT(captions.find("Active"), captions.find("Amount"));
  EXPECT_LT(captions.find("Amount"), captions.find("Broken"));
  TListItem* count = ItemOf(list, "Count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->SubItems()->Strings(0), "Integer");
  EXPECT_EQ(count->SubItems()->Strings(1), "7");
  EXPECT_EQ(count->SubItems()->Strings(2), "True");
  EXPECT_EQ(ItemOf(list, "Title")->SubItems()->Strings(2), "");
  String keyword;
  // The help keyword follows the selection: a general toolbox topic with nothing selected, class
  // and member name once Count is selected.
  list->ClearSelection();
  builder.GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "Objects_RSL_Toolbox");
  list->SetSelected(count);
  builder.GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "TToolProbe_Count");
}

TEST_F(ToolboxTest, EachKindOfItemIsDraggedInAsItsCode) {
  toolbox->SetReport(report);
  ASSERT_EQ(toolbox->Tabs()->TabIndex(), 0);
  SelectNode("plEmployee");
  EXPECT_EQ(DragText(List(), "Emp Name"), "plEmployee['Emp Name']");

  toolbox->Tabs()->SetTabIndex(1);
  SelectNodeOf(label);
  EXPECT_EQ(DragText(List(), "Caption"), "Label1.Caption");

  // Ordinary members are written on the object's user name, constructors on the class name.
  // "Create" is not among the probe's own members, so it comes from the inherited description, yet
  // it is still written with TToolProbe.
  TToolProbe probe(&owner);
  probe.SetUserName("Probe1");
  auto* probeList = new TraReportListView(form.get());
  probeList->SetParent(form.get());
  TraPropertyListBuilder probeBuilder(probeList);
  probeList->SetObject(&probe);
  EXPECT_EQ(DragText(probeList, "Refresh"), "Probe1.Refresh(Value)");
  EXPECT_EQ(DragText(probeList, "Items"), "Probe1.Items[Index]");
  EXPECT_EQ(DragText(probeList, "Create"), "TToolProbe.Create(Owner)");
  EXPECT_EQ(DragText(probeList, "Make"), "TToolProbe.Make");

  toolbox->Tabs()->SetTabIndex(2);
  SelectNode(GetLangInfoTypeCaption(liStatement));
  TraLangInfoRec rec;
  // Takes whichever statement is listed first and compares with its own template, so the test does
  // not depend on the language's contents.
  ASSERT_TRUE(GetLangInfo(liStatement, List()->Items()->Item(0)->Caption(), rec));
  EXPECT_FALSE(rec.Template.empty());
  EXPECT_EQ(DragText(List(), rec.Name), rec.Template);

  // A list of another builder gives no text.
  auto* other = new TraReportListView(form.get());
  other->SetParent(form.get());
  TppObjectListBuilder objects(other);
  other->SetObject(report->FindBand(ppBandKindNo::Detail));
  EXPECT_EQ(DragText(other, "Label1"), "<none>");
  EXPECT_EQ(CreateDragText(nullptr), nullptr);
}

TEST_F(ToolboxTest, TheLanguageTreeHasFiveCategoriesWithTheirGroupsInFirstAppearanceOrder) {
  toolbox->SetReport(report);
  toolbox->Tabs()->SetTabIndex(2);
  TTreeNodes* nodes = Tree()->Items();
  std::vector<String> roots;
  // Only siblings of the first node are followed, which keeps the groups below each category out
  // of the list.
  for (TTreeNode* node = nodes->GetFirstNode(); node; node = node->GetNextSibling()) roots.push_back(node->Text());
  const std::vector<String> expected = {"Function", "Statement", "Data Type", "Operator", "Enumerated Type"};
  EXPECT_EQ(roots, expected);
  // Reserved words are a language type of their own but have no category in the tree.
  EXPECT_EQ(NodeOf(Tree(), GetLangInfoTypeCaption(liReservedWord)), nullptr);
  // Every group opened; node 1, the first group of the functions, selected.
  for (TTreeNode* node = nodes->GetFirstNode(); node; node = node->GetNext()) {
    if (node->Count() > 0) {
      EXPECT_TRUE(node->Expanded()) << node->Text();
    }
  }
  ASSERT_NE(Tree()->Selected(), nullptr);
  EXPECT_EQ(Tree()->Selected()->AbsoluteIndex(), 1);
  // The enumerated types' groups are the enumerations, in the list's own order.
  std::unique_ptr<TraLangInfoList> enums(CreateLangInfoList(liEnumeratedType));
  std::vector<String> firstSeen;
  for (int i = 0; i < enums->Count(); ++i) {
    TraLangInfoRec rec;
    // Only the previous group is compared, so entries of one enumeration must stand together: A,
    // A, B gives A, B, but A, B, A would give three groups.
    if (enums->GetInfo(i, rec) && (firstSeen.empty() || firstSeen.back() != rec.CategoryText))
      firstSeen.push_back(rec.CategoryText);
  }
  std::vector<String> groups;
  for (TTreeNode* node = NodeOf(Tree(), "Enumerated Type")->GetFirstChild(); node; node = node->GetNextSibling())
    groups.push_back(node->Text());
  EXPECT_EQ(groups, firstSeen);

  String keyword;
  Tree()->Builder()->GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, Tree()->Selected()->Text() + "_RSL_Function");
  // With a group selected the keyword began with the group's text; on the category itself that
  // prefix falls away.
  Tree()->SetSelected(nodes->GetFirstNode());
  Tree()->Builder()->GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "RSL_Function");
}

TEST_F(ToolboxTest, ALanguageNodeListsItsOwnEntriesSortedAndACategoryThoseWithoutAGroup) {
  toolbox->SetReport(report);
  toolbox->Tabs()->SetTabIndex(2);
  TTreeNode* dataTypes = NodeOf(Tree(), "Data Type");
  ASSERT_NE(dataTypes, nullptr);
  Tree()->SetSelected(dataTypes);
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(liDataType));
  std::vector<String> ungrouped;
  for (int i = 0; i < list->Count(); ++i) {
    TraLangInfoRec rec;
    // Entries without a group have no node of their own, so they are expected in the list of the
    // category node.
    if (list->GetInfo(i, rec) && rec.CategoryText.empty()) ungrouped.push_back(rec.Name);
  }
  EXPECT_EQ(List()->Items()->Count(), static_cast<int>(ungrouped.size()));
  // The group with the most entries.
  TTreeNode* group = nullptr;
  int most = 0;
  for (TTreeNode* node = dataTypes->GetFirstChild(); node; node = node->GetNextSibling()) {
    int count = 0;
    for (int i = 0; i < list->Count(); ++i) {
      TraLangInfoRec rec;
      if (list->GetInfo(i, rec) && rec.CategoryText == node->Text()) ++count;
    }
    // The comma keeps both assignments under the one condition. With the strict comparison the
    // first of equally large groups is kept.
    if (count > most) most = count, group = node;
  }
  ASSERT_NE(group, nullptr);
  Tree()->SetSelected(group);
  EXPECT_EQ(Explorer()->ListCaption()->Caption(), group->Text());
  EXPECT_EQ(List()->Items()->Count(), most);
  // The order check below compares neighbours and would pass without testing anything on a single
  // entry, which is why the largest group was picked.
  ASSERT_GT(List()->Items()->Count(), 1);
  // AnsiCompareText ignores case, so the order is checked without regard to it, and equal
  // neighbours are allowed.
  for (int i = 1; i < List()->Items()->Count(); ++i)
    EXPECT_LE(AnsiCompareText(List()->Items()->Item(i - 1)->Caption(), List()->Items()->Item(i)->Caption()), 0);
  for (int i = 0; i < List()->Items()->Count(); ++i) {
    TraLangInfoRec rec;
    ASSERT_TRUE(GetLangInfo(liDataType, List()->Items()->Item(i)->Caption(), rec));
    EXPECT_EQ(rec.CategoryText, group->Text());
    EXPECT_EQ(List()->Items()->Item(i)->SubItems()->Strings(0), rec.Declaration);
  }
  String keyword;
  List()->ClearSelection();
  List()->Builder()->GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "Language_RSL_Toolbox");
  // Unlike in the property list, a selected entry leads to its group's topic and not to one of its
  // own.
  List()->SetSelected(List()->Items()->Item(0));
  List()->Builder()->GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, group->Text() + "_RSL_DataType");
}

TEST_F(ToolboxTest, OpeningSelectsDataAndEachTabKeepsItsOpenedNodesAndSelectedItem) {
  auto* detail = new TppRowsPipeline(&owner);
  detail->SetName("plDetail");
  detail->SetUserName("plDetail");
  // The report is given only the master pipeline; plDetail is expected in the tree through this
  // link, which is made before the toolbox reads the report.
  detail->SetMasterDataPipeline(pipeline);
  report->SetDataPipeline(pipeline);
  toolbox->SetReport(report);
  EXPECT_EQ(toolbox->Tabs()->TabIndex(), 0);
  EXPECT_EQ(Explorer()->TreeCaption()->Caption(), "Code Toolbox: Data");
  TTreeNode* master = NodeOf(Tree(), "plEmployee");
  ASSERT_NE(master, nullptr);
  EXPECT_TRUE(master->Expanded());
  ASSERT_NE(NodeOf(Tree(), "plDetail"), nullptr);
  SelectNode("plEmployee");
  List()->SetSelected(ItemOf(List(), "Amount"));

  // Leaving the data tab and coming back must restore both the tree's selected node and the list's
  // selected item, "Amount", which is not the first field added.
  toolbox->Tabs()->SetTabIndex(1);
  EXPECT_EQ(Explorer()->TreeCaption()->Caption(), "Code Toolbox: Report Objects");
  toolbox->Tabs()->SetTabIndex(0);
  ASSERT_NE(Tree()->Selected(), nullptr);
  EXPECT_EQ(Tree()->Selected()->Text(), "plEmployee");
  ASSERT_NE(List()->Selected(), nullptr);
  EXPECT_EQ(List()->Selected()->Caption(), "Amount");

  toolbox->Tabs()->SetTabIndex(2);
  EXPECT_EQ(Explorer()->TreeCaption()->Caption(), "Code Toolbox: Language");
  EXPECT_EQ(List()->SmallImages(), nullptr);
  EXPECT_EQ(toolbox->Tabs()->Tabs()->CommaText(), "Data,Objects,Language");
}

}  // namespace
