#pragma once

#include "platform/gui/Form.h"

// A class of the name a host program's design window has: a designer window it owns is hosted.
class TppDesignWindow : public TForm {
  KOVAR_CLASS(TppDesignWindow, TForm)
  using TForm::TForm;
};
