/*
 * Shows message and input boxes and turns the button pressed into a modal result. The message
 * functions settle caption, buttons and default button, then meet in AskMessage; InputQuery
 * follows the same path for a line of text. Each request goes first to Application's responder,
 * and a Qt dialog runs only when none answers and a dialog can be shown. Text is converted from
 * code page 1252 to Qt's strings on the way into a dialog, and typed text is converted back.
 */
#include "platform/gui/Dialogs.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

#include <cstdio>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Form.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"

namespace {

// The order in which buttons are added to a message box. The loops over button sets walk this
// list, so a button missing here would be neither shown nor accepted as an answer.
constexpr TMsgDlgBtn kAllButtons[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
                                      mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

// Picks the default when the caller names none: OK, then Yes, then Retry. {mbYes, mbNo} gives
// mbYes, and {mbAbort, mbRetry, mbIgnore} gives mbRetry.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbOK)) return mbOK;
  if (buttons.Contains(mbYes)) return mbYes;
  return mbRetry;
}

// Picks the button that Esc stands for: Cancel, then No, then OK. {mbYes, mbNo} gives mbNo, while
// a box with OK alone gives mbOK.
TMsgDlgBtn CancelButtonOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbCancel)) return mbCancel;
  if (buttons.Contains(mbNo)) return mbNo;
  return mbOK;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// Dialogs drawn by Qt show their text in a new form's font, mapped as the forms' is.
QFont FormFont() { return MakeQFont(TFont()); }

// A message or input box has neither minimise nor maximise box on the class library's
// platform. A window manager that draws them all the same is answered by restoring the box.
class StaysRestored : public QObject {
 public:
  // The box becomes the parent and deletes this object with itself, which is why callers use new
  // and keep no pointer.
  explicit StaysRestored(QWidget* box) : QObject(box), box_(box) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::WindowStateChange && (box_->windowState() & Qt::WindowMinimized)) {
      QWidget* box = box_;
      // Restoring waits for the next turn of the event loop, when the current state change has
      // been handled. With the box as the timer's context, the call is dropped if the box is
      // destroyed first.
      QTimer::singleShot(0, box, [box] {
        box->setWindowState(box->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        box->raise();
        box->activateWindow();
      });
    }
    // The event is only watched, so the box still handles it as usual.
    return false;
  }

 private:
  QWidget* box_;
};

// A box at least wide enough for its whole title beside the title bar's buttons: the window
// manager's bold caption font is taken as a tenth larger than the box's font, plus room for
// the icon and three buttons.
int MinimumBoxWidth(const QString& title, const QFont& font) {
  QFont caption(font);
  caption.setBold(true);
  // Qt reports a pixel size of -1 for a font set in points, so the size is scaled in the unit the
  // font uses. Pixel sizes round down: 13 becomes 143 / 10 = 14.
  if (caption.pixelSize() > 0) caption.setPixelSize(caption.pixelSize() * 11 / 10);
  else caption.setPointSizeF(caption.pointSizeF() * 1.1);
  return QFontMetrics(caption).horizontalAdvance(title) + 120;
}

// Widens a message box's layout to at least Width; the box sizes itself from its layout.
void WidenTo(QMessageBox& box, int width) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // The spacer has no height and sits in a new row across all columns, so it sets a minimum width
  // without moving the text or buttons. The layout takes ownership of it.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// A real dialog on screen, for when no responder answers.
