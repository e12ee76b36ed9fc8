// The spreadsheet component: starts the spreadsheet server (or takes one from OnGetInstance),
// pushes its window settings to it or reads them from it on connect, answers the server's
// twenty application events, and roots the object model of workbooks and worksheets.
#pragma once

#include "office/ExcelItems.h"

KOVAR_ENUM_TYPE(TOpXlWindowState, xlwsNormal, xlwsMinimized, xlwsMaximized)
KOVAR_ENUM_TYPE(TOpXlCancelKey, xlckDisabled, xlckErrorHandler, xlckInterrupt)

// Workbook arguments come as the server's workbook; sheets, ranges and windows as they arrive.
using TOpWorkbookEvent = TMethodRef<void(TObject* Sender, const ComPtr<Workbook>& Wb)>;
using TOpWorkbookWindowEvent =
    TMethodRef<void(TObject* Sender, const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Wn)>;
using TOpWorkbookCancelEvent = TMethodRef<void(TObject* Sender, const ComPtr<Workbook>& Wb, WordBool& Cancel)>;
using TOpWorkbookSaveEvent =
    TMethodRef<void(TObject* Sender, const ComPtr<Workbook>& Wb, WordBool SaveAsUI, WordBool& Cancel)>;
using TOpWorkbookSheetEvent =
    TMethodRef<void(TObject* Sender, const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Sh)>;
using TOpSheetEvent = TMethodRef<void(TObject* Sender, const ComPtr<IDispatch>& Sh)>;
using TOpSheetRangeEvent =
    TMethodRef<void(TObject* Sender, const ComPtr<IDispatch>& Sh, const ComPtr<IDispatch>& Target)>;
using TOpSheetRangeCancelEvent = TMethodRef<void(TObject* Sender, const ComPtr<IDispatch>& Sh,
                                                 const ComPtr<IDispatch>& Target, WordBool& Cancel)>;

class TOpExcelBase : public TOpOfficeComponent {
  KOVAR_CLASS(TOpExcelBase, TOpOfficeComponent)
  explicit TOpExcelBase(TComponent* AOwner) : TOpOfficeComponent(AOwner) {}
};

class TOpExcel : public TOpExcelBase {
  KOVAR_CLASS(TOpExcel, TOpExcelBase)
  explicit TOpExcel(TComponent* AOwner);
  ~TOpExcel() override;

  ComPtr<Application> App() const { return app_; }
  TOpExcelWorkbooks* Workbooks() const { return workbooks_; }
  void SetWorkbooks(TOpExcelWorkbooks* Value) { workbooks_->Assign(Value); }

  // Each getter reads the server while connected (and keeps what it read); each setter keeps
  // the value and sends it while connected, with the rules of each.
  String Caption();
  void SetCaption(const String& Value);
  bool Interactive();
  void SetInteractive(bool Value);
  bool Visible();
  void SetVisible(bool Value);
  TOpXlWindowState WindowState();
  void SetWindowState(TOpXlWindowState Value);
  Integer ServerLeft();
  void SetServerLeft(Integer Value);
  Integer ServerTop();
  void SetServerTop(Integer Value);
  Integer ServerHeight();
  void SetServerHeight(Integer Value);
  Integer ServerWidth();
  void SetServerWidth(Integer Value);
  WordBool LargeButtons();
  void SetLargeButtons(WordBool Value);
  WordBool EnableAnimations();
  void SetEnableAnimations(WordBool Value);
  WideString UserName();
  void SetUserName(const WideString& Value);
  WordBool EnableAutoComplete();
  void SetEnableAutoComplete(WordBool Value);
  TOpXlCancelKey EnableCancelKey();
  void SetEnableCancelKey(TOpXlCancelKey Value);

  // The first range item, in model order, whose Name equals `Name` ignoring case;
  // ERangeException "Range Item Not Found." when none has it.
  TOpExcelRange* GetRangeByName(const String& Name);

  static double ScreenPixelsToPoints(Integer Pixels);
  static Integer PointsToScreenPixels(double Points);

  // A data model going away is cleared from every range item that reads it.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoConnect() override;
  void DoDisconnect() override;
  void SyncServerProperties() override;
  String GetOfficeVersionText() override;
  bool GetConnected() const override { return static_cast<bool>(app_); }
  void GetItemInterface(TOpNestedCollectionItem* Item, ComPtr<IDispatch>& Intf) override;
  // With no server connected, one is made for the call and told to quit afterwards.
  void GetServerInfo(TStrings* Lines) override;
  void GetFileFilters(String& Filter, String& DefaultExt) override;
  void HandleServerEvent(const IID& EventIID, DISPID DispId, TOpEventParams& Params) override;

  TOpWorkbookEvent OnNewWorkbook;
  TOpSheetEvent OnSheetActivate;
  TOpSheetRangeCancelEvent BeforeSheetDoubleClick;
  TOpSheetRangeCancelEvent BeforeSheetRightClick;
  TOpSheetEvent OnSheetCalculate;
  TOpSheetRangeEvent OnSheetChange;
  TOpSheetEvent OnSheetDeactivate;
  TOpSheetRangeEvent OnSheetSelectionChange;
  TOpWorkbookWindowEvent OnWindowActivate;
  TOpWorkbookWindowEvent OnWindowDeactivate;
  TOpWorkbookWindowEvent OnWindowResize;
  TOpWorkbookEvent OnWorkbookActivate;
  TOpWorkbookEvent OnWorkbookAddinInstall;
  TOpWorkbookEvent OnWorkbookAddinUninstall;
  TOpWorkbookCancelEvent BeforeWorkbookClose;
  TOpWorkbookCancelEvent BeforeWorkbookPrint;
  TOpWorkbookSaveEvent BeforeWorkbookSave;
  TOpWorkbookEvent OnWorkbookDeactivate;
  TOpWorkbookSheetEvent OnWorkbookNewSheet;
  TOpWorkbookEvent OnWorkbookOpen;

