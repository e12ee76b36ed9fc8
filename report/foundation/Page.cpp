/*
 * Holds generated pages, the draw commands on them, and the requests that choose among pages. A
 * command joins a page through SetPage or AddDrawCommand, which lead into each other until page
 * pointer, parent, owner and the page's lists agree; it leaves through RemoveDrawCommand, also
 * when it is destroyed. The clickable and deferred lists only point at commands that the page owns
 * as children. A page request is asked page by page, and both of its questions may change its
 * state. The rest publishes properties and gives scripts access to commands and pages.
 */
#include "report/foundation/Page.h"

#include <algorithm>
#include <cassert>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Device.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A list entry as a page number; entries that are no number match nothing.
bool EntryPage(const String& entry, Integer& pageNo) { return TryStrToInt(Trim(entry), pageNo); }

// The class is looked up by its registered name, so this code needs no include for it. While that
// class is not registered, no command counts as an outline command.
bool IsOutlineCommand(const TppDrawCommand* command) {
  TClass outline = GetClass("TppOutlineDrawCommand");
  return outline && command->ClassType()->InheritsFrom(outline);
}

void RemoveFrom(std::vector<TppDrawCommand*>& list, TppDrawCommand* command) { std::erase(list, command); }

}  // namespace

// ---- TppPageRequest ----------------------------------------------------------------------

TppPageRequest::TppPageRequest() = default;

void TppPageRequest::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppPageRequest*>(Source);
  if (!source) return;
  pageList_->Assign(source->pageList_.get());
  pageRequested_ = source->pageRequested_;
  pageSetting_ = source->pageSetting_;
  pageRange_ = source->pageRange_;
  // Noted arrivals belong to the list just replaced, so the request starts a new round.
  arrived_.clear();
}

void TppPageRequest::Clear() {
  pageList_->Clear();
  pageRange_ = prAll;
  pageRequested_ = 1;
  pageSetting_ = psAll;
  arrived_.clear();
}

void TppPageRequest::SetPageList(TStrings* value) {
  if (value) pageList_->Assign(value);
  else pageList_->Clear();
  arrived_.clear();
}

bool TppPageRequest::ListsPage(Integer aPageNo) const {
  for (int i = 0; i < pageList_->Count(); ++i) {
    Integer entry = 0;
    if (EntryPage(pageList_->Strings(i), entry) && entry == aPageNo) return true;
  }
  return false;
}

// The new number goes before the first larger entry: adding 7 to 2, 5, 9 stops at 9 and gives 2,
// 5, 7, 9. Entries that are no number are passed over. The result is in order only if the list was
// in order before.
void TppPageRequest::AddListedPage(Integer aPageNo) {
  if (ListsPage(aPageNo)) return;
  int index = 0;
  for (; index < pageList_->Count(); ++index) {
    Integer entry = 0;
    if (EntryPage(pageList_->Strings(index), entry) && entry > aPageNo) break;
  }
  pageList_->Insert(index, IntToStr(aPageNo));
}

bool TppPageRequest::IsRequested(TppPage* aPage) {
  bool requested = false;
  switch (pageSetting_) {
    case psAll: requested = true; break;
    case psPageList: requested = ListsPage(aPage->AbsolutePageNo()); break;
    case psSinglePage:
      // Asking for page 20 of a 12-page report: when page 12 passes as the last page, 12 is less
      // than 20, so the request becomes 12 and the comparison below accepts this very page. The
      // new number stays in the request afterwards.
      if (aPage->AbsolutePageCount() < pageRequested_ && aPage->LastPage())
        pageRequested_ = aPage->AbsolutePageCount();
      else if (pageRequested_ < 1 && aPage->AbsolutePageNo() == 1)
        pageRequested_ = 1;
      requested = aPage->AbsolutePageNo() == pageRequested_;
      break;
    case psFirstPage: requested = aPage->FirstPage(); break;
    case psLastPage: requested = aPage->LastPage(); break;
    case psPageRange: requested = false; break;
  }
  // The odd or even filter applies on top of every setting. Single page 3 with prEvenPages
  // therefore yields no page.
  const bool odd = aPage->AbsolutePageNo() % 2 != 0;
  if (pageRange_ == prOddPages) return requested && odd;
  if (pageRange_ == prEvenPages) return requested && !odd;
  return requested;
}

