// Message dialogs and boxes, ShowMessage and the input box. Each passes through the
// application's responder first (tests answer there); without one, a real dialog asks.
#pragma once

#include "platform/components/Sets.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/Types.h"

class TGraphic;

KOVAR_ENUM_TYPE(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
KOVAR_ENUM_TYPE(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll,
                mbNoToAll, mbYesToAll, mbHelp)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// Message box flags and results.
constexpr Cardinal MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10,
                   MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                   MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
                   MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                   MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
constexpr Integer IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
                  IDNO = 7;

// The modal result of the button pressed (mrYes ...). The caption is the type's
// ("Warning", "Error", "Information", "Confirm"; the application title for mtCustom).
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx = 0);
// With a caption, a default button and an icon of one's own (null: the type's icon).
Integer MessageDlgEx(const String& Msg, const String& Caption, TMsgDlgType DlgType,
                     TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, TGraphic* Icon = nullptr);
void ShowMessage(const String& Msg);
// The button pressed (IDOK ...).
Integer ShowMessageBox(const String& Text, const String& Caption, Cardinal Flags);
inline Integer MessageBox(void* /*Wnd*/, const String& Text, const String& Caption, Cardinal Flags) {
  return ShowMessageBox(Text, Caption, Flags);
}
// The text entered, or Default when cancelled.
String InputBox(const String& Caption, const String& Prompt, const String& Default);
bool InputQuery(const String& Caption, const String& Prompt, String& Value);

// The buttons' captions and results, as the dialogs show them.
String MsgDlgButtonCaption(TMsgDlgBtn Button);
Integer MsgDlgButtonResult(TMsgDlgBtn Button);
String MsgDlgTypeCaption(TMsgDlgType DlgType);
