/*
 * Asks for a database login through the application's responder or, when that does not answer,
 * through a modal Qt dialog built on the stack. LoginDialog goes through LoginDialogEx with an
 * editable name, and both ways write to the caller's strings only after a confirmation.
 */
#include "platform/gui/LoginDialog.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WinControl.h"

namespace {

bool RunQtDialog(const String& databaseName, String& userName, String& password, bool nameReadOnly) {
  // Where no dialog can be shown the result is the same as for a cancel: false, with both strings
  // untouched.
  if (!detail::CanShowDialogs()) return false;
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Database Login"));
  auto* form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("Database:"), new QLabel(detail::Cp1252ToQString(databaseName), &dialog));
  auto* user = new QLineEdit(detail::Cp1252ToQString(userName), &dialog);
  user->setReadOnly(nameReadOnly);
  form->addRow(QStringLiteral("&User Name:"), user);
  auto* secret = new QLineEdit(detail::Cp1252ToQString(password), &dialog);
  secret->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("&Password:"), secret);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  (nameReadOnly || !userName.empty() ? secret : user)->setFocus();
  // A control still holding the mouse could keep clicks meant for the dialog, so the capture ends
  // before the modal loop starts.
  CancelMouseCapture();
  if (dialog.exec() != QDialog::Accepted) return false;
  if (!nameReadOnly) userName = detail::QStringToCp1252(user->text());
  password = detail::QStringToCp1252(secret->text());
  return true;
}

}  // namespace

bool LoginDialogEx(const String& ADatabaseName, String& AUserName, String& APassword, bool NameReadOnly) {
  TModalRequest request;
  request.Kind = mkLogin;
  request.Caption = "Database Login";
  request.Text = ADatabaseName;
  request.Value = AUserName;
  request.Value2 = APassword;
  // Tells the responder whether the name is fixed: 1 for read-only, 0 for editable.
  request.Index = NameReadOnly ? 1 : 0;
  // False from Respond means that the request went unanswered, not that the login was declined; a
  // declined login has a Result other than mrOk.
  if (!Application->Respond(request)) return RunQtDialog(ADatabaseName, AUserName, APassword, NameReadOnly);
  if (request.Result != mrOk) return false;
  // A read-only name box cannot be changed, whatever the answer says.
  if (!NameReadOnly) AUserName = request.Value;
  APassword = request.Value2;
  return true;
}

bool LoginDialog(const String& ADatabaseName, String& AUserName, String& APassword) {
  return LoginDialogEx(ADatabaseName, AUserName, APassword, false);
}
