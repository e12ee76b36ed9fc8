// COM basics: GUID texts, fixed error texts, counted references and the error and by-reference kinds.
#include "platform/runtime/Com.h"

#include <gtest/gtest.h>

#include "platform/runtime/Variant.h"

namespace {

// Counts its references; frees itself at zero and reports that through `freed`.
class Probe : public IUnknown {
 public:
  // The count starts at 0, so the creator holds no reference and the first AddRef makes it 1.
  explicit Probe(bool& freed) : freed_(freed) {}
  // Answers for IUnknown only. The pointer is set to null on refusal, and a pointer handed out
  // carries a reference that the caller must release.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    *object = iid == IID_IUnknown ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  Cardinal AddRef() override { return ++count_; }
  Cardinal Release() override {
    // The result is kept in a local because the member is gone after the delete.
    const Cardinal left = --count_;
    if (left == 0) delete this;
    return left;
  }
  Cardinal count() const { return count_; }

 private:
  // Private, so that only Release can destroy a probe and none can live on the stack.
  ~Probe() override { freed_ = true; }
  Cardinal count_ = 0;
  bool& freed_;
};

}  // namespace

TEST(Guid, TextFormParsesWritesAndComparesByValue) {
  const GUID g = StringToGUID("{00024500-0000-0000-C000-000000000046}");
  EXPECT_EQ(g.data1, 0x00024500u);
  EXPECT_EQ(g.data4[0], 0xC0);
  EXPECT_EQ(g.data4[7], 0x46);
  EXPECT_EQ(GUIDToString(g), "{00024500-0000-0000-C000-000000000046}");
  // Hex digits may be in either case, as the parsed values are compared and not the texts.
  EXPECT_EQ(StringToGUID("{000208d5-0000-0000-c000-000000000046}"),
            StringToGUID("{000208D5-0000-0000-C000-000000000046}"));
  EXPECT_FALSE(g == StringToGUID("{000208D5-0000-0000-C000-000000000046}"));
  // In turn: empty, one digit short, no braces, a character that is not hex, and a plus where a
  // hyphen belongs.
  for (const char* bad : {"", "{00024500-0000-0000-C000-00000000004}", "00024500-0000-0000-C000-000000000046",
                          "{00024500-0000-0000-C000-00000000004G}", "{00024500+0000-0000-C000-000000000046}"}) {
    GUID out;
    EXPECT_FALSE(TryStringToGUID(bad, out)) << bad;
    try {
      StringToGUID(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      // The message must quote the refused text, so the user can see which one it was.
      EXPECT_NE(String(e.what()).find(String("'") + bad + "'"), String::npos);
    }
  }
}

TEST(HResult, CodesHaveFixedTexts) {
  EXPECT_EQ(HResultText(E_NOINTERFACE), "No such interface supported");
  EXPECT_EQ(HResultText(RPC_S_SERVER_UNAVAILABLE_HR), "The RPC server is unavailable");
  // A code without a text of its own gets the general one, with its value in hex.
  EXPECT_EQ(HResultText(MakeHResult(0x80001234)), "Unspecified error (0x80001234)");
  EXPECT_EQ(static_cast<std::uint32_t>(RPC_S_SERVER_UNAVAILABLE_HR), 0x800706BAu);
  EXPECT_TRUE(Failed(DISP_E_EXCEPTION));
  // S_FALSE is not S_OK, yet it counts as success: failure is shown by the sign bit.
  EXPECT_TRUE(Succeeded(S_FALSE));
}

TEST(Variant, HoldsCountedReferencesUntilTheLastCopyGoes) {
  bool freed = false;
  auto* probe = new Probe(freed);
  {
    Variant a = Variant::FromDispatch(probe);
    EXPECT_EQ(a.VarType(), varDispatch);
    // The variant took its own reference; the bare pointer `probe` counts for nothing.
    EXPECT_EQ(probe->count(), 1u);
    Variant b = a;
    Variant c = Variant::FromUnknown(probe);
    EXPECT_EQ(c.VarType(), varUnknown);
    // One each for a, b and c: both the dispatch and the unknown kind count.
    EXPECT_EQ(probe->count(), 3u);
    Variant moved = std::move(b);
    // A move hands over b's reference, so the count stays at 3.
    EXPECT_EQ(probe->count(), 3u);
    EXPECT_EQ(moved.AsUnknown(), probe);
    a = Variant(1);
    // Assigning a number releases what a held; moved and c remain.
    EXPECT_EQ(probe->count(), 2u);
    EXPECT_THROW(c.AsString(), EVariantTypeCastError);
    EXPECT_THROW(c.AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(c.AsBoolean(), EVariantTypeCastError);
  }
  // The probe is already deleted here, so only the flag may be read, not the count.
  EXPECT_TRUE(freed);
  EXPECT_EQ(Variant::FromDispatch(nullptr).AsUnknown(), nullptr);
}

TEST(Variant, ErrorAndByReferenceKinds) {
  const Variant omitted = EmptyParam();
  EXPECT_EQ(omitted.VarType(), varError);
  EXPECT_TRUE(omitted.IsOmitted());
  EXPECT_EQ(omitted.ErrorCode(), DISP_E_PARAMNOTFOUND);
  // Being an error value is not enough: E_FAIL does not mark a parameter as left out.
  EXPECT_FALSE(Variant::FromError(E_FAIL).IsOmitted());
  EXPECT_THROW(omitted.AsDouble(), EVariantTypeCastError);
  EXPECT_THROW(Variant(1).ErrorCode(), EVariantTypeCastError);

  WordBool cancel = kWordFalse;
  const Variant byBool = Variant::RefTo(&cancel);
  // The kind is the type of the target with the varByRef flag added.
  EXPECT_EQ(byBool.VarType(), varBoolean | varByRef);
  EXPECT_TRUE(byBool.IsByRef());
  *byBool.BoolRef() = kWordTrue;
  // The write went to the variable itself, so the variant holds its address and not a copy.
  EXPECT_EQ(cancel, kWordTrue);
  // A reference is not followed by the value readers, and asking for a reference of another type
  // raises too.
  EXPECT_THROW(byBool.AsBoolean(), EVariantTypeCastError);
  EXPECT_THROW(byBool.AsString(), EVariantTypeCastError);
  EXPECT_THROW(byBool.VariantRef(), EVariantTypeCastError);

  Variant target(5);
  const Variant byVar = Variant::RefTo(&target);
  EXPECT_EQ(byVar.VarType(), varVariant | varByRef);
  *byVar.VariantRef() = Variant("x");
  // The whole target was replaced through the reference, its type included: it held the number 5
  // before.
  EXPECT_EQ(target.AsString(), "x");
  EXPECT_THROW(byVar.AsInteger(), EVariantTypeCastError);
  EXPECT_EQ(VarTypeAsText(varBoolean | varByRef), "ByRef Boolean");
  EXPECT_EQ(VarTypeAsText(varDispatch), "Dispatch");
}
