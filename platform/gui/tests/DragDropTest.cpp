// In-process drag and drop: a drag from one control to another fires the events in order
// and drops; the threshold, refusing targets, Escape and files from the desktop.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <vector>

#include "platform/gui/DragDrop.h"
#include "platform/gui/Panel.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Drives drags between two panels with simulated mouse and keyboard input and compares the events,
// written down as lines of text, with the expected sequence. The log object receives the handlers
// of both panels, so one list shows the order across source and target. A flag in the log decides
// whether the target accepts. Separate tests look up the target under a screen point and send Qt
// drop events to a panel that reads them as WM_DROPFILES.
struct DragLog : TObject {
  std::vector<String> lines;
  bool accept = true;
  String Name(TObject* o) const { return o ? static_cast<TComponent*>(o)->Name() : String("nil"); }
  void StartDrag(TObject* Sender, TDragObject*&) { lines.push_back("start " + Name(Sender)); }
  void DragOver(TObject* Sender, TObject* Source, Integer, Integer, TDragState State, bool& Accept) {
    // Indexed by the drag state, so the words must stay in the order of the TDragState values.
    static const char* const states[] = {"enter", "leave", "move"};
    lines.push_back("over " + Name(Sender) + " " + states[State] + " from " + Name(Source));
    Accept = accept;
  }
  void DragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y) {
    lines.push_back("drop " + Name(Sender) + " from " + Name(Source) + " at " + IntToStr(X) + "," + IntToStr(Y));
  }
  void EndDrag(TObject* Sender, TObject* Target, Integer X, Integer Y) {
    lines.push_back("end " + Name(Sender) + " on " + Name(Target) + " at " + IntToStr(X) + "," + IntToStr(Y));
  }
  void MouseDown(TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
    // False asks for a drag that waits until the mouse has moved past the threshold; true, used in
    // the Escape test, starts it at once.
    static_cast<TControl*>(Sender)->BeginDrag(false);
  }
};

class DragDropTest : public ControlsTest {
 protected:
  void SetUp() override {
    // The base makes the form that Add puts the panels on, so it has to run first.
    ControlsTest::SetUp();
    source_ = Add<TPanel>(10, 10, 100, 60);
    source_->SetName("Source");
    target_ = Add<TPanel>(200, 10, 100, 60);
    target_->SetName("Target");
    source_->OnStartDrag = TStartDragEvent(&log_, &DragLog::StartDrag);
    source_->OnEndDrag = TEndDragEvent(&log_, &DragLog::EndDrag);
    target_->OnDragOver = TDragOverEvent(&log_, &DragLog::DragOver);
    target_->OnDragDrop = TDragDropEvent(&log_, &DragLog::DragDrop);
    ShowForm();
  }
  TPanel* source_ = nullptr;
  TPanel* target_ = nullptr;
  // The handlers point into this member. Teardown destroys the form, and the panels with it,
  // before the fixture's members go, so no panel outlives its log.
  DragLog log_;
};

TEST_F(DragDropTest, AnAutomaticDragFiresTheEventsInOrderAndDrops) {
  source_->SetDragMode(dmAutomatic);
  TestKit::MouseDown(source_, 20, 20);
  TestKit::MouseMove(source_, 22, 21, {ssLeft});  // within the threshold: no drag yet
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_FALSE(source_->Dragging());
  // This one move passes the threshold and lands on the target, so it yields three lines: start,
  // enter and a first move. The next move adds the second.
  TestKit::MouseMove(target_, 30, 20, {ssLeft});
  EXPECT_TRUE(source_->Dragging());
  TestKit::MouseMove(target_, 40, 25, {ssLeft});
  TestKit::MouseUp(target_, 40, 25);
  const std::vector<String> expected = {
      "start Source",
      "over Target enter from Source",
      "over Target move from Source",
      "over Target move from Source",
      "drop Target from Source at 40,25",
      "end Source on Target at 40,25",
  };
  EXPECT_EQ(log_.lines, expected);
  EXPECT_FALSE(source_->Dragging());
  EXPECT_EQ(CurrentDragObject(), nullptr);
}

