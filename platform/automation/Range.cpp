/*
 * Serves the members of a cell range, of its font, fill and border parts and of the sheet's
 * outline, through tables whose handlers read or change the block the range covers. A put first
 * checks its values in ReadElement, then writes them with Store; a get takes the calculated value
 * through PresentValue. Formats are interned in the workbook's table, and cells, rows and columns
 * hold just an id into it, negative on a row or column without one. Members that yield another
 * range make a new object on the same sheet. Changes of values are announced after the whole block
 * is written.
 */
#include "platform/automation/Range.h"

#include <cmath>
#include <tuple>

#include "platform/automation/CellInput.h"
#include "platform/automation/Formula.h"
#include "platform/automation/NumberFormat.h"
#include "platform/automation/SheetCalc.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/SysUtils.h"

// These ids are set by a function call during program start, while the class tables using them are
// built on first request. Code that runs during another file's start-up should therefore not ask
// for a table, as the ids may not be set yet.
const IID Range::kIID = StringToGUID("{00020846-0000-0000-C000-000000000046}");
const IID Outline::kIID = StringToGUID("{000208AB-0000-0000-C000-000000000046}");

namespace {

const IID kFontIID = StringToGUID("{0002084D-0000-0000-C000-000000000046}");
const IID kInteriorIID = StringToGUID("{00020870-0000-0000-C000-000000000046}");
const IID kBordersIID = StringToGUID("{00020855-0000-0000-C000-000000000046}");
const IID kBorderIID = StringToGUID("{00020854-0000-0000-C000-000000000046}");

// Blocks larger than this are refused where every cell would be written or read one by one.
constexpr Int64 kMaxCellsPerCall = 4 * Int64{kMaxRows};

// Handlers of members that can be read and put compare the call's kind with kGet for equality and
// take anything else as a put.
constexpr Word kGet = DISPATCH_PROPERTYGET;
constexpr Word kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;

// The casts are unchecked, so a handler that uses R or Part may stand only in the member table of
// that class.
Range& R(ServerObject& self) { return static_cast<Range&>(self); }
RangePart& Part(ServerObject& self) { return static_cast<RangePart&>(self); }
Variant AsVariant(IDispatch* p) { return Variant::FromDispatch(p); }

// Throws in every case, so the code after a check that calls it can rely on the check having
// passed.
[[noreturn]] void Refuse(const char* member, const char* cls = "Range") {
  throw EServerRefusal(String("Unable to set the ") + member + " property of the " + cls + " class");
}
[[noreturn]] void RefuseGet(const char* member) {
  throw EServerRefusal(String("Unable to get the ") + member + " property of the Range class");
}
[[noreturn]] void RefuseMethod(const char* member, const String& why = String()) {
  throw EServerRefusal(String(member) + " method of Range class failed" + (why.empty() ? "" : ": " + why));
}

bool OneOf(Integer v, std::initializer_list<Integer> allowed) {
  for (Integer a : allowed) {
    if (v == a) return true;
  }
  return false;
}

// The format of the block's first cell, or of its row or column for whole rows or columns.
const CellFormat& ReadFormat(Range& range) {
  const CellBlock& b = range.Block();
  SheetCells& data = range.Data();
  // A row or column without a format of its own counts as format 0; EditFormat starts from the
  // same id when it first gives such a line a format.
  int id = 0;
  if (b.SpansAllColumns()) {
    if (auto it = data.rows.find(b.top); it != data.rows.end() && it->second.format >= 0) id = it->second.format;
  } else if (b.SpansAllRows()) {
    if (auto it = data.columns.find(b.left); it != data.columns.end() && it->second.format >= 0) id = it->second.format;
  } else {
    id = data.EffectiveFormat(b.top, b.left, data.Find(b.top, b.left));
  }
  return range.BookModel().formats[id];
}

// Changes one part of the format of every cell of the block; on whole rows or columns also of
// the rows or columns, creating no cells.
template <class Edit>
void EditFormat(Range& range, Edit edit) {
  const CellBlock& b = range.Block();
  SheetCells& data = range.Data();
  FormatTable& formats = range.BookModel().formats;
  // Edits a copy, because the entry under one id is shared by whatever cells, rows and columns
  // hold that id. Changing it in place would reformat cells outside the block. The id that Intern
  // returns is what the caller has to store.
  auto changed = [&](int id) {
    CellFormat f = formats[id];
    edit(f);
    return formats.Intern(f);
  };
  // A block that spans the whole sheet is left to the next branch, so its columns and not its rows
  // get entries.
  if (b.SpansAllColumns() && !b.SpansAllRows()) {
    for (int r = b.top; r <= b.bottom; ++r) {
      LineInfo& row = data.rows[r];
      row.format = changed(row.format >= 0 ? row.format : 0);
    }
    // Cells in use may carry a format that differs from the row's, so the edit is made on each of
    // them too. Just the edited field changes; the rest of the cell's own format stays.
    data.ForEachIn(b, [&](int r, int c, Cell& cell) { cell.format = changed(data.EffectiveFormat(r, c, &cell)); });
    return;
  }
  if (b.SpansAllRows()) {
    for (int c = b.left; c <= b.right; ++c) {
      LineInfo& column = data.columns[c];
      column.format = changed(column.format >= 0 ? column.format : 0);
    }
    data.ForEachIn(b, [&](int r, int c, Cell& cell) { cell.format = changed(data.EffectiveFormat(r, c, &cell)); });
    return;
  }
  // Touch gives a cell to write to for every place in the block, in use before or not, so the
  // sheet grows by up to the size of the block. The limit bounds that growth, and it is tested
  // before the first cell is touched.
  if (b.CellCount() > kMaxCellsPerCall) throw EServerRefusal("The block is too large to format cell by cell");
  for (int r = b.top; r <= b.bottom; ++r) {
    for (int c = b.left; c <= b.right; ++c) {
      Cell& cell = data.Touch(r, c);
      cell.format = changed(data.EffectiveFormat(r, c, &cell));
    }
  }
}

// The callers do this as their last step, when the final cell is written. A listener that reads
// the block then finds the finished state, and no cell reference is used after code outside this
// file has run.
void FireChange(Range& range) {
  Worksheet& sheet = range.Sheet();
  // A cell put by cell put would otherwise make a range object for no one.
  if (!sheet.Book().App().EventsHeard()) return;
  ComPtr<Range> target = Range::Make(sheet, range.Block());
  sheet.Book().App().Fire(kEventSheetChange, {AsVariant(static_cast<IDispatch*>(&sheet)), AsVariant(target.Get())});
}

// --- Values -----------------------------------------------------------------------------

// One element to write, read as typed input when it is a text.
struct Input {
  CellInput input;
  // Set when the input is a formula that could be read, and null for any other input, which lets
  // Store assign it without looking at the kind.
  std::shared_ptr<const Formula> formula;
};

// Checks one element and reads it into `out`, returning false when a cell cannot take it. Nothing
// in the sheet changes here, which lets WriteValue read a whole array before it stores the first
// element. Empty and Null leave the default input, which makes the cell empty. `textCell` matters
// for strings alone; numbers, dates, Booleans and errors are read the same way for any cell.
bool ReadElement(const Variant& raw, bool textCell, Input& out) {
  // An element may be a reference to another Variant; one level is followed, and a reference to
  // anything else is refused further down.
  const Variant& v = raw.VarType() == (varVariant | varByRef) ? *raw.VariantRef() : raw;
  out = Input();
  const TVarType t = v.VarType();
  CellInput& in = out.input;
  switch (t) {
    case varEmpty:
    case varNull: return true;
    case varString:
    case varOleStr: {
      const WideString text = t == varOleStr ? v.AsWideString() : AnsiToWide(v.AsString());
      if (!ReadCellInput(text, textCell, FormatSettings(), in)) return false;
      if (in.kind == CellInput::Kind::Formula) {
        out.formula = Formula::Read(in.formula);
        // A text that was taken for a formula but cannot be read as one refuses the put; it is not
        // stored as plain text instead.
        if (!out.formula) return false;
      }
      return true;
    }
    case varBoolean:
      in.kind = CellInput::Kind::Value;
      in.value = CellValue::Boolean(v.AsBoolean());
      return true;
    case varDate:
      in.kind = CellInput::Kind::Value;
      in.value = CellValue::Number(v.AsDouble());
      // The date itself is stored as a plain day number. The short date format, 14, is just a
      // proposal that Store takes up when the cell still has the General format.
      in.impliedDateBuiltin = 14;
      return true;
    case varError: {
      auto e = CellErrorOfCode(static_cast<Integer>(v.ErrorCode()));
      if (!e) return false;
      in.kind = CellInput::Kind::Value;
      in.value = CellValue::Error(*e);
      return true;
    }
    case varDispatch:
    case varUnknown: return false;
    default:
      // What is left are the numeric types and those that cannot be converted. Arrays and
      // references are turned away first, the rest by the exception that AsDouble raises.
      if (v.IsArray() || v.IsByRef()) return false;
      try {
        in.kind = CellInput::Kind::Value;
        in.value = CellValue::Number(v.AsDouble());
        // Infinities and NaN convert to Double without an exception, so they have to be caught by
        // this test.
        return std::isfinite(in.value.number);
      } catch (const EVariantError&) {
        return false;
      }
  }
}

// Replaces the content of a cell with a checked input. The marks of an earlier calculation,
// hasResult and validAt, are cleared, since they belong to the formula that is being replaced. The
// book's stamp goes up with every stored cell, and PresentValue hands that stamp to CellResult.
void Store(Range& range, int row, int column, Cell& cell, const Input& in) {
  SheetCells& data = range.Data();
  WorkbookModel& book = range.BookModel();
  cell.formula = in.formula;
  cell.hasResult = false;
  cell.validAt = 0;
  // For a formula the value stays blank here; its result is obtained when the cell is read,
  // through PresentValue.
  cell.value = in.input.kind == CellInput::Kind::Value ? in.input.value : CellValue();
  cell.changedAt = ++book.stamp;
  const CellInput& ci = in.input;
  if (!ci.impliedFormat.empty() || ci.impliedDateBuiltin) {
    const int id = data.EffectiveFormat(row, column, &cell);
    const CellFormat& current = book.formats[id];
    // A format implied by the input must not replace one that was chosen. A date put into a cell
    // with "0.00" keeps "0.00"; put into a General cell it gives dateBuiltin 14 with an empty
    // numberFormat. The two fields are alternatives, so setting one clears the other.
    if (!current.dateBuiltin && current.numberFormat == "General") {
      CellFormat f = current;
      f.numberFormat = ci.impliedDateBuiltin ? String() : ci.impliedFormat;
      f.dateBuiltin = ci.impliedDateBuiltin;
      cell.format = book.formats.Intern(f);
    }
  }
}

void Store(Range& range, int row, int column, const Input& in) {
  Store(range, row, column, range.Data().Touch(row, column), in);
}

// `cell` is null for a place not in use. WriteCell calls this form because it has already looked
// the cell up and would otherwise search for it twice.
bool IsTextCell(Range& range, int row, int column, const Cell* cell) {
  return range.BookModel().formats[range.Data().EffectiveFormat(row, column, cell)].IsTextFormat();
}

bool IsTextCell(Range& range, int row, int column) {
  return IsTextCell(range, row, column, range.Data().Find(row, column));
}

// One cell, the commonest put: its place in the sheet is looked up once.
void WriteCell(Range& range, const Variant& v, const char* member) {
  const CellBlock& b = range.Block();
  auto& cells = range.Data().cells;
  const UInt64 key = SheetCells::Key(b.top, b.left);
  // lower_bound yields either the cell itself or the position where its key belongs. That position
  // then serves as the hint for the insertion below, so nothing in between may change the cell
  // map.
  auto at = cells.lower_bound(key);
  Cell* existing = at != cells.end() && at->first == key ? &at->second : nullptr;
  Input in;
  // The value is read before a cell is made, so a refused put leaves no empty cell behind.
  if (!ReadElement(v, IsTextCell(range, b.top, b.left, existing), in)) Refuse(member);
  Cell& cell = existing ? *existing
                        : cells.emplace_hint(at, std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple())
                              ->second;
  Store(range, b.top, b.left, cell, in);
  FireChange(range);
}

// Puts to Value and to Formula both end here. A refused put changes no cell, because every value
// is read and checked before the first Store. There are four ways through: emptying, one value for
// one cell, one value for a block, and an array laid over the block.
void WriteValue(Range& range, const Variant& raw, const char* member) {
  const Variant& v = raw.VarType() == (varVariant | varByRef) ? *raw.VariantRef() : raw;
  const CellBlock& b = range.Block();
  SheetCells& data = range.Data();
  if (!v.IsArray() && (v.IsEmpty() || v.IsNull())) {
    // Emptying touches only the cells in use.
    const UInt64 stamp = ++range.BookModel().stamp;
    // The cell stays in the sheet with its format; ClearBlock is the one that drops the format as
    // well. All cells emptied by this put share one stamp.
    data.ForEachIn(b, [stamp](int, int, Cell& cell) {
      cell.value = CellValue();
      cell.formula.reset();
      cell.hasResult = false;
      cell.changedAt = stamp;
    });
    FireChange(range);
    return;
  }
  // Tested after the emptying case, so that a block of any size can still be emptied. The limit
  // equals the cells of four whole columns: a put to four whole columns passes, one to five is
  // refused.
  if (b.CellCount() > kMaxCellsPerCall) Refuse(member);
  if (!v.IsArray() && b.CellCount() == 1) return WriteCell(range, v, member);
  if (!v.IsArray()) {
    // One value for every cell: read once as a text cell and once as any other.
    Input plain, asText;
    bool plainRead = false, textRead = false;
    // The first pass reads the value just for the kinds of cell the block holds. A text that fails
    // as plain input is thus not refused when the block consists of text cells alone.
    for (int r = b.top; r <= b.bottom; ++r) {
      for (int c = b.left; c <= b.right; ++c) {
        const bool text = IsTextCell(range, r, c);
        bool& read = text ? textRead : plainRead;
        if (!read) {
          if (!ReadElement(v, text, text ? asText : plain)) Refuse(member);
          read = true;
        }
      }
    }
    // Each cell is asked again before its own Store, with its format still as it was in the first
    // pass, so the input picked here is one that has been read.
    for (int r = b.top; r <= b.bottom; ++r)
      for (int c = b.left; c <= b.right; ++c) Store(range, r, c, IsTextCell(range, r, c) ? asText : plain);
    FireChange(range);
    return;
  }
  const int dims = VarArrayDimCount(v);
  if (dims != 1 && dims != 2) Refuse(member);
  const int rowLow = VarArrayLowBound(v, 1), rowHigh = VarArrayHighBound(v, 1);
  // In a one-dimensional array the first dimension counts columns, so the bounds read as rowLow
  // and rowHigh serve as column bounds here.
  const int colLow = dims == 2 ? VarArrayLowBound(v, 2) : rowLow;
  const int colHigh = dims == 2 ? VarArrayHighBound(v, 2) : rowHigh;
  // A one-dimensional array is one row, given to every row of the block.
  const Int64 arrayRows = dims == 2 ? Int64{rowHigh} - rowLow + 1 : kMaxRows;
  const Int64 arrayCols = Int64{colHigh} - colLow + 1;
  // Holds one input for each cell of the block, filled row by row. The storing loop below must run
  // in the same order, as k is the only link between an input and its cell.
  std::vector<Input> inputs(static_cast<size_t>(b.CellCount()));
  size_t k = 0;
  for (int r = b.top; r <= b.bottom; ++r) {
    for (int c = b.left; c <= b.right; ++c, ++k) {
      const Int64 i = r - b.top, j = c - b.left;
      // Cells beyond the array get the NA error: a 2 by 2 array put to a block of 3 by 3 fills the
      // upper left four cells and marks the other five. An array larger than the block is cut off,
      // and its surplus elements are not read, so they cannot refuse the put.
      if (i >= arrayRows || j >= arrayCols) {
        inputs[k].input.kind = CellInput::Kind::Value;
        inputs[k].input.value = CellValue::Error(CellError::NA);
        continue;
      }
      // i and j count from zero, while an array may start at any bound, so the low bound is added
      // back. For rows bounded 1 to 3, i = 2 reads row 3.
      const Variant& element = dims == 2 ? v.Element({rowLow + static_cast<int>(i), colLow + static_cast<int>(j)})
                                         : v.Element({colLow + static_cast<int>(j)});
      if (!ReadElement(element, IsTextCell(range, r, c), inputs[k])) Refuse(member);
    }
  }
  k = 0;
  for (int r = b.top; r <= b.bottom; ++r)
    for (int c = b.left; c <= b.right; ++c, ++k) Store(range, r, c, inputs[k]);
  FireChange(range);
}

// Values, shown texts and the widths found by AutoFit all pass through here, so they agree on the
// result of a formula. Reading cell.value directly would give the blank that Store leaves in a
// formula cell.
const CellValue& PresentValue(Range& range, Cell& cell) {
  return CellResult(range.Data(), cell, range.BookModel().stamp, FormatSettings());
}

// Gives a cell's content as a Variant of the matching type. With `asFormula` a formula cell gives
// its text with "=" in front, and other cells give their value as they do without it. The
// exception is a cell that is empty or not in use, which gives an empty text for Formula and an
// Empty Variant for Value.
Variant Typed(Range& range, int row, int column, bool asFormula) {
  Cell* cell = range.Data().Find(row, column);
  if (!cell) return asFormula ? Variant(WideString()) : Variant();
  if (asFormula && cell->formula) return Variant(u"=" + cell->formula->Text());
  const CellValue& v = PresentValue(range, *cell);
  switch (v.kind) {
    case ValueKind::Empty: return asFormula ? Variant(WideString()) : Variant();
    case ValueKind::Text: return Variant(v.text);
    case ValueKind::Boolean: return Variant(v.number != 0);
    case ValueKind::Error: return Variant::FromError(static_cast<HRESULT>(CellErrorCode(v.error)));
    case ValueKind::Number: {
      const int id = range.Data().EffectiveFormat(row, column, cell);
      // Numbers carry no date type of their own, so the cell's format decides. With a date format
      // 1.5 goes out as a date, while -1 or anything from 2958466 up stays a plain number.
      if (IsDateFormat(range.BookModel().formats[id], FormatSettings()) && v.number >= 0 && v.number < 2958466) {
        return Variant::FromDate(v.number);
      }
      return Variant(v.number);
    }
  }
  return Variant();
}

// A single cell gives a plain value, a larger block a two-dimensional array. Both bounds start at
// 1 wherever the block lies: B2:C4 gives rows 1 to 3 and columns 1 to 2, with C2 at element (1,
// 2).
Variant ReadValues(Range& range, bool asFormula, const char* member) {
  const CellBlock& b = range.Block();
  if (b.CellCount() == 1) return Typed(range, b.top, b.left, asFormula);
  if (b.CellCount() > kMaxCellsPerCall) RefuseGet(member);
  Variant out = VarArrayCreate({1, b.RowCount(), 1, b.ColumnCount()}, varVariant);
  for (int r = b.top; r <= b.bottom; ++r)
    for (int c = b.left; c <= b.right; ++c) out.Element({r - b.top + 1, c - b.left + 1}) = Typed(range, r, c, asFormula);
  return out;
}

WideString CellText(Range& range, int row, int column, Cell& cell) {
  const CellValue& v = PresentValue(range, cell);
  const int id = range.Data().EffectiveFormat(row, column, &cell);
  return FormatCellValue(v, range.BookModel().formats[id], FormatSettings());
}

// Gives the text that the cells of the block have in common, or Null when they differ. After the
// first difference no more texts are formatted, since the answer is settled.
Variant ReadText(Range& range) {
  const CellBlock& b = range.Block();
  std::optional<WideString> shared;
  bool differ = false;
  Int64 seen = 0;
  range.Data().ForEachIn(b, [&](int r, int c, Cell& cell) {
    ++seen;
    if (differ) return;
    WideString text = CellText(range, r, c, cell);
    if (!shared) shared = std::move(text);
    else if (*shared != text) differ = true;
  });
  // ForEachIn visits just the cells in use, so a lower count means that the block also has blank
  // places. With two of three cells in use, both showing "5", the third shows nothing and the
  // result is Null.
  if (seen < b.CellCount()) {
    // Cells not in use show nothing.
    if (!shared) shared = WideString();
    else if (!shared->empty()) differ = true;
  }
  if (differ) return Variant::NullValue();
  return Variant(shared ? *shared : WideString());
}

// Removes contents and formats but leaves the cells in the sheet as blank entries. It needs no
// size limit, because it walks the cells in use and makes no new ones.
void ClearBlock(Range& range) {
  const CellBlock& b = range.Block();
  SheetCells& data = range.Data();
  const UInt64 stamp = ++range.BookModel().stamp;
  data.ForEachIn(b, [stamp](int, int, Cell& cell) {
    cell.value = CellValue();
    cell.formula.reset();
    cell.hasResult = false;
    cell.format = -1;
    cell.changedAt = stamp;
  });
  if (b.SpansAllColumns() && !b.SpansAllRows()) {
    // Walks the rows that have an entry and drops their format alone; height, outline level and
    // page break stay, as width and level do for columns below.
    for (auto it = data.rows.lower_bound(b.top); it != data.rows.end() && it->first <= b.bottom; ++it) it->second.format = -1;
  }
  if (b.SpansAllRows()) {
    for (auto it = data.columns.lower_bound(b.left); it != data.columns.end() && it->first <= b.right; ++it) {
      it->second.format = -1;
    }
  }
  FireChange(range);
}

// --- Addresses ----------------------------------------------------------------------------

// A corner argument of Range: an address text or a range of the same sheet.
CellBlock BlockArgument(Worksheet& sheet, const Variant& arg) {
  const Variant& v = arg.VarType() == (varVariant | varByRef) ? *arg.VariantRef() : arg;
  if (v.VarType() == varDispatch || v.VarType() == varUnknown) {
    auto other = ServerCast<Range>(v.AsUnknown());
    // The order of the tests matters: the sheet is asked for only when the object is a range and
    // still connected.
    if (!other || !other->Connected() || &other->Sheet() != &sheet) {
      throw EServerRefusal("Method 'Range' of object '_Worksheet' failed");
    }
    return other->Block();
  }
  if (v.VarType() != varString && v.VarType() != varOleStr) {
    throw EServerRefusal("Method 'Range' of object '_Worksheet' failed");
  }
  auto block = ParseAddress(v.AsString());
  if (!block) throw EServerRefusal("Method 'Range' of object '_Worksheet' failed");
  return *block;
}

// A block given relative to `origin`'s top-left cell.
CellBlock Relative(const CellBlock& origin, const CellBlock& block, const char* member) {
  // Address A1 stands for the origin's own first cell, hence the minus one. With an origin at B3,
  // the address B2 gives row 3 + 2 - 1 = 4 and column 2 + 2 - 1 = 3, which is C4. The sums are
  // made in 64 bits and narrowed after the limits have been applied.
  const Int64 top = Int64{origin.top} + block.top - 1, left = Int64{origin.left} + block.left - 1;
  Int64 bottom = Int64{origin.top} + block.bottom - 1, right = Int64{origin.left} + block.right - 1;
  // Whole rows stay whole rows, so the origin's column does not count: from B3, rows 2 to 3 become
  // rows 4 to 5. Where the shift runs past the end of the sheet they are cut to the last row, as
  // whole columns are to the last column.
  if (block.SpansAllColumns()) {
    return {static_cast<int>(std::min<Int64>(top, kMaxRows)), 1, static_cast<int>(std::min<Int64>(bottom, kMaxRows)),
            kMaxColumns};
  }
  if (block.SpansAllRows()) {
    return {1, static_cast<int>(std::min<Int64>(left, kMaxColumns)), kMaxRows,
            static_cast<int>(std::min<Int64>(right, kMaxColumns))};
  }
  // A block of cells is refused and not cut when it passes the edge. Top and left need no test, as
  // they do not exceed bottom and right.
  if (bottom > kMaxRows || right > kMaxColumns) throw EServerRefusal(String("Method '") + member + "' of object 'Range' failed");
  return {static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right)};
}

