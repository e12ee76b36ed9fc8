// Finding a field's edit control from ControlType lines on a real form, telling rich-text
// blobs from plain ones in an in-memory dataset, and turning rich text into plain text with
// a hidden rich edit.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/EditControlTypes.h"
#include "controls/foundation/tests/TypedData.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/StringList.h"

namespace {

// A control with ControlType lines of its own, taken from its dataset when it says so.
class TTypedEdit : public TEdit {
  KOVAR_CLASS(TTypedEdit, TEdit)
 public:
  explicit TTypedEdit(TComponent* AOwner) : TEdit(AOwner) {}
  TStrings* ControlType() const { return controlType_.get(); }
  // Assign copies the lines into the edit's own list, so the caller keeps the list it passed.
  void SetControlType(TStrings* value) { controlType_->Assign(value); }
  bool ControlInfoInDataSet() const { return inDataSet_; }
  void SetControlInfoInDataSet(bool value) { inDataSet_ = value; }
  static void Publish(TPublisher<TTypedEdit>& p) {
    // This class is local to the test, so the lookup can reach its lines and its switch only
    // through these published names.
    p.Property("ControlType", &TTypedEdit::ControlType, &TTypedEdit::SetControlType);
    p.Property("ControlInfoInDataSet", &TTypedEdit::ControlInfoInDataSet, &TTypedEdit::SetControlInfoInDataSet)
        .Default(false);
  }

 private:
  std::unique_ptr<TStringList> controlType_ = std::make_unique<TStringList>();
  bool inDataSet_ = false;
};

// Replaces the whole list. Without the Clear, lines of an earlier check would stay in front and
// decide the next one; with no texts the list ends up empty.
void SetLines(TStrings* lines, std::initializer_list<const char*> texts) {
  lines->Clear();
  for (const char* text : texts) lines->Add(text);
}

// Holds a font table, a bold run and a paragraph mark. As plain text it is "Hello bold\r\nsecond":
// the control words and the font name go, and \par becomes a line break.
constexpr const char* kRichHello = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0\\par second}";

class EditControlTypes : public ::testing::Test {
 protected:
  // Builds one control of each kind the lookup must tell apart, then a dataset with one posted
  // record: a short string in NAME and rich text in the NOTES blob.
  void SetUp() override {
    EnsureGuiApplication();
    form.reset(NewForm<TForm>(nullptr));
    edit = Named<TEdit>("Edit1");
    Named<TLabel>("Label1");
    richEdit = Named<TRichEdit>("RE1");
    typed = Named<TTypedEdit>("Typed1");
    data = std::make_unique<TTypedData>();
    data->FieldDefs()->Add("NAME", ftString, 10);
    data->FieldDefs()->Add("NOTES", ftBlob, 0);
    data->Open();
    data->Append();
    data->FieldByName("NAME")->SetAsString("plain");
    data->FieldByName("NOTES")->SetAsString(kRichHello);
    data->Post();
  }
  template <class T>
  T* Named(const char* name) {
    // The form owns the control, so the fixture's raw pointers need no delete. The name matters
    // too, because the ControlType lines refer to controls by it.
    auto* control = new T(form.get());
    control->SetName(name);
    control->SetParent(form.get());
    return control;
  }
  // FindCustomEditControl for NAME with the control's own lines.
  TWinControl* Found(std::initializer_list<const char*> lines) {
    SetLines(typed->ControlType(), lines);
    TWinControl* control = nullptr;
    // The out parameter starts null, so each call also checks that the result is true exactly when
    // a control was handed back.
    const bool found = FindCustomEditControl(typed, form.get(), data->FieldByName("NAME"), control);
    EXPECT_EQ(found, control != nullptr);
    return control;
  }
  std::unique_ptr<TForm> form;
  std::unique_ptr<TTypedData> data;
  TEdit* edit = nullptr;
  TRichEdit* richEdit = nullptr;
  TTypedEdit* typed = nullptr;
};

TEST_F(EditControlTypes, EditTypeNames) {
  // Letter case does not matter for these names, but the whole name must match: "Combo " with its
  // trailing space fails. RichEdit is not in this family, though the lookup below accepts it.
  for (const char* name : {"CustomEdit", "customedit", "LookupCombo", "COMBO"}) EXPECT_TRUE(IsEditControlTypeName(name));
  for (const char* name : {"RichEdit", "CheckBox", "", "Combo "}) EXPECT_FALSE(IsEditControlTypeName(name));
}

TEST_F(EditControlTypes, TheFirstEditLineOfTheFieldNamesTheControl) {
  // A line reads field;type;control name. A CheckBox line belongs to the field but names no edit
  // control, so it gives nothing.
  EXPECT_EQ(Found({"NAME;CheckBox;T;F"}), nullptr);
  EXPECT_EQ(Found({"name;customedit;Edit1"}), edit);
  EXPECT_EQ(Found({"NAME;RichEdit;RE1"}), richEdit) << "a rich edit is of the edit family";
  EXPECT_EQ(Found({"NAME;richedit;RE1"}), nullptr) << "RichEdit is compared exactly";
  EXPECT_EQ(Found({"NAME;CustomEdit;Label1"}), nullptr) << "a label is no edit";
  EXPECT_EQ(Found({"NAME;CustomEdit;Nobody"}), nullptr);
  EXPECT_EQ(Found({"NAME;CustomEdit"}), nullptr) << "no name";
  EXPECT_EQ(Found({"NAME"}), nullptr);
  // The first line is for another field and the second is no edit line, so the search passes both
  // and uses the third.
  EXPECT_EQ(Found({"OTHER;CustomEdit;Typed1", "NAME;CheckBox;T;F", "NAME;Combo;Edit1"}), edit);
  // The search stops at the first edit line even when its control is unsuitable; the valid Edit1
  // line after it is not tried.
  EXPECT_EQ(Found({"NAME;Combo;Label1", "NAME;Combo;Edit1"}), nullptr) << "the first edit line decides";
  EXPECT_EQ(Found({}), nullptr);

  TWinControl* control = nullptr;
  EXPECT_FALSE(FindCustomEditControl(nullptr, form.get(), data->FieldByName("NAME"), control));
  EXPECT_FALSE(FindCustomEditControl(typed, form.get(), nullptr, control));
  EXPECT_FALSE(FindCustomEditControl(typed, nullptr, data->FieldByName("NAME"), control));
  EXPECT_EQ(control, nullptr);
}

