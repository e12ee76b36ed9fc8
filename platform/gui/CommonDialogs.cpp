/*
 * Holds what the dialog components share: their published properties, their class registration and
 * the two checks that decide who answers a dialog. AskResponder passes the request to an installed
 * responder between OnShow and OnClose, and CanShowDialogs tells whether Qt could display a dialog
 * instead.
 */
#include "platform/gui/CommonDialogs.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/PageSetupDialog.h"

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

TCommonDialog::~TCommonDialog() = default;

void TCommonDialog::Publish(TPublisher<TCommonDialog>& p) {
  p.Property("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D).Default(true);
  p.Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
  p.Property("OnShow", &TCommonDialog::OnShow);
  p.Property("OnClose", &TCommonDialog::OnClose);
}

bool TCommonDialog::AskResponder(TModalRequest& Request) {
  // Leaving before OnShow means that a false result has fired neither event.
  if (!Application->ModalResponder()) return false;
  Request.Subject = this;
  OnShow.CallIfAssigned(this);
  Application->Respond(Request);
  OnClose.CallIfAssigned(this);
  return true;
}

void RegisterCommonDialogClasses() {
  RegisterClassesOf<TOpenDialog, TSaveDialog, TOpenPictureDialog, TSavePictureDialog, TFontDialog, TColorDialog,
                    TFindDialog, TReplaceDialog, TPageSetupDialog>();
}

namespace detail {

bool CanShowDialogs() {
  // The cast gives null for a missing application object and for one without widget support, so
  // platformName is asked only when a QApplication exists.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace detail
