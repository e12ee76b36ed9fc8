// TppDesigner: the non-visual component an application puts on a form to give its users the
// report designer. It keeps the designer's settings and events, makes the designer window on
// first need, hands every setting and handler to it and keeps both in step while it lives.
//
// `Designer.h`: `TppDesigner`, the component an application owns (the payroll's journal dialog has
// `ppDesigner1`). It keeps every setting and event while there is no window; `ShowModal` makes the
// window (`CreateDesignerWindow`), runs it modally and frees it after, so the next run makes a
// fresh window that reads the preferences the last one saved. The modal flag is cleared by a scope
// guard on every path. Once a window exists every setter reaches it and the window getters
// (ShowData, Visible, WindowLeft …) read the live form. IniStorageType selects the process-wide
// settings-storage class by name (ignoring case); an unknown name is ignored. The class name stays
// "TppDesigner": the data-access model finds the data dictionary through a component of that name
// and its published DataSettings.
#pragma once

#include <memory>

#include "report/designer/window/DesignerWindow.h"
#include "report/foundation/Communicator.h"

class TIcon;
class TMainMenu;
class TppDataSettings;
class TppReport;
class TStringList;

KOVAR_ENUM_TYPE(TppShowComponent, scLabel, scMemo, scRichText, scCalc, scImage, scShape, scLine, scBarCode,
                scTeeChart, scDBText, scDBMemo, scDBRichText, scDBCalc, scDBImage, scDBBarCode, scDBTeeChart,
                scRegion, scSubReport, scSystemVariable, scVariable)
using TppShowComponents = TSet<TppShowComponent>;

