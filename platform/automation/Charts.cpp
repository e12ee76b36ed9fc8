/*
 * Serves a sheet's embedded charts to automation callers through one member table per class. The
 * sheet's `charts` vector owns the ChartModels; ChartObject and Chart are views holding a plain
 * pointer to a model, which points back at them, so each side has to clear the other's pointer
 * when it goes. Calls run from ChartObjects (Item, Add) to a ChartObject and on to its Chart,
 * whose ChartWizard turns a source block into series. Input that is out of range is refused with
 * EServerRefusal.
 */
#include "platform/automation/Charts.h"

const IID ChartObjects::kIID = StringToGUID("{000208D0-0000-0000-C000-000000000046}");
const IID ChartObject::kIID = StringToGUID("{000208CF-0000-0000-C000-000000000046}");
const IID Chart::kIID = StringToGUID("{000208D6-0000-0000-C000-000000000046}");

// Callers may still hold views when the model goes. Disconnect clears their pointer, so
// Connected() turns false and their destructors don't write into the freed model.
ChartModel::~ChartModel() {
  if (objectView) objectView->Disconnect();
  if (chartView) chartView->Disconnect();
}

namespace {

// These casts are unchecked: each is right only in handlers listed in that class's own member
// table.
ChartObjects& Objects(ServerObject& self) { return static_cast<ChartObjects&>(self); }
ChartObject& Object(ServerObject& self) { return static_cast<ChartObject&>(self); }
Chart& TheChart(ServerObject& self) { return static_cast<Chart&>(self); }
Variant ChartVariant(IDispatch* p) { return Variant::FromDispatch(p); }

// Reads a place or size in points: sizes start at 0, places may be negative. The test is written
// as a negated range so that NaN, which fails every comparison, is refused too. `member` only goes
// into the message.
Double Points(const Variant& v, const char* member, bool size) {
  const Double d = v.AsDouble();
  if (!(d >= (size ? 0 : -169056) && d <= 169056)) {
    throw EServerRefusal(String("Unable to set the ") + member + " property of the ChartObject class");
  }
  return d;
}

// The series of a source block: down its columns when it has at least as many rows as
// columns, else along its rows; the first `categories` columns (rows) label the categories,
// the first `names` rows (columns) name the series.
std::vector<ChartSeries> SeriesOf(const String& sheet, const CellBlock& b, int categories, int names) {
  std::vector<ChartSeries> out;
  const bool byColumns = b.RowCount() >= b.ColumnCount();
  const int lines = byColumns ? b.ColumnCount() : b.RowCount();
  const int length = byColumns ? b.RowCount() : b.ColumnCount();
  // The labels would use up every line, or the names every cell of a line. The empty result is
  // what ChartWizard refuses.
  if (categories >= lines || names >= length) return out;
  // For rows 1 to 5 and columns 1 to 3 with one category column and one name row, this makes two
  // series: values in rows 2 to 5 of columns 2 and 3, names in row 1 of the same column, and
  // categories in rows 2 to 5 of column 1.
  for (int i = categories; i < lines; ++i) {
    ChartSeries s;
    s.sheet = sheet;
    if (byColumns) {
      const int c = b.left + i;
      s.values = {b.top + names, c, b.bottom, c};
      // With several label columns, only the last one, next to the values, is used; the others are
      // just skipped. The name rows and the layout along rows work the same way.
      if (categories > 0) s.categories = CellBlock{b.top + names, b.left + categories - 1, b.bottom, b.left + categories - 1};
      if (names > 0) s.name = CellBlock{b.top + names - 1, c, b.top + names - 1, c};
    } else {
      const int r = b.top + i;
      s.values = {r, b.left + names, r, b.right};
      if (categories > 0) s.categories = CellBlock{b.top + categories - 1, b.left + names, b.top + categories - 1, b.right};
      if (names > 0) s.name = CellBlock{r, b.left + names - 1, r, b.left + names - 1};
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Reads a label count, where an omitted argument means no labels. A negative count must not get
// through, as SeriesOf would then start outside the block.
int Count(const CallArgs& args, int i) {
  if (args.Omitted(i)) return 0;
  const Integer n = args.Int(i);
  if (n < 0 || n > 255) throw EServerRefusal("ChartWizard method of Chart class failed");
  return n;
}

}  // namespace

bool KnownChartType(Integer type) {
  switch (type) {
    case 1: case 58: case 4: case 5: case -4151: case -4169: case -4098: case 61: case -4101: case -4102:
    case -4100: case -4120: case 51: case 52: case 57: case 76: case 74:
      return true;
    default:
      return false;
  }
}

// A name goes unquoted only if it is made of ASCII letters, digits, '_' and '.', and doesn't start
// with a digit. An empty name is quoted as well. An apostrophe inside is doubled: Year's becomes
// 'Year''s'.
String QuotedSheetName(const String& name) {
  bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) plain = false;
  }
  if (plain) return name;
  String quoted = "'";
  for (char c : name) quoted += c == '\'' ? String("''") : String(1, c);
  return quoted + "'";
}

// A model has at most one ChartObject view at a time, so repeated calls answer the same object
// while it lives. The constructor enters the new view in the model, and the destructor takes it
// out again.
ComPtr<ChartObject> ChartObject::ViewOf(Worksheet& sheet, ChartModel* model) {
  if (model->objectView) return ComPtr<ChartObject>(model->objectView);
  return ComPtr<ChartObject>(new ChartObject(sheet, model));
}

// Works as ChartObject::ViewOf does, with the model's separate `chartView` pointer.
ComPtr<Chart> Chart::ViewOf(Worksheet& sheet, ChartModel* model) {
  if (model->chartView) return ComPtr<Chart>(model->chartView);
  return ComPtr<Chart>(new Chart(sheet, model));
}

// The table is built once, on the first call, and shared by all instances. Its handlers therefore
// get the object as `self` and capture nothing.
const ClassInfo& ChartObjects::Info() {
  using P = MemberParam;
  static const ClassInfo info{
      "ChartObjects",
      kIID,
      {
          ServerObject::NewEnumMember(),
          ServerObject::CountMember<[](ServerObject& self) { return Objects(self).Sheet().Model()->charts.size(); }>(
              kDispCount),
          {"Item", kDispItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {P{ArgType::Integer, false}}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             Worksheet& sheet = Objects(self).Sheet();
             auto& charts = sheet.Model()->charts;
             // The pointer is borrowed; the vector goes on owning the model.
             ChartModel* chart = charts[ServerObject::ItemPlace(args.Int(0), charts.size())].get();
             return ChartVariant(ChartObject::ViewOf(sheet, chart).Get());
           }},
          {"Add", kDispAdd, DISPATCH_METHOD,
           {P{ArgType::Double, false}, P{ArgType::Double, false}, P{ArgType::Double, false}, P{ArgType::Double, false}},
           ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             Worksheet& sheet = Objects(self).Sheet();
             auto chart = std::make_unique<ChartModel>();
             // All four values are checked before the model joins the sheet, so a refused one
             // leaves the collection as it was.
             chart->left = Points(args[0], "Left", false);
             chart->top = Points(args[1], "Top", false);
             chart->width = Points(args[2], "Width", true);
             chart->height = Points(args[3], "Height", true);
             sheet.Model()->charts.push_back(std::move(chart));
             // `chart` is empty after the move, so the view is made from the vector's last
             // element.
             return ChartVariant(ChartObject::ViewOf(sheet, sheet.Model()->charts.back().get()).Get());
           }},
      }};
  return info;
}

