// The form with every control, stored as a text stream, for the control tests.
#pragma once

#include "platform/gui/Form.h"

class TControlsForm : public TForm {
  KOVAR_CLASS(TControlsForm, TForm)
  explicit TControlsForm(TComponent* AOwner) : TForm(AOwner) {}
  int Saved = 0;
  void SaveClick(TObject*) { ++Saved; }
  static void Publish(TPublisher<TControlsForm>& p) { p.Method("SaveClick", &TControlsForm::SaveClick); }
  template <class T>
  T* Find(const String& name) {
    return dynamic_cast<T*>(FindComponent(name));
  }
};

// Registers the controls, the form class and its stored layout (once).
void RegisterControlsForm();
// The form written back as a text stream.
String ControlsFormText(TComponent* Form);
