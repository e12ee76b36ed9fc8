/*
 * Implements the automation objects for an open workbook, its sheet collection, its worksheets and
 * its window. The data lives in WorkbookModel and SheetModel, which keep plain back pointers to
 * the objects that show them, so an object is found again while it lives and made anew otherwise.
 * Each Info() builds a static member table whose handlers receive the object as `self` and work on
 * its model. Saving, activating and adding sheets hold a reference to the workbook and test its
 * state again after firing events, because a handler can close it or delete a sheet before control
 * returns.
 */
#include "platform/automation/Workbook.h"

#include "platform/automation/Charts.h"
#include "platform/automation/Hyperlinks.h"
#include "platform/automation/Range.h"
#include "platform/automation/WorkbookWriter.h"
#include "platform/runtime/Paths.h"

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

// Callers ask for an interface by its GUID, and each class passes its own id to the table in
// Info(), so a changed digit makes such a request miss.
const IID Workbook::kIID = StringToGUID("{000208DA-0000-0000-C000-000000000046}");
const IID Worksheets::kIID = StringToGUID("{000208D7-0000-0000-C000-000000000046}");
const IID Window::kIID = StringToGUID("{00020893-0000-0000-C000-000000000046}");
const IID Worksheet::kIID = StringToGUID("{000208D8-0000-0000-C000-000000000046}");

// Compares addresses and does not look inside `sheet`, so it can be asked about a pointer whose
// sheet may already be deleted. The answer is 0-based; -1 means the sheet is not in this workbook.
int WorkbookModel::IndexOf(const SheetModel* sheet) const {
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].get() == sheet) return static_cast<int>(i);
  }
  return -1;
}

// Case is ignored, so "sheet1" finds "Sheet1". The sheet stays owned by the `sheets` vector, and
// the pointer remains valid until that sheet is erased; inserting others does not move it.
SheetModel* WorkbookModel::FindSheet(const String& name) const {
  for (auto& sheet : sheets) {
    if (AnsiSameText(sheet->name, name)) return sheet.get();
  }
  return nullptr;
}

// True when `sheet` may take the name: 1 to 31 characters, no reserved character, no apostrophe at
// either end, and no other sheet using it. A match with `sheet` itself passes, which lets "data"
// become "Data".
bool SheetNameAcceptable(const WorkbookModel& book, const SheetModel* sheet, const String& name) {
  if (name.empty() || name.size() > 31) return false;
  if (name.find_first_of(":\\/?*[]") != String::npos) return false;
  if (name.front() == '\'' || name.back() == '\'') return false;
  const SheetModel* other = book.FindSheet(name);
  return !other || other == sheet;
}

namespace {

Variant Obj(IDispatch* p) { return Variant::FromDispatch(p); }
// These casts are not checked at run time, so a handler must use the helper of the class whose
// table it stands in.
Workbook& Book(ServerObject& self) { return static_cast<Workbook&>(self); }
Worksheets& Sheets(ServerObject& self) { return static_cast<Worksheets&>(self); }
Worksheet& Sheet(ServerObject& self) { return static_cast<Worksheet&>(self); }

// A sheet of `book` by 1-based position or by name ignoring case.
SheetModel* SheetByIndex(WorkbookModel& book, const Variant& index) {
  // ItemPlace gives a 0-based place, so position 2 yields sheets[1]. The lambda serves lookups by
  // name, and nullopt reports that no sheet has it.
  const size_t place = ServerObject::ItemPlace(index, book.sheets.size(), [&](const String& name) {
    const SheetModel* sheet = book.FindSheet(name);
    return sheet ? std::optional<size_t>(static_cast<size_t>(book.IndexOf(sheet))) : std::nullopt;
  });
  return book.sheets[place].get();
}

// The sheet a Before or After argument names: one of this workbook's worksheets.
SheetModel* SheetArgument(Workbook& book, const Variant& arg, const char* what) {
  // Connected() also guarantees that Model() is not null, so callers can pass the result straight
  // to IndexOf. A deleted sheet and a sheet of another workbook are both refused.
  auto sheet = ServerCast<Worksheet>(arg.AsUnknown());
  if (!sheet || !sheet->Connected() || &sheet->Book() != &book) {
    throw EServerRefusal(String("The ") + what + " argument is not a sheet of this workbook");
  }
  return sheet->Model();
}

}  // namespace

