// TOpExcelHyperlink (declared in Excel.h): a worksheet hyperlink, its address, sub-address and
// anchor cell read from and written to the server, created, deleted and followed.
#include "office/Excel.h"
#include "office/InvokeByDispId.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/CodePages.h"

namespace {

// The answers of the link's Type property that AnchorCell tells apart.
constexpr Integer kLinkOnRange = 0;
constexpr Integer kLinkOnShape = 1;
constexpr Integer kLinkOnInlineShape = 2;

// Reads one text property by its dispatch id. It serves shapes as well as links, as AnchorCell
// uses it for a shape's name.
String LinkText(IDispatch* link, DISPID member) {
  return InvokeByDispId(link, member, DISPATCH_PROPERTYGET, varString).AsString();
}

}  // namespace

// Outside a server event the link is deleted along with its item; during one, the link stays and
// just the reference goes. DeleteLink already clears the interface, so the last statement matters
// for the event case.
TOpExcelHyperlink::~TOpExcelHyperlink() {
  const TOpOfficeComponent* root = GetOwnerComponent();
  if (GetServerInterface() && root && !root->HandlingEvent()) {
    try {
      DeleteLink();
    } catch (...) {
      // A destructor cannot report; the link stays on the sheet.
    }
  }
  SetServerInterface(nullptr);
}

ComPtr<Hyperlink> TOpExcelHyperlink::GetHyperlinkInterface() const {
  CheckConnected(true, true);
  return ServerCast<Hyperlink>(GetServerInterface().Get());
}

void TOpExcelHyperlink::Connect() {
  TOpNestedCollectionItem::Connect();
  if (InOpenedWorkbook(this)) {
    // The getters fill the fields from the existing link. visible_ is then set directly, because
    // SetVisible would call CreateHyperlink and replace the link that was just read.
    Address();
    SubAddress();
    AnchorCell();
    visible_ = true;
    return;
  }
  SetAddress(address_);
  SetSubAddress(subAddress_);
  // When visible_ is already true, this call makes the link, and SetNewWindow after it deletes
  // that link and makes it again. SetVisible then finds its value unchanged and returns.
  SetAnchorCell(anchorCell_);
  SetNewWindow(newWindow_);
  SetVisible(visible_);
}

String TOpExcelHyperlink::Address() {
  if (CheckConnected(false, true) && GetServerInterface()) address_ = LinkText(GetServerInterface().Get(), kDispAddress);
  return address_;
}

String TOpExcelHyperlink::SubAddress() {
  if (CheckConnected(false, true) && GetServerInterface()) {
    subAddress_ = LinkText(GetServerInterface().Get(), kDispSubAddress);
  }
  return subAddress_;
}

// How the anchor is found depends on the link's type: type 0 gives the relative address of its
// range, types 1 and 2 give the name of the shape, and another value, such as 3, gives an empty
// string. Without a link the kept text is returned.
String TOpExcelHyperlink::AnchorCell() {
  if (!CheckConnected(false, true) || !GetServerInterface()) return anchorCell_;
  IDispatch* link = GetServerInterface().Get();
  const Integer type = InvokeByDispId(link, kDispType, DISPATCH_PROPERTYGET, varInteger).AsInteger();
  if (type == kLinkOnRange) {
    const ComPtr<IDispatch> anchor =
        VarToDispatch(InvokeByDispId(link, kDispRange, DISPATCH_PROPERTYGET, varDispatch));
    anchorCell_ = RelativeAddress(anchor.Get());
  } else if (type == kLinkOnShape || type == kLinkOnInlineShape) {
    const ComPtr<IDispatch> shape = VarToDispatch(InvokeByDispId(link, kDispShape, DISPATCH_PROPERTYGET, varDispatch));
    anchorCell_ = LinkText(shape.Get(), kDispName);
  } else {
    anchorCell_.clear();
  }
  return anchorCell_;
}

// The field is set before the server is asked, so the text is there for CreateHyperlink even when
// no link exists yet. An existing link is changed in place and not made anew.
void TOpExcelHyperlink::SetAddress(const String& Value) {
  address_ = Value;
  if (CheckConnected(false, true) && GetServerInterface()) {
    InvokeByDispId(GetServerInterface().Get(), kDispAddress, DISPATCH_PROPERTYPUT, varEmpty,
                   {Variant(AnsiToWide(Value))});
  }
}

void TOpExcelHyperlink::SetSubAddress(const String& Value) {
  subAddress_ = Value;
  if (CheckConnected(false, true) && GetServerInterface()) {
    InvokeByDispId(GetServerInterface().Get(), kDispSubAddress, DISPATCH_PROPERTYPUT, varEmpty,
                   {Variant(AnsiToWide(Value))});
  }
}

