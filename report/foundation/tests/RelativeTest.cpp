// Relative trees: parents and positions, child types, transfer and freeing, and streaming
// in tree order with stored positions put back.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Relative.h"

namespace {

// A node that publishes what layouts store of it.
class TppTestNode : public TppRelative {
  KOVAR_CLASS(TppTestNode, TppRelative)
  using TppRelative::TppRelative;

  Integer Weight = 0;
  static void Publish(TPublisher<TppTestNode>& p) {
    p.Property("UserName", &TppTestNode::UserName, &TppTestNode::SetUserName);
    p.Property("Position", &TppTestNode::GetPosition, &TppTestNode::SetPosition).NoDefault();
    p.Property("Weight", &TppTestNode::Weight).Default(0);
  }
};

// A node that puts its children back at their stored positions.
class TppTestPipeline : public TppTestNode {
  KOVAR_CLASS(TppTestPipeline, TppTestNode)
  explicit TppTestPipeline(TComponent* owner) : TppTestNode(owner) { SetOrderedChildren(true); }
  bool IsTopLevelObject() const override { return true; }
};

// The constructor registers both classes by name, because a stream stores a class as text and the
// reader has to find it again. The one constant below runs it during static initialisation, before
// a test can load a stream. A new node class that a test streams has to join this list;
// TppFilingNode is absent because no test streams it.
struct RelativeTestClassesRegistered {
  RelativeTestClassesRegistered() { RegisterClassesOf<TppTestNode, TppTestPipeline>(); }
};
const RelativeTestClassesRegistered relativeTestClassesRegistered;

// Walks the child list by index, so the names come in tree order, which may differ from the order
// in which the owner holds the components. Comparing the whole vector checks the child count as
// well.
std::vector<String> ChildNames(const TppRelative& parent) {
  std::vector<String> names;
  for (int i = 0; i < parent.GetChildCount(); ++i) names.push_back(parent.GetChildAt(i)->Name());
  return names;
}

// Owner and parent are set separately, so a node can hang in one component's tree and belong to
// another. SetParent appends, which makes the order of calls the order of children. Callers don't
// own the returned pointer: the node goes with its owner or its parent.
TppTestNode* AddNode(TComponent* owner, TppRelative* parent, const String& name) {
  auto* node = new TppTestNode(owner);
  node->SetName(name);
  node->SetParent(parent);
  return node;
}

TEST(RelativeTree, ParentsPositionsAndChildTypes) {
  TComponent form(nullptr);
  auto* root = new TppTestNode(&form);
  auto* a = AddNode(&form, root, "A");
  auto* b = AddNode(&form, root, "B");
  auto* c = AddNode(&form, root, "C");
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"A", "B", "C"}));
  EXPECT_EQ(b->GetPosition(), 1);
  // A node without a parent has no place in a list and reports -1, so 0 clearly means the first
  // child.
  EXPECT_EQ(root->GetPosition(), -1);
  EXPECT_EQ(b->GetParentComponent(), root);

  // Positions outside the list are clamped instead of refused: with three children, -5 becomes 0
  // and 100 becomes 2.
  c->SetPosition(-5);
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"C", "A", "B"}));
  c->SetPosition(100);
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"A", "B", "C"}));
  // A change of child type also moves the child to the end of its parent's list, so A, B, C turns
  // into B, C, A.
  a->SetChildType(3);
  EXPECT_EQ(a->ChildType(), 3);
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"B", "C", "A"}));
  b->SetParent(root);  // the same parent again: to the end
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"C", "A", "B"}));

  // A relative cannot be placed inside itself.
  EXPECT_THROW(root->SetParent(b), EInvalidOperation);
  EXPECT_THROW(root->SetParent(root), EInvalidOperation);
  // Both refused calls must leave the tree as it was, so root still has no parent.
  EXPECT_EQ(root->Parent(), nullptr);

  // Taking the parent away only detaches the node; it stays owned by the form, which frees it when
  // the test ends.
  b->SetParent(nullptr);
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"C", "A"}));
  EXPECT_EQ(b->GetPosition(), -1);
  // An index past the end gives a null pointer rather than an exception, so callers have to check
  // the result.
  EXPECT_EQ(root->GetChildAt(5), nullptr);
}