TEST_F(DragDropTest, ARefusingTargetGetsNoDropAndTheSourceHearsOfNoTarget) {
  log_.accept = false;
  source_->OnMouseDown = TMouseEvent(&log_, &DragLog::MouseDown);
  TestKit::MouseDown(source_, 20, 20);
  TestKit::MouseMove(target_, 30, 20, {ssLeft});
  TestKit::MouseUp(target_, 30, 20);
  // A refused release is told to the target as a leave instead of a drop, and the source gets nil
  // and 0,0 instead of a target and a position.
  const std::vector<String> expected = {
      "start Source",
      "over Target enter from Source",
      "over Target move from Source",
      "over Target leave from Source",
      "end Source on nil at 0,0",
  };
  EXPECT_EQ(log_.lines, expected);
}

TEST_F(DragDropTest, LeavingATargetAndEscapeCancel) {
  // Puts the mouse over the source before the drag, which begins at once and without a button
  // press.
  TestKit::MouseMove(source_, 5, 5);
  source_->BeginDrag(true);
  TestKit::MouseMove(target_, 30, 20, {ssLeft});
  TestKit::MouseMove(source_, 30, 20, {ssLeft});
  TestKit::KeyDown(VK_ESCAPE);
  EXPECT_FALSE(source_->Dragging());
  // The leave comes from moving back over the source, which has no OnDragOver handler and so adds
  // no line of its own. Escape then adds only the end line.
  const std::vector<String> expected = {
      "start Source",
      "over Target enter from Source",
      "over Target move from Source",
      "over Target leave from Source",
      "end Source on nil at 0,0",
  };
  EXPECT_EQ(log_.lines, expected);
}

TEST_F(DragDropTest, FindDragTargetFindsTheControlUnderAScreenPoint) {
  EXPECT_EQ(FindDragTarget(target_->ClientToScreen(Point(5, 5)), false), target_);
  EXPECT_EQ(FindDragTarget(source_->ClientToScreen(Point(50, 30)), false), source_);
  // The point 150,200 lies below both panels, which end at y = 70, so the form itself is found.
  EXPECT_EQ(FindDragTarget(form_->ClientToScreen(Point(150, 200)), false), form_.get());
  target_->SetEnabled(false);
  // A disabled control hides what is behind it: the answer is null, not the form. Passing true
  // lets disabled controls be found.
  EXPECT_EQ(FindDragTarget(target_->ClientToScreen(Point(5, 5)), false), nullptr);
  EXPECT_EQ(FindDragTarget(target_->ClientToScreen(Point(5, 5)), true), target_);
}

// Takes the files of WM_DROPFILES, as a window accepting files does.
class TFileTarget : public TPanel {
  KOVAR_CLASS(TFileTarget, TPanel)
  explicit TFileTarget(TComponent* AOwner) : TPanel(AOwner) {}
  std::vector<String> Files;
  TPoint At;

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_DROPFILES, WMDropFiles)
  KOVAR_END_MESSAGE_MAP
  void WMDropFiles(TMessage& Message) {
    auto drop = reinterpret_cast<HDROP>(Message.WParam);
    // The index 0xFFFFFFFF asks for the number of files; indexes from 0 up copy one name each into
    // the buffer.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      char name[260];
      DragQueryFile(drop, i, name, sizeof name);
      Files.push_back(name);
    }
    DragQueryPoint(drop, &At);
    // Releases the drop handle, so it has to follow the last query on it.
    DragFinish(drop);
  }
};

TEST_F(DragDropTest, FilesDroppedFromTheDesktopArriveAsDropFiles) {
  auto* files = Add<TFileTarget>(10, 100, 120, 60);
  TestKit::ProcessMessages();
  // A window gets WM_DROPFILES only after it has asked for it.
  DragAcceptFiles(files->Handle(), true);
  // A local object is enough, because sendEvent delivers before it returns. The data must outlive
  // both events, which hold only a pointer to it.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/a.csv"), QUrl::fromLocalFile("/tmp/b.txt")});
  QDragEnterEvent enter(QPoint(12, 7), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(files->Widget(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(12, 7), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(files->Widget(), &drop);
  EXPECT_EQ(files->Files, (std::vector<String>{"/tmp/a.csv", "/tmp/b.txt"}));
  EXPECT_EQ(files->At.X, 12);
  EXPECT_EQ(files->At.Y, 7);
}

}  // namespace
