// TppCustomComponent: the base of the report controls that draw themselves in one piece and
// never split across pages (texts, shapes, lines, images, check boxes). One generation step
// fires OnPrint, lets a handler switch the component on, places its print rectangle and
// completes; the page's state is the one DrawComponent flag.
//
// The components that draw themselves in one piece descend from `TppCustomComponent`
// (`report/engine/CustomComponent.h`): one generation step fires OnPrint, places the print
// rectangle where its band's layout says (outside generation at its own rectangle) and completes,
// or reports that it does not fit in a dynamic band. Shapes and lines (`report/engine/Shape.h`,
// `report/engine/Line.h`) own a pen and a brush (`report/engine/Graphics.h`); a line's weight in
// points and its pen width in screen pixels follow each other. Images (`report/engine/Image.h`) own
// their picture and name each printed picture after the component and a count of picture changes in
// the run, which a page generated again from the cache does not advance, so devices can keep one
// copy per name. The picture type names a data image may read map to graphic classes in one
// registry (`GraphicClassOf`); "GIF" and "JPEG" exist only while the class registry holds
// "TGIFImage" and "TJPEGImage", which the graphics unit registers when the program starts. A data
// image (`report/engine/DBImage.h`) reads its picture from the pipeline's field each time it is
// asked for it and names it after the pipeline's record index instead; undecodable data raises
// "Invalid Image." through the report's error path only while the report generates.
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