// Gives one Worksheet object per sheet for as long as somebody holds it. The constructor stores
// itself in sheet->view and the destructor clears that pointer, which holds no reference of its
// own. A null sheet gives an empty pointer.
ComPtr<Worksheet> Workbook::ViewOf(SheetModel* sheet) {
  if (!sheet) return ComPtr<Worksheet>();
  if (sheet->view) return ComPtr<Worksheet>(sheet->view);
  return ComPtr<Worksheet>(new Worksheet(this, sheet));
}

ComPtr<Worksheets> Workbook::SheetsView() {
  if (model_->sheetsView) return ComPtr<Worksheets>(model_->sheetsView);
  return ComPtr<Worksheets>(new Worksheets(this));
}

// Inserts `count` sheets with the first at 0-based `position`, which must lie between 0 and the
// number of sheets, and returns the last one. A count of 0 changes nothing and returns null. No
// events are fired here; Worksheets.Add fires them once the sheets are in place.
SheetModel* Workbook::AddSheets(int position, int count) {
  SheetModel* last = nullptr;
  for (int n = 0; n < count; ++n) {
    // The counter only grows, so the number of a deleted sheet is not handed out again. With the
    // counter at 3 and another sheet already named "Sheet4", the new one becomes "Sheet5".
    int number = model_->sheetCounter + 1;
    while (model_->FindSheet("Sheet" + IntToStr(number))) ++number;
    model_->sheetCounter = number;
    auto sheet = std::make_unique<SheetModel>();
    sheet->name = "Sheet" + IntToStr(number);
    last = sheet.get();
    model_->sheets.insert(model_->sheets.begin() + position + n, std::move(sheet));
  }
  if (last) model_->activeSheet = last;
  return last;
}

// `keep` holds this object alive while event handlers run, since they may release the last outside
// reference to it.
void Workbook::ActivateSheet(SheetModel* sheet) {
  ComPtr<Workbook> keep(this);
  app_->SwitchBook(model_);
  // The workbook may be closed or the sheet gone when SwitchBook returns. Connected() comes first
  // because model_ is null after Disconnect().
  if (!Connected() || model_->activeSheet == sheet || model_->IndexOf(sheet) < 0) return;
  SheetModel* old = model_->activeSheet;
  // The model changes before the first event, so a handler of SheetDeactivate that asks for the
  // active sheet already gets the new one.
  model_->activeSheet = sheet;
  if (old) app_->Fire(kEventSheetDeactivate, {Obj(ViewOf(old).Get())});
  if (Connected() && model_->IndexOf(sheet) >= 0) app_->Fire(kEventSheetActivate, {Obj(ViewOf(sheet).Get())});
}

void Workbook::SaveFile(const String& fileName) {
  ComPtr<Workbook> keep(this);
  WordBool cancel = kWordFalse;
  app_->Fire(kEventWorkbookBeforeSave, {Obj(this), Variant(false), Variant::RefTo(&cancel)});
  // A handler may have closed the workbook and left model_ null, so this test must come before
  // *model_ is used.
  if (!Connected()) throw EServerFailure(RPC_E_DISCONNECTED);
  if (cancel != kWordFalse) throw EServerRefusal("Saving '" + fileName + "' was cancelled");
  WriteWorkbookFile(*model_, app_->Setting(kDispUserName).AsString(), fileName);
  // The names change only after the file is written; if the writer throws, the workbook keeps its
  // old name and path.
  model_->fullName = fileName;
  model_->name = ExtractFileName(fileName);
}