TEST(RelativeTree, FreeingAParentFreesItsChildrenWhateverTheirOwner) {
  TComponent form(nullptr), elsewhere(nullptr);
  auto* root = new TppTestNode(&form);
  AddNode(&form, root, "A");
  auto* b = AddNode(&elsewhere, root, "B");
  AddNode(&form, b, "B1");
  // The form owns root, A and B1, while B belongs to the other owner. B1 can therefore go only if
  // freeing the tree passes through B, across the change of owner.
  EXPECT_EQ(form.ComponentCount(), 3);
  EXPECT_EQ(elsewhere.ComponentCount(), 1);
  delete root;
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_EQ(elsewhere.ComponentCount(), 0);

  // A child freed alone leaves its parent.
  auto* parent = new TppTestNode(&form);
  auto* child = AddNode(&form, parent, "Child");
  // Deleting the child directly must also take it off the parent's list, or the parent would later
  // free it a second time.
  delete child;
  EXPECT_EQ(parent->GetChildCount(), 0);
}

// A parent that files its children by class, as bands do.
class TppFilingNode : public TppTestNode {
  KOVAR_CLASS(TppFilingNode, TppTestNode)
  using TppTestNode::TppTestNode;
  // Records the class name at the moment of removal. Once a base destructor runs, virtual calls no
  // longer reach the derived class, so the recorded name tells whether the child was still whole
  // when it left.
  int RemoveChild(TppRelative* aChild) override {
    removed.push_back(aChild->ClassName());
    return inherited::RemoveChild(aChild);
  }
  // The child has already left when its notice arrives.
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override {
    // The inherited handling runs first, so the count recorded below is the one that remains after
    // it.
    inherited::Notify(aCommunicator, aOperation);
    if (aOperation == ppopRemove) notices.push_back(aCommunicator->ClassName() + ":" + IntToStr(GetChildCount()));
  }
  std::vector<String> removed;
  std::vector<String> notices;
};

TEST(RelativeTree, AFreedChildLeavesItsParentWhole) {
  TComponent form(nullptr);
  auto* parent = new TppFilingNode(&form);
  auto* pipeline = new TppTestPipeline(&form);
  pipeline->SetParent(parent);
  // Links the two so that freeing the pipeline also sends the parent a notice, besides the call to
  // RemoveChild.
  parent->AddNotify(pipeline);
  delete pipeline;
  // One entry in each list means the child left once and was announced once. The 0 after the colon
  // is the child count when the notice came.
  EXPECT_EQ(parent->removed, std::vector<String>{"TppTestPipeline"});
  EXPECT_EQ(parent->notices, std::vector<String>{"TppTestPipeline:0"});
  EXPECT_EQ(parent->GetChildCount(), 0);
}

TEST(RelativeTree, TransferTakesPlaceAndChildren) {
  TComponent form(nullptr), target(nullptr);
  auto* top = new TppTestNode(&form);
  auto* source = AddNode(&form, top, "Source");
  source->SetOrderedChildren(true);
  AddNode(&form, source, "X");
  AddNode(&form, source, "Y");
  AddNode(&form, source, "Z");
  auto* self = new TppTestNode(&target);
  AddNode(&target, self, "Old");
  // The receiver takes over the source's parent, its ordering flag and its children, and its own
  // former children are freed.
  self->Transfer(source);
  EXPECT_EQ(source->GetChildCount(), 0);
  EXPECT_EQ(ChildNames(*self), (std::vector<String>{"X", "Y", "Z"}));
  EXPECT_EQ(self->Parent(), top);
  EXPECT_TRUE(self->OrderedChildren());
  EXPECT_EQ(self->GetChildAt(0)->Owner(), &target);  // children of the source's owner follow
  // The old child was owned by target, so not finding it there shows it was freed and not merely
  // detached.
  EXPECT_EQ(target.FindComponent("Old"), nullptr);

  // A source inside the receiving subtree is left alone.
  auto* inner = AddNode(&target, self, "Inner");
  self->Transfer(inner);
  // X, Y, Z and Inner are all still there: the refused transfer neither freed children nor moved
  // them.
  EXPECT_EQ(self->GetChildCount(), 4);
}

