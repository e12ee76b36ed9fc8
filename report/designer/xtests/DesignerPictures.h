// Where the designer's real-display tests keep the pictures they take for a person to look at:
// the folder $KOVAR_DESIGNER_PICTURES names, else this run's own (never a fixed name shared with
// another run or beside the program).
#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/gui/realinput/RealInput.h"

inline std::filesystem::path DesignerPictureFolder() {
  const char* folder = std::getenv("KOVAR_DESIGNER_PICTURES");
  return folder && *folder ? std::filesystem::path(folder)
                           : std::filesystem::path(RealInput::ScreenPictureFolder().c_str());
}