TEST_F(EditControlTypes, TheDatasetsLinesWinWhenTheControlTakesThem) {
  // The dataset's line names Typed1 and the control's own names Edit1, so the result shows which
  // list was read. The dataset's list is ignored until the switch is on.
  SetLines(data->ControlType(), {"NAME;CustomEdit;Typed1"});
  EXPECT_EQ(Found({"NAME;CustomEdit;Edit1"}), edit);
  typed->SetControlInfoInDataSet(true);
  EXPECT_EQ(Found({"NAME;CustomEdit;Edit1"}), typed);
  SetLines(data->ControlType(), {});
  EXPECT_EQ(Found({"NAME;CustomEdit;Edit1"}), nullptr) << "an empty list is still the dataset's";
}

TEST_F(EditControlTypes, RichTextFieldsByLineOrByContents) {
  TField* notes = data->FieldByName("NOTES");
  // With false only the ControlType line counts, so rich contents without a line are not enough.
  // With true the blob's contents are looked at as well.
  EXPECT_FALSE(IsRichTextField(notes, false));
  EXPECT_TRUE(IsRichTextField(notes, true));
  EXPECT_FALSE(IsRichTextField(data->FieldByName("NAME"), true)) << "only blobs";

  SetLines(data->ControlType(), {"NOTES;richedit"});
  EXPECT_FALSE(IsRichTextField(notes, false)) << "the line is case-sensitive";
  SetLines(data->ControlType(), {"X;Y", "NOTES;RichEdit;RE1"});
  EXPECT_TRUE(IsRichTextField(notes, false));

  // A dataset takes field changes only in an edit state, so each new value needs Edit before it
  // and Post after it.
  data->Edit();
  notes->SetAsString("{\\rt");  // shorter than the mark
  data->Post();
  // The RichEdit line must go first, or it would make the field rich text whatever the blob holds.
  SetLines(data->ControlType(), {});
  EXPECT_FALSE(IsRichTextField(notes, true));
  data->Edit();
  notes->SetAsString("plain words");
  data->Post();
  EXPECT_FALSE(IsRichTextField(notes, true));
  EXPECT_FALSE(IsRichTextField(nullptr, true));
}

TEST_F(EditControlTypes, RichTextBecomesPlainTextWithObjectsMadeOnce) {
  std::unique_ptr<TMemoryStream> stream;
  TCustomRichEdit* rich = nullptr;
  // Both objects start null and the first call makes them. The stream belongs to the caller's
  // unique_ptr, while the form owns the rich edit, so the raw pointer must not be deleted here.
  EXPECT_EQ(RichTextToPlainText(form.get(), kRichHello, stream, rich), "Hello bold\r\nsecond");
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Owner(), form.get());
  EXPECT_EQ(rich->Parent(), form.get());
  EXPECT_FALSE(rich->Visible());

  TMemoryStream* firstStream = stream.get();
  TCustomRichEdit* firstRich = rich;
  // Reusing the objects must not bring back the longer first text: only "again" may come out.
  EXPECT_EQ(RichTextToPlainText(form.get(), "{\\rtf1 again}", stream, rich), "again");
  EXPECT_EQ(stream.get(), firstStream);
  EXPECT_EQ(rich, firstRich);

  // A long text comes back whole, each word in its place.
  String rtf = "{\\rtf1 ", plain;
  for (int i = 0; plain.size() < 100000; ++i) {
    // The words are numbered w0 to w999 in turn, so neighbours always differ and a lost, repeated
    // or swapped stretch breaks the comparison. The space after the last word must survive as
    // well.
    const String word = "w" + std::to_string(i % 1000) + " ";
    rtf += word;
    plain += word;
  }
  rtf += "}";
  ASSERT_GE(plain.size(), 100000u);
  EXPECT_EQ(RichTextToPlainText(form.get(), rtf, stream, rich), plain);
}

TEST_F(EditControlTypes, MalformedRichTextConvertsAsFarAsItReads) {
  std::unique_ptr<TMemoryStream> stream;
  TCustomRichEdit* rich = nullptr;
  // The inputs are unclosed groups, a backslash at the very end, surplus closing braces, an empty
  // text and one with no rich text mark. Their results are not compared; the calls only have to
  // come back.
  for (const char* text : {"{\\rtf1 open {{{ group", "{\\rtf1 \\", "{\\rtf}}}}} tail", "", "no rich text"})
    RichTextToPlainText(form.get(), text, stream, rich);  // returns, whatever it reads
  // Uses the same stream and rich edit again, so this also shows that the malformed texts before
  // it leave nothing behind.
  EXPECT_EQ(RichTextToPlainText(form.get(), "no rich text", stream, rich), "no rich text");
}

}  // namespace