TEST(RelativeTree, ChangeOwnerTakesChildrenOfTheOldOwnerAlong) {
  TComponent first(nullptr), second(nullptr), third(nullptr);
  auto* root = new TppTestNode(&first);
  auto* mine = AddNode(&first, root, "Mine");
  auto* foreign = AddNode(&third, root, "Foreign");
  // Each child's owner decides: Mine shares root's old owner and moves along, while Foreign keeps
  // its own owner and still stays in the tree.
  root->ChangeOwner(&second);
  EXPECT_EQ(root->Owner(), &second);
  EXPECT_EQ(mine->Owner(), &second);
  EXPECT_EQ(foreign->Owner(), &third);
}

TEST(RelativeStream, TreeOrderStreamsOutAndBackWithStoredPositions) {
  TppTestPipeline pipeline(nullptr);
  pipeline.SetName("Pipeline");
  // Children owned by the root, in tree order B, C, A, with a grandchild under C.
  auto* a = new TppTestNode(&pipeline);
  a->SetName("FieldA");
  auto* b = new TppTestNode(&pipeline);
  b->SetName("FieldB");
  auto* c = new TppTestNode(&pipeline);
  c->SetName("FieldC");
  // The nodes were created as A, B, C but get their parent as B, C, A. The two orders differ on
  // purpose, so the output shows whether the writer follows the tree or the owner's list.
  b->SetParent(&pipeline);
  c->SetParent(&pipeline);
  a->SetParent(&pipeline);
  AddNode(&pipeline, c, "FieldC1");

  TMemoryStream stream;
  WriteComponent(stream, &pipeline);
  const String text = ComponentToText(&pipeline);
  EXPECT_LT(text.find("FieldB"), text.find("FieldC"));
  // A grandchild is written inside its parent's block, before the next sibling begins.
  EXPECT_LT(text.find("FieldC1"), text.find("FieldA"));
  EXPECT_EQ(text.find("ChildType"), String::npos);  // read from older streams, never written

  // Writing leaves the stream at its end, so it has to be rewound before reading.
  stream.SetPosition(0);
  std::unique_ptr<TComponent> loaded(ReadComponent(stream));
  auto* copy = dynamic_cast<TppTestPipeline*>(loaded.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ChildNames(*copy), (std::vector<String>{"FieldB", "FieldC", "FieldA"}));
  EXPECT_EQ(ChildNames(*copy->GetChildAt(1)), (std::vector<String>{"FieldC1"}));
  EXPECT_EQ(copy->GetChildAt(0)->UserName(), "FieldB");  // user names derived once loaded
}

// A stream in text form whose children carry stored positions.
String PipelineText(const String& body, const String& cls = "TppTestPipeline") {
  // The body must end in a line break, or the closing "end" would run into its last line.
  return "object Pipeline: " + cls + "\n" + body + "end\n";
}

