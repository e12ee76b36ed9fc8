// Which controls take their parent's colour and font, as the class library sets them up,
// seen on a real form offscreen: a label on a grey form is grey, not a white box.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <ostream>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/MonthCalendar.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Gives each test a fresh form with neither owner nor parent, so a colour set in one test cannot
// show up in another.
class ParentColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object has to exist before the form, because Qt refuses to build a widget
    // without one.
    EnsureGuiApplication();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(0, 0, 320, 200);
  }
  void TearDown() override {
    // The form goes first and the queue is emptied after it, so events left over from its end are
    // handled here and not in the middle of the next test.
    form_.reset();
    TestKit::ProcessMessages();
  }
  // The colour on screen at a point of the form's client area.
  TColor PixelAt(Integer x, Integer y) {
    // Showing and recolouring may leave paint events queued; they are handled before the picture
    // is taken, so a caller may change a colour and read the pixel straight after.
    TestKit::ProcessMessages();
    const QImage image = form_->Widget()->grab().toImage();
    // The grabbed picture covers the whole widget while callers count from the client area, so the
    // offset between the two is added to both coordinates.
    const TPoint offset = form_->ClientOffset();
    return PixelToColor(image.pixel(x + offset.X, y + offset.Y));
  }
  // The form owns the label, so tests hold the bare pointer and never delete it. AutoSize is
  // switched off before the bounds and caption are set; a label shrunk to its text would no longer
  // reach the sampled column. With left 10 and width 200 it covers x 10 to 209, which takes in
  // 190.
  TLabel* NewLabel(const String& caption, Integer top) {
    auto* label = new TLabel(form_.get());
    label->SetParent(form_.get());
    label->SetAutoSize(false);
    label->SetBounds(10, top, 200, 30);
    label->SetCaption(caption);
    return label;
  }
  std::unique_ptr<TForm> form_;
};

TEST_F(ParentColorTest, ALabelIsDrawnInItsFormsColourAndFollowsIt) {
  TLabel* plain = NewLabel("Employee:", 10);
  TLabel* own = NewLabel("Warning", 60);
  own->SetColor(clYellow);
  form_->Show();
  // Well right of the text: only the label's background is there.
  EXPECT_EQ(PixelAt(190, 35), ColorToRGB(clBtnFace));
  // A pixel is plain RGB. clBtnFace is a system colour and has to be resolved by ColorToRGB before
  // comparing; clYellow is already RGB and is compared as it stands.
  EXPECT_EQ(PixelAt(190, 85), clYellow);

  form_->SetColor(clTeal);
  // The property is checked as well as the pixel: the label reports the form's new colour,
  // although nothing was set on the label itself.
  EXPECT_EQ(plain->Color(), clTeal);
  EXPECT_EQ(PixelAt(190, 35), clTeal);
  // A colour of its own stays.
  EXPECT_FALSE(own->ParentColor());
  EXPECT_EQ(PixelAt(190, 85), clYellow);

  // Asking for the parent's colour again takes it at once.
  own->SetParentColor(true);
  // The label was yellow a moment ago and the form's colour has not changed since, so the teal
  // here comes from SetParentColor alone.
  EXPECT_EQ(PixelAt(190, 85), clTeal);
}

struct DefaultCase {
  const char* Class;
  std::function<TControl*(TComponent*)> Make;
  bool ParentColor;
  // Read only in rows with ParentColor false; the other rows fill it with clNone.
  TColor OwnColor;  // when not the parent's
};
// GoogleTest finds this by argument-dependent lookup and prints the class name for a failing case;
// otherwise it would fall back to dumping the struct's bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.Class; }

// A constructor's address cannot be taken, so this wraps it in a plain function that fits the Make
// field of a case.
template <class T>
TControl* Make(TComponent* owner) {
  return new T(owner);
}

// Joins the form fixture with the parameter source, so every case runs on its own new form.
class ParentColorDefaultTest : public ParentColorTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ParentColorDefaultTest, AsTheClassLibrarySetsItUp) {
  const DefaultCase& c = GetParam();
  // No row of the table expects this colour as a control's own, so a control that takes it can
  // only have it from the form.
  form_->SetColor(clMoneyGreen);
  // The control has an owner but no parent yet, so the checks up to SetParent see what the
  // constructor alone left behind.
  TControl* control = c.Make(form_.get());
  EXPECT_EQ(control->ParentColor(), c.ParentColor);
  EXPECT_TRUE(control->ParentFont());
  // The default is the declared one, so a stream leaves it out.
  EXPECT_TRUE(IsDefaultPropValue(control, GetPropInfo(control, "ParentColor")));
  EXPECT_TRUE(IsDefaultPropValue(control, GetPropInfo(control, "ParentFont")));
  control->SetParent(form_.get());
  // For TLabel this expects clMoneyGreen, for TEdit its own clWindow, though both sit on the same
  // green form.
  EXPECT_EQ(control->Color(), c.ParentColor ? clMoneyGreen : c.OwnColor);
}

// The last argument turns the class name into the test's name suffix, so names must stay unique
// and hold only letters, digits or underscores. A new control needs just one more row.
INSTANTIATE_TEST_SUITE_P(
    Controls, ParentColorDefaultTest,
    ::testing::Values(DefaultCase{"TLabel", Make<TLabel>, true, clNone},
                      DefaultCase{"TStaticText", Make<TStaticText>, true, clNone},
                      DefaultCase{"TButton", Make<TButton>, true, clNone},
                      DefaultCase{"TCheckBox", Make<TCheckBox>, true, clNone},
                      DefaultCase{"TRadioButton", Make<TRadioButton>, true, clNone},
                      DefaultCase{"TGroupBox", Make<TGroupBox>, true, clNone},
                      DefaultCase{"TRadioGroup", Make<TRadioGroup>, true, clNone},
                      DefaultCase{"TScrollBox", Make<TScrollBox>, true, clNone},
                      DefaultCase{"TPageControl", Make<TPageControl>, true, clNone},
                      DefaultCase{"TTabSheet", Make<TTabSheet>, true, clNone},
                      DefaultCase{"TPaintBox", Make<TPaintBox>, true, clNone},
                      DefaultCase{"TShape", Make<TShape>, true, clNone},
                      DefaultCase{"TPanel", Make<TPanel>, false, clBtnFace},
                      DefaultCase{"TStatusBar", Make<TStatusBar>, false, clBtnFace},
                      DefaultCase{"TEdit", Make<TEdit>, false, clWindow},
                      DefaultCase{"TMemo", Make<TMemo>, false, clWindow},
                      DefaultCase{"TComboBox", Make<TComboBox>, false, clWindow},
                      DefaultCase{"TListBox", Make<TListBox>, false, clWindow},
                      DefaultCase{"TStringGrid", Make<TStringGrid>, false, clWindow},
                      DefaultCase{"TTreeView", Make<TTreeView>, false, clWindow},
                      DefaultCase{"TListView", Make<TListView>, false, clWindow},
                      DefaultCase{"TMonthCalendar", Make<TMonthCalendar>, false, clWindow}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.Class); });

// The declared defaults differ by class: ParentFont is true for each control in the table above
// but false for a form, and both count as the default value.
TEST_F(ParentColorTest, AFormHasItsOwnColourAndFontByDefault) {
  EXPECT_FALSE(form_->ParentColor());
  EXPECT_FALSE(form_->ParentFont());
  EXPECT_TRUE(IsDefaultPropValue(form_.get(), GetPropInfo(form_.get(), "ParentColor")));
  EXPECT_TRUE(IsDefaultPropValue(form_.get(), GetPropInfo(form_.get(), "ParentFont")));
}

}  // namespace