// Turns a failed conversion into the refusal a client expects for the named member; exceptions of
// other types pass through.
Integer IntArg(const Variant& v, const char* member) {
  try {
    return v.AsInteger();
  } catch (const EVariantError&) {
    throw EServerRefusal(String("Unable to get the ") + member + " property of the Range class");
  } catch (const EConvertError&) {
    throw EServerRefusal(String("Unable to get the ") + member + " property of the Range class");
  }
}

// The temporary ComPtr lets go once the Variant is built, so from then on the new range lives by
// the Variant's own reference.
Variant MakeRange(Range& range, const CellBlock& block, RangeView view = RangeView::Cells) {
  return AsVariant(Range::Make(range.Sheet(), block, view).Get());
}

// --- Rows and columns ---------------------------------------------------------------------

LineInfo* FindLine(std::map<int, LineInfo>& lines, int index) {
  auto it = lines.find(index);
  return it == lines.end() ? nullptr : &it->second;
}

}  // namespace

ComPtr<Range> Range::Make(Worksheet& sheet, const CellBlock& block, RangeView view) {
  return ComPtr<Range>(new Range(sheet, block, view));
}

ComPtr<RangePart> RangePart::Make(Range& range, Kind kind, int edge) {
  return ComPtr<RangePart>(new RangePart(range, kind, edge));
}

