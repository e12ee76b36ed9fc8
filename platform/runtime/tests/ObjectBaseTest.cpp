// Class descriptors: names, parents and ancestry, virtual construction and Assign's fallbacks.
#include "platform/runtime/ObjectBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TShape : public TPersistent {
  KOVAR_CLASS(TShape, TPersistent)
  virtual int Sides() const = 0;
};

class TSquare : public TShape {
  KOVAR_CLASS(TSquare, TShape)
  int Sides() const override { return 4; }
  int Size = 0;
  void Assign(TPersistent* Source) override {
    // The cast gives null both for another class and for a null Source, so both reach the
    // inherited Assign, which the last test sees end in EConvertError.
    if (auto* other = dynamic_cast<TSquare*>(Source)) {
      Size = other->Size;
      return;
    }
    inherited::Assign(Source);
  }
};

class TLabelled : public TObject {
  KOVAR_CLASS(TLabelled, TObject)
  explicit TLabelled(int v) : value(v) {}
  int value;
};

}  // namespace

TEST(ObjectBase, ClassDescriptorsKnowNameParentAndAncestry) {
  TSquare square;
  EXPECT_EQ(square.ClassName(), "TSquare");
  EXPECT_EQ(square.ClassType(), TSquare::StaticClass());
  EXPECT_EQ(square.ClassParent(), TShape::StaticClass());
  EXPECT_EQ(TShape::StaticClass()->ClassParent(), TPersistent::StaticClass());
  EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
  EXPECT_TRUE(square.InheritsFrom(TObject::StaticClass()));
  EXPECT_TRUE(square.Is<TPersistent>());
  EXPECT_FALSE(square.Is<TLabelled>());
  EXPECT_TRUE(Supports<TShape>(&square));
  EXPECT_FALSE(Supports<TShape>(nullptr));
  // As raises for a class outside the ancestry, where Is on the same pair only answers false.
  EXPECT_THROW(square.As<TLabelled>(), EInvalidCast);
  EXPECT_EQ(square.As<TShape>()->Sides(), 4);
}

TEST(ObjectBase, VirtualConstructionThroughTheClassReference) {
  // TShape is refused for its pure virtual Sides, TLabelled because its constructor needs an
  // argument. CanCreate lets a caller find out before NewInstance raises.
  EXPECT_FALSE(TShape::StaticClass()->CanCreate());
  EXPECT_FALSE(TLabelled::StaticClass()->CanCreate());
  EXPECT_THROW(TShape::StaticClass()->NewInstance(), EInvalidOperation);
  TClass cls = TSquare::StaticClass();
  // The caller owns what NewInstance returns, hence the unique_ptr; the class name shows that a
  // TSquare was built behind the TObject pointer.
  std::unique_ptr<TObject> made(cls->NewInstance());
  EXPECT_EQ(made->ClassName(), "TSquare");
}

TEST(ObjectBase, AssignFallsBackToAssignToThenConvertError) {
  TSquare a, b;
  a.Size = 7;
  b.Assign(&a);
  EXPECT_EQ(b.Size, 7);
  // A bare TPersistent has no way to copy itself into a TSquare, so the fallback ends in an error
  // that names both classes, source first.
  TPersistent plain;
  try {
    b.Assign(&plain);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TSquare");
  }
  try {
    b.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TSquare");
  }
  EXPECT_EQ(a.GetNamePath(), "TSquare");
}