// Refusing to delete the last sheet keeps `sheets` from becoming empty, so a successor for the
// active sheet can be found below. `sheet` must belong to this workbook, since its index goes
// straight into erase.
void Workbook::DeleteSheet(SheetModel* sheet) {
  if (model_->sheets.size() <= 1) throw EServerRefusal("A workbook must contain at least one visible worksheet");
  const int index = model_->IndexOf(sheet);
  // A client may hold the view longer than the sheet exists. Clearing its model pointer before the
  // erase makes it answer as disconnected and keeps its destructor from writing to freed memory.
  if (sheet->view) sheet->view->Disconnect();
  model_->sheets.erase(model_->sheets.begin() + index);
  // From here `sheet` is only compared, as the erase has destroyed it. With sheets A, B and C,
  // deleting B (index 1) activates C, and deleting C (index 2) gives min(2, 1) = 1, which is B.
  if (model_->activeSheet == sheet) {
    // The next sheet becomes active, or the previous one when the last was deleted.
    const size_t next = std::min(static_cast<size_t>(index), model_->sheets.size() - 1);
    model_->activeSheet = model_->sheets[next].get();
    app_->Fire(kEventSheetActivate, {Obj(ViewOf(model_->activeSheet).Get())});
  }
}

const ClassInfo& Workbook::Info() {
  constexpr Word kGet = DISPATCH_PROPERTYGET;
  auto sheets = [](ServerObject& self, DISPID, Word, const CallArgs&) {
    return Obj(Book(self).SheetsView().Get());
  };
  // Built on the first call and shared by all workbooks, so the handlers capture nothing and find
  // their workbook through `self`.
  static const ClassInfo info{
      "Workbook",
      kIID,
      {
          {"Name", kDispName, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) { return Variant(Book(self).Model()->name); }},
          {"FullName", kDispFullName, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) { return Variant(Book(self).Model()->fullName); }},
          {"Worksheets", kDispWorksheets, kGet, {}, ArgType::Variant, sheets},
          {"Sheets", kDispSheets, kGet, {}, ArgType::Variant, sheets},
          {"Parent", kDispParent, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Obj(static_cast<IDispatch*>(&Book(self).App()));
           }},
          {"Activate", kDispActivate, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             Book(self).App().SwitchBook(Book(self).Model());
             return Variant();
           }},
          {"Close", kDispClose, DISPATCH_METHOD, WithOptional({}, 3), ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             // Only SaveChanges is read; the other two arguments are accepted and ignored. True is
             // refused before anything is closed, and a value that cannot become a Boolean is
             // reported as a type mismatch.
             bool save = false;
             if (!args.Omitted(0)) {
               try {
                 save = args[0].AsBoolean();
               } catch (const EVariantError&) {
                 throw EServerFailure(DISP_E_TYPEMISMATCH);
               }
             }
             if (save) throw EServerRefusal("Closing a workbook with SaveChanges True is not supported");
             Book(self).App().CloseWithEvents(Book(self).Model());
             return Variant();
           }},
          {"Save", kDispSave, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             // A copy, because SaveFile takes its name by reference and a handler it calls can
             // change the model's own string.
             const String fullName = Book(self).Model()->fullName;
             if (fullName.empty()) {
               throw EServerRefusal("The workbook was never saved: give it a name with SaveAs");
             }
             Book(self).SaveFile(fullName);
             return Variant();
           }},
          {"SaveAs", kDispSaveAs, DISPATCH_METHOD, WithOptional({}, 12), ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             if (args.Omitted(0)) throw EServerRefusal("SaveAs method of Workbook class failed: no file name");
             String name;
             try {
               name = args.Str(0);
             } catch (const EVariantError&) {
               throw EServerFailure(DISP_E_TYPEMISMATCH);
             }
             // Only the name, AccessMode 1 (no change) and the locale are taken.
             for (int i = 1; i <= 10; ++i) {
               // Positions 1 to 10 must be omitted, except that position 6 may hold 1. If that
               // value cannot be read as an integer, the catch swallows the error and control
               // falls to the same refusal. Position 11 is not looked at.
               if (args.Omitted(i)) continue;
               if (i == 6) {
                 try {
                   if (args.Int(i) == 1) continue;
                 } catch (const Exception&) {
                 }
               }
               throw EServerRefusal("SaveAs method of Workbook class failed: only the file name is supported");
             }
             Book(self).SaveFile(name);
             return Variant();
           }},
      }};
  return info;
}