// Picks the member table a part answers with, so one class serves as Font, Interior, Borders and
// Border; a kind not named here is an edge.
const ClassInfo& RangePart::Class() const {
  switch (kind_) {
    case Kind::Font: return FontInfo();
    case Kind::Interior: return InteriorInfo();
    case Kind::Borders: return BordersInfo();
    default: return EdgeInfo();
  }
}

// For 10 pixels the estimate is 9.5 * 256 / 7 = 347.4, rounded up to 348 steps. These show
// trunc(9.516 + 0.5) = 10, while 347 steps show just 9, so the width is 348 / 256 = 1.359375. The
// 1e-9 taken off before rounding keeps a tiny floating-point excess over 10 from asking for 11
// pixels.
Double ColumnWidthForPixels(Double pixels) {
  // A width w shows trunc(w * 7 + 0.5) pixels of text between the padding; the narrowest w in
  // 1/256 steps that shows `pixels`.
  const Double need = std::ceil(pixels - 1e-9);
  // This solves the formula for the number of steps directly, with zero as the floor for very
  // small widths. The two loops then correct a rounding slip in either direction.
  Double steps = std::max(0.0, std::ceil((need - 0.5) * 256.0 / 7.0));
  while (std::trunc(steps * 7.0 / 256.0 + 0.5) < need) steps += 1;
  while (steps > 0 && std::trunc((steps - 1) * 7.0 / 256.0 + 0.5) >= need) steps -= 1;
  // 255 is also the largest width that ColumnWidthOf accepts.
  return std::min(255.0, steps / 256.0);
}