const ClassInfo& ChartObject::Info() {
  constexpr Word kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
  // One handler serves all four place members, and the member id picks the field.
  auto place = [](ServerObject& self, DISPID id, Word kind, const CallArgs& args) {
    ChartModel& m = *Object(self).Model();
    Double& field = id == kDispLeft ? m.left : id == kDispTop ? m.top : id == kDispWidth ? m.width : m.height;
    if (kind == DISPATCH_PROPERTYGET) return Variant(field);
    const char* name = id == kDispLeft ? "Left" : id == kDispTop ? "Top" : id == kDispWidth ? "Width" : "Height";
    // Points throws before the assignment, so a refused value leaves the old one in place.
    field = Points(args.Value(), name, id == kDispWidth || id == kDispHeight);
    return Variant();
  };
  static const ClassInfo info{
      "ChartObject",
      kIID,
      {
          {"Chart", kDispChart, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             // Both views share one model, so the Chart can find its way back through Parent.
             return ChartVariant(Chart::ViewOf(Object(self).Sheet(), Object(self).Model()).Get());
           }},
          {"Left", kDispLeft, kGetPut, {}, ArgType::Double, place},
          {"Top", kDispTop, kGetPut, {}, ArgType::Double, place},
          {"Width", kDispWidth, kGetPut, {}, ArgType::Double, place},
          {"Height", kDispHeight, kGetPut, {}, ArgType::Double, place},
          {"Activate", kDispActivate, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             Worksheet& sheet = Object(self).Sheet();
             // Activates the sheet that holds the chart; the chart itself keeps no active state
             // here.
             sheet.Book().ActivateSheet(sheet.Model());
             return Variant();
           }},
          {"Delete", kDispDelete, DISPATCH_METHOD, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             // Holds this object until the handler ends, even if nobody else keeps it while the
             // model is being destroyed.
             ComPtr<ChartObject> keep(&Object(self));
             auto& charts = Object(self).Sheet().Model()->charts;
             for (auto it = charts.begin(); it != charts.end(); ++it) {
               if (it->get() == Object(self).Model()) {
                 charts.erase(it);  // disconnects the views
                 // Needed, not just quicker: the erase makes `it` invalid, and Model() is null
                 // from then on.
                 break;
               }
             }
             return Variant();
           }},
      }};
  return info;
}