const ClassInfo& Worksheets::Info() {
  using P = MemberParam;
  static const ClassInfo info{
      "Worksheets",
      kIID,
      {
          ServerObject::NewEnumMember(),
          ServerObject::CountMember<[](ServerObject& self) { return Sheets(self).Book().Model()->sheets.size(); }>(
              kDispCount),
          {"Item", kDispItem, DISPATCH_PROPERTYGET, {P{ArgType::Variant, false}}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             Workbook& book = Sheets(self).Book();
             return Obj(book.ViewOf(SheetByIndex(*book.Model(), args[0])).Get());
           }},
          {"Add", kDispAdd, DISPATCH_METHOD,
           {P{ArgType::Dispatch, true}, P{ArgType::Dispatch, true}, P{ArgType::Integer, true},
            P{ArgType::Variant, true}},
           ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             Workbook& book = Sheets(self).Book();
             WorkbookModel& model = *book.Model();
             // The arguments are checked before AddSheets runs, so a refused call leaves the
             // workbook as it was.
             if (!args.Omitted(0) && !args.Omitted(1)) {
               throw EServerRefusal("Add method of Sheets class failed: give Before or After, not both");
             }
             const Integer count = args.Omitted(2) ? 1 : args.Int(2);
             if (count < 1 || count > 255) throw EServerRefusal("Add method of Sheets class failed");
             if (!args.Omitted(3) && args[3].AsInteger() != -4167) {
               throw EServerRefusal("Only worksheets can be added");
             }
             int position;
             // Before takes the named sheet's place, After the place behind it, and with neither
             // the new sheets go in front of the active one. After the second of three sheets
             // gives 1 + 1 = 2, between the second and the third. max() turns the -1 of a missing
             // active sheet into 0.
             if (!args.Omitted(0)) position = model.IndexOf(SheetArgument(book, args[0], "Before"));
             else if (!args.Omitted(1)) position = model.IndexOf(SheetArgument(book, args[1], "After")) + 1;
             else position = std::max(0, model.IndexOf(model.activeSheet));
             ComPtr<Workbook> keep(&book);
             // Must be read before AddSheets, which moves activeSheet to the last new sheet; the
             // deactivate event below needs the former one.
             SheetModel* old = model.activeSheet;
             SheetModel* last = book.AddSheets(position, count);
             ComPtr<Worksheet> added = book.ViewOf(last);
             Application& app = book.App();
             const Variant wb = Obj(static_cast<IDispatch*>(&book));
             // One NewSheet event per added sheet comes first, then the deactivation of the former
             // sheet, then the activation of the new one. Connected() is tested before `model` is
             // touched, since closing the workbook takes the model away.
             for (int i = 0; i < count && book.Connected(); ++i) {
               app.Fire(kEventWorkbookNewSheet, {wb, Obj(book.ViewOf(model.sheets[position + i].get()).Get())});
             }
             if (book.Connected() && old && old != last && model.IndexOf(old) >= 0) {
               app.Fire(kEventSheetDeactivate, {Obj(book.ViewOf(old).Get())});
             }
             // If a handler deleted the new sheet, no activation is fired, and the caller still
             // gets the object, which then answers as disconnected.
             if (added->Connected()) app.Fire(kEventSheetActivate, {Obj(added.Get())});
             return Obj(added.Get());
           }},
      }};
  return info;
}

