/*
 * Serves a worksheet's links to automation clients through two member tables, one for the
 * collection and one for a single link. The links are LinkModel records in the sheet model's list;
 * a Hyperlink is only a view on one record, made when a client asks for it. Record and view point
 * at each other without owning, so whichever dies first clears the other's pointer. Add and Delete
 * change the list, while Follow either opens an address outside the program or selects a block in
 * the workbook.
 */
#include "platform/automation/Hyperlinks.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include "platform/runtime/CodePages.h"

const IID Hyperlinks::kIID = StringToGUID("{00024430-0000-0000-C000-000000000046}");
const IID Hyperlink::kIID = StringToGUID("{00024431-0000-0000-C000-000000000046}");

// A client can still hold the view when its record goes. Disconnect nulls the view's model
// pointer, so Connected() turns false and the view's own destructor does not write into the freed
// record.
LinkModel::~LinkModel() {
  if (view) view->Disconnect();
}

namespace {

HyperlinkFollower& Follower() {
  static HyperlinkFollower follower;
  return follower;
}

Hyperlinks& Links(ServerObject& self) { return static_cast<Hyperlinks&>(self); }
Hyperlink& Link(ServerObject& self) { return static_cast<Hyperlink&>(self); }
Variant LinkVariant(IDispatch* p) { return Variant::FromDispatch(p); }

// An omitted or empty variant gives an empty text, so a client can clear a property with it. A
// size of 2079 passes and 2080 is refused.
String LinkText(const Variant& v, const char* member) {
  if (v.IsOmitted() || v.IsEmpty()) return String();
  String text;
  try {
    text = v.AsString();
  } catch (const EVariantError&) {
    throw EServerRefusal(String("Unable to set the ") + member + " property of the Hyperlink class");
  }
  if (text.size() > kMaxLinkText) throw EServerRefusal(String("Unable to set the ") + member + " property of the Hyperlink class");
  return text;
}

// "Sheet2!B3", "'Sheet 2'!B3:C4" or "B3" (this sheet): the sheet and block a location names.
bool Locate(Worksheet& from, const String& location, SheetModel*& sheet, CellBlock& block) {
  WorkbookModel& book = *from.Book().Model();
  sheet = from.Model();
  String address = location;
  // The last '!' is the divider, so a sheet name may hold one itself: A!B!C3 means cell C3 of
  // sheet A!B. Without any '!' the whole text is an address on the link's own sheet.
  const size_t bang = location.rfind('!');
  if (bang != String::npos) {
    String name = location.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
      name = name.substr(1, name.size() - 2);
      // Inside quotes a doubled quote stands for one. Erasing one of the pair and then stepping
      // past the other keeps it from pairing again, so four quotes in a row become two.
      for (size_t i = 0; (i = name.find("''", i)) != String::npos; ++i) name.erase(i, 1);
    }
    sheet = book.FindSheet(name);
    address = location.substr(bang + 1);
  }
  auto parsed = ParseAddress(address);
  if (!sheet || !parsed) return false;
  block = *parsed;
  return true;
}

}  // namespace

void SetHyperlinkFollower(HyperlinkFollower follower) { Follower() = std::move(follower); }

// Gives the same object for the same link as long as a client keeps it alive: the constructor
// registers itself in model->view and the destructor clears it.
ComPtr<Hyperlink> Hyperlink::ViewOf(Worksheet& sheet, LinkModel* model) {
  if (model->view) return ComPtr<Hyperlink>(model->view);
  return ComPtr<Hyperlink>(new Hyperlink(sheet, model));
}