  static void Publish(TPublisher<TOpExcel>& p);

 protected:
  // The firing operations, one per event: each calls its handler when one is assigned.
  virtual void DoNewWorkbook(const ComPtr<Workbook>& Wb) { OnNewWorkbook.CallIfAssigned(this, Wb); }
  virtual void DoSheetActivate(const ComPtr<IDispatch>& Sh) { OnSheetActivate.CallIfAssigned(this, Sh); }
  virtual void DoBeforeSheetDoubleClick(const ComPtr<IDispatch>& Sh, const ComPtr<IDispatch>& Target, WordBool& Cancel) {
    BeforeSheetDoubleClick.CallIfAssigned(this, Sh, Target, Cancel);
  }
  virtual void DoBeforeSheetRightClick(const ComPtr<IDispatch>& Sh, const ComPtr<IDispatch>& Target, WordBool& Cancel) {
    BeforeSheetRightClick.CallIfAssigned(this, Sh, Target, Cancel);
  }
  virtual void DoSheetCalculate(const ComPtr<IDispatch>& Sh) { OnSheetCalculate.CallIfAssigned(this, Sh); }
  virtual void DoSheetChange(const ComPtr<IDispatch>& Sh, const ComPtr<IDispatch>& Target) {
    OnSheetChange.CallIfAssigned(this, Sh, Target);
  }
  virtual void DoSheetDeactivate(const ComPtr<IDispatch>& Sh) { OnSheetDeactivate.CallIfAssigned(this, Sh); }
  virtual void DoSheetSelectionChange(const ComPtr<IDispatch>& Sh, const ComPtr<IDispatch>& Target) {
    OnSheetSelectionChange.CallIfAssigned(this, Sh, Target);
  }
  virtual void DoWindowActivate(const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Wn) {
    OnWindowActivate.CallIfAssigned(this, Wb, Wn);
  }
  virtual void DoWindowDeactivate(const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Wn) {
    OnWindowDeactivate.CallIfAssigned(this, Wb, Wn);
  }
  virtual void DoWindowResize(const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Wn) {
    OnWindowResize.CallIfAssigned(this, Wb, Wn);
  }
  virtual void DoWorkbookActivate(const ComPtr<Workbook>& Wb) { OnWorkbookActivate.CallIfAssigned(this, Wb); }
  virtual void DoWorkbookAddinInstall(const ComPtr<Workbook>& Wb) { OnWorkbookAddinInstall.CallIfAssigned(this, Wb); }
  virtual void DoWorkbookAddinUninstall(const ComPtr<Workbook>& Wb) {
    OnWorkbookAddinUninstall.CallIfAssigned(this, Wb);
  }
  virtual void DoBeforeWorkbookClose(const ComPtr<Workbook>& Wb, WordBool& Cancel) {
    BeforeWorkbookClose.CallIfAssigned(this, Wb, Cancel);
  }
  virtual void DoBeforeWorkbookPrint(const ComPtr<Workbook>& Wb, WordBool& Cancel) {
    BeforeWorkbookPrint.CallIfAssigned(this, Wb, Cancel);
  }
  virtual void DoBeforeWorkbookSave(const ComPtr<Workbook>& Wb, WordBool SaveAsUI, WordBool& Cancel) {
    BeforeWorkbookSave.CallIfAssigned(this, Wb, SaveAsUI, Cancel);
  }
  virtual void DoWorkbookDeactivate(const ComPtr<Workbook>& Wb) { OnWorkbookDeactivate.CallIfAssigned(this, Wb); }
  virtual void DoWorkbookNewSheet(const ComPtr<Workbook>& Wb, const ComPtr<IDispatch>& Sh) {
    OnWorkbookNewSheet.CallIfAssigned(this, Wb, Sh);
  }
  virtual void DoWorkbookOpen(const ComPtr<Workbook>& Wb) { OnWorkbookOpen.CallIfAssigned(this, Wb); }

 private:
  // After BeforeWorkbookClose: the items bound to the closing workbook go, without closing it.
  void ApplyClosingRule(const ComPtr<Workbook>& Wb);
  void BindAll();

  ComPtr<Application> app_;
  bool interactive_ = true;
  TOpXlWindowState windowState_ = xlwsNormal;
  String caption_;
  bool visible_ = false;
  Integer serverHeight_ = 480;
  Integer serverTop_ = 0;
  Integer serverWidth_ = 640;
  Integer serverLeft_ = 0;
  WordBool enableAutoComplete_ = kWordFalse;
  WordBool enableAnimations_ = kWordFalse;
  TOpXlCancelKey enableCancelKey_ = xlckDisabled;
  WordBool largeButtons_ = kWordFalse;
  WideString userName_;
  TOpExcelWorkbooks* workbooks_;
};

// Registers the components a form stream may name (the spreadsheet component, the dataset model).
void RegisterOfficeClasses();