Integer RunMessageDialog(const String& text, const String& caption, TMsgDlgType type,
                         TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, TGraphic* icon) {
  QMessageBox box;
  box.setFont(FormFont());
  box.setWindowTitle(detail::Cp1252ToQString(caption));
  box.setText(detail::Cp1252ToQString(text));
  box.setIcon(IconOf(type));
  // Only a TBitmap replaces the icon of the dialog type; a null icon or another kind of graphic
  // fails the cast and leaves it.
  if (auto* bitmap = dynamic_cast<TBitmap*>(icon)) box.setIconPixmap(QPixmap::fromImage(bitmap->Image()));
  QPushButton* cancel = nullptr;
  for (TMsgDlgBtn b : kAllButtons) {
    if (!buttons.Contains(b)) continue;
    QPushButton* button = box.addButton(detail::Cp1252ToQString(MsgDlgButtonCaption(b)), QMessageBox::ActionRole);
    // All buttons share one role, so the role cannot tell them apart. The modal result travels
    // with the button as a property and is read back after exec.
    button->setProperty("kovarResult", MsgDlgButtonResult(b));
    if (b == defaultButton) box.setDefaultButton(button);
    if (b == CancelButtonOf(buttons)) cancel = button;
  }
  // Qt cannot work out the escape button from the shared role, so it is named here.
  if (cancel) box.setEscapeButton(cancel);
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint);
  WidenTo(box, MinimumBoxWidth(box.windowTitle(), box.font()));
  new StaysRestored(&box);
  CancelMouseCapture();
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  // Without a clicked button the answer is that of the cancel button, or mrCancel when the box has
  // none.
  if (!clicked) return cancel ? cancel->property("kovarResult").toInt() : mrCancel;
  return clicked->property("kovarResult").toInt();
}

// Tries three ways in turn: the responder, standard error when no dialog can be shown, and a real
// box. The default button matters to the responder and the real box, but the standard error path
// answers with the cancel button.
Integer AskMessage(const String& text, const String& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                   TMsgDlgBtn defaultButton, TGraphic* icon) {
  TModalRequest request;
  request.Kind = mkMessage;
  request.Caption = caption;
  request.Text = text;
  request.DialogType = type;
  request.Buttons = static_cast<Integer>(buttons.Bits());
  if (Application->Respond(request)) {
    // A result of 0 from the responder means "press the default button".
    if (request.Result == 0) return MsgDlgButtonResult(defaultButton);
    // A button the dialog does not have cannot be pressed.
    for (TMsgDlgBtn b : kAllButtons)
      if (buttons.Contains(b) && MsgDlgButtonResult(b) == request.Result) return request.Result;
    // Reached when the responder names an absent button, such as mrYes for a box with only OK.
    // Callers therefore do not get a responder's answer that the box could not give.
    throw EInvalidOperation("The message dialog '" + text + "' has no button with result " +
                            std::to_string(request.Result));
  }
  // With no screen to show it on (offscreen, no widget application) nobody could answer a
  // real box: say it on standard error and answer as Esc would, instead of waiting for ever.
  if (!detail::CanShowDialogs()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return MsgDlgButtonResult(CancelButtonOf(buttons));
  }
  return RunMessageDialog(text, caption, type, buttons, defaultButton, icon);
}

}  // namespace

// The letter after & is the button's shortcut key. "N&o to All" takes O, which leaves N to "&No"
// when both are shown.
String MsgDlgButtonCaption(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return "&Yes";
    case mbNo: return "&No";
    case mbOK: return "OK";
    case mbCancel: return "Cancel";
    case mbAbort: return "&Abort";
    case mbRetry: return "&Retry";
    case mbIgnore: return "&Ignore";
    case mbAll: return "&All";
    case mbNoToAll: return "N&o to All";
    case mbYesToAll: return "Yes to &All";
    case mbHelp: return "&Help";
  }
  return String();
}

Integer MsgDlgButtonResult(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
  }
  return mrNone;
}

String MsgDlgTypeCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    // Types without a caption of their own, mtCustom among them, show the application's title.
    default: return Application->Title();
  }
}

// The last argument is accepted but not used.
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer) {
  return AskMessage(Msg, MsgDlgTypeCaption(DlgType), DlgType, Buttons, DefaultButtonOf(Buttons), nullptr);
}

