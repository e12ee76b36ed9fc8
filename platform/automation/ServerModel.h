// The spreadsheet server's own state, owned down from the application: workbooks own their
// sheets. The automation objects are views onto it; each model item remembers the one view it
// has (so every call that yields it gives the same reference), and a view whose item is gone
// answers as disconnected.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/automation/CellFormat.h"
#include "platform/automation/SheetData.h"
#include "platform/runtime/Types.h"

class Workbook;
class Worksheets;
class Worksheet;
class Window;
class Hyperlink;
class ChartObject;
class Chart;

// One data series of a chart: its values, categories and name as blocks of a sheet.
struct ChartSeries {
  String sheet;  // the sheet the blocks are on
  CellBlock values;
  std::optional<CellBlock> categories;
  std::optional<CellBlock> name;
};

// An embedded chart: its place in points, its type and series.
struct ChartModel {
  Double left = 0;
  Double top = 0;
  Double width = 0;
  Double height = 0;
  Integer type = 51;  // clustered columns
  bool hasLegend = true;
  std::vector<ChartSeries> series;
  ChartObject* objectView = nullptr;
  Chart* chartView = nullptr;
  ChartModel() = default;
  ChartModel(const ChartModel&) = delete;
  ChartModel& operator=(const ChartModel&) = delete;
  ~ChartModel();  // disconnects its views
};

// A hyperlink on a block of a sheet: an external address, a location in the workbook, or both.
struct LinkModel {
  CellBlock anchor;
  String address;
  String subAddress;
  String screenTip;
  Hyperlink* view = nullptr;
  LinkModel() = default;
  LinkModel(const LinkModel&) = delete;
  LinkModel& operator=(const LinkModel&) = delete;
  ~LinkModel();  // disconnects its view
};

struct SheetModel {
  String name;
  Worksheet* view = nullptr;
  SheetCells data;
  std::vector<std::unique_ptr<LinkModel>> links;
  std::vector<std::unique_ptr<ChartModel>> charts;
};

struct WorkbookModel {
  String name;
  String fullName;
  std::vector<std::unique_ptr<SheetModel>> sheets;
  SheetModel* activeSheet = nullptr;
  int sheetCounter = 0;  // new sheets are numbered above it
  FormatTable formats;
  UInt64 stamp = 1;  // raised by every change of a cell; formula results are checked against it
  Workbook* view = nullptr;
  Worksheets* sheetsView = nullptr;
  Window* windowView = nullptr;

  int IndexOf(const SheetModel* sheet) const;  // 0-based; -1 when absent
  SheetModel* FindSheet(const String& name) const;  // ignoring case
};
