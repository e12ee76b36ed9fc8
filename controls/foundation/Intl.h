// TwwIntl: the data-aware control library's one settings and captions object. Every dialog,
// menu, hint and message of the library takes its text from the global instance (GlobalIntl),
// and a few library-wide switches live on it. An application localises the library by putting a
// second instance on a form and setting Connected: that instance then copies its texts and
// settings into the global one. It also owns the library's reaction to refused picture-mask
// input and makes the OK, Cancel and Help buttons of the library's dialogs.
//
// The library's settings and captions object has one global instance, GlobalIntl, made on first use
// and owned by the application object; freeing it empties the reference, so a later use makes a
// fresh one and the program's exit frees nothing twice. A connected instance copies its caption
// holders (controls/foundation/IntlHolders.h) into the global one by walking their published
// properties, so a text added to a holder's list is published, streamed and copied without further
// code.
#pragma once

#include <memory>

#include "controls/foundation/IntlHolders.h"
#include "platform/components/Component.h"
#include "platform/components/Events.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/GuiTypeInfo.h"

class TField;
class TForm;

KOVAR_ENUM_TYPE(TwwCheckBoxInGridStyle, cbStyleAuto, cbStyleCheckmark, cbStyleXmark)

// Told of refused picture-mask input; may change the message and clear DoDefault to accept
// the input after all.
using TwwPictureValidationError =
    TMethodRef<void(TObject* Sender, TField* Field, String& Msg, bool& DoDefault)>;

class TwwIntl : public TComponent {
  KOVAR_CLASS(TwwIntl, TComponent)

  explicit TwwIntl(TComponent* AOwner);
  ~TwwIntl() override;

  TwwADOIntl* ADO() const { return ado_.get(); }
  TwwDBNavigatorIntl* Navigator() const { return navigator_.get(); }
  TwwSearchDialogIntl* SearchDialog() const { return searchDialog_.get(); }
  TwwLocateDialogIntl* LocateDialog() const { return locateDialog_.get(); }
  TwwMonthCalendarIntl* MonthCalendar() const { return monthCalendar_.get(); }
  TwwFilterDialogIntl* FilterDialog() const { return filterDialog_.get(); }
  TwwDBRichEditIntl* RichEdit() const { return richEdit_.get(); }
  TwwUserMessagesIntl* UserMessages() const { return userMessages_.get(); }

  bool OKCancelBitmapped() const { return okCancelBitmapped_; }
  void SetOKCancelBitmapped(bool value) { okCancelBitmapped_ = value; }
  const String& BtnOKCaption() const { return btnOKCaption_; }
  void SetBtnOKCaption(const String& value) { btnOKCaption_ = value; }
  const String& BtnCancelCaption() const { return btnCancelCaption_; }
  void SetBtnCancelCaption(const String& value) { btnCancelCaption_ = value; }
  TwwCheckBoxInGridStyle CheckBoxInGridStyle() const { return checkBoxInGridStyle_; }
  // A connected instance passes the style on to the global one at once.
  void SetCheckBoxInGridStyle(TwwCheckBoxInGridStyle value);
  // The library's version; assigning it changes nothing.
  String VersionInfoPower() const { return "2000.20"; }
  void SetVersionInfoPower(const String&) {}
  // Bytes of the buffer the datasets filter one field value in.
  Integer FilterMemoSize() const { return filterMemoSize_; }
  void SetFilterMemoSize(Integer value) { filterMemoSize_ = value; }
  // The ini file of grid layouts when a grid names none.
  const String& IniFileName() const { return iniFileName_; }
  void SetIniFileName(const String& value) { iniFileName_ = value; }
  bool UseLocateMethodForSearch() const { return useLocateMethodForSearch_; }
  void SetUseLocateMethodForSearch(bool value) { useLocateMethodForSearch_ = value; }
  TFontStyles DialogFontStyle() const { return dialogFontStyle_; }
  void SetDialogFontStyle(TFontStyles value) { dialogFontStyle_ = value; }
  // The initial century pivot of date entry.
  Integer DefaultEpochYear() const { return defaultEpochYear_; }
  void SetDefaultEpochYear(Integer value) { defaultEpochYear_ = value; }
  const TwwPictureValidationError& OnValidationErrorUsingMask() const { return onValidationErrorUsingMask_; }
  void SetOnValidationErrorUsingMask(const TwwPictureValidationError& value) { onValidationErrorUsingMask_ = value; }
  bool Connected() const { return connected_; }
  // Connecting copies this instance into the global one.
  void SetConnected(bool value);
  // A table on an SQL server is closed and reopened when its search range is removed.
  bool ReopenTableOnClearRange() const { return reopenTableOnClearRange_; }
  void SetReopenTableOnClearRange(bool value) { reopenTableOnClearRange_ = value; }

  // Copies every text and setting (not the version, not Connected) into the global instance;
  // nothing when this is the global instance.
  void ApplyToGlobalIntl();
  // The library's one refusal of picture-mask input: the hook may change the message or
  // accept the input; otherwise a beep and EInvalidOperation.
  virtual void RaiseMaskValidationError(TObject* Sender, TField* Field);
  // A hidden OK, Cancel or Help button on Form, owned by it, in the library's dialog look.
  TButton* CreateDialogButton(TForm* Form, TBitBtnKind Kind);

  void Loaded() override;

  static void Publish(TPublisher<TwwIntl>& p);

 private:
  bool IsGlobal() const;

  std::unique_ptr<TwwADOIntl> ado_;
  std::unique_ptr<TwwDBNavigatorIntl> navigator_;
  std::unique_ptr<TwwSearchDialogIntl> searchDialog_;
  std::unique_ptr<TwwLocateDialogIntl> locateDialog_;
  std::unique_ptr<TwwMonthCalendarIntl> monthCalendar_;
  std::unique_ptr<TwwFilterDialogIntl> filterDialog_;
  std::unique_ptr<TwwDBRichEditIntl> richEdit_;
  std::unique_ptr<TwwUserMessagesIntl> userMessages_;
  bool okCancelBitmapped_ = true;
  String btnOKCaption_ = "&OK";
  String btnCancelCaption_ = "Cancel";
  TwwCheckBoxInGridStyle checkBoxInGridStyle_ = cbStyleAuto;
  Integer filterMemoSize_ = 65536;
  String iniFileName_;
  bool useLocateMethodForSearch_ = true;
  TFontStyles dialogFontStyle_;
  Integer defaultEpochYear_ = 1950;
  TwwPictureValidationError onValidationErrorUsingMask_;
  bool connected_ = false;
  bool reopenTableOnClearRange_ = true;
};

// The global settings object: made on first use, owned by the application object. Freeing it
// empties the reference (a later use makes a fresh one); the program's exit frees it once.
struct TwwIntlRef {
  TwwIntl* operator->() const { return Get(); }
  TwwIntl* Get() const;
  operator TwwIntl*() const { return Get(); }
  // Whether the global object exists, without making it.
  bool Exists() const;
};
extern const TwwIntlRef GlobalIntl;

// The message of refused picture-mask input, before the hook sees it.
extern const char* const SMaskValidationError;