const ClassInfo& Worksheet::Info() {
  constexpr Word kGet = DISPATCH_PROPERTYGET;
  static const ClassInfo info{
      "Worksheet",
      kIID,
      {
          {"Name", kDispName, kGet | DISPATCH_PROPERTYPUT, {}, ArgType::String,
           [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
             SheetModel& sheet = *Sheet(self).Model();
             if (kind == kGet) return Variant(sheet.name);
             const String name = args.Value().AsString();
             if (!SheetNameAcceptable(*Sheet(self).Book().Model(), &sheet, name)) {
               throw EServerRefusal("Unable to set the Name property of the Worksheet class");
             }
             // Chart series follow their sheet's new name.
             for (auto& other : Sheet(self).Book().Model()->sheets) {
               for (auto& chart : other->charts) {
                 for (ChartSeries& series : chart->series) {
                   if (AnsiSameText(series.sheet, sheet.name)) series.sheet = name;
                 }
               }
             }
             sheet.name = name;
             return Variant();
           }},
          {"Index", kDispIndex, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Variant(static_cast<Integer>(Sheet(self).Book().Model()->IndexOf(Sheet(self).Model()) + 1));
           }},
          {"Parent", kDispParent, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Obj(static_cast<IDispatch*>(&Sheet(self).Book()));
           }},
          {"Activate", kDispActivate, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             Sheet(self).Book().ActivateSheet(Sheet(self).Model());
             return Variant();
           }},
          {"Delete", kDispDelete, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             Sheet(self).Book().DeleteSheet(Sheet(self).Model());
             return Variant();
           }},
          {"Cells", kDispCells, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Obj(Range::Make(Sheet(self), CellBlock{1, 1, kMaxRows, kMaxColumns}).Get());
           }},
          {"Range", kDispRange, kGet, {MemberParam{ArgType::Variant, false}, MemberParam{ArgType::Variant, true}},
           ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             // Cell1 and Cell2 are addresses or ranges of this sheet; the block holding both.
             auto corner = [&self](const Variant& arg) -> CellBlock {
               const Variant& v = arg.VarType() == (varVariant | varByRef) ? *arg.VariantRef() : arg;
               std::optional<CellBlock> block;
               if (v.VarType() == varDispatch || v.VarType() == varUnknown) {
                 auto range = ServerCast<Range>(v.AsUnknown());
                 // A range of another sheet leaves `block` empty and is refused. Comparing
                 // addresses works because a sheet has at most one live Worksheet object at a
                 // time.
                 if (range && range->Connected() && &range->Sheet() == &Sheet(self)) block = range->Block();
               } else if (v.VarType() == varString || v.VarType() == varOleStr) {
                 block = ParseAddress(v.AsString());
               }
               if (!block) throw EServerRefusal("Method 'Range' of object '_Worksheet' failed");
               return *block;
             };
             CellBlock block = corner(args[0]);
             if (!args.Omitted(1)) block = block.Union(corner(args[1]));
             return Obj(Range::Make(Sheet(self), block).Get());
           }},
          {"Hyperlinks", kDispHyperlinks, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Obj(ComPtr<Hyperlinks>(new Hyperlinks(Sheet(self))).Get());
           }},
          {"ChartObjects", kDispChartObjects, kGet | DISPATCH_METHOD, {MemberParam{ArgType::Variant, true}},
           ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             // Without an argument the caller gets the collection, otherwise the chart at that
             // 1-based position. The argument has to convert to an integer, so charts are not
             // looked up by name.
             if (args.Omitted(0)) return Obj(ComPtr<ChartObjects>(new ChartObjects(Sheet(self))).Get());
             auto& charts = Sheet(self).Model()->charts;
             Integer i;
             try {
               i = args[0].AsInteger();
             } catch (const Exception&) {
               throw EServerFailure(DISP_E_TYPEMISMATCH);
             }
             ChartModel* chart = charts[ServerObject::ItemPlace(i, charts.size())].get();
             return Obj(ChartObject::ViewOf(Sheet(self), chart).Get());
           }},
          {"Outline", kDispOutline, kGet, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Obj(ComPtr<Outline>(new Outline(Sheet(self))).Get());
           }},
      }};
  return info;
}

const ClassInfo& Window::Info() {
  static const ClassInfo info{
      "Window",
      kIID,
      {
          {"Activate", kDispActivate, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             Workbook& book = static_cast<Window&>(self).Book();
             book.App().SwitchBook(book.Model());
             return Variant();
           }},
          {"Caption", kDispCaption, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             return Variant(static_cast<Window&>(self).Book().Model()->name);
           }},
          {"RangeSelection", kDispRangeSelection, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             // The active sheet's selection; an empty reference once it was cleared.
             Workbook& book = static_cast<Window&>(self).Book();
             SheetModel* sheet = book.Model()->activeSheet;
             if (!sheet || !sheet->data.selection) return Variant::FromDispatch(nullptr);
             // The temporary from ViewOf lives until the end of the full expression, so
             // Range::Make receives a live Worksheet even when no client holds one.
             return Obj(Range::Make(*book.ViewOf(sheet), *sheet->data.selection).Get());
           }},
      }};
  return info;
}
