// Pages of a generated report: TppPage holds a page's numbers, flags and printer setup, and
// owns the draw commands that make up its picture (its children in the relative tree).
// TppDrawCommand is the base of those commands: position and size in mm thousandths, and
// drawing by double dispatch through a device. TppPageRequest says which pages a device or
// a producer wants.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/runtime/StringList.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Relative.h"
#include "report/foundation/ReportTypes.h"

class TppDevice;
class TppDrawCommand;
class TppPage;

class TppPageRequest : public TPersistent {
  KOVAR_CLASS(TppPageRequest, TPersistent)

  TppPageRequest();

  // Only from another request; any other source is ignored.
  void Assign(TPersistent* Source) override;
  // psAll, page 1, prAll, an empty list; forgets the pages that arrived.
  void Clear();

  // Whether a device holding this request wants the page. A single page asked beyond the
  // end is moved to the last page, one below 1 to page 1, when those pages pass by.
  bool IsRequested(TppPage* aPage);
  // Whether the request is met once this page has arrived. Listed pages are noted as they
  // pass; a list is met when all of its pages have arrived, in whatever order, or when the
  // report's last page passes (no listed page can follow it). A single page asked beyond
  // the end is met by the last page for the same reason.
  bool IsLastRequestedPage(TppPage* aPage);
  // Folds another device's request in; the result is never narrower than either part.
  void Merge(TppPageRequest* aRequest);
  // Starts a new round of arrivals for IsLastRequestedPage.
  void ClearArrivedPages() { arrived_.clear(); }

  TStrings* PageList() const { return pageList_.get(); }
  void SetPageList(TStrings* value);
  Integer PageRequested() const { return pageRequested_; }
  void SetPageRequested(Integer value) { pageRequested_ = value; }
  TppPageSettingType PageSetting() const { return pageSetting_; }
  void SetPageSetting(TppPageSettingType value) { pageSetting_ = value; }
  TppPageRangeType PageRange() const { return pageRange_; }
  void SetPageRange(TppPageRangeType value) { pageRange_ = value; }

  // Whether the page number is an entry of the list (entries compared as numbers, so
  // Format("%8d") texts and plain ones both match).
  bool ListsPage(Integer aPageNo) const;
  // Adds the page to the list in numeric order, once.
  void AddListedPage(Integer aPageNo);

  static void Publish(TPublisher<TppPageRequest>& p);

 private:
  // The page a single or first-page request stands for.
  Integer SinglePage() const { return pageSetting_ == psFirstPage ? 1 : pageRequested_; }

  std::unique_ptr<TStringList> pageList_ = std::make_unique<TStringList>();
  Integer pageRequested_ = 1;
  TppPageSettingType pageSetting_ = psAll;
  TppPageRangeType pageRange_ = prAll;
  std::set<Integer> arrived_;  // listed pages seen by IsLastRequestedPage
};

// What a device draws a command as; a descendant answers as the class it descends from, so a
// device tells commands apart without a class test per command.
enum class TppDrawKind : Byte { Other, Text, Shape, Line, Image, BarCode, RichText };

class TppDrawCommand : public TppRelative {
  KOVAR_CLASS(TppDrawCommand, TppRelative)
  using OwnerType = TComponent;

  explicit TppDrawCommand(TComponent* aOwner);

  virtual TppDrawKind DrawKind() const { return TppDrawKind::Other; }

  // Copies position, size, band, click state and handler, data type, device rectangle and
  // Tag; not the page. EConvertError for a source that is no draw command.
  void Assign(TPersistent* Source) override;

  // Returns the device's Draw of this command: the device picks the rendering by class.
  virtual bool Draw(TppDevice* aDevice);
  // The base compares position and size.
  virtual bool IsEqual(TppDrawCommand* aDrawCommand);
  // True for commands whose text depends on page counts or later pages.
  virtual bool HasDeferredValue() { return false; }
  // Recomputes a deferred text; True when it may have changed.
  virtual bool UpdateDeferredValue() { return false; }

