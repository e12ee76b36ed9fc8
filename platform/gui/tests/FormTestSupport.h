// Controls and a form for the window tests: controls that log the messages they receive,
// a button with default, cancel and modal result, a label, and a drop-down window.
#pragma once

#include <QtGui/QPainter>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"

// Builds a small form from text and records, as lines of text, what its controls receive. The
// controls and the form override WndProc to append a line to one shared log before passing the
// message on, and the key handlers add theirs as the key gets that far, so the order of the lines
// shows the route of a key or a focus change. Mouse events go to a list in the control instead.
// Nothing here empties the log, so a test that compares it has to clear it first.
// RegisterTestForms has to run before a TKeyForm is created from its layout.
inline std::vector<String>& MessageLog() {
  static std::vector<String> log;
  return log;
}

inline void LogLine(const String& line) { MessageLog().push_back(line); }

// Keeps the log to key routing, focus changes and cancel mode. A message added here appears in the
// log of both TLogControl and TTestButton, so it changes the lines that tests expect.
inline bool IsLoggedMessage(Cardinal msg) {
  switch (msg) {
    case CN_KEYDOWN: case CN_SYSKEYDOWN: case CN_CHAR: case CN_KEYUP: case WM_KEYDOWN:
    case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: case WM_CHAR: case CM_DIALOGKEY:
    case CM_ENTER: case CM_EXIT: case CM_CANCELMODE:
      return true;
    default:
      return false;
  }
}

// Joins the name, the message name and WParam in decimal: Enter in WM_KEYDOWN ends the line with "
// 13". Enter, exit and cancel-mode lines stop after the message name.
inline String MessageLine(const String& who, const TMessage& m) {
  String line = who + " " + MessageName(m.Msg);
  if (m.Msg != CM_ENTER && m.Msg != CM_EXIT && m.Msg != CM_CANCELMODE) line += " " + IntToStr(static_cast<Integer>(m.WParam));
  return line;
}

// Each part brings its own leading space, so the result can be appended directly: Ctrl+Shift gives
// " Shift Ctrl" whatever order the keys went down, and no modifier gives an empty string.
inline String ShiftText(TShiftState s) {
  String t;
  if (s.Contains(ssShift)) t += " Shift";
  if (s.Contains(ssCtrl)) t += " Ctrl";
  if (s.Contains(ssAlt)) t += " Alt";
  return t;
}

// An edit-like control: takes the focus on a click, logs keys and focus changes; can eat
// Enter in CN_KEYDOWN, want keys through WM_GETDLGCODE, or refuse to lose the focus.
class TLogControl : public TCustomControl {
  KOVAR_CLASS(TLogControl, TCustomControl)

  explicit TLogControl(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
  }
  bool EatEnter = false;
  bool RefuseExit = false;
  // The complete answer to WM_GETDLGCODE, a set of DLGC_ flags. With 0 the control asks for no
  // special keys.
  LRESULT DialogCode = 0;
  int Paints = 0;
  // Kept per control and apart from MessageLog, so mouse steps do not mix with the key lines.
  std::vector<String> Mouse;

  void WndProc(TMessage& Message) override {
    // Logged before the inherited call, so this line stands ahead of any lines that handling the
    // message causes. A message that a handler below swallows is still in the log.
    if (IsLoggedMessage(Message.Msg)) LogLine(MessageLine(Name(), Message));
    TCustomControl::WndProc(Message);
  }