namespace {

// Fits each column of the range: to the displayed texts of the block's cells, or for
// whole columns to every cell of the column in use.
void AutoFit(Range& range) {
  const CellBlock& b = range.Block();
  if (range.View() == RangeView::Rows || b.SpansAllColumns()) {
    throw EServerRefusal("AutoFit method of Range class failed: fitting row heights is not supported");
  }
  // Plain cells are refused even when they form a column: A1:B5 cannot be fitted, but its Columns
  // can, and then the texts in those five rows alone count.
  if (range.View() != RangeView::Columns && !b.SpansAllRows()) {
    RefuseMethod("AutoFit", "only columns can be fitted");
  }
  SheetCells& data = range.Data();
  std::map<int, Double> widest;
  data.ForEachIn(b, [&](int r, int c, Cell& cell) {
    const WideString text = CellText(range, r, c, cell);
    if (text.empty()) return;
    const CellFormat& f = range.BookModel().formats[data.EffectiveFormat(r, c, &cell)];
    // Every indent level adds 9 to the measured width, so a text measuring 40 at level 2 needs 58.
    const Double px = MeasureCellText(text, f) + f.indentLevel * 9.0;
    Double& w = widest[c];
    w = std::max(w, px);
  });
  for (int c = b.left; c <= b.right; ++c) {
    auto it = widest.find(c);
    const Double width = it == widest.end() ? kStandardColumnWidth : ColumnWidthForPixels(it->second);
    // A column without any shown text goes back to the standard width. If it has no entry it
    // already reads as standard, so none is made for it.
    if (it == widest.end() && !FindLine(data.columns, c)) continue;
    data.columns[c].size = width;
  }
}

// A format member of the range: get reads the first cell's, put checks and sets every cell's.
#define KOVAR_RANGE_FORMAT(NAME, ID, TYPE, READ, CHECK, FIELD)                                       \
  Member {                                                                                           \
    NAME, ID, kGetPut, {}, TYPE, [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {   \
      Range& range = R(self);                                                                        \
      if (kind == kGet) {                                                                            \
        const CellFormat& f = ReadFormat(range);                                                     \
        return Variant(READ);                                                                        \
      }                                                                                              \
      const Variant& value = args.Value();                                                           \
      if (!(CHECK)) Refuse(NAME);                                                                    \
      EditFormat(range, [&value](CellFormat& f) { FIELD; });                                         \
      return Variant();                                                                              \
    }                                                                                                \
  }

// The same for the parts: the range they came from.
#define KOVAR_PART_FORMAT(NAME, ID, TYPE, CLS, READ, CHECK, FIELD)                                   \
  Member {                                                                                           \
    NAME, ID, kGetPut, {}, TYPE, [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {   \
      RangePart& part = Part(self);                                                                  \
      [[maybe_unused]] const size_t edge = static_cast<size_t>(part.Edge() - kFirstEdge);            \
      if (kind == kGet) {                                                                            \
        const CellFormat& f = ReadFormat(part.Owner());                                              \
        return Variant(READ);                                                                        \
      }                                                                                              \
      const Variant& value = args.Value();                                                           \
      if (!(CHECK)) Refuse(NAME, CLS);                                                               \
      EditFormat(part.Owner(), [=, &value](CellFormat& f) { FIELD; });                               \
      return Variant();                                                                              \
    }                                                                                                \
  }

bool IsColour(const Variant& v) {
  const Integer c = v.AsInteger();
  return c >= 0 && c <= 0xFFFFFF;
}

// The four special values all lie below -90, so they cannot be mistaken for an angle.
bool IsOrientation(Integer o) { return OneOf(o, {-4170, -4128, -4171, -4166}) || (o >= -90 && o <= 90); }

// Underline: True or 2 single, False or -4142 none, -4119 double; 0 when refused.
Integer UnderlineOf(const Variant& v) {
  if (v.VarType() == varBoolean) return v.AsBoolean() ? 2 : -4142;
  const Integer u = v.AsInteger();
  if (u == 2 || u == -1) return 2;
  if (u == 0 || u == -4142) return -4142;
  if (u == -4119) return -4119;
  // Zero is free to mean refusal, because no accepted input yields it: a put of 0 has already
  // become -4142 above.
  return 0;
}

}  // namespace

// The table is built on the first call and shared by all Font parts. Name takes 1 to 31 characters
// and Size anything above 0 up to 409, a test that NaN fails too. Underline accepts Booleans but
// is kept as a number, so True reads back as 2.
const ClassInfo& RangePart::FontInfo() {
  static const ClassInfo info{
      "Font",
      kFontIID,
      {
          KOVAR_PART_FORMAT("Name", kDispName, ArgType::String, "Font", f.fontName,
                            !value.AsString().empty() && value.AsString().size() <= 31, f.fontName = value.AsString()),
          KOVAR_PART_FORMAT("Size", kDispSize, ArgType::Double, "Font", f.fontSize,
                            value.AsDouble() > 0 && value.AsDouble() <= 409, f.fontSize = value.AsDouble()),
          KOVAR_PART_FORMAT("Color", kDispColor, ArgType::Integer, "Font", f.fontColor, IsColour(value),
                            f.fontColor = value.AsInteger()),
          KOVAR_PART_FORMAT("Bold", kDispBold, ArgType::Boolean, "Font", f.bold, true, f.bold = value.AsBoolean()),
          KOVAR_PART_FORMAT("Italic", kDispItalic, ArgType::Boolean, "Font", f.italic, true,
                            f.italic = value.AsBoolean()),
          KOVAR_PART_FORMAT("Underline", kDispUnderline, ArgType::Variant, "Font", f.underline, UnderlineOf(value) != 0,
                            f.underline = UnderlineOf(value)),
          KOVAR_PART_FORMAT("Strikethrough", kDispStrikethrough, ArgType::Boolean, "Font", f.strikethrough, true,
                            f.strikethrough = value.AsBoolean()),
      }};
  return info;
}

// Putting Color to a cell whose pattern is -4142 also sets the pattern to 1; another pattern is
// kept, and PatternColor leaves it alone. The comma expression stands in parentheses so that the
// macro takes both assignments as one argument.
const ClassInfo& RangePart::InteriorInfo() {
  static const ClassInfo info{
      "Interior",
      kInteriorIID,
      {
          KOVAR_PART_FORMAT("Color", kDispColor, ArgType::Integer, "Interior", f.interiorColor, IsColour(value),
                            (f.interiorColor = value.AsInteger(), f.pattern = f.pattern == -4142 ? 1 : f.pattern)),
          KOVAR_PART_FORMAT("Pattern", kDispPattern, ArgType::Integer, "Interior", f.pattern,
                            OneOf(value.AsInteger(), {-4105, 9, 16, -4121, 17, -4124, -4125, -4126, 18, 15, -4128, 13,
                                                      11, 14, 12, -4142, 10, 1, -4162, -4166}),
                            f.pattern = value.AsInteger()),
          KOVAR_PART_FORMAT("PatternColor", kDispPatternColor, ArgType::Integer, "Interior", f.patternColor,
                            IsColour(value), f.patternColor = value.AsInteger()),
      }};
  return info;
}

const ClassInfo& RangePart::BordersInfo() {
  // Shared by "_Default" and "Item", so indexing the Borders object directly and calling Item give
  // the same edge.
  auto item = [](ServerObject& self, DISPID, Word, const CallArgs& args) {
    const Integer edge = args.Int(0);
    // EdgeInfo's members index f.edges with the edge number less kFirstEdge and do not check it
    // again. This test keeps that index between 0 and kEdgeCount - 1.
    if (edge < kFirstEdge || edge >= kFirstEdge + kEdgeCount) {
      throw EServerRefusal("Unable to get the Item property of the Borders class");
    }
    return AsVariant(RangePart::Make(Part(self).Owner(), Kind::Edge, edge).Get());
  };
  static const ClassInfo info{"Borders",
                              kBordersIID,
                              {
                                  {"_Default", kDispDefault, kGet, {MemberParam{ArgType::Integer, false}},
                                   ArgType::Variant, item},
                                  {"Item", kDispItem, kGet, {MemberParam{ArgType::Integer, false}}, ArgType::Variant, item},
                                  {"Count", kDispCount, kGet, {}, ArgType::Variant,
                                   [](ServerObject&, DISPID, Word, const CallArgs&) { return Variant(Integer{kEdgeCount}); }},
                              }};
  return info;
}

// A put reaches the given edge of each cell in the block, not just of those at its rim. LineStyle
// and Weight are independent: putting one leaves the other as it was.
const ClassInfo& RangePart::EdgeInfo() {
  static const ClassInfo info{
      "Border",
      kBorderIID,
      {
          KOVAR_PART_FORMAT("LineStyle", kDispLineStyle, ArgType::Integer, "Border", f.edges[edge].lineStyle,
                            OneOf(value.AsInteger(), {1, -4115, 4, 5, -4118, -4119, -4142, 13}),
                            f.edges[edge].lineStyle = value.AsInteger()),
          KOVAR_PART_FORMAT("Weight", kDispWeight, ArgType::Integer, "Border", f.edges[edge].weight,
                            OneOf(value.AsInteger(), {1, 2, -4138, 4}), f.edges[edge].weight = value.AsInteger()),
      }};
  return info;
}

const ClassInfo& Outline::Info() {
  static const ClassInfo info{
      "Outline",
      kIID,
      {
          {"SummaryRow", kDispSummaryRow, kGetPut, {}, ArgType::Integer,
           [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
             // The setting lives in the sheet's data, so all outline objects of one sheet see the
             // same value.
             SheetCells& data = static_cast<Outline&>(self).Sheet().Model()->data;
             if (kind == kGet) return Variant(Integer{data.summaryRow});
             const Integer v = args.Value().AsInteger();
             if (v != 0 && v != 1) Refuse("SummaryRow", "Outline");
             data.summaryRow = v;
             return Variant();
           }},
      }};
  return info;
}

namespace {

// ---- cells and the ranges derived from a range ----

Variant AddressOf(ServerObject& self, DISPID, Word, const CallArgs& args) {
  // An omitted flag counts as True, which makes that part of the address absolute. A flag that
  // cannot be converted is reported as a type mismatch and not as a refusal by the Range class.
  auto flag = [&args](int i) {
    if (args.Omitted(i)) return true;
    try {
      return args[i].AsBoolean();
    } catch (const Exception&) {
      throw EServerFailure(DISP_E_TYPEMISMATCH);
    }
  };
  const bool rowAbs = flag(0), colAbs = flag(1);
  if (!args.Omitted(2) && IntArg(args[2], "Address") != 1) {
    throw EServerRefusal("Unable to get the Address property of the Range class: only the A1 style is supported");
  }
  return Variant(FormatAddress(R(self).Block(), rowAbs, colAbs));
}

// With two arguments, the block covering both is formed first and then moved as one. On a range
// starting at B3, "A1" and "B2" cover A1:B2, which becomes B3:C4.
Variant RangeWithin(ServerObject& self, DISPID, Word, const CallArgs& args) {
  Range& range = R(self);
  CellBlock block = BlockArgument(range.Sheet(), args[0]);
  if (!args.Omitted(1)) block = block.Union(BlockArgument(range.Sheet(), args[1]));
  return MakeRange(range, Relative(range.Block(), block, "Range"));
}

Variant ItemOf(ServerObject& self, DISPID, Word, const CallArgs& args) {
  Range& range = R(self);
  const CellBlock& b = range.Block();
  Int64 row, column;
  if (args.Omitted(1)) {
    // One index: cells counted row by row through the block.
    const Int64 n = IntArg(args[0], "Item") - 1;
    // Zero and negative indexes have to stop here. Division rounds toward zero, so in a block
    // three columns wide n = -1 would give row 1 and column 0, a cell to the left of the block.
    if (n < 0) throw EServerRefusal("Unable to get the Item property of the Range class");
    // In a block three columns wide index 5 gives n = 4, hence row 4 / 3 + 1 = 2 and column 4 % 3
    // + 1 = 2. An index past the last cell goes on in the rows below the block.
    row = n / b.ColumnCount() + 1;
    column = n % b.ColumnCount() + 1;
  } else {
    row = IntArg(args[0], "Item");
    const Variant& c = args[1];
    if (c.VarType() == varString || c.VarType() == varOleStr) column = ColumnOfLetters(c.AsString());
    else column = IntArg(c, "Item");
  }
  const Int64 r = b.top + row - 1, c = b.left + column - 1;
  // Only the sheet's edges limit the result. Row 0 is the row above the block and is accepted
  // where the sheet has one.
  if (r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns) {
    throw EServerRefusal("Unable to get the Item property of the Range class");
  }
  return MakeRange(range, {static_cast<int>(r), static_cast<int>(c), static_cast<int>(r), static_cast<int>(c)});
}

// Moves the block without changing its size, and refuses when any part would leave the sheet.
// Whole columns can therefore be moved sideways, but any row offset other than zero is refused for
// them, and likewise for whole rows with a column offset.
Variant OffsetOf(ServerObject& self, DISPID, Word, const CallArgs& args) {
  Range& range = R(self);
  const CellBlock& b = range.Block();
  const Int64 dr = args.Omitted(0) ? 0 : IntArg(args[0], "Offset");
  const Int64 dc = args.Omitted(1) ? 0 : IntArg(args[1], "Offset");
  const Int64 top = b.top + dr, bottom = b.bottom + dr, left = b.left + dc, right = b.right + dc;
  if (top < 1 || bottom > kMaxRows || left < 1 || right > kMaxColumns) {
    throw EServerRefusal("Unable to get the Offset property of the Range class");
  }
  return MakeRange(range,
                   {static_cast<int>(top), static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right)});
}

// The upper left cell stays where it is, and an omitted size keeps the present one. Sizes below 1
// are refused, so a range has at least one cell.
Variant ResizeOf(ServerObject& self, DISPID, Word, const CallArgs& args) {
  Range& range = R(self);
  const CellBlock& b = range.Block();
  const Int64 rows = args.Omitted(0) ? b.RowCount() : IntArg(args[0], "Resize");
  const Int64 cols = args.Omitted(1) ? b.ColumnCount() : IntArg(args[1], "Resize");
  if (rows < 1 || cols < 1 || b.top + rows - 1 > kMaxRows || b.left + cols - 1 > kMaxColumns) {
    throw EServerRefusal("Unable to get the Resize property of the Range class");
  }
  return MakeRange(range, {b.top, b.left, static_cast<int>(b.top + rows - 1), static_cast<int>(b.left + cols - 1)});
}

// What is counted depends on the view: a block of 3 rows and 2 columns counts 6, its Columns 2 and
// its Rows 3. The number of cells goes out as a Double, which holds larger counts than an Integer.
Variant CountOf(ServerObject& self, DISPID, Word, const CallArgs&) {
  Range& range = R(self);
  const CellBlock& b = range.Block();
  if (range.View() == RangeView::Columns) return Variant(Integer{b.ColumnCount()});
  if (range.View() == RangeView::Rows) return Variant(Integer{b.RowCount()});
  return Variant(static_cast<Double>(b.CellCount()));
}

Variant SheetOf(ServerObject& self, DISPID, Word, const CallArgs&) {
  return AsVariant(static_cast<IDispatch*>(&R(self).Sheet()));
}

std::vector<Member> CellMembers() {
  using P = MemberParam;
  // Cells, Columns and Rows give the same block under another view, which Count and AutoFit go by.
  // Cells thus leads back from a Columns or Rows range to one that counts single cells.
  return {
      {"Address", kDispAddress, kGet, WithOptional({}, 5), ArgType::Variant, AddressOf},
      {"Range", kDispRange, kGet, {P{ArgType::Variant, false}, P{ArgType::Variant, true}}, ArgType::Variant,
       RangeWithin},
      {"Item", kDispItem, kGet, {P{ArgType::Variant, false}, P{ArgType::Variant, true}}, ArgType::Variant, ItemOf},
      {"Cells", kDispCells, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) { return MakeRange(R(self), R(self).Block()); }},
      {"Offset", kDispOffset, kGet, WithOptional({}, 2), ArgType::Variant, OffsetOf},
      {"Resize", kDispResize, kGet, WithOptional({}, 2), ArgType::Variant, ResizeOf},
      {"EntireRow", kDispEntireRow, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) {
         const CellBlock& b = R(self).Block();
         return MakeRange(R(self), {b.top, 1, b.bottom, kMaxColumns}, RangeView::Rows);
       }},
      {"EntireColumn", kDispEntireColumn, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) {
         const CellBlock& b = R(self).Block();
         return MakeRange(R(self), {1, b.left, kMaxRows, b.right}, RangeView::Columns);
       }},
      {"Columns", kDispColumns, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) {
         return MakeRange(R(self), R(self).Block(), RangeView::Columns);
       }},
      {"Rows", kDispRows, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) {
         return MakeRange(R(self), R(self).Block(), RangeView::Rows);
       }},
      {"Row", kDispRow, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) { return Variant(Integer{R(self).Block().top}); }},
      {"Column", kDispColumn, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) { return Variant(Integer{R(self).Block().left}); }},
      {"Count", kDispCount, kGet, {}, ArgType::Variant, CountOf},
      {"Worksheet", kDispWorksheet, kGet, {}, ArgType::Variant, SheetOf},
      {"Parent", kDispParent, kGet, {}, ArgType::Variant, SheetOf},
  };
}