Integer MessageDlgEx(const String& Msg, const String& Caption, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                     TMsgDlgBtn DefaultButton, TGraphic* Icon) {
  // An empty caption falls back to that of the type, and a default button outside the set is
  // replaced: mbNo with {mbOK, mbCancel} becomes mbOK.
  return AskMessage(Msg, Caption.empty() ? MsgDlgTypeCaption(DlgType) : Caption, DlgType, Buttons,
                    Buttons.Contains(DefaultButton) ? DefaultButton : DefaultButtonOf(Buttons), Icon);
}

void ShowMessage(const String& Msg) {
  AskMessage(Msg, Application->Title(), mtCustom, TMsgDlgButtons{mbOK}, mbOK, nullptr);
}

// Splits Flags into three groups of four bits: the lowest picks the buttons, the next the icon,
// the third the index of the default button. MB_YESNO with 0x100 gives the order {mbYes, mbNo} and
// index 1, so mbNo is the default.
Integer ShowMessageBox(const String& Text, const String& Caption, Cardinal Flags) {
  TMsgDlgButtons buttons;
  switch (Flags & 0xF) {
    case MB_OKCANCEL: buttons = {mbOK, mbCancel}; break;
    case MB_ABORTRETRYIGNORE: buttons = {mbAbort, mbRetry, mbIgnore}; break;
    case MB_YESNOCANCEL: buttons = {mbYes, mbNo, mbCancel}; break;
    case MB_YESNO: buttons = {mbYes, mbNo}; break;
    case MB_RETRYCANCEL: buttons = {mbRetry, mbCancel}; break;
    // Unknown values get OK alone, so the set is never empty and order[0] below exists.
    default: buttons = {mbOK}; break;
  }
  TMsgDlgType type = mtCustom;
  switch (Flags & 0xF0) {
    case MB_ICONSTOP: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONEXCLAMATION: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    default: break;
  }
  // The default button counts in the order the buttons stand.
  std::vector<TMsgDlgBtn> order;
  for (TMsgDlgBtn b : {mbOK, mbYes, mbNo, mbAbort, mbRetry, mbIgnore, mbCancel})
    if (buttons.Contains(b)) order.push_back(b);
  if ((Flags & 0xF) == MB_RETRYCANCEL) order = {mbRetry, mbCancel};
  size_t index = (Flags & 0xF00) >> 8;
  // An index past the last button falls back to the first: 0x200 in a box of two buttons gives
  // index 2, which becomes 0.
  if (index >= order.size()) index = 0;
  return AskMessage(Text, Caption, type, buttons, order[index], nullptr);
}

// Value holds the text offered at first and receives the answer. It changes only when the result
// is true; a cancelled box, or no way to show one, leaves it as it was.
bool InputQuery(const String& Caption, const String& Prompt, String& Value) {
  TModalRequest request;
  request.Kind = mkInput;
  request.Caption = Caption;
  request.Text = Prompt;
  request.Value = Value;
  if (Application->Respond(request)) {
    if (request.Result != mrOk) return false;
    Value = request.Value;
    return true;
  }
  if (!detail::CanShowDialogs()) return false;
  CancelMouseCapture();
  QInputDialog dialog;
  new StaysRestored(&dialog);
  dialog.setFont(FormFont());
  dialog.setWindowTitle(detail::Cp1252ToQString(Caption));
  dialog.setLabelText(detail::Cp1252ToQString(Prompt));
  dialog.setTextValue(detail::Cp1252ToQString(Value));
  if (dialog.exec() != QDialog::Accepted) return false;
  Value = detail::QStringToCp1252(dialog.textValue());
  return true;
}

// Works on a copy and returns Default on cancel, so the caller cannot tell a cancel from OK on
// unchanged text; InputQuery can.
String InputBox(const String& Caption, const String& Prompt, const String& Default) {
  String value = Default;
  if (!InputQuery(Caption, Prompt, value)) return Default;
  return value;
}
