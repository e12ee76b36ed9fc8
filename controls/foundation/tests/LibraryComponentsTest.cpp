// The library's data source, dialog base and form position: a form holding a data source, a
// holder of a remembered position and a dataset streams out and reads back whole.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/LibraryComponents.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"

namespace {

// A control of the tests' own that remembers where its editor form stood.
class TPositionHolder : public TComponent {
  KOVAR_CLASS(TPositionHolder, TComponent)
 public:
  explicit TPositionHolder(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  TwwFormPosition* EditorPosition() const { return position_.get(); }
  // Copies the values into the holder's own object, so the caller keeps ownership of what it
  // passes and pointers from EditorPosition stay valid.
  void SetEditorPosition(TwwFormPosition* value) { position_->Assign(value); }
  static void Publish(TPublisher<TPositionHolder>& p) {
    // Publishing the position is what lets a stream write its values by dotted name, as in
    // "EditorPosition.Left = 12".
    p.Property("EditorPosition", &TPositionHolder::EditorPosition, &TPositionHolder::SetEditorPosition);
  }

 private:
  // Made together with the holder, so the getter never answers null and a reader always has an
  // object to fill.
  std::unique_ptr<TwwFormPosition> position_ = std::make_unique<TwwFormPosition>();
};

// A dialog of the tests' own over the dialog base.
class TCountingDialog : public TwwCustomDialog {
  KOVAR_CLASS(TCountingDialog, TwwCustomDialog)
 public:
  explicit TCountingDialog(TComponent* AOwner = nullptr) : TwwCustomDialog(AOwner) {}
  // True on the first call and false on later ones, so the test can see that each call through the
  // base really arrives here.
  bool Execute() override { return ++shown == 1; }
  TDataSet* GetPrimaryDataSet() override { return primary; }
  int shown = 0;
  // Not owned; the data set must outlive its use by the dialog.
  TDataSet* primary = nullptr;
};

TEST(LibraryComponents, AFormWithTheDataSourceAndAPositionStreamsBack) {
  // The reader needs these classes by name. TwwDataSource is not in the list because the next line
  // expects it to be registered already.
  RegisterClassesOf<TForm, TMemDataSet, TPositionHolder>();
  EXPECT_EQ(FindClass("TwwDataSource"), TwwDataSource::StaticClass());

  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetName("Form1");
  // The form owns this and the other components made with it, so they are neither deleted here nor
  // missing from its stream.
  auto* data = new TMemDataSet(form.get());
  data->SetName("Items");
  auto* source = new TwwDataSource(form.get());
  source->SetName("wwDataSource1");
  // A stream stores this link as the data set's name, "DataSet = Items", so the data set must be
  // named before writing.
  source->SetDataSet(data);
  source->SetAutoEdit(false);
  auto* holder = new TPositionHolder(form.get());
  holder->SetName("Holder1");
  TwwFormPosition* position = holder->EditorPosition();
  EXPECT_EQ(position->Left() + position->Top() + position->Width() + position->Height(), 0);
  // Only Left and Width are set. Top and Height stay 0 and are still expected in the text.
  position->SetLeft(12);
  position->SetWidth(640);

  const String text = ComponentToText(form.get());
  for (const char* line : {"  object wwDataSource1: TwwDataSource\r\n", "    DataSet = Items\r\n", "    AutoEdit = False\r\n",
                           "    EditorPosition.Left = 12\r\n", "    EditorPosition.Top = 0\r\n",
                           "    EditorPosition.Width = 640\r\n", "    EditorPosition.Height = 0\r\n"})
    EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;

  std::unique_ptr<TComponent> read(ComponentFromText(text));
  auto* readSource = dynamic_cast<TwwDataSource*>(read->FindComponent("wwDataSource1"));
  auto* readHolder = dynamic_cast<TPositionHolder*>(read->FindComponent("Holder1"));
  ASSERT_NE(readSource, nullptr);
  ASSERT_NE(readHolder, nullptr);
  // The link must lead to the data set created by reading, not to the original, which is still
  // alive in the first form.
  EXPECT_EQ(readSource->DataSet(), read->FindComponent("Items"));
  EXPECT_FALSE(readSource->AutoEdit());
  EXPECT_EQ(readHolder->EditorPosition()->Left(), 12);
  EXPECT_EQ(readHolder->EditorPosition()->Width(), 640);
  EXPECT_EQ(readHolder->EditorPosition()->Height(), 0);
}

TEST(LibraryComponents, DialogsAnswerThroughTheirOwnOperations) {
  TMemDataSet data;
  TCountingDialog dialog;
  dialog.primary = &data;
  // Calling through the base pointer shows that the overrides are reached virtually.
  TwwCustomDialog* base = &dialog;
  EXPECT_TRUE(base->Execute());
  EXPECT_FALSE(base->Execute());
  EXPECT_EQ(base->GetPrimaryDataSet(), &data);
  // The dialog base cannot be created from its class reference; only classes derived from it can
  // serve as dialogs.
  EXPECT_FALSE(TwwCustomDialog::StaticClass()->CanCreate());
}

}  // namespace