// ---- values ----

std::vector<Member> ValueMembers() {
  // Value and Formula differ in reading only. Their puts take the same path, so a text that
  // becomes a formula through one does so through the other as well.
  return {
      {"Value", kDispValue, kGetPut, WithOptional({}, 1), ArgType::Variant,
       [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
         if (kind == kGet) return ReadValues(R(self), false, "Value");
         WriteValue(R(self), args.Value(), "Value");
         return Variant();
       }},
      {"Formula", kDispFormula, kGetPut, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
         if (kind == kGet) return ReadValues(R(self), true, "Formula");
         WriteValue(R(self), args.Value(), "Formula");
         return Variant();
       }},
      {"Text", kDispText, kGet, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) { return ReadText(R(self)); }},
  };
}

// ---- formats, fonts, fills and borders ----

Variant NumberFormatOf(ServerObject& self, DISPID, Word kind, const CallArgs& args) {
  Range& range = R(self);
  if (kind == kGet) return Variant(NumberFormatText(ReadFormat(range), FormatSettings()));
  const String text = args.Value().AsString();
  // The text is tried out before any cell is changed. An unreadable one would otherwise sit in the
  // format table and come up when the cell is shown.
  if (text.empty() || !ReadNumberFormat(text)) Refuse("NumberFormat");
  EditFormat(range, [&text](CellFormat& f) {
    f.numberFormat = text;
    // A built-in date format and a format text exclude each other, so the old built-in number has
    // to go for the new text to stand alone.
    f.dateBuiltin = 0;
  });
  return Variant();
}