  TppPage* Page() const { return page_; }
  // Leaves the old page and joins the new one, which then owns the command.
  void SetPage(TppPage* aPage);
  TRect GetDrawRect() const { return drawRect_; }
  void SetDrawRect(const TRect& value) { drawRect_ = value; }
  void DoClick() { OnClick.CallIfAssigned(this); }

  TppCommunicator* Band() const { return band_; }
  void SetBand(TppCommunicator* aBand);
  bool Clickable() const { return clickable_; }
  // On a page, the page's clickable list follows.
  void SetClickable(bool value);
  TppDataType DataType() const { return dataType_; }
  void SetDataType(TppDataType value) { dataType_ = value; }
  Integer Left() const { return left_; }
  void SetLeft(Integer value) { left_ = value; }
  Integer Top() const { return top_; }
  void SetTop(Integer value) { top_ = value; }
  Integer Width() const { return width_; }
  void SetWidth(Integer value) { width_ = value; }
  Integer Height() const { return height_; }
  void SetHeight(Integer value) { height_ = value; }
  // Left, top, width and height from a rectangle of the same units.
  void SetBoundsRect(const TRect& r) {
    left_ = r.Left;
    top_ = r.Top;
    width_ = r.Right - r.Left;
    height_ = r.Bottom - r.Top;
  }
  bool RedrawPage() const { return redrawPage_; }
  void SetRedrawPage(bool value) { redrawPage_ = value; }
  // The drill-down instance a click on the command expands or collapses.
  const String& ExpansionKey() const { return expansionKey_; }
  void SetExpansionKey(const String& value) { expansionKey_ = value; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // Once read, the command is filed again by what it turned out to be.
  void Loaded() override;
  // A command read from a stream joins its page as SetPage would.
  void SetParentComponent(TComponent* Value) override;

  TNotifyEvent OnClick;

  static void Publish(TPublisher<TppDrawCommand>& p);

 protected:
  void BeforeDestruction() override;

 private:
  TppCommunicator* band_ = nullptr;
  bool clickable_ = false;
  TppDataType dataType_ = dtString;
  TRect drawRect_{0, 0, 0, 0};
  Integer left_ = 0;
  Integer top_ = 0;
  Integer width_ = 0;
  Integer height_ = 0;
  TppPage* page_ = nullptr;
  bool redrawPage_ = false;
  String expansionKey_;
};

class TppPage : public TppRelative {
  KOVAR_CLASS(TppPage, TppRelative)
  using OwnerType = TComponent;

  explicit TppPage(TComponent* aOwner);
  ~TppPage() override;

  // Copies the numbers, flags, report and printer setup, and replaces the draw commands by
  // copies of the source's, of the same classes. EConvertError for a source that is no page.
  void Assign(TPersistent* Source) override;
  void Loaded() override;
  // The page's own draw commands are not told of each other's arrival and departure.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Frees the draw commands and zeroes the numbers; FirstPage, Color, PassSetting and
  // PrintDateTime stay.
  void Clear();

  // Appends the command, files it as deferred or clickable, and takes it over as owner.
  // EOutlineError when it is a second outline command.
  void AddDrawCommand(TppDrawCommand* aDrawCommand);
  // Takes the command off the page; unless the page is being freed it gives up ownership,
  // so the caller frees the command.
  void RemoveDrawCommand(TppDrawCommand* aDrawCommand);
  // Files the command in the clickable and deferred lists by its current state.
  void FileDrawCommand(TppDrawCommand* aDrawCommand);
  TppDrawCommand* GetDrawCommand(int index) const;
  int DrawCommandCount() const { return GetChildCount(); }
  // Every draw command of the page is owned by it and says so: the page frees them, and a
  // device draws only the page's own.
  bool OwnsItsDrawCommands() const;
  TppDrawCommand* GetClickableDrawCommand(int index) const;
  int ClickableDrawCommandCount() const { return static_cast<int>(clickable_.size()); }
  TppDrawCommand* FindDrawCommandOfClass(TClass aClass) const;
  // The outline command, found by the class registered as "TppOutlineDrawCommand".
  TppDrawCommand* GetOutlineDrawCommand() const;
  bool HasDeferredDrawCommands() const { return !deferred_.empty(); }
  int DeferredDrawCommandCount() const { return static_cast<int>(deferred_.size()); }
  // Recomputes every deferred command; with a device, redraws those that may have changed.
  void UpdateDeferredDrawCommands(TppDevice* aDevice);
  // "Page 3", "Page 3 of 12" in the report's language.
  String GetPageText() const;
  String GetPageOfCountText() const;

