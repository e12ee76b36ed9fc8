// TppPrintable: what everything a band prints has in common. Its rectangle in thousandths of
// a millimetre and the same in the report's units and in screen pixels; font, colour,
// alignment and the text-layout switches; the data link of data-aware descendants; the
// generation flags through which the band engines drive it page by page; and the creation of
// its draw command with the events that go with it. Designer hooks exist and do nothing
// without a designer.
#pragma once

#include <memory>

#include "platform/components/Alignment.h"
#include "platform/gui/GraphicsObjects.h"
#include "report/engine/Cache.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ReportTypes.h"
#include "report/foundation/Units.h"

class TBitmap;
class TCanvas;
class TControl;
class TppDrawCommand;
class TppPage;

// How the designer edits the default property in place: free text, a value, a data field,
// a pipeline, or a choice from the component's own list (GetDefaultPropList).
KOVAR_ENUM_TYPE(TppPropEditType, etNone, etEdit, etList, etPipeline, etValueList)

using TppDrawCommandEvent = TMethodRef<void(TObject* Sender, TObject* aDrawCommand)>;

// What a printable asks of its data pipeline. The pipeline class answers it; a pipeline
// that does not gives neutral answers (no data, fields shown by name).
class IppPipelineFields {
 public:
  virtual ~IppPipelineFields() = default;
  virtual bool CanSupplyData() = 0;
  virtual bool RejectsFieldName(const String& aFieldName) = 0;
  virtual TppDataType GetFieldDataType(const String& aFieldName) = 0;
  virtual String GetFieldDisplayName(const String& aFieldName) = 0;
};

// Communicator flag bits a printable reads.
constexpr Word ppcfInDesigner = 1;     // shown in the designer
constexpr Word ppcfLiveData = 8;       // the designer shows live data
constexpr Word ppcfLoading = 32;       // cleared once loaded
constexpr Word ppcfQuietChanges = 64;  // no property-change messages
constexpr Word ppcfRestoring = 128;    // the state is being put back, not edited

class TppPrintable : public TppCacheable {
  KOVAR_CLASS(TppPrintable, TppCacheable)

  explicit TppPrintable(TComponent* AOwner);
  ~TppPrintable() override;

  // ---- geometry: mm thousandths, the report's units, screen pixels ----
  Integer mmLeft() const { return mmLeft_; }
  Integer mmTop() const { return mmTop_; }
  Integer mmWidth() const { return mmWidth_; }
  Integer mmHeight() const { return mmHeight_; }
  virtual void SetmmLeft(Integer value);
  virtual void SetmmTop(Integer value);
  virtual void SetmmWidth(Integer value);
  virtual void SetmmHeight(Integer value);
  Single Left() const { return FromMMThousandths(mmLeft_, units_, 0); }
  Single Top() const { return FromMMThousandths(mmTop_, units_, 1); }
  Single Width() const { return FromMMThousandths(mmWidth_, units_, 0); }
  Single Height() const { return FromMMThousandths(mmHeight_, units_, 1); }
  // While reading, the value is stored unconverted and rounded (ConvertFromVersion converts
  // older layouts); otherwise it is converted from Units.
  void SetLeft(Single value);
  void SetTop(Single value);
  void SetWidth(Single value);
  void SetHeight(Single value);
  Integer spLeft() const;
  Integer spTop() const;
  Integer spWidth() const;
  Integer spHeight() const;
  void SetSpLeft(Integer value);
  void SetSpTop(Integer value);
  void SetSpWidth(Integer value);
  void SetSpHeight(Integer value);
  void SetSpBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  // (0, 0, width, height) in screen pixels.
  TRect GetScreenRect() const;
  virtual void SetBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  // One value between the unit and mm thousandths; the printer only for printer pixels.
  Integer ToMMThousandths(TppUnitType aUnits, Integer aAxis, Single aValue) const;
  Single FromMMThousandths(Integer aValue, TppUnitType aUnits, Integer aAxis) const;
  TppUnitType Units() const { return units_; }
  virtual void SetUnits(TppUnitType value) { units_ = value; }