class TppDesigner : public TppCommunicator {
  KOVAR_CLASS(TppDesigner, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppDesigner(TComponent* AOwner);
  ~TppDesigner() override;

  static void Publish(TPublisher<TppDesigner>& p);
  static TppShowComponents AllShowComponents();

  // Shows the window modally; the modal flag is cleared however the call ends.
  void ShowModal();
  // The window, made when there is none (null while the component is being designed).
  TppDesignerWindow* GetDesignerWindow();
  // EDesignError when a window exists already.
  TppDesignerWindow* CreateDesignerWindow();
  // The window if there is one, without making it.
  TppDesignerWindow* DesignerWindow() const { return window_; }

  void Loaded() override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  // ---- properties ----
  bool AllowDataSettingsChange() const { return allowDataSettingsChange_; }
  void SetAllowDataSettingsChange(bool value);
  bool AllowSaveToFile() const { return allowSaveToFile_; }
  void SetAllowSaveToFile(bool value);
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value);
  TppDataSettings* DataSettings() const { return dataSettings_.get(); }
  // Copies the given settings.
  void SetDataSettings(TppDataSettings* value);
  bool EnableHelp() const { return enableHelp_; }
  void SetEnableHelp(bool value) { enableHelp_ = value; }
  const String& HelpFile() const { return helpFile_; }
  void SetHelpFile(const String& value) { helpFile_ = value; }
  TIcon* Icon() const { return icon_.get(); }
  // Copies the given icon.
  void SetIcon(TIcon* value);
  TMainMenu* MergeMenu() const { return mergeMenu_; }
  void SetMergeMenu(TMainMenu* value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value);
  TppShowComponents ShowComponents() const { return showComponents_; }
  void SetShowComponents(TppShowComponents value);
  TppRSLInterfaceOptions RSLInterface() const { return rslInterface_; }
  void SetRSLInterface(TppRSLInterfaceOptions value);
  TppRSLOptions RSLOptions() const { return rslOptions_; }
  void SetRSLOptions(TppRSLOptions value);
  TppReport* Report() const { return report_; }
  void SetReport(TppReport* value);
  bool ShowData() const;
  void SetShowData(bool value);
  const String& IniStorageType() const { return iniStorageType_; }
  // Accepted only when a settings-storage class carries the name (ignoring case).
  void SetIniStorageType(const String& value);
  const String& IniStorageName() const { return iniStorageName_; }
  void SetIniStorageName(const String& value);
  bool TabsVisible() const { return tabsVisible_; }
  void SetTabsVisible(bool value);
  bool Visible() const;
  void SetVisible(bool value);
  Integer WindowHeight() const;
  void SetWindowHeight(Integer value);
  Integer WindowLeft() const;
  void SetWindowLeft(Integer value);
  Integer WindowTop() const;
  void SetWindowTop(Integer value);
  Integer WindowWidth() const;
  void SetWindowWidth(Integer value);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState value);
  Integer WindowTag() const;
  void SetWindowTag(Integer value);

  // The report component classes the palettes offer, from ShowComponents.
  TStringList* ComponentClassList() const { return componentClasses_.get(); }

  // ---- events (a change reaches the window at once; OnHelp, OnShow and OnCreate are only kept) ----
  void SetOnActivate(TNotifyEvent value);
  void SetOnDeactivate(TNotifyEvent value);
  void SetOnDestroy(TNotifyEvent value);
  void SetOnHide(TNotifyEvent value);
  void SetOnResize(TNotifyEvent value);
  void SetOnCustomOpenDoc(TNotifyEvent value);
  void SetOnCustomSaveDoc(TNotifyEvent value);
  void SetOnReportSelected(TNotifyEvent value);
  void SetOnTabChanged(TNotifyEvent value);
  void SetOnAssignField(TNotifyEvent value);
  void SetOnClose(TCloseEvent value);
  void SetOnCloseQuery(TCloseQueryEvent value);
  void SetOnCreateComponent(TppComponentEvent value);
  void SetOnDestroyComponent(TppComponentEvent value);
  void SetOnCreateReport(TppCreateReportEvent value);
  void SetOnGetDataNames(TppGetDataNamesEvent value);
  void SetOnGetDisplayFormats(TppGetDisplayFormatsEvent value);
  void SetOnGetFields(TppGetFieldsEvent value);
  void SetOnSelectionChanged(TppSetSelectionEvent value);
  void SetOnTabChange(TppTabChangeEvent value);
  void SetOnValidateComponent(TppValidateComponentEvent value);

  TNotifyEvent OnActivate, OnDeactivate, OnDestroy, OnHide, OnResize, OnShow, OnCreate, OnCustomOpenDoc,
      OnCustomSaveDoc, OnReportSelected, OnTabChanged, OnAssignField;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TppComponentEvent OnCreateComponent, OnDestroyComponent;
  TppCreateReportEvent OnCreateReport;
  TppGetDataNamesEvent OnGetDataNames;
  TppGetDisplayFormatsEvent OnGetDisplayFormats;
  TppGetFieldsEvent OnGetFields;
  TppHelpEvent OnHelp;
  TppSetSelectionEvent OnSelectionChanged;
  TppTabChangeEvent OnTabChange;
  TppValidateComponentEvent OnValidateComponent;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool ReadingOrLoading() const { return IsLoading() || ComponentState().Contains(csReading); }
  void ApplyStorage();
  void BuildComponentClassList();
  void DetachWindow();
  void WindowDestroyed(TObject* Sender);
  void ReportDestroyed(TObject* Sender);
  void WindowShow(TObject* Sender);
  void WindowHelp(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp);
  void IconChanged(TObject* Sender);
  void CopyEventsToWindow();

  TppDesignerWindow* window_ = nullptr;
  bool allowDataSettingsChange_ = false;
  bool allowSaveToFile_ = true;
  String caption_ = "DozudoDeduzuv";
  std::unique_ptr<TppDataSettings> dataSettings_;
  bool enableHelp_ = true;
  String helpFile_;
  std::unique_ptr<TIcon> icon_;
  TMainMenu* mergeMenu_ = nullptr;
  TPosition position_ = poScreenCenter;
  TppShowComponents showComponents_;
  TppRSLInterfaceOptions rslInterface_{riDialog, riNotebookTab};
  TppRSLOptions rslOptions_{roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals, roEditGlobals};
  TppReport* report_ = nullptr;
  bool showData_ = true;
  String iniStorageType_;
  String iniStorageName_;
  bool tabsVisible_ = true;
  bool visible_ = true;
  Integer windowHeight_ = 400;
  Integer windowLeft_ = 100;
  Integer windowTop_ = 50;
  Integer windowWidth_ = 600;
  TWindowState windowState_ = wsNormal;
  Integer windowTag_ = 0;
  std::unique_ptr<TStringList> componentClasses_;
};

// The designer's class for streams; the library's start-up calls these.
void RegisterDesignerComponentClasses();
void UnregisterDesignerComponentClasses();