  Integer AbsolutePageNo() const { return absolutePageNo_; }
  void SetAbsolutePageNo(Integer value) { absolutePageNo_ = value; }
  Integer AbsolutePageCount() const { return absolutePageCount_; }
  void SetAbsolutePageCount(Integer value) { absolutePageCount_ = value; }
  bool Calculation() const { return calculation_; }
  void SetCalculation(bool value) { calculation_ = value; }
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  Integer ControlGroupBreakNo() const { return controlGroupBreakNo_; }
  void SetControlGroupBreakNo(Integer value) { controlGroupBreakNo_ = value; }
  const String& DocumentName() const { return documentName_; }
  void SetDocumentName(const String& value) { documentName_ = value; }
  bool Final() const { return final_; }
  void SetFinal(bool value) { final_ = value; }
  bool FirstPage() const { return firstPage_; }
  void SetFirstPage(bool value) { firstPage_ = value; }
  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value) { languageIndex_ = value; }
  bool LastPage() const { return lastPage_; }
  void SetLastPage(bool value) { lastPage_ = value; }
  Integer PageNo() const { return pageNo_; }
  void SetPageNo(Integer value) { pageNo_ = value; }
  Integer PageCount() const { return pageCount_; }
  void SetPageCount(Integer value) { pageCount_ = value; }
  TppPassSettingType PassSetting() const { return passSetting_; }
  void SetPassSetting(TppPassSettingType value) { passSetting_ = value; }
  TDateTime PrintDateTime() const { return printDateTime_; }
  void SetPrintDateTime(TDateTime value) { printDateTime_ = value; }
  TppPrinterSetup* PrinterSetup() const { return printerSetup_.get(); }
  // Copies the setup; nil is ignored.
  void SetPrinterSetup(TppPrinterSetup* value);
  TppPageDef* PageDef() const { return printerSetup_->PageDef(); }
  TComponent* Report() const { return report_; }
  void SetReport(TComponent* value) { report_ = value; }

  static void Publish(TPublisher<TppPage>& p);

 private:
  void FreeDrawCommands();

  Integer absolutePageNo_ = 0;
  Integer absolutePageCount_ = 0;
  bool calculation_ = false;
  std::vector<TppDrawCommand*> clickable_;
  TColor color_ = clWhite;
  Integer controlGroupBreakNo_ = 0;
  String documentName_;
  bool final_ = false;
  bool firstPage_ = false;
  Integer languageIndex_ = 0;
  bool lastPage_ = false;
  Integer pageNo_ = 0;
  Integer pageCount_ = 0;
  TppPassSettingType passSetting_ = psOnePass;
  TDateTime printDateTime_ = 0;
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  std::vector<TppDrawCommand*> deferred_;
  TComponent* report_ = nullptr;
};

// Describes draw commands to scripts: the page (writable), Clickable, and RedrawPage, shown
// read-only but written when a script sets it.
class TraTppDrawCommandRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppDrawCommandRTTI, TraTppRelativeRTTI)

  TraTppDrawCommandRTTI() = default;

  TClass RefClass() const override { return TppDrawCommand::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Describes pages to scripts: RemoveDrawCommand(aDrawCommand).
class TraTppPageRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppPageRTTI, TraTppRelativeRTTI)

  TraTppPageRTTI() = default;

  TClass RefClass() const override { return TppPage::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
};
