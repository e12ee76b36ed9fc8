// The draw commands a raster device draws itself, told apart by class: each is placed with the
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
  if (auto* text = dynamic_cast<TppDrawText*>(aDrawCommand)) {
    aDevice.CalcDrawRect(aDrawCommand);
    aDevice.DrawText(text);
  } else if (auto* shape = dynamic_cast<TppDrawShape*>(aDrawCommand)) {
    aDevice.CalcDrawRect(aDrawCommand);
    aDevice.DrawShape(shape);
  } else if (auto* line = dynamic_cast<TppDrawLine*>(aDrawCommand)) {
    aDevice.CalcDrawRect(aDrawCommand);
    aDevice.DrawLine(line);
  } else if (auto* image = dynamic_cast<TppDrawImage*>(aDrawCommand)) {
    aDevice.CalcDrawRect(aDrawCommand);
    aDevice.DrawImage(image);
  } else if (auto* barCode = dynamic_cast<TppDrawBarCode*>(aDrawCommand)) {
    aDevice.CalcDrawRect(aDrawCommand);
    aDevice.DrawBarCode(barCode);
  } else if constexpr (requires(TppDrawRichText* richText) { aDevice.DrawRichText(richText); }) {
    auto* richText = dynamic_cast<TppDrawRichText*>(aDrawCommand);
    if (!richText) return false;
    aDevice.CalcDrawRect(aDrawCommand);
    aDevice.DrawRichText(richText);
  } else {
    return false;
  }
  return true;
}