template <RangePart::Kind kKind>
Variant PartOf(ServerObject& self, DISPID, Word, const CallArgs&) {
  // Every get makes a new part tied to this range. Its members go back to the range's cells on
  // each call, so a part kept by the client still shows later changes.
  return AsVariant(RangePart::Make(R(self), kKind).Get());
}

std::vector<Member> FormatMembers() {
  return {
      {"NumberFormat", kDispNumberFormat, kGetPut, {}, ArgType::String, NumberFormatOf},
      {"Font", kDispFont, kGet, {}, ArgType::Variant, PartOf<RangePart::Kind::Font>},
      {"Interior", kDispInterior, kGet, {}, ArgType::Variant, PartOf<RangePart::Kind::Interior>},
      {"Borders", kDispBorders, kGet, {}, ArgType::Variant, PartOf<RangePart::Kind::Borders>},
      KOVAR_RANGE_FORMAT("HorizontalAlignment", kDispHorizontalAlignment, ArgType::Integer, f.horizontalAlignment,
                         OneOf(value.AsInteger(), {1, -4131, -4108, -4152, -4117, -4130, 7}),
                         f.horizontalAlignment = value.AsInteger()),
      KOVAR_RANGE_FORMAT("VerticalAlignment", kDispVerticalAlignment, ArgType::Integer, f.verticalAlignment,
                         OneOf(value.AsInteger(), {-4160, -4108, -4107, -4130, -4117}),
                         f.verticalAlignment = value.AsInteger()),
      KOVAR_RANGE_FORMAT("IndentLevel", kDispIndentLevel, ArgType::Integer, f.indentLevel,
                         value.AsInteger() >= 0 && value.AsInteger() <= 15, f.indentLevel = value.AsInteger()),
      KOVAR_RANGE_FORMAT("Orientation", kDispOrientation, ArgType::Integer, f.orientation,
                         IsOrientation(value.AsInteger()), f.orientation = value.AsInteger()),
      KOVAR_RANGE_FORMAT("ShrinkToFit", kDispShrinkToFit, ArgType::Boolean, f.shrinkToFit, true,
                         f.shrinkToFit = value.AsBoolean()),
      KOVAR_RANGE_FORMAT("WrapText", kDispWrapText, ArgType::Boolean, f.wrapText, true,
                         f.wrapText = value.AsBoolean()),
  };
}