bool TppPageRequest::IsLastRequestedPage(TppPage* aPage) {
  switch (pageSetting_) {
    case psAll:
    case psLastPage: return aPage->LastPage();
    case psPageList: {
      // The arrival must be noted before the loop below, or the page that completes the list would
      // still count as missing.
      if (ListsPage(aPage->AbsolutePageNo())) arrived_.insert(aPage->AbsolutePageNo());
      if (aPage->LastPage()) return true;
      // With a list of 2 and 5, page 5 arriving first leaves 2 open and answers false; page 2 then
      // completes it. Entries that are no number are never waited for, so a list without any
      // number is met by the first page.
      for (int i = 0; i < pageList_->Count(); ++i) {
        Integer entry = 0;
        if (EntryPage(pageList_->Strings(i), entry) && !arrived_.count(entry)) return false;
      }
      return true;
    }
    case psSinglePage: return aPage->AbsolutePageNo() == pageRequested_ || aPage->LastPage();
    case psFirstPage: return aPage->FirstPage();
    case psPageRange: return false;
  }
  return false;
}

void TppPageRequest::Merge(TppPageRequest* aRequest) {
  // An odd or even filter on one side must not hide pages the other side wants.
  if (aRequest->pageRange_ != pageRange_) pageRange_ = prAll;
  const TppPageSettingType other = aRequest->pageSetting_;
  // Only a single or first page can be folded in as one number. For every other setting of the
  // other side the result widens to all pages.
  if (other != psSinglePage && other != psFirstPage) {
    pageSetting_ = psAll;
    return;
  }
  const Integer otherPage = aRequest->SinglePage();
  // Single page 7 merged with a first-page request becomes the list 1, 7. If both sides stand for
  // the same page, nothing here applies and the setting stays as it is. Entries already in
  // PageList are kept, and an own setting of psAll needs no change either.
  if ((pageSetting_ == psSinglePage || pageSetting_ == psFirstPage) && SinglePage() != otherPage) {
    const Integer ownPage = SinglePage();
    pageSetting_ = psPageList;
    AddListedPage(ownPage);
    AddListedPage(otherPage);
  } else if (pageSetting_ == psPageList) {
    AddListedPage(otherPage);
  } else if (pageSetting_ == psLastPage || pageSetting_ == psPageRange) {
    // The last page alone cannot be told in advance to include another page.
    pageSetting_ = psAll;
  }
}

void TppPageRequest::Publish(TPublisher<TppPageRequest>& p) {
  p.Property("PageList", &TppPageRequest::PageList, &TppPageRequest::SetPageList);
  p.Property("PageRequested", &TppPageRequest::PageRequested, &TppPageRequest::SetPageRequested).Default(1);
  p.Property("PageSetting", &TppPageRequest::PageSetting, &TppPageRequest::SetPageSetting).Default(psAll);
  p.Property("PageRange", &TppPageRequest::PageRange, &TppPageRequest::SetPageRange).Default(prAll);
}

// ---- TppDrawCommand ----------------------------------------------------------------------

TppDrawCommand::TppDrawCommand(TComponent* aOwner) : TppRelative(aOwner) {}

// The command leaves its page while it is still a complete object, because RemoveDrawCommand asks
// it for its parent and owner. Without this the page's lists would keep a pointer to a freed
// command.
void TppDrawCommand::BeforeDestruction() {
  SetPage(nullptr);
  inherited::BeforeDestruction();
}

void TppDrawCommand::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppDrawCommand*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The band goes through SetBand so that this command is registered for the band's removal
  // notice.
  SetBand(source->band_);
  // Written without filing the command on a page. TppPage::Assign copies first and calls SetPage
  // afterwards, and the copy is filed then.
  clickable_ = source->clickable_;
  dataType_ = source->dataType_;
  drawRect_ = source->drawRect_;
  height_ = source->height_;
  left_ = source->left_;
  OnClick = source->OnClick;
  SetTag(source->Tag());
  top_ = source->top_;
  width_ = source->width_;
}