  static void Publish(TPublisher<TLogControl>& p) {
    // The default has to stay equal to the member's initial value. RefuseExit and DialogCode are
    // not published; a test sets them in code.
    p.Property("EatEnter", &TLogControl::EatEnter).Default(false);
  }

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override {
    // Key is a reference that later handlers may change, so the value is logged as it came in.
    LogLine(Name() + " KeyDown " + IntToStr(Key) + ShiftText(Shift));
    TCustomControl::KeyDown(Key, Shift);
  }
  void KeyPress(char& Key) override {
    LogLine(Name() + " KeyPress " + String(1, Key));
    TCustomControl::KeyPress(Key);
  }
  void KeyUp(Word& Key, TShiftState Shift) override {
    LogLine(Name() + " KeyUp " + IntToStr(Key) + ShiftText(Shift));
    TCustomControl::KeyUp(Key, Shift);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    Mouse.push_back("down " + IntToStr(X) + "," + IntToStr(Y));
    if (CanFocus()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override {
    // Moves count only while the mouse is captured, so a drag might leave "down 5,5", "move 9,5",
    // "up 9,5", while plain hovering adds nothing.
    if (MouseCapture()) Mouse.push_back("move " + IntToStr(X) + "," + IntToStr(Y));
    TCustomControl::MouseMove(Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    Mouse.push_back("up " + IntToStr(X) + "," + IntToStr(Y));
    TCustomControl::MouseUp(Button, Shift, X, Y);
  }
  void Click() override {
    Mouse.push_back("click");
    TCustomControl::Click();
  }
  void Paint() override {
    ++Paints;
    // Rectangle fills with the current brush and outlines with the current pen, so both are set
    // first.
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Pen()->SetColor(clBlack);
    Canvas()->Rectangle(ClientRect());
    Canvas()->TextOut(3, 3, Text());
  }

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
  KOVAR_END_MESSAGE_MAP

  void CNKeyDown(TMessage& Message) {
    // Result 1 reports the key as handled, and the inherited handler is skipped. Other keys take
    // the normal way even when EatEnter is set.
    if (EatEnter && Message.CharCode() == VK_RETURN) {
      Message.Result = 1;
      return;
    }
    KOVAR_INHERITED_MESSAGE(Message);
  }
  void CMExit(TMessage& Message) {
    // While this is set, each CM_EXIT ends here without the inherited handling, so a test must
    // clear it before the focus is meant to move on.
    if (RefuseExit) {
      // Keeps the focus: takes it back and beeps, as a failed validation does.
      SetFocus();
      MessageBeep(0);
      return;
    }
    KOVAR_INHERITED_MESSAGE(Message);
  }
  void WMGetDlgCode(TMessage& Message) { Message.Result = DialogCode; }
};

// A push button: clicks on Enter when Default, on Esc when Cancel, and closes a modal form
// with its ModalResult.
class TTestButton : public TCustomControl {
  KOVAR_CLASS(TTestButton, TCustomControl)

  explicit TTestButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetColor(clBtnFace);
  }
  bool Default = false;
  bool Cancel = false;
  // 0 means that a click leaves the form's modal result alone.
  Integer ModalResult = 0;

  void Click() override {
    LogLine(Name() + " Click");
    // Set before the inherited Click, so an OnClick handler already finds the form's result in
    // place and can still change it. A button without a parent form skips this step.
    if (TCustomForm* form = GetParentForm(this); form && ModalResult != 0) form->SetModalResult(ModalResult);
    TCustomControl::Click();
  }
  void WndProc(TMessage& Message) override {
    if (IsLoggedMessage(Message.Msg)) LogLine(MessageLine(Name(), Message));
    TCustomControl::WndProc(Message);
  }

  static void Publish(TPublisher<TTestButton>& p) {
    p.Property("Caption", &TTestButton::Caption, &TTestButton::SetCaption);
    p.Property("Default", &TTestButton::Default).Default(false);
    p.Property("Cancel", &TTestButton::Cancel).Default(false);
    p.Property("ModalResult", &TTestButton::ModalResult).Default(0);
  }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Pen()->SetColor(Default ? clBlack : clGray);
    Canvas()->Rectangle(ClientRect());
    // Centres the caption: a text 15 wide in a button 75 wide starts at 30. A caption wider than
    // the button gets a negative start and is cut at both ends.
    const Integer w = Canvas()->TextWidth(Caption());
    Canvas()->TextOut((Width() - w) / 2, 4, Caption());
  }

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_DIALOGKEY, CMDialogKey)
  KOVAR_END_MESSAGE_MAP

  void CMDialogKey(TMessage& Message) {
    const Word key = Message.CharCode();
    // The key must come without Shift, Ctrl or Alt, and CanFocus keeps a button that cannot take
    // the focus from clicking. Plain Enter on a Default button clicks and returns 1; Shift+Enter
    // goes to the inherited handler.
    if (((key == VK_RETURN && Default) || (key == VK_ESCAPE && Cancel)) &&
        KeyDataToShiftState(Message.KeyData()).Empty() && CanFocus()) {
      Click();
      Message.Result = 1;
      return;
    }
    KOVAR_INHERITED_MESSAGE(Message);
  }
};

