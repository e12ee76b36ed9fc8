// A graphic field in the record view gets the foundation's bound image, over an in-memory
// dataset whose field is a real graphic field (the library's tables keep pictures as plain blobs).
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/RecordViewDialog.h"
#include "controls/foundation/DBImage.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

TEST(RecordViewImage, AGraphicFieldShowsAsABoundImage) {
  EnsureGuiApplication();
  InitializeCompositeLibrary();
  TMemDataSet data;
  data.FieldDefs()->Add("CODE", ftString, 4);
  data.FieldDefs()->Add("PHOTO", ftGraphic, 0);
  data.Open();
  data.Append();
  data.FieldByName("CODE")->SetAsString("A1");
  data.Post();
  TDataSource source(nullptr);
  source.SetDataSet(&data);
  TwwRecordViewDialog dialog(nullptr);
  dialog.SetDataSource(&source);
  dialog.Options.Include(rvoHideNavigator);
  TDBImage* image = nullptr;
  Integer memoHeight = 0;
  TModalResponderScope responder{[&](TModalRequest& request) {
    auto* form = dynamic_cast<TwwRecordViewForm*>(request.Subject);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(dialog.PlacedControls().size(), 2u);
    image = dynamic_cast<TDBImage*>(dialog.PlacedControls()[1]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->DataField(), "PHOTO");
    EXPECT_EQ(image->DataSource(), &source);
    memoHeight = image->Height();
    form->SetModalResult(mrCancel);
  }};
  dialog.Execute();
  EXPECT_NE(image, nullptr);
  EXPECT_GT(memoHeight, 0) << "sized as a multi-line control";
  TestKit::ProcessMessages();
}

}  // namespace
