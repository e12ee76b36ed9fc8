// TppToolbar: the designer's toolbar. At most one of its buttons' panels is open; it closes a
// second after the pointer left it and its button, when another button opens its panel, and
// when the toolbar moves.
#pragma once

#include <memory>

#include "report/designer/docks/Toolbar97.h"

class TTimer;
class TppToolbarButton;

class TppToolbar : public TppToolbar97 {
  KOVAR_CLASS(TppToolbar, TppToolbar97)

  explicit TppToolbar(TComponent* AOwner);
  ~TppToolbar() override;

  TppToolbarButton* OpenButton() const { return openButton_; }
  TTimer* CloseTimer() const { return closeTimer_.get(); }
  Integer LanguageIndex() const { return languageIndex_; }

  // The handlers a TppToolbarButton child is connected to.
  void ButtonDropDown(TObject* Sender);
  void ButtonCloseUp(TObject* Sender);
  void ButtonPanelEnter(TObject* Sender);
  void ButtonPanelLeave(TObject* Sender);
  // Closes the open panel (the close timer's tick).
  void CloseTimerTick(TObject* Sender);

  // Slot order of the virtual operations this class adds.
  virtual void SetLanguageIndex(Integer aLanguageIndex) { languageIndex_ = aLanguageIndex; }

 protected:
  void BoundsChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void CloseOpenPanel();

  TppToolbarButton* openButton_ = nullptr;
  Integer languageIndex_ = 0;
  std::unique_ptr<TTimer> closeTimer_;
  TPoint place_{-1, -1};
};
