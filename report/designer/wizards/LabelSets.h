// Label stock sets: built-in tables of commercial label stock, one text row per stock
// (`LabelStock.cpp`, one table with each set a stretch of it), the parse of a row into a label
// definition and its application to a report (page, margins, one label per detail band, label
// columns). A set is used only as a class: each concrete set has one shared instance
// (`ppLabelSetClass`), and the registry and the wizard pass that instance around as the set's class
// reference, lists carrying it as an entry's object.
#pragma once

#include <array>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Types.h"

class TppBandedReport;

// One stock parsed from a set row; lengths in `Units`.
struct TppLabelDefinition {
  static constexpr int kMaxColumns = 11;
  String SetName;
  bool DotMatrix = false;
  String LabelType;
  String StockName;
  Single LabelWidth = 0, LabelHeight = 0, PaperWidth = 0, PaperHeight = 0;
  Single TopMargin = 0, BottomMargin = 0, LeftMargin = 0, RightMargin = 0;
  Byte Orientation = 0;  // 0 portrait, 1 landscape
  Single Gap = 0;        // below each label
  Byte Units = 0;        // a TppUnitType value
  Integer ColumnCount = 0;
  std::array<Single, kMaxColumns> ColumnPositions{};
};

class TppLabelSet : public TObject {
  KOVAR_CLASS(TppLabelSet, TObject)

  // The row of stock `index` (0-based).
  virtual String GetLabelText(int index) const {
    (void)index;
    return String();
  }
  virtual String GetProductName() const { return String(); }
  virtual bool IsDotMatrix() const { return false; }
  // The rows shipped: the table holds the five stocks whose numbers are settled (2160 - Mini, 5160,
  // 5165, 5315 and the continuous 4010); the rest of the catalogue's rows are still to be added
  // from the maker's published sheets.
  virtual int GetLabelCount() const { return 0; }

  // Field 1, " - ", field 0: "5160 - Address".
  String GetLabelDescription(int index) const;
  // Parses the row with "." decimals whatever the user's settings. A row that does not hold
  // a stock raises EDesignError naming the set, the row and the reason; `definition` is then
  // left as it was.
  // Its own format settings, never the process-wide ones, which other threads may be reading. A row
  // does not hold a stock with too few fields, a column count outside 0 to 11, fewer positions than
  // its count, a field that is not a number, orientation other than 0 or 1, or unknown units.
  void GetLabelDefinition(int index, TppLabelDefinition& definition) const;
  // Page, margins, detail band, columns; header and footer bands freed.
  static void ApplyToReport(const TppLabelDefinition& definition, TppBandedReport* report);
};
using TppLabelSetClass = const TppLabelSet*;

class TppLaserJetLabels : public TppLabelSet {
  KOVAR_CLASS(TppLaserJetLabels, TppLabelSet)
  bool IsDotMatrix() const override { return false; }
};

class TppDotMatrixLabels : public TppLabelSet {
  KOVAR_CLASS(TppDotMatrixLabels, TppLabelSet)
  bool IsDotMatrix() const override { return true; }
};

// The rows of a shipped set, a stretch of the shared stock table.
struct TppLabelRows {
  const char* const* Rows;
  int Count;
};
TppLabelRows ppAveryStdLaserJetRows();
TppLabelRows ppAveryStdDotMatrixRows();
TppLabelRows ppAveryA4A5LaserJetRows();
TppLabelRows ppAveryUKDotMatrixRows();
TppLabelRows ppAveryFranceDotMatrixRows();

#define KOVAR_LABEL_SET(Name, Base, Product, RowsOf)                                                       \
  class Name : public Base {                                                                               \
    KOVAR_CLASS(Name, Base)                                                                                \
    String GetLabelText(int index) const override {                                                        \
      const TppLabelRows rows = RowsOf();                                                                  \
      return index >= 0 && index < rows.Count ? String(rows.Rows[index]) : String();                       \
    }                                                                                                      \
    String GetProductName() const override { return Product; }                                             \
    int GetLabelCount() const override { return RowsOf().Count; }                                          \
  }
KOVAR_LABEL_SET(TppAveryStdLaserJetLabels, TppLaserJetLabels, "Avery Standard", ppAveryStdLaserJetRows);
KOVAR_LABEL_SET(TppAveryStdDotMatrixLabels, TppDotMatrixLabels, "Avery Standard", ppAveryStdDotMatrixRows);
KOVAR_LABEL_SET(TppAveryA4A5LaserJetLabels, TppLaserJetLabels, "Avery A4 and A5 sizes", ppAveryA4A5LaserJetRows);
KOVAR_LABEL_SET(TppAveryUKDotMatrixLabels, TppDotMatrixLabels, "Avery International (UK)", ppAveryUKDotMatrixRows);
KOVAR_LABEL_SET(TppAveryFranceDotMatrixLabels, TppDotMatrixLabels, "Avery International (France)",
                ppAveryFranceDotMatrixRows);
#undef KOVAR_LABEL_SET

// The one instance of a set class, its class reference.
template <class T>
TppLabelSetClass ppLabelSetClass() {
  static const T instance;
  return &instance;
}

// The registry, in registration order; a class is listed once.
void ppRegisterLabelSet(TppLabelSetClass aSet);
void ppUnregisterLabelSet(TppLabelSetClass aSet);
// The product names of the registered sets of that printer kind, each with its set as object.
void ppGetLabelProducts(bool aDotMatrix, TStrings* aList);
// The descriptions of the rows of the named product of that printer kind (name compared
// without case), item position = row index; empty when there is no such product.
void ppGetLabels(const String& aProductName, bool aDotMatrix, TStrings* aList);

// The shipped sets, in the designer library's start-up and shutdown.
// In the order A4/A5, UK, France, Standard dot matrix, Standard laser.
void RegisterLabelSets();
void UnregisterLabelSets();