// ---- rows and columns: sizes, outline levels, page breaks ----

Variant ColumnWidthOf(ServerObject& self, DISPID, Word kind, const CallArgs& args) {
  Range& range = R(self);
  const CellBlock& b = range.Block();
  std::map<int, LineInfo>& columns = range.Data().columns;
  if (kind == kGet) {
    LineInfo* line = FindLine(columns, b.left);
    // A size below zero means that none was set, as on an entry made for a format or an outline
    // level. Zero is a real width.
    return Variant(line && line->size >= 0 ? line->size : kStandardColumnWidth);
  }
  const Double w = args.Value().AsDouble();
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(w >= 0 && w <= 255)) Refuse("ColumnWidth");
  for (int c = b.left; c <= b.right; ++c) columns[c].size = w;
  return Variant();
}

Variant RowHeightOf(ServerObject& self, DISPID, Word kind, const CallArgs& args) {
  Range& range = R(self);
  const CellBlock& b = range.Block();
  std::map<int, LineInfo>& rows = range.Data().rows;
  if (kind == kGet) {
    LineInfo* line = FindLine(rows, b.top);
    return Variant(line && line->size >= 0 ? line->size : kStandardRowHeight);
  }
  const Double h = args.Value().AsDouble();
  if (!(h >= 0 && h <= 409)) Refuse("RowHeight");
  // Whole columns cover all rows, and a height put to them would make an entry for every row of
  // the sheet.
  if (b.SpansAllRows()) Refuse("RowHeight");
  for (int r = b.top; r <= b.bottom; ++r) rows[r].size = h;
  return Variant();
}