bool TppDrawCommand::Draw(TppDevice* aDevice) { return aDevice && aDevice->Draw(this); }

bool TppDrawCommand::IsEqual(TppDrawCommand* aDrawCommand) {
  return aDrawCommand && left_ == aDrawCommand->left_ && height_ == aDrawCommand->height_ &&
         top_ == aDrawCommand->top_ && width_ == aDrawCommand->width_;
}

// The new page pointer is set before AddDrawCommand runs, since that method calls SetPage for a
// command that names another page. With the pointer already in place the two calls end instead of
// circling.
void TppDrawCommand::SetPage(TppPage* aPage) {
  if (page_ == aPage) return;
  if (page_) page_->RemoveDrawCommand(this);
  page_ = aPage;
  if (page_) page_->AddDrawCommand(this);
}

// The notify link follows the pointer: the old band is released before the new one is registered.
// Notify relies on it to drop band_ when the band goes away.
void TppDrawCommand::SetBand(TppCommunicator* aBand) {
  if (band_ == aBand) return;
  if (band_) RemoveNotify(band_);
  band_ = aBand;
  if (band_) AddNotify(band_);
}

void TppDrawCommand::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator == band_) band_ = nullptr;
}

void TppDrawCommand::SetClickable(bool value) {
  clickable_ = value;
  if (page_) page_->FileDrawCommand(this);
}

void TppDrawCommand::Loaded() {
  inherited::Loaded();
  // Properties read after the command joined its page may have changed whether it is deferred.
  if (page_) page_->FileDrawCommand(this);
}

void TppDrawCommand::SetParentComponent(TComponent* Value) {
  // A page as parent also has to become owner and file the command, which SetPage arranges; any
  // other parent is left to the base.
  if (auto* page = dynamic_cast<TppPage*>(Value)) SetPage(page);
  else inherited::SetParentComponent(Value);
}

void TppDrawCommand::Publish(TPublisher<TppDrawCommand>& p) {
  // The defaults of Clickable and DataType repeat the initial field values and must change with
  // them, because a property equal to its default is left out of the stream.
  p.Property("Clickable", &TppDrawCommand::Clickable, &TppDrawCommand::SetClickable).Default(false);
  p.Property("DataType", &TppDrawCommand::DataType, &TppDrawCommand::SetDataType).Default(dtString);
  p.Property("Left", &TppDrawCommand::Left, &TppDrawCommand::SetLeft).NoDefault();
  p.Property("Height", &TppDrawCommand::Height, &TppDrawCommand::SetHeight).NoDefault();
  p.Property("Top", &TppDrawCommand::Top, &TppDrawCommand::SetTop).NoDefault();
  p.Property("Width", &TppDrawCommand::Width, &TppDrawCommand::SetWidth).NoDefault();
}

// ---- TppPage -----------------------------------------------------------------------------

TppPage::TppPage(TComponent* aOwner)
    : TppRelative(aOwner), printerSetup_(std::make_unique<TppPrinterSetup>(this)) {}

TppPage::~TppPage() {
  // Marking the page as being destroyed comes first, so that RemoveDrawCommand, reached from each
  // command's BeforeDestruction, does not hand ownership back. The commands must go here, while
  // clickable_ and deferred_ still exist.
  Destroying();
  FreeDrawCommands();
}

void TppPage::FreeDrawCommands() {
  FreeChildren();
  // Emptied after the children, because each freed command still takes itself off these lists.
  clickable_.clear();
  deferred_.clear();
}