TEST(RelativeStream, StoredPositionsArePutBack) {
  const String body =
      "  object F1: TppTestNode\n    Position = 2\n  end\n"
      "  object F2: TppTestNode\n    Position = 0\n  end\n"
      "  object F3: TppTestNode\n    Position = 1\n  end\n";
  // The text says nothing of OrderedChildren; the pipeline's constructor switches it on, so it
  // already holds when the children are read. Slots 2, 0 and 1 for F1, F2 and F3 give F2, F3, F1.
  std::unique_ptr<TComponent> ordered(ComponentFromText(PipelineText(body)));
  EXPECT_EQ(ChildNames(*static_cast<TppRelative*>(ordered.get())), (std::vector<String>{"F2", "F3", "F1"}));

  // Without OrderedChildren the stream order stays.
  std::unique_ptr<TComponent> plain(ComponentFromText(PipelineText(body, "TppTestNode")));
  EXPECT_EQ(ChildNames(*static_cast<TppRelative*>(plain.get())), (std::vector<String>{"F1", "F2", "F3"}));
}

TEST(RelativeStream, OfTwoChildrenAtOnePositionTheLaterWins) {
  const String body =
      "  object F1: TppTestNode\n    Position = 1\n  end\n"
      "  object F2: TppTestNode\n    Position = 7\n  end\n"
      "  object F3: TppTestNode\n    Position = 1\n  end\n";
  std::unique_ptr<TComponent> loaded(ComponentFromText(PipelineText(body)));
  auto* root = static_cast<TppRelative*>(loaded.get());
  // F3 takes slot 1; F1 keeps its stream place; F2's position lies outside the list.
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"F1", "F3", "F2"}));
  // The stored position stays as it was read, although F1 ended up in slot 0; GetPosition is the
  // call for the actual place.
  EXPECT_EQ(root->GetChildAt(0)->StoredPosition(), 1);
}

TEST(RelativeStream, OlderStreamsWithChildTypeStillLoad) {
  const String body = "  object F1: TppTestNode\n    ChildType = 4\n  end\n";
  std::unique_ptr<TComponent> loaded(ComponentFromText(PipelineText(body)));
  auto* child = static_cast<TppRelative*>(loaded.get())->GetChildAt(0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->ChildType(), 4);
  // Writing the loaded tree again drops the property, so an older layout loses it once it is
  // saved.
  EXPECT_EQ(ComponentToText(loaded.get()).find("ChildType"), String::npos);
}

TEST(RelativeScript, TreeMembersByName) {
  TComponent form(nullptr);
  auto* root = new TppTestNode(&form);
  auto* a = AddNode(&form, root, "A");
  auto* b = AddNode(&form, root, "B");
  // The lookup is made with the test's own class and yields the entry for TppRelative, so a
  // descendant without an entry of its own is served by its ancestor's.
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppTestNode::StaticClass());
  ASSERT_EQ(rtti, raRTTIClassOf<TraTppRelativeRTTI>());

  // Values pass through untyped pointers, so the variable must have exactly the property's type:
  // an Integer here, a TObject pointer for Parent below.
  Integer count = 0;
  EXPECT_TRUE(rtti->GetPropValue(root, "ChildCount", &count));
  EXPECT_EQ(count, 2);
  String text;
  rtti->GetPropText(b, "Index", text);
  EXPECT_EQ(text, "1");
  rtti->GetPropText(root, "OrderedChildren", text);
  EXPECT_EQ(text, "False");
  const Integer front = 0;
  EXPECT_TRUE(rtti->SetPropValue(b, "Position", &front));
  EXPECT_EQ(ChildNames(*root), (std::vector<String>{"B", "A"}));
  // The address of b itself would point to a TppTestNode pointer, so the value is first converted
  // to the TObject pointer that the call reads.
  TObject* parent = b;
  EXPECT_TRUE(rtti->SetPropValue(a, "Parent", &parent));
  EXPECT_EQ(a->Parent(), b);
  // ChildCount follows from the list and can't be written; the attempt is answered with false, not
  // an exception.
  EXPECT_FALSE(rtti->SetPropValue(a, "ChildCount", &front));
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppTestNode::StaticClass(), "Parent", rec));
  // The record gives the property's declared class, not the class of the object it currently
  // holds.
  EXPECT_EQ(rec.ClassType, TppRelative::StaticClass());
}

}  // namespace