Variant OutlineLevelOf(ServerObject& self, DISPID, Word kind, const CallArgs& args) {
  Range& range = R(self);
  const CellBlock& b = range.Block();
  SheetCells& data = range.Data();
  // Whole columns work on the column entries, anything else on the rows. A get is thus possible on
  // plain cells too and gives the level of their first row.
  const bool columns = b.SpansAllRows() && !b.SpansAllColumns();
  auto& lines = columns ? data.columns : data.rows;
  const int first = columns ? b.left : b.top;
  if (kind == kGet) {
    LineInfo* line = FindLine(lines, first);
    // An entry may exist for a size or a format alone, so a level below 1 is read as 1, the same
    // as no entry.
    return Variant(Integer{line ? std::max(1, line->outlineLevel) : 1});
  }
  const Integer level = args.Value().AsInteger();
  // A put needs whole rows or whole columns. The entire sheet is both, which leaves open which of
  // the two is meant, so it is refused, as are levels outside 1 to 8.
  if (level < 1 || level > 8 || !(b.SpansAllRows() || b.SpansAllColumns()) ||
      (b.SpansAllRows() && b.SpansAllColumns())) {
    Refuse("OutlineLevel");
  }
  const int last = columns ? b.right : b.bottom;
  for (int i = first; i <= last; ++i) lines[i].outlineLevel = level;
  return Variant();
}

Variant PageBreakOf(ServerObject& self, DISPID, Word kind, const CallArgs& args) {
  Range& range = R(self);
  const int row = range.Block().top;
  std::map<int, LineInfo>& rows = range.Data().rows;
  if (kind == kGet) {
    LineInfo* line = FindLine(rows, row);
    return Variant(Integer{line && line->pageBreak ? -4135 : -4142});
  }
  const Integer v = args.Value().AsInteger();
  // Row 1 has no row before it to break from, so the put is accepted without effect.
  if (row == 1) return Variant();
  // -4142 takes the break away, and any other value sets it; a get then gives -4135 whatever value
  // was put. Removing looks the row up without making an entry for it.
  if (v == -4142) {
    if (LineInfo* line = FindLine(rows, row)) line->pageBreak = false;
  } else {
    rows[row].pageBreak = true;
  }
  return Variant();
}

std::vector<Member> LineMembers() {
  return {
      {"ColumnWidth", kDispColumnWidth, kGetPut, {}, ArgType::Double, ColumnWidthOf},
      {"RowHeight", kDispRowHeight, kGetPut, {}, ArgType::Double, RowHeightOf},
      {"OutlineLevel", kDispOutlineLevel, kGetPut, {}, ArgType::Integer, OutlineLevelOf},
      {"PageBreak", kDispPageBreak, kGetPut, {}, ArgType::Integer, PageBreakOf},
  };
}

// ---- methods ----

std::vector<Member> MethodMembers() {
  return {
      {"AutoFit", kDispAutoFit, DISPATCH_METHOD, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) {
         AutoFit(R(self));
         return Variant();
       }},
      {"Clear", kDispClearRange, DISPATCH_METHOD, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) {
         ClearBlock(R(self));
         return Variant();
       }},
      {"Select", kDispSelect, DISPATCH_METHOD, {}, ArgType::Variant,
       [](ServerObject& self, DISPID, Word, const CallArgs&) {
         Range& range = R(self);
         // Holds the range for the length of the call, because activating the sheet and firing the
         // event can run client code that releases its own reference.
         ComPtr<Range> keep(&range);
         range.Sheet().Book().ActivateSheet(range.Sheet().Model());
         // The range may have lost its sheet while ActivateSheet ran, so this has to be settled
         // before the sheet's data is used again.
         if (!range.Connected()) throw EServerFailure(RPC_E_DISCONNECTED);
         // As for a user's selection: a new selection is announced, the same one is not.
         if (range.Data().selection == range.Block()) return Variant();
         // Stored before the event is fired, so a listener sees the new selection. If it selects
         // the same block again, the test above ends that call and the event does not repeat.
         range.Data().selection = range.Block();
         range.Sheet().Book().App().Fire(
             kEventSheetSelectionChange,
             {AsVariant(static_cast<IDispatch*>(&range.Sheet())), AsVariant(static_cast<IDispatch*>(&range))});
         return Variant();
       }},
  };
}

// Puts the groups into one table in the order given. The elements of an initializer list are
// const, so the members are copied rather than moved, which happens just once for the static table
// in Range::Info.
std::vector<Member> Joined(std::initializer_list<std::vector<Member>> groups) {
  std::vector<Member> members;
  for (const auto& group : groups) members.insert(members.end(), group.begin(), group.end());
  return members;
}

}  // namespace

// The joined table is built on the first call and then kept for all ranges. A new member belongs
// in one of the five groups, or its group has to be added here.
const ClassInfo& Range::Info() {
  static const ClassInfo info{"Range", kIID,
                              Joined({CellMembers(), ValueMembers(), FormatMembers(), LineMembers(), MethodMembers()})};
  return info;
}