// The anchor is an argument of the link's creation, so moving a visible link means deleting it and
// adding another. For a hidden one the value is just kept.
void TOpExcelHyperlink::SetAnchorCell(const String& Value) {
  anchorCell_ = Value;
  if (visible_) CreateHyperlink();
}

void TOpExcelHyperlink::SetNewWindow(bool Value) {
  newWindow_ = Value;
  if (visible_) CreateHyperlink();
}

// visible_ records what is wanted, not whether a link exists: CreateHyperlink returns quietly
// while disconnected, and the flag set here makes Connect try again.
void TOpExcelHyperlink::SetVisible(bool Value) {
  if (Value == visible_) return;
  if (Value) {
    CreateHyperlink();
  } else if (GetServerInterface()) {
    DeleteLink();
  }
  visible_ = Value;
}

// The caller must have checked that there is a link. The local reference keeps it alive for the
// call, while the field is cleared first so that the item no longer holds the link even if the
// deletion throws.
void TOpExcelHyperlink::DeleteLink() {
  const ComPtr<IDispatch> link = GetServerInterface();
  SetServerInterface(nullptr);
  InvokeByDispId(link.Get(), kDispDelete, DISPATCH_METHOD, varEmpty);
}

void TOpExcelHyperlink::CreateHyperlink() {
  const TOpOfficeComponent* root = GetOwnerComponent();
  // Without a server there is nothing to make the link on: it is made at the next connect.
  if (!root || root->IsLoading() || !root->Connected()) return;
  // An existing link is removed first, so the item never owns two. This stands outside the try
  // block, so a failed deletion reaches the caller instead of the message box.
  if (GetServerInterface()) DeleteLink();
  try {
    TOpExcelWorksheet* sheetItem = WorksheetItemOf(this);
    const ComPtr<Worksheet> sheet = sheetItem ? sheetItem->GetWorksheetInterface() : ComPtr<Worksheet>();
    if (!sheet) throw EOleSysError(E_POINTER);
    ComPtr<IDispatch> links;
    OleCheck(sheet->get_Hyperlinks(&links));
    const Variant corner(AnsiToWide(anchorCell_));
    ComPtr<IDispatch> anchor;
    OleCheck(sheet->get_Range(corner, corner, &anchor));
    const String name = "Add";
    DISPID add = DISPID_UNKNOWN;
    // The id of Add is looked up by name at run time, as the collection is held as a plain
    // IDispatch. newWindow_ is not among the arguments below; FollowHyperlink passes it when the
    // link is followed.
    OleCheck(links->GetIDsOfNames(IID_NULL, &name, 1, 0, &add));
    SetServerInterface(VarToDispatch(InvokeByDispId(
        links.Get(), add, DISPATCH_METHOD, varDispatch,
        {Variant::FromDispatch(anchor.Get()), Variant(AnsiToWide(address_)), Variant(AnsiToWide(subAddress_))})));
  } catch (...) {
    // Errors end here: the item is left without a link, and the user is told unless the root is
    // still connecting, when a dialog would interrupt the connect.
    SetServerInterface(nullptr);
    if (!root->Connecting()) MessageDlg("Error creating Hyperlink, Check Cell and Address", mtError, TMsgDlgButtons{mbOK});
  }
}

void TOpExcelHyperlink::FollowHyperlink() {
  CheckConnected(true, false);
  InvokeByDispId(GetServerInterface().Get(), kDispFollow, DISPATCH_METHOD, varEmpty,
                 {Variant(newWindow_), Variant(false), EmptyParam(), EmptyParam(), EmptyParam()});
  // The active window is asked for after the link was followed, so the one brought forward is
  // whichever the server has made active by then.
  const auto* excel = dynamic_cast<const TOpExcel*>(GetOwnerComponent());
  ComPtr<Window> window;
  OleCheck(excel->App()->get_ActiveWindow(&window));
  InvokeByDispId(static_cast<IDispatch*>(window.Get()), kDispActivate, DISPATCH_METHOD, varEmpty);
}

void TOpExcelHyperlink::ExecuteVerb(int Index) {
  if (Index == 0) FollowHyperlink();
}

void TOpExcelHyperlink::Publish(TPublisher<TOpExcelHyperlink>& p) {
  p.Property("Address", &TOpExcelHyperlink::Address, &TOpExcelHyperlink::SetAddress);
  p.Property("SubAddress", &TOpExcelHyperlink::SubAddress, &TOpExcelHyperlink::SetSubAddress);
  p.Property("AnchorCell", &TOpExcelHyperlink::AnchorCell, &TOpExcelHyperlink::SetAnchorCell);
  // Setting NewWindow or Visible during loading makes no link, because CreateHyperlink returns
  // while the root is loading.
  p.Property("NewWindow", &TOpExcelHyperlink::NewWindow, &TOpExcelHyperlink::SetNewWindow).Default(false);
  p.Property("Visible", &TOpExcelHyperlink::Visible, &TOpExcelHyperlink::SetVisible).Default(false);
}
