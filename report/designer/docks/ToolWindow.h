// TppToolWindow: the designer's tool window, docked at the left or right side, with a language
// index, a content event (help requests of its views) and settings hooks its descendants fill.
#pragma once

#include "report/designer/docks/Toolbar97.h"

class TppIniStorage;

// A view's help request: the view, the help file, whether help is to be called (true on
// entry) and the keyword; a handler may change the last three.
using TppContentEvent = TMethodRef<void(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword)>;

class TppToolWindow : public TppToolWindow97 {
  KOVAR_CLASS(TppToolWindow, TppToolWindow97)

  explicit TppToolWindow(TComponent* AOwner);

  Integer LanguageIndex() const { return languageIndex_; }

  TppContentEvent OnContentEvent;

  // Slot order of the virtual operations this class adds.
  virtual void SetLanguageIndex(Integer aLanguageIndex) { languageIndex_ = aLanguageIndex; }
  virtual void DoContentEvent(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword);
  // The designer's toolbar manager calls these after loading and before saving positions.
  virtual void LoadSettings(TppIniStorage* aStorage) { (void)aStorage; }
  virtual void SaveSettings(TppIniStorage* aStorage) { (void)aStorage; }

 private:
  Integer languageIndex_ = 0;
};
