// Picture-mask lines read and written by field name, and the check of every field's mask
// when the tests' own dataset posts a record, with a form of bound edits shown offscreen.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/tests/SettingsTable.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"

namespace {

struct MaskAnswer {
  String mask;
  bool autoFill;
  bool flag;
  bool operator==(const MaskAnswer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const MaskAnswer& a) {
  return os << '"' << a.mask << "\" autoFill " << a.autoFill << " flag " << a.flag;
}

MaskAnswer MaskOf(TComponent* component, const String& field) {
  MaskAnswer answer{"unread", false, false};
  GetFieldPictureMask(component, field, true, answer.flag, answer.autoFill, answer.mask);
  return answer;
}

class PictureMaskLines : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    table = SettingsTable("ITEMS");
  }
  TStrings* Masks() { return table->PictureMasks(); }
  std::unique_ptr<TSettingsTable> table;
};

TEST_F(PictureMaskLines, ReadByFieldNameInAnyCaseWithMissingSwitchesFalse) {
  Masks()->Add("NAME\t###");
  Masks()->Add("CODE\t*!\tT\tT");
  EXPECT_EQ(MaskOf(table.get(), "code"), (MaskAnswer{"*!", true, true}));
  EXPECT_EQ(MaskOf(table.get(), "Code"), (MaskAnswer{"*!", true, true}));
  EXPECT_EQ(MaskOf(table.get(), "NAME"), (MaskAnswer{"###", false, false}));
  // No line for the field, or no list at all: an empty mask with both switches on.
  EXPECT_EQ(MaskOf(table.get(), "QTY"), (MaskAnswer{"", true, true}));
  TEdit edit(nullptr);
  EXPECT_EQ(MaskOf(&edit, "CODE"), (MaskAnswer{"", true, true}));
}

TEST_F(PictureMaskLines, WritingKeepsWhatIsNotSetAndAnEmptyMaskDeletes) {
  Masks()->Add("CODE\t*!\tT\tT");
  Masks()->Add("NAME\t###\tF\tT");
  // A new AutoFill with SetMask false: only the third item changes (the line is written with
  // the name as the caller spells it).
  SetFieldPictureMask(table.get(), "name", "ignored", false, true, false, false, true);
  EXPECT_EQ(Masks()->Strings(1), "name\t###\tT\tT");
  SetFieldPictureMask(table.get(), "CODE", "", false, false, true, false, false);
  ASSERT_EQ(Masks()->Count(), 1);
  EXPECT_EQ(Masks()->Strings(0), "name\t###\tT\tT");
  SetFieldPictureMask(table.get(), "QTY", "#[#]", true, true, true, false, true);
  ASSERT_EQ(Masks()->Count(), 2);
  EXPECT_EQ(Masks()->Strings(1), "QTY\t#[#]\tT\tF");
  // Without a line an empty mask adds nothing; without a list nothing happens.
  SetFieldPictureMask(table.get(), "CODE", "", true, true, true, true, true);
  EXPECT_EQ(Masks()->Count(), 2);
  TEdit edit(nullptr);
  SetFieldPictureMask(&edit, "CODE", "#", true, true, true, true, true);
}

TEST(PictureText, CompleteOnlyForAWholeValueOrNothing) {
  EXPECT_TRUE(IsPictureTextComplete("&&&", ""));
  EXPECT_TRUE(IsPictureTextComplete("&&&", "ABC"));
  EXPECT_FALSE(IsPictureTextComplete("&&&", "AB"));
  EXPECT_FALSE(IsPictureTextComplete("&&&", "AB1"));
  // Matched without auto-fill: the literal is not added for the user.
  EXPECT_FALSE(IsPictureTextComplete("##-##", "12"));
  EXPECT_TRUE(IsPictureTextComplete("##-##", "12-34"));
}

// ITEMS open on a form with an edit bound to CODE and one to NAME; the NAME edit has the focus.
class MaskCheckOnPost : public PictureMaskLines {
 protected:
  void SetUp() override {
    PictureMaskLines::SetUp();
    table->OnInvalidValue = log.Handler();
    source.SetDataSet(table.get());
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    codeEdit = BoundEdit("CODE", 10);
    nameEdit = BoundEdit("NAME", 40);
    form->Show();
    table->Open();
    TestKit::Focus(nameEdit);
    ASSERT_EQ(TestKit::KeyTarget(), nameEdit);
  }
  void TearDown() override {
    form.reset();
    PictureMaskLines::TearDown();
  }
  TFieldEdit* BoundEdit(const char* field, Integer top) {
    auto* edit = new TFieldEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, top, 100, 22);
    edit->SetDataSource(&source);
    edit->SetDataField(field);
    return edit;
  }
  // Posts CODE and NAME; the error's message, or empty when the post went through.
  String Post(const String& code, const String& name) {
    table->Edit();
    table->FieldByName("CODE")->SetAsString(code);
    table->FieldByName("NAME")->SetAsString(name);
    try {
      table->Post();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return String();
  }

  TInvalidValueLog log;
  TDataSource source;
  std::unique_ptr<TForm> form;
  TFieldEdit* codeEdit = nullptr;
  TFieldEdit* nameEdit = nullptr;
};

TEST_F(MaskCheckOnPost, AnIncompleteValueStopsThePostAtItsField) {
  Masks()->Add("CODE\t&&&\tF\tF");
  EXPECT_EQ(Post("AB", "N"), "Invalid characters. Field : CODE");
  EXPECT_EQ(table->State(), dsEdit);
  ASSERT_EQ(log.Calls.size(), 1u);
  EXPECT_EQ(log.Calls[0].first, table.get());
  EXPECT_EQ(log.Calls[0].second, table->FieldByName("CODE"));
  EXPECT_EQ(TestKit::KeyTarget(), codeEdit);
  table->Cancel();

  EXPECT_EQ(Post("ABC", "N"), "");
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(Post("", "N"), "");
  EXPECT_EQ(log.Calls.size(), 1u);
}

TEST_F(MaskCheckOnPost, OnlyTheFirstBadFieldIsReportedAndReadOnlyFieldsAreSkipped) {
  Masks()->Add("NAME\t###");
  Masks()->Add("CODE\t&&&\tF\tF");
  table->FieldByName("NAME")->SetDisplayLabel("Item name");
  EXPECT_EQ(Post("AB", "x"), "Invalid characters. Field : CODE");
  ASSERT_EQ(log.Calls.size(), 1u);
  EXPECT_EQ(log.Calls[0].second, table->FieldByName("CODE"));
  EXPECT_EQ(Post("ABC", "x"), "Invalid characters. Field : Item name");
  EXPECT_EQ(TestKit::KeyTarget(), nameEdit);
  table->Cancel();

  table->Edit();
  table->FieldByName("CODE")->SetAsString("AB");
  table->FieldByName("NAME")->SetAsString("123");
  table->FieldByName("CODE")->SetReadOnly(true);
  table->Post();
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(log.Calls.size(), 2u);
}

}  // namespace
