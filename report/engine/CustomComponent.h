// TppCustomComponent: the base of the report controls that draw themselves in one piece and
// never split across pages (texts, shapes, lines, images, check boxes). One generation step
// fires OnPrint, lets a handler switch the component on, places its print rectangle and
// completes; the page's state is the one DrawComponent flag.
#pragma once

#include "report/engine/Component.h"

class TppBandLayout;

class TppCustomComponent : public TppComponent {
  KOVAR_CLASS(TppCustomComponent, TppComponent)

  explicit TppCustomComponent(TComponent* AOwner);

  // One generation step in the current band.
  void Print() override;
  // Called once the print rectangle is placed; descendants may suppress themselves here.
  virtual void AfterPrintPosition() {}

  void RestoreStateFromCache(Integer aPageNo) override;
  void SaveStateToCache(Integer aPageNo) override;
  void DefineProperties(TFiler* Filer) override;

 protected:
  // Places the print rectangle: while its band generates, at the band's place on the page
  // (moved up on a partial continuation, shifted or stretched with the band), refusing what
  // does not fit in a dynamic band; otherwise at its own rectangle in the band.
  virtual void CalcPrintPosition();

 private:
  bool NeverFits(TppBandLayout* aLayout);
};

// What every self-drawing component publishes: its user name, the draw-command events and
// the geometry in the report's units (never stored: the lengths stream in mm thousandths).
template <class T>
void PublishComponentBasics(TPublisher<T>& p) {
  p.Property("UserName", [](T& c) { return c.UserName(); }, [](T& c, const String& v) { c.SetUserName(v); });
  p.Property("OnDrawCommandClick", &T::OnDrawCommandClick);
  p.Property("OnDrawCommandCreate", &T::OnDrawCommandCreate);
  p.Property("Left", &T::Left, [](T& c, Single v) { c.SetLeft(v); }).Stored(false);
  p.Property("Top", &T::Top, [](T& c, Single v) { c.SetTop(v); }).Stored(false);
  p.Property("Width", &T::Width, [](T& c, Single v) { c.SetWidth(v); }).Stored(false);
  p.Property("Height", &T::Height, [](T& c, Single v) { c.SetHeight(v); }).Stored(false);
}

// The parent and overflow switches of shapes and lines.
template <class T>
void PublishParentSwitches(TPublisher<T>& p) {
  p.Property("ParentHeight", &T::ParentHeight, [](T& c, bool v) { c.SetParentHeight(v); }).Default(false);
  p.Property("ParentWidth", &T::ParentWidth, [](T& c, bool v) { c.SetParentWidth(v); }).Default(false);
  p.Property("ReprintOnOverFlow", &T::ReprintOnOverFlow, [](T& c, bool v) { c.SetReprintOnOverFlow(v); })
      .Default(false);
  p.Property("ShiftWithParent", &T::ShiftWithParent, [](T& c, bool v) { c.SetShiftWithParent(v); }).Default(false);
  p.Property("StretchWithParent", &T::StretchWithParent, [](T& c, bool v) { c.SetStretchWithParent(v); })
      .Default(false);
  p.Property("Visible", &T::Visible, [](T& c, bool v) { c.SetVisible(v); }).Default(true);
}