void TppPage::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppPage*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  absolutePageNo_ = source->absolutePageNo_;
  absolutePageCount_ = source->absolutePageCount_;
  calculation_ = source->calculation_;
  color_ = source->color_;
  controlGroupBreakNo_ = source->controlGroupBreakNo_;
  documentName_ = source->documentName_;
  final_ = source->final_;
  firstPage_ = source->firstPage_;
  languageIndex_ = source->languageIndex_;
  lastPage_ = source->lastPage_;
  passSetting_ = source->passSetting_;
  pageCount_ = source->pageCount_;
  pageNo_ = source->pageNo_;
  printDateTime_ = source->printDateTime_;
  // Only the pointer is copied, so both pages refer to the same report, while the printer setup
  // below is copied into this page's own object.
  report_ = source->report_;
  printerSetup_->Assign(source->printerSetup_.get());
  FreeDrawCommands();
  for (int i = 0; i < source->DrawCommandCount(); ++i) {
    TppDrawCommand* original = source->GetDrawCommand(i);
    // The instance is made from the original's runtime class, so the copy draws like the original.
    // The unique_ptr frees it if it turns out not to be a draw command.
    std::unique_ptr<TObject> made(original->ClassType()->NewInstance(this));
    auto* copy = dynamic_cast<TppDrawCommand*>(made.get());
    if (!copy) continue;
    made.release();  // this page owns it now
    // The contents come before SetPage because joining files the command by its clickable and
    // deferred state, which must already be the copied one.
    copy->Assign(original);
    copy->SetPage(this);
  }
}

void TppPage::Loaded() { inherited::Loaded(); }

// A page takes hundreds of draw commands and frees them all again; none holds a reference to
// another, and telling each of every other's coming and going made filling and clearing a
// page quadratic in its commands.
void TppPage::Notification(TComponent* AComponent, TOperation Operation) {
  if (AComponent && AComponent->Owner() == this && dynamic_cast<TppDrawCommand*>(AComponent)) {
    // The inherited handler is skipped for the page's own commands, so the free-notification link
    // is dropped here.
    if (Operation == opRemove) RemoveFreeNotification(AComponent);
    return;
  }
  inherited::Notification(AComponent, Operation);
}

// The printer setup and the report pointer also keep their values.
void TppPage::Clear() {
  FreeDrawCommands();
  absolutePageNo_ = 0;
  absolutePageCount_ = 0;
  controlGroupBreakNo_ = 0;
  languageIndex_ = 0;
  pageCount_ = 0;
  pageNo_ = 0;
  calculation_ = false;
  final_ = false;
  lastPage_ = false;
  documentName_.clear();
}

void TppPage::AddDrawCommand(TppDrawCommand* aDrawCommand) {
  if (!aDrawCommand) return;
  // The page's own outline command may be added again, since the search then finds that same
  // command. Testing first means a refused command is neither filed nor taken over here.
  if (IsOutlineCommand(aDrawCommand) && GetOutlineDrawCommand() && GetOutlineDrawCommand() != aDrawCommand)
    throw EOutlineError("TppPage.AddDrawCommand: Cannot add more than one draw outline command per page.");
  // Added here directly: the command learns its page first, so that freeing it later takes it
  // off this page's lists.
  if (aDrawCommand->Page() != this) return aDrawCommand->SetPage(this);
  // The qualified call goes straight to the TppRelative version, without virtual dispatch to an
  // override.
  if (aDrawCommand->Parent() != this) aDrawCommand->TppRelative::SetParent(this);
  FileDrawCommand(aDrawCommand);
  if (aDrawCommand->Owner() != this) {
    // A component has one owner, so the old one has to let go before this page takes over. A
    // command without an owner is simply inserted.
    if (TComponent* oldOwner = aDrawCommand->Owner()) oldOwner->RemoveComponent(aDrawCommand);
    InsertComponent(aDrawCommand);
  }
  assert(aDrawCommand->Owner() == this && aDrawCommand->Parent() == this);
}

// Checks over the whole page what AddDrawCommand asserts for one command. An empty page answers
// true.
bool TppPage::OwnsItsDrawCommands() const {
  for (int i = 0; i < DrawCommandCount(); ++i) {
    const TppDrawCommand* command = GetDrawCommand(i);
    if (command->Owner() != this || command->Page() != this) return false;
  }
  return true;
}

// Each step first checks that there is something to undo, so a second call for a command already
// taken off changes nothing.
void TppPage::RemoveDrawCommand(TppDrawCommand* aDrawCommand) {
  if (!aDrawCommand) return;
  RemoveFrom(clickable_, aDrawCommand);
  RemoveFrom(deferred_, aDrawCommand);
  if (aDrawCommand->Parent() == this) aDrawCommand->TppRelative::SetParent(nullptr);
  // Ownership is given up only between a living page and a living command; otherwise the
  // destruction under way settles it.
  if (aDrawCommand->Owner() == this && !IsDestroying() && !aDrawCommand->IsDestroying())
    RemoveComponent(aDrawCommand);
}