const ClassInfo& Hyperlinks::Info() {
  using P = MemberParam;
  auto item = [](ServerObject& self, DISPID, Word, const CallArgs& args) {
    Worksheet& sheet = Links(self).Sheet();
    auto& links = sheet.Model()->links;
    Integer index;
    try {
      index = args.Int(0);
    } catch (const Exception&) {
      throw EServerFailure(DISP_E_TYPEMISMATCH);
    }
    // The view keeps a raw pointer to the record. It stays good when the list grows or shrinks
    // around it, because the list holds unique_ptrs and the records themselves do not move.
    return LinkVariant(Hyperlink::ViewOf(sheet, links[ServerObject::ItemPlace(index, links.size())].get()).Get());
  };
  static const ClassInfo info{
      "Hyperlinks",
      kIID,
      {
          ServerObject::NewEnumMember(),
          ServerObject::CountMember<[](ServerObject& self) { return Links(self).Sheet().Model()->links.size(); }>(
              kDispCount),
          {"_Default", kDispDefault, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {P{ArgType::Variant, false}}, ArgType::Variant,
           item},
          {"Item", kDispItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {P{ArgType::Variant, false}}, ArgType::Variant, item},
          {"Add", kDispAdd, DISPATCH_METHOD,
           {P{ArgType::Dispatch, false}, P{ArgType::Variant, false}, P{ArgType::Variant, true}, P{ArgType::Variant, true},
            P{ArgType::Variant, true}},
           ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             Worksheet& sheet = Links(self).Sheet();
             auto anchor = ServerCast<Range>(args[0].AsUnknown());
             if (!anchor || !anchor->Connected() || &anchor->Sheet() != &sheet) {
               throw EServerRefusal("Add method of Hyperlinks class failed: the anchor is not a range of this sheet");
             }
             // The texts are all read and checked before the model is touched, so a refused call
             // leaves the old links in place.
             const String address = LinkText(args[1], "Address");
             const String sub = args.Omitted(2) ? String() : LinkText(args[2], "SubAddress");
             const String tip = args.Omitted(3) ? String() : LinkText(args[3], "ScreenTip");
             const String shown = args.Omitted(4) ? String() : LinkText(args[4], "TextToDisplay");
             if (address.empty() && sub.empty()) {
               throw EServerRefusal("Add method of Hyperlinks class failed: give an address or a sub-address");
             }
             SheetModel& model = *sheet.Model();
             const CellBlock block = anchor->Block();
             // A link on an anchor that has one replaces it.
             for (auto it = model.links.begin(); it != model.links.end(); ++it) {
               // Only the top left cells are compared: a new link on B2 replaces one on B2:C3.
               // Erasing the record also disconnects a view a client may hold of it. The loop must
               // stop here because the erase made the iterator invalid.
               if ((*it)->anchor.top == block.top && (*it)->anchor.left == block.left) {
                 model.links.erase(it);
                 break;
               }
             }
             auto link = std::make_unique<LinkModel>();
             link->anchor = block;
             link->address = address;
             link->subAddress = sub;
             link->screenTip = tip;
             model.links.push_back(std::move(link));
             // The anchor keeps its value; an empty one shows the text, else the address.
             Cell& cell = model.data.Touch(block.top, block.left);
             const bool empty = cell.value.kind == ValueKind::Empty && !cell.formula;
             // A display text given by the caller replaces the cell's content even when it has
             // some; without one only an empty cell is written. With address a.htm and no text, an
             // empty anchor shows a.htm and a filled one stays as it was.
             if (!shown.empty() || empty) {
               cell.formula.reset();
               cell.value = CellValue::Text(AnsiToWide(!shown.empty() ? shown : !address.empty() ? address : sub));
               cell.changedAt = ++sheet.Book().Model()->stamp;
             }
             return LinkVariant(Hyperlink::ViewOf(sheet, model.links.back().get()).Get());
           }},
      }};
  return info;
}

// The members use Model() without testing it, so they may be run only while Connected() is true.
// On a put LinkText may throw before the assignment, and the link then keeps its old text.
const ClassInfo& Hyperlink::Info() {
  constexpr Word kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
  static const ClassInfo info{
      "Hyperlink",
      kIID,
      {
          {"Address", kDispAddress, kGetPut, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
             LinkModel& m = *Link(self).Model();
             if (kind == DISPATCH_PROPERTYGET) return Variant(m.address);
             m.address = LinkText(args.Value(), "Address");
             return Variant();
           }},
          {"SubAddress", kDispSubAddress, kGetPut, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
             LinkModel& m = *Link(self).Model();
             if (kind == DISPATCH_PROPERTYGET) return Variant(m.subAddress);
             m.subAddress = LinkText(args.Value(), "SubAddress");
             return Variant();
           }},
          {"ScreenTip", kDispScreenTip, kGetPut, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
             LinkModel& m = *Link(self).Model();
             if (kind == DISPATCH_PROPERTYGET) return Variant(m.screenTip);
             m.screenTip = LinkText(args.Value(), "ScreenTip");
             return Variant();
           }},
          {"Type", kDispType, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(Integer{0}); }},
          {"Range", kDispRange, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return LinkVariant(Range::Make(Link(self).Sheet(), Link(self).Model()->anchor).Get());
           }},
          {"Shape", kDispShape, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
           [](ServerObject&, DISPID, Word, const CallArgs&) -> Variant {
             throw EServerRefusal("Unable to get the Shape property of the Hyperlink class: links are on ranges only");
           }},
          {"Delete", kDispDelete, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             auto& links = Link(self).Sheet().Model()->links;
             // Erasing the record disconnects this view; the extra reference keeps the object
             // alive until the method is done with it.
             ComPtr<Hyperlink> keep(&Link(self));
             for (auto it = links.begin(); it != links.end(); ++it) {
               if (it->get() == Link(self).Model()) {
                 links.erase(it);  // disconnects this view
                 break;
               }
             }
             return Variant();
           }},
          {"Follow", kDispFollow, DISPATCH_METHOD, WithOptional({}, 5), ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             Hyperlink& link = Link(self);
             // Opening a target runs code outside this class, so the view is held and both texts
             // are copied first; they stay good even if the link is deleted meanwhile.
             ComPtr<Hyperlink> keep(&link);
             const String address = link.Model()->address;
             const String sub = link.Model()->subAddress;
             if (!address.empty()) {
               // An address wins over a location in the workbook, and the location then becomes
               // its fragment: a.htm with top gives a.htm#top.
               const String target = sub.empty() ? address : address + "#" + sub;
               if (Follower()) Follower()(target);
               else QDesktopServices::openUrl(QUrl(QString::fromUtf8(AnsiToUtf8(target).c_str())));
               return Variant();
             }
             SheetModel* sheet = nullptr;
             CellBlock block;
             if (!Locate(link.Sheet(), sub, sheet, block)) {
               throw EServerRefusal("Follow method of Hyperlink class failed: '" + sub + "' names nothing");
             }
             Workbook& book = link.Sheet().Book();
             // The selection is set before the sheet is activated, so the sheet comes up with the
             // target block already selected.
             sheet->data.selection = block;
             book.ActivateSheet(sheet);
             return Variant();
           }},
      }};
  return info;
}
