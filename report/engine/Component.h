// TppComponent: the printable that lives in a band, and optionally in a region of it. It
// records the kind of its band and its group number so that a layout puts it back into the
// right band, follows the band's data pipeline unless told otherwise, keeps its rectangle
// inside the band, ties its width or height to its parent on request, and reaches the report
// (printer, language, printing state, reset) through its band.
#pragma once

#include "report/engine/Printable.h"

class TppBand;
class TppCustomReport;
class TppCustomPositionDialog;
class TppPopupMenu;

// The kind of band a component sits in, as layouts record it.
KOVAR_ENUM_TYPE(TppBandType, btHeader, btTitle, btColumnHeader, btGroupHeader, btDetail, btGroupFooter,
                btColumnFooter, btSummary, btFooter, btPageStyle)

class TppComponent : public TppPrintable {
  KOVAR_CLASS(TppComponent, TppPrintable)

  explicit TppComponent(TComponent* AOwner);

  // ---- membership ----
  TppBand* Band() const { return band_; }
  virtual void SetBand(TppBand* aBand);
  // A region component (TppRegion) or none.
  TppComponent* Region() const { return region_; }
  // Anything but none or a region is ignored.
  virtual void SetRegion(TppComponent* aRegion);
  // True for regions, which hold other components.
  virtual bool IsRegion() const { return false; }
  // The region, else the band.
  virtual TppCommunicator* GetParent() const;
  // The next component of the band's list with the same parent; none for the last.
  virtual TppComponent* GetNextSibling() const;
  Byte BandType() const { return bandType_; }
  Integer GroupNo() const { return groupNo_; }
  // Position in the band's list, -1 without band.
  int GetIndex() const;
  // Position in the region's list when in a region (kept by the region), else in the band's.
  int GetParentIndex() const;
  // Region bookkeeping of its children; the region class keeps the list.
  virtual int IndexOfRegionChild(const TppComponent* aChild) const { (void)aChild; return -1; }
  virtual void AddRegionChild(TppComponent* aChild) { (void)aChild; }
  virtual void RemoveRegionChild(TppComponent* aChild) { (void)aChild; }
  virtual void MoveRegionChild(TppComponent* aChild, bool aToFront) { (void)aChild; (void)aToFront; }

  // ---- data link ----
  bool ParentDataPipeline() const { return parentDataPipeline_; }
  virtual void SetParentDataPipeline(bool value);
  void SetDataPipeline(TppCommunicator* aPipeline) override;

  // A TppGroup whose break (event 27) resets the component.
  TppCommunicator* ResetGroup() const { return resetGroup_; }
  virtual void SetResetGroup(TppCommunicator* aGroup);

  // ---- geometry within the parent ----
  // The region's rectangle, or (0, 0, band width, band height), or its own.
  virtual TRect GetParentRect() const;
  void AdjustToParent();
  void SetmmLeft(Integer value) override;
  void SetmmTop(Integer value) override;
  void SetmmWidth(Integer value) override;
  void SetmmHeight(Integer value) override;
  void SetParentWidth(bool value) override;
  void SetParentHeight(bool value) override;
  void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) override;

  // ---- order ----
  virtual void BringToFront();
  virtual void SendToBack();

  // ---- the report, through the band ----
  TppCustomReport* GetReport() const;
  TppCustomReport* GetMainReport() const;
  // True when the page is generated for the first time, or without band.
  bool PageIsNew() const;
  String GetStatus() const;
  void SetStatus(const String& aStatus);
  Integer GetLanguageIndex() override;
  IppDeviceResolution* GetPrinter() const override;
  bool IsPrinting() override;
  void ReportChanged() override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;

  // ---- design time ----
  TObject* GetReportDesigner() override;
  void NotifyDesigner(Cardinal aMessage, bool aPost = false) override;
  // The base's, then the sizing locks follow ParentWidth and ParentHeight and the control
  // takes the menu the report keeps for the component's class.
  void CreateDesignControl() override;
  // The control stands over the component, below its band's top; hidden when less than a
  // pixel is left of it.
  void UpdateDesignControlBounds() override;
  // (0, 0, width, height) in screen pixels, cut at its region's right and bottom.
  virtual TRect GetDesignRect();
  // The design-time menu of the component's class; the report caches one per class.
  virtual TppPopupMenu* CreatePopupMenu();
  // Before the menu pops up: its Boolean items show and toggle this component's
  // properties, and the others act on this component.
  virtual void UpdatePopupMenu(TppPopupMenu* aMenu);
  // The replaceable position dialog; nothing when none is registered.
  // The position dialogs are the registry's `TppCustomPositionDialog` and
  // `TppCustomBandPositionDialog`, which carry their values in a `Values` record taken over on OK
  // or on the dialog's apply; a barcode's Configure item opens the registry's
  // `TppCustomBarCodeDialog` the same way (`TppCustomBarCode::Configure`, taking the check digit
  // over first, then the setters inside one update bracket). The property commands open the
  // registry's small dialogs the same way and change the component only after OK: a text's
  // "DisplayFormat" (`EditDisplayFormat`: the formats the designer window offers through
  // `ppDesignerMsg::DisplayFormats`, else those of the component's `DisplayFormatType`), a DB
  // calc's "Calculations" and a DB text's "ResetGroup" (the report's groups by description, the
  // reset group by its place, a place outside them meaning none), a memo's "Lines" (in the memo's
  // font) and a variable's "Timing".
  void EditPosition();
  // Menu and dialog handlers.
  void BringToFrontClick(TObject* Sender);
  void SendToBackClick(TObject* Sender);
  void PositionClick(TObject* Sender);
  void PositionDialogApply(TObject* Sender);

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void ReadState(TReader* Reader) override;
  void DefineProperties(TFiler* Filer) override;
  TComponent* GetParentComponent() const override;
  // The reader's parent decides the home (ReadState); the class library's call does nothing.
  void SetParentComponent(TComponent* Value) override { (void)Value; }

 protected:
  void BeforeDestruction() override;
  // Fills the position dialog before it shows; stretchables add their offsets.
  virtual void PreparePositionDialog(TppCustomPositionDialog* aDialog);
  // Takes over what the position dialog holds when it applies.
  virtual void ApplyPositionDialog(TppCustomPositionDialog* aDialog);
  // The design control's sizing locks follow ParentWidth and ParentHeight.
  void UpdateSizingLocks();

 private:
  // Applies the dialog's values and tells the designer, on Apply and on OK.
  void PositionTaken(TppCustomPositionDialog* aDialog);
  bool InDesignerNotPrinting() { return InDesigner() && !IsPrinting(); }

  TppBand* band_ = nullptr;
  Byte bandType_ = btDetail;
  Integer groupNo_ = -1;
  bool parentDataPipeline_ = true;
  TppComponent* region_ = nullptr;
  TppCommunicator* resetGroup_ = nullptr;
};

// Describes TppComponent to scripts: band, region and order.
class TraTppComponentRTTI : public TraTppPrintableRTTI {
  KOVAR_CLASS(TraTppComponentRTTI, TraTppPrintableRTTI)

  TraTppComponentRTTI() = default;

  TClass RefClass() const override { return TppComponent::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