void TppPage::FileDrawCommand(TppDrawCommand* aDrawCommand) {
  // Brings one list in line with one answer: missing but wanted is appended, present but unwanted
  // is erased. Repeated filing therefore never lists a command twice, and it may be called after
  // any change of state.
  auto file = [aDrawCommand](std::vector<TppDrawCommand*>& list, bool listed) {
    const bool present = std::find(list.begin(), list.end(), aDrawCommand) != list.end();
    if (listed && !present) list.push_back(aDrawCommand);
    if (!listed && present) RemoveFrom(list, aDrawCommand);
  };
  file(deferred_, aDrawCommand->HasDeferredValue());
  file(clickable_, aDrawCommand->Clickable());
}

// The cast is unchecked and relies on the page's children being draw commands.
TppDrawCommand* TppPage::GetDrawCommand(int index) const { return static_cast<TppDrawCommand*>(GetChildAt(index)); }

// The range test comes before the cast to size_t, where a negative index would turn into a huge
// one.
TppDrawCommand* TppPage::GetClickableDrawCommand(int index) const {
  if (index < 0 || index >= ClickableDrawCommandCount()) return nullptr;
  return clickable_[static_cast<std::size_t>(index)];
}

// Descendants of the class match too, and the first in child order wins. The null test matters to
// GetOutlineDrawCommand, whose class lookup gives null when the outline class is not registered.
TppDrawCommand* TppPage::FindDrawCommandOfClass(TClass aClass) const {
  if (!aClass) return nullptr;
  for (int i = 0; i < DrawCommandCount(); ++i)
    if (GetDrawCommand(i)->ClassType()->InheritsFrom(aClass)) return GetDrawCommand(i);
  return nullptr;
}

TppDrawCommand* TppPage::GetOutlineDrawCommand() const {
  return FindDrawCommandOfClass(GetClass("TppOutlineDrawCommand"));
}

void TppPage::UpdateDeferredDrawCommands(TppDevice* aDevice) {
  // The loop runs over a copy, so a command that is filed anew during its update may change
  // deferred_ without disturbing the iteration.
  const std::vector<TppDrawCommand*> commands = deferred_;
  // The update stands first in the condition, so values are recomputed even without a device; only
  // the redraw needs one.
  for (TppDrawCommand* command : commands)
    if (command->UpdateDeferredValue() && aDevice) aDevice->RedrawDrawCommand(command);
}

String TppPage::GetPageText() const { return ppLoadStr(18) + " " + IntToStr(absolutePageNo_); }

// Like GetPageText, this uses the absolute numbers, not PageNo and PageCount.
String TppPage::GetPageOfCountText() const {
  return ppLoadStr(18) + " " + IntToStr(absolutePageNo_) + " " + ppLoadStr(16) + " " + IntToStr(absolutePageCount_);
}

void TppPage::SetPrinterSetup(TppPrinterSetup* value) {
  if (value) printerSetup_->Assign(value);
}

void TppPage::Publish(TPublisher<TppPage>& p) {
  // The defaults in this method equal the initial values of the fields. Changing one side alone
  // would make an omitted property read back as a different value.
  p.Property("AbsolutePageNo", &TppPage::AbsolutePageNo, &TppPage::SetAbsolutePageNo).Default(0);
  p.Property("AbsolutePageCount", &TppPage::AbsolutePageCount, &TppPage::SetAbsolutePageCount).Default(0);
  p.Property("Calculation", &TppPage::Calculation, &TppPage::SetCalculation).Default(false);
  p.Property("Color", &TppPage::Color, &TppPage::SetColor).Type(TypeInfoColor()).Default(clWhite);
  p.Property("ControlGroupBreakNo", &TppPage::ControlGroupBreakNo, &TppPage::SetControlGroupBreakNo).Default(0);
  p.Property("DocumentName", &TppPage::DocumentName, &TppPage::SetDocumentName);
  p.Property("Final", &TppPage::Final, &TppPage::SetFinal).Default(false);
  p.Property("FirstPage", &TppPage::FirstPage, &TppPage::SetFirstPage).Default(false);
  p.Property("LanguageIndex", &TppPage::LanguageIndex, &TppPage::SetLanguageIndex).Default(0);
  p.Property("LastPage", &TppPage::LastPage, &TppPage::SetLastPage).Default(false);
  p.Property("PageNo", &TppPage::PageNo, &TppPage::SetPageNo).Default(0);
  p.Property("PageCount", &TppPage::PageCount, &TppPage::SetPageCount).Default(0);
  p.Property("PassSetting", &TppPage::PassSetting, &TppPage::SetPassSetting).Default(psOnePass);
  p.Property("PrintDateTime", &TppPage::PrintDateTime, &TppPage::SetPrintDateTime).AsDate();
  p.Property("PrinterSetup", &TppPage::PrinterSetup, &TppPage::SetPrinterSetup);
  // PageDef is part of the printer setup published just above, so storing it as well would write
  // it twice.
  p.Property("PageDef", &TppPage::PageDef).Stored(false);
}

