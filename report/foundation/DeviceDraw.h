// The draw commands a raster device draws itself, told apart by kind: each is placed with the
// device's own CalcDrawRect and drawn by its Draw… member; other classes answer false.
// A device without a canvas (an export device converting commands into items) takes the same
// dispatch: its CalcDrawRect and Draw… members receive every command it knows. Rich text goes
// this way only to a device with a DrawRichText member; the others leave it to the command.
#pragma once

#include "report/foundation/DrawBarCode.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/DrawRichText.h"

template <class Device>
bool ppDeviceCanDraw(Device& aDevice) {
  if constexpr (requires { aDevice.Canvas(); })
    return aDevice.Canvas() != nullptr;
  else
    return true;
}

template <class Device>
bool ppDrawByKind(Device& aDevice, TppDrawCommand* aDrawCommand) {
  if (!ppDeviceCanDraw(aDevice)) return false;
  switch (aDrawCommand->DrawKind()) {
    case TppDrawKind::Text:
      aDevice.CalcDrawRect(aDrawCommand);
      aDevice.DrawText(static_cast<TppDrawText*>(aDrawCommand));
      return true;
    case TppDrawKind::Shape:
      aDevice.CalcDrawRect(aDrawCommand);
      aDevice.DrawShape(static_cast<TppDrawShape*>(aDrawCommand));
      return true;
    case TppDrawKind::Line:
      aDevice.CalcDrawRect(aDrawCommand);
      aDevice.DrawLine(static_cast<TppDrawLine*>(aDrawCommand));
      return true;
    case TppDrawKind::Image:
      aDevice.CalcDrawRect(aDrawCommand);
      aDevice.DrawImage(static_cast<TppDrawImage*>(aDrawCommand));
      return true;
    case TppDrawKind::BarCode:
      aDevice.CalcDrawRect(aDrawCommand);
      aDevice.DrawBarCode(static_cast<TppDrawBarCode*>(aDrawCommand));
      return true;
    case TppDrawKind::RichText:
      if constexpr (requires(TppDrawRichText* richText) { aDevice.DrawRichText(richText); }) {
        aDevice.CalcDrawRect(aDrawCommand);
        aDevice.DrawRichText(static_cast<TppDrawRichText*>(aDrawCommand));
        return true;
      }
      return false;
    case TppDrawKind::Other:
      break;
  }
  return false;
}