class TTestLabel : public TGraphicControl {
  KOVAR_CLASS(TTestLabel, TGraphicControl)
  explicit TTestLabel(TComponent* AOwner) : TGraphicControl(AOwner) {}
  static void Publish(TPublisher<TTestLabel>& p) {
    p.Property("Caption", &TTestLabel::Caption, &TTestLabel::SetCaption);
  }

 protected:
  void Paint() override {
    // A clear brush leaves the background behind the letters as it was painted.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Font()->Assign(Font());
    Canvas()->TextOut(0, 0, Caption());
  }
};

// A drop-down list window: on top, never focused, closed by a click elsewhere.
class TDropDown : public TCustomControl {
  KOVAR_CLASS(TDropDown, TCustomControl)
  explicit TDropDown(TComponent* AOwner) : TCustomControl(AOwner) { SetVisible(false); }
  int Cancels = 0;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    // Replaces the inherited styles rather than adding to them, which drops WS_CHILD and lets the
    // window extend beyond its parent. The inherited call must come first, or it would overwrite
    // these values.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  }
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
  KOVAR_END_MESSAGE_MAP
  // Shown and hidden as a window, as drop-downs are: Visible stays false throughout.
  void CMCancelMode(TMessage&) {
    ++Cancels;
    // The flags make the call ignore the position, the size and HWND_TOP, so hiding is its one
    // effect.
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  }
};

class TKeyForm : public TForm {
  KOVAR_CLASS(TKeyForm, TForm)
  explicit TKeyForm(TComponent* AOwner) : TForm(AOwner) {}
  int OkClicks = 0;
  int Created = 0;
  void OkButtonClick(TObject*) { ++OkClicks; }
  void FormCreate(TObject*) { ++Created; }
  void WndProc(TMessage& Message) override {
    // The form logs CM_DIALOGKEY alone, which marks the point where a key reaches it between the
    // controls' lines.
    if (Message.Msg == CM_DIALOGKEY) LogLine(MessageLine(Name(), Message));
    TForm::WndProc(Message);
  }
  static void Publish(TPublisher<TKeyForm>& p) {
    // These names are what OnClick and OnCreate in the layout text refer to, so a rename has to be
    // made in both places.
    p.Method("OkButtonClick", &TKeyForm::OkButtonClick);
    p.Method("FormCreate", &TKeyForm::FormCreate);
  }
  // Edit(1) looks up "Edit1". The cast is unchecked, so the name must belong to a TLogControl; an
  // unknown name gives null.
  TLogControl* Edit(int n) { return static_cast<TLogControl*>(FindComponent("Edit" + IntToStr(n))); }
  TTestButton* Button(const String& name) { return static_cast<TTestButton*>(FindComponent(name)); }
};

// Property and class names must match what the classes above publish and register. Tab order runs
// Edit1, Edit2, OkButton, CancelButton. The buttons cover 96 to 171 and 176 to 251 across, inside
// the client width of 260, so they do not overlap.
inline const char* const kKeyFormText = R"(object KeyForm: TKeyForm
  Left = 40
  Top = 30
  BorderStyle = bsDialog
  Caption = 'Keys and focus'
  ClientHeight = 120
  ClientWidth = 260
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Arial'
  Font.Style = [fsBold]
  OnCreate = FormCreate
  object Label1: TTestLabel
    Left = 8
    Top = 4
    Width = 100
    Height = 14
    Caption = 'Name:'
  end
  object Edit1: TLogControl
    Left = 8
    Top = 20
    Width = 120
    Height = 21
    TabOrder = 0
  end
  object Edit2: TLogControl
    Left = 8
    Top = 48
    Width = 120
    Height = 21
    TabOrder = 1
  end
  object OkButton: TTestButton
    Left = 96
    Top = 84
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
    OnClick = OkButtonClick
  end
  object CancelButton: TTestButton
    Left = 176
    Top = 84
    Width = 75
    Height = 25
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
    TabOrder = 3
  end
end
)";

inline void RegisterTestForms() {
  static bool done = false;
  // Several test fixtures may call this; calls after the first do nothing. TDropDown is left out
  // of the list, as the layout does not use it.
  if (done) return;
  done = true;
  RegisterClassesOf<TLogControl, TTestButton, TTestLabel, TKeyForm>();
  RegisterResourceText("TKeyForm", kKeyFormText);
}