// ---- scripting descriptions --------------------------------------------------------------

void TraTppDrawCommandRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  list->AddProp("Clickable");
  list->AddProp("Page");
  list->AddProp("RedrawPage");
}

bool TraTppDrawCommandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Page")) ClassPropToRec("Page", TppPage::StaticClass(), false, rec);
  else if (SameText(name, "Clickable")) PropToRec("Clickable", daBoolean, true, rec);
  else if (SameText(name, "RedrawPage")) PropToRec("RedrawPage", daBoolean, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// Booleans are handed out as a single byte and the page as a TObject pointer; the caller's buffer
// has to match.
bool TraTppDrawCommandRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* command = dynamic_cast<TppDrawCommand*>(object);
  if (!command || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "Page")) *static_cast<TObject**>(value) = command->Page();
  else if (SameText(name, "Clickable")) *static_cast<Byte*>(value) = command->Clickable() ? 1 : 0;
  else if (SameText(name, "RedrawPage")) *static_cast<Byte*>(value) = command->RedrawPage() ? 1 : 0;
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppDrawCommandRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* command = dynamic_cast<TppDrawCommand*>(object);
  if (!command || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Page")) {
    auto* page = dynamic_cast<TppPage*>(*static_cast<TObject* const*>(value));
    // A null value passes and takes the command off its page. An object that is no page is
    // refused, and the command stays where it is.
    if (!page && *static_cast<TObject* const*>(value)) return false;
    command->SetPage(page);
  } else if (SameText(name, "RedrawPage")) {
    command->SetRedrawPage(*static_cast<const Byte*>(value) != 0);
  } else {
    // Clickable has no branch of its own here and goes to the inherited description.
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

void TraTppPageRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (list) list->AddMethod("RemoveDrawCommand");
}

bool TraTppPageRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "RemoveDrawCommand")) return inherited::GetPropRec(aClass, name, rec);
  MethodToRec("RemoveDrawCommand", true, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppPageRTTI::GetParams(const String& name) const {
  if (!SameText(name, "RemoveDrawCommand")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  // Declared as a plain TObject; CallMethod does the narrowing to a draw command.
  params->AddParam("aDrawCommand", daClass, TObject::StaticClass(), String(), false, false);
  return params;
}

bool TraTppPageRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* page = dynamic_cast<TppPage*>(object);
  if (!page || !SameText(name, "RemoveDrawCommand")) return inherited::CallMethod(object, name, params, get);
  // Stays null when there are no parameters. A null or foreign argument then removes nothing, yet
  // the call still counts as handled and returns true.
  TObject* argument = nullptr;
  if (params) params->ReadParamValue(0, &argument);
  if (auto* command = dynamic_cast<TppDrawCommand*>(argument)) page->RemoveDrawCommand(command);
  return true;
}

void RegisterPageClasses() {
  // Entered by class so that pages and requests can be created by name. The two lines below add
  // only script descriptions, which name the class they serve through RefClass.
  RegisterClassesOf<TppPage, TppPageRequest>();
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDrawCommandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppPageRTTI>());
}

void UnregisterPageClasses() {
  UnRegisterClass(TppPage::StaticClass());
  UnRegisterClass(TppPageRequest::StaticClass());
}