const ClassInfo& Chart::Info() {
  static const ClassInfo info{
      "Chart",
      kIID,
      {
          {"ChartType", kDispChartType, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, ArgType::Integer,
           [](ServerObject& self, DISPID, Word kind, const CallArgs& args) {
             ChartModel& m = *TheChart(self).Model();
             if (kind == DISPATCH_PROPERTYGET) return Variant(m.type);
             const Integer type = args.Value().AsInteger();
             // Thrown before the assignment, so the chart keeps its former type.
             if (!KnownChartType(type)) throw EServerRefusal("Unable to set the ChartType property of the Chart class");
             m.type = type;
             return Variant();
           }},
          {"ChartWizard", kDispChartWizard, DISPATCH_METHOD, WithOptional({}, 11), ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs& args) {
             ChartModel& m = *TheChart(self).Model();
             // Without a source the present series stay, so a call can change the legend alone.
             if (!args.Omitted(0)) {
               const Variant& v = args[0];
               // A value that is no object gives an empty pointer, which the test below refuses.
               auto source = (v.VarType() == varDispatch || v.VarType() == varUnknown) ? ServerCast<Range>(v.AsUnknown())
                                                                                       : ComPtr<Range>();
               // The source may lie on another sheet, but only of the same workbook. Blocks
               // spanning all rows or all columns are refused, so a series has a bounded range.
               if (!source || !source->Connected() || &source->Sheet().Book() != &TheChart(self).Sheet().Book() ||
                   source->Block().SpansAllRows() || source->Block().SpansAllColumns()) {
                 throw EServerRefusal("ChartWizard method of Chart class failed: the source is not a block of this workbook");
               }
               const int categories = Count(args, 4), names = Count(args, 5);
               // The series carry the name of the source's sheet, which need not be the sheet the
               // chart sits on.
               auto series = SeriesOf(source->Sheet().Model()->name, source->Block(), categories, names);
               if (series.empty()) throw EServerRefusal("ChartWizard method of Chart class failed: the source holds no series");
               // The new series replace the old ones as a whole, and only after the source and
               // both counts have passed.
               m.series = std::move(series);
             }
             // An omitted argument leaves the legend as it was, rather than turning it off.
             if (!args.Omitted(6)) m.hasLegend = args.Bool(6);
             return Variant();
           }},
          {"Parent", kDispParent, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
           [](ServerObject& self, DISPID, Word, const CallArgs&) {
             // Answers the ChartObject of the same model, making a new view if the earlier one has
             // been released.
             return ChartVariant(ChartObject::ViewOf(TheChart(self).Sheet(), TheChart(self).Model()).Get());
           }},
      }};
  return info;
}