  // ---- appearance and layout switches ----
  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment value);
  TppTextAlignment TextAlignment() const { return textAlignment_; }
  virtual void SetTextAlignment(TppTextAlignment value);
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool value);
  String Caption() { return GetCaption(); }
  const String& StoredCaption() const { return caption_; }
  virtual void SetCaption(const String& value);
  TColor Color() const { return color_; }
  virtual void SetColor(TColor value);
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);
  TppFont* Font() const { return font_.get(); }
  virtual void SetFont(TFont* value);
  bool WordWrap() const { return wordWrap_; }
  virtual void SetWordWrap(bool value);
  bool ForceJustifyLastLine() const { return forceJustifyLastLine_; }
  void SetForceJustifyLastLine(bool value) { forceJustifyLastLine_ = value; }
  bool ParentWidth() const { return parentWidth_; }
  virtual void SetParentWidth(bool value) { parentWidth_ = value; }
  bool ParentHeight() const { return parentHeight_; }
  virtual void SetParentHeight(bool value) { parentHeight_ = value; }
  bool ShiftWithParent() const { return shiftWithParent_; }
  virtual void SetShiftWithParent(bool value);
  bool StretchWithParent() const { return stretchWithParent_; }
  virtual void SetStretchWithParent(bool value);
  bool ReprintOnOverFlow() const { return reprintOnOverFlow_; }
  virtual void SetReprintOnOverFlow(bool value);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);

  // ---- data link ----
  // A TppDataPipeline; linked both ways, forgotten (and the report reset) when it is freed.
  TppCommunicator* DataPipeline() const { return dataPipeline_; }
  virtual TppCommunicator* GetDataPipeline() { return dataPipeline_; }
  virtual void SetDataPipeline(TppCommunicator* aPipeline);
  const String& DataField() const { return dataField_; }
  virtual void SetDataField(const String& value);
  // The pipeline name read from a layout, until ResolveDataPipeline finds it.
  const String& PendingPipelineName() const { return pendingPipelineName_; }
  const String& PendingDataSourceName() const { return pendingDataSourceName_; }

  // ---- run-time state of generation ----
  const String& Text() const { return text_; }
  virtual void SetText(const String& value);
  bool DrawComponent() const { return drawComponent_; }
  void SetDrawComponent(bool value) { drawComponent_ = value; }
  bool GenerationComplete() const { return generationComplete_; }
  void SetGenerationComplete(bool value) { generationComplete_ = value; }
  bool OutOfSpace() const { return outOfSpace_; }
  void SetOutOfSpace(bool value) { outOfSpace_ = value; }
  bool OverFlow() const { return overFlow_; }
  void SetOverFlow(bool value) { overFlow_ = value; }
  bool ResetOnCompute() const { return resetOnCompute_; }
  virtual void SetResetOnCompute(bool value) { resetOnCompute_ = value; }
  Integer SpaceUsed() const { return spaceUsed_; }
  virtual void SetSpaceUsed(Integer value) { spaceUsed_ = value; }
  Integer ZOrder() const { return zOrder_; }
  void SetZOrder(Integer value) { zOrder_ = value; }
  bool LookupPipeline() const { return lookupPipeline_; }
  const TRect& PrintRect() const { return printRect_; }
  void SetPrintRect(const TRect& value) { printRect_ = value; }
  const String& DefaultPropName() const { return defaultPropName_; }
  TppPropEditType DefaultPropEditType() const { return defaultPropEditType_; }
  // The draw-command class this component produces; none here.
  TClass DrawCommandClass() const { return drawCommandClass_; }
  // The report-field name of layouts below version 1270.
  const String& LegacyReportField() const { return legacyReportField_; }

  // ---- virtual operations ----
  virtual void AdjustBounds() { InvalidateDesignControl(); }
  virtual void BoundsChanged();
  virtual bool IsDataAvailable();
  virtual void DrawCommandCreate(TppPage* aPage);
  virtual void DrawCommandClick(TObject* aDrawCommand);
  virtual void FontChanged();
  virtual String GetCaption();
  virtual String GetDefaultPropHint();
  virtual String GetDescription() { return UserName(); }
  // The designer window, none outside the designer.
  virtual TObject* GetReportDesigner() { return nullptr; }
  virtual Integer GetLanguageIndex() { return 0; }
  virtual IppDeviceResolution* GetPrinter() const { return nullptr; }
  // With a design control, in the designer and not printing: the cached picture is redrawn
  // at the next paint.
  virtual void InvalidateDesignControl();
  virtual void PageStarted() {}
  virtual void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand);
  virtual void MarkToDraw() {
    if (visible_) drawComponent_ = true;
  }
  virtual void UpdateDesignControlBounds() {}
  virtual String GetTypeName() { return ClassName(); }
  virtual void InitNewComponent() {}
  virtual void EndGeneration() {
    if (generationComplete_) drawComponent_ = false;
  }
  virtual bool AllowsFullJustification() { return false; }
  virtual void StartGeneration();
  virtual void Reset() { resetOnCompute_ = true; }
  virtual void Compute() {}
  virtual void ReplaceDataField(TppCommunicator* aPipeline, const String& aOldName, const String& aNewName);
  virtual void UpdateLookAhead() {}
  virtual void ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName);
  // Not printing and without a design control: enters the designer (flag 1) and asks the
  // designer (message 1136) for a control, which then paints this printable.
  virtual void CreateDesignControl();
  // The designer's picture of the printable at (0, 0) of the canvas: its colour unless
  // transparent, its caption and a black frame.
  virtual void PaintDesignControl(TCanvas* aCanvas);
  // Design painting goes through a cached picture, copied (ANDed when transparent) onto
  // the control.
  // The picture is redrawn only after `InvalidateDesignControl`. The control carries the sizing
  // locks of `ParentWidth`/`ParentHeight` in its option bits.
  virtual bool PaintBuffered() { return true; }
  // Sends, or posts, a designer message about this printable; nothing without a designer.
  virtual void NotifyDesigner(Cardinal aMessage, bool aPost = false) {
    (void)aMessage;
    (void)aPost;
  }
  // Clears the designer flags and frees the design control.
  virtual void DestroyDesignControl();
  // The control the designer shows this printable with; none outside the designer. The
  // printable frees it in DestroyDesignControl and forgets it when anything else frees it.
  TControl* DesignControl() const { return designControl_; }
  // In the design state (`TppCustomReport::CreateDesignControls`) the report asks its designer
  // window, by message, for a panel per band and a control per component
  // (`report/engine/DesignControls.h`); the designer creates them and hands them over here (and
  // through `SetDesignPanel`), and the band or component frees them on leaving the state or the
  // band.
  void SetDesignControl(TControl* aControl);
  // One generation step in the current band.
  virtual void Print() = 0;
  virtual void GetFillColor(TColor& aColor, bool& aTransparent);
  virtual void GetForeColor(TColor& aColor, bool& aTransparent);
  virtual String GetText() { return text_; }
  virtual void GetDataPipelines(std::vector<TppCommunicator*>& aList);
  virtual void GetDefaultPropList(TStrings* aList) { (void)aList; }
  virtual bool HasColor() { return true; }
  virtual bool HasFontColor() { return true; }
  virtual void Init();
  virtual bool GetSuppressRepeatedValues() { return false; }
  virtual bool IsDrillDownCandidate() { return true; }
  virtual bool IsDataAware() { return false; }
  virtual void LanguageChanged() {}
  virtual bool IsPrinting() { return false; }
  virtual void PrintToPage(TppPage* aPage);
  virtual void ReportChanged() {}
  virtual void ResolveDataPipeline(const std::vector<TppCommunicator*>& aPipelines);
  virtual void SetFillColor(TColor aColor, bool aTransparent);
  virtual void SetForeColor(TColor aColor, bool aClear);
  virtual void SetLineWidth(Single value) { (void)value; }
  virtual void ProductionStarted() {}
  virtual void GenerationStarted() {}
  // Upgrades a layout stored by an older version.
  virtual void ConvertFromVersion(Integer aVersion);

  // Fires OnPrint, then event 32.
  void DoOnPrint();

  // ---- overrides ----
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void ReadState(TReader* Reader) override;
  void Loaded() override;
  void SetUserName(const String& aUserName) override;
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnPrint;
  TppDrawCommandEvent OnDrawCommandCreate;
  TppDrawCommandEvent OnDrawCommandClick;

  static void Publish(TPublisher<TppPrintable>& p);

 protected:
  bool IsReadingOrLoading() const {
    return ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
  }
  bool IsReading() const { return ComponentState().Contains(csReading); }
  bool InDesigner() const { return (Flags() & ppcfInDesigner) != 0; }
  // The pipeline's answers, when it gives them.
  IppPipelineFields* PipelineFields() const;
  // Stores the value raw: descendants with their own rules call it after applying them.
  void StoreBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
  void SetDrawCommandClass(TClass value) { drawCommandClass_ = value; }
  void SetDefaultProp(const String& aName, TppPropEditType aEditType) {
    defaultPropName_ = aName;
    defaultPropEditType_ = aEditType;
  }
  void SetLookupPipeline(bool value) { lookupPipeline_ = value; }
  void StoreCaption(const String& value) { caption_ = value; }
  // A pipeline changed: the designer shows the new field names (designer only).
  virtual void PipelineChanged() {}
  void BeforeDestruction() override;

 private:
  void LinkPipeline(TppCommunicator* aPipeline);
  void FreeDesignControl();
  // The design control's paint handler.
  void PaintDesignBitmap(TCanvas* aCanvas);

  Integer mmLeft_ = 0;
  Integer mmTop_ = 0;
  Integer mmWidth_ = 0;
  Integer mmHeight_ = 0;
  TAlignment alignment_ = taLeftJustify;
  TppTextAlignment textAlignment_ = taLeftJustified;
  bool autoSize_ = false;
  String caption_;
  TColor color_ = clWhite;
  bool transparent_ = false;
  std::unique_ptr<TppFont> font_;
  bool wordWrap_ = false;
  bool forceJustifyLastLine_ = false;
  TppCommunicator* dataPipeline_ = nullptr;
  String dataField_;
  bool parentWidth_ = false;
  bool parentHeight_ = false;
  bool shiftWithParent_ = false;
  bool stretchWithParent_ = false;
  bool reprintOnOverFlow_ = false;
  bool visible_ = true;
  TppUnitType units_ = utInches;

  String text_;
  bool drawComponent_ = false;
  bool generationComplete_ = false;
  bool outOfSpace_ = false;
  bool overFlow_ = false;
  bool resetOnCompute_ = false;
  Integer spaceUsed_ = 0;
  Integer zOrder_ = 0;
  bool lookupPipeline_ = false;
  TRect printRect_{0, 0, 0, 0};
  String defaultPropName_;
  TppPropEditType defaultPropEditType_ = etEdit;
  TClass drawCommandClass_ = nullptr;
  String pendingPipelineName_;
  String pendingDataSourceName_;
  String legacyReportField_;
  TControl* designControl_ = nullptr;
  std::unique_ptr<TBitmap> designBitmap_;
  bool designBitmapStale_ = true;
};

// Describes TppPrintable to scripts: its events (32, 84, 85) and properties.
class TraTppPrintableRTTI : public TraTppCacheableRTTI {
  KOVAR_CLASS(TraTppPrintableRTTI, TraTppCacheableRTTI)

  TraTppPrintableRTTI() = default;

  TClass RefClass() const override { return TppPrintable::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
