// The rich-text editor's ruler: a scale in inches or centimetres over the edit and three
// indent markers (left and right at the bottom, first line at the top). Dropping a marker sets
// the selection's paragraph indents.
#pragma once

#include "platform/gui/Panel.h"

class TwwCustomRichEdit;
class TwwTrackIcon;

class TwwRulerPanel : public TPanel {
  KOVAR_CLASS(TwwRulerPanel, TPanel)

  explicit TwwRulerPanel(TComponent* AOwner);
  ~TwwRulerPanel() override;

  // The edit the ruler measures and formats; cleared when that edit goes away.
  TwwCustomRichEdit* RichEdit() const { return richEdit_; }
  void SetRichEdit(TwwCustomRichEdit* Edit);

  // The scale's rectangle: 6 pixels in from the sides, 4 from top and bottom.
  const TRect& Area() const { return area_; }
  void SetArea();
  // Makes the three markers (children of the ruler) at their limits.
  void CreateMarkers();
  TwwTrackIcon* LeftMarker() const { return leftMarker_; }
  TwwTrackIcon* RightMarker() const { return rightMarker_; }
  TwwTrackIcon* FirstLineMarker() const { return firstLineMarker_; }

  // Pixels per unit: the screen resolution, or that ÷ 2.54 per centimetre.
  Double Scale() const;
  // The scale's length in units: the printed width in printer-width mode, else the edit's.
  Double LengthInUnits() const;
  // As wide as the printed text (printer-width mode).
  void LayoutForPage();
  // Markers placed from the selection's paragraph indents.
  void PlaceMarkers();
  // A marker's drag ended: it snaps to the grid, keeps its distance from the others, and the
  // paragraph's indents follow.
  void MarkerDropped(TObject* Sender);

  static void Publish(TPublisher<TwwRulerPanel>& p);

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  Integer HalfWidth(const TwwTrackIcon* Marker) const;
  Integer Centre(const TwwTrackIcon* Marker) const;
  // A dropped marker snaps down to the 1/8-inch or 1/4-centimetre grid line left of its centre,
  // with no extra pixel, so indents written from the ruler are whole grid steps in twips.
  Integer Snapped(const TwwTrackIcon* Marker) const;

  TwwCustomRichEdit* richEdit_ = nullptr;
  TRect area_;
  TwwTrackIcon* leftMarker_ = nullptr;
  TwwTrackIcon* rightMarker_ = nullptr;
  TwwTrackIcon* firstLineMarker_ = nullptr;
};
