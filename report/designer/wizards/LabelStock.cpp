// The shipped label stock: one table of rows in set order, each set a stretch of it.
// Row: type, stock, label width, label height, paper width, paper height, top, bottom, left and
// right margin, orientation, gap, units, column count, column positions (inches, "." decimals).
#include <iterator>

#include "report/designer/wizards/LabelSets.h"

namespace {

const char* const kStock[] = {
    // Standard sets, laser and ink-jet.
    "Address,2160 - Mini,2.63,1,4.5,5,0.5,0,0.81,0,0,0,1,0",
    "Address,5160,2.63,1,8.5,11,0.5,0.25,0.19,0,0,0,1,3,0.19,2.94,5.69",
    "Full Sheet,5165,8.5,11,8.5,11,0,0,0,0,0,0,1,1,0",
    "Note Card,5315,5,3.75,11,8.5,0.25,0,0.25,0,1,0.5,1,2,0.25,5.75",
    // Standard sets, dot matrix (continuous stock).
    "Address,4010,3.5,0.94,4.25,1,0,0,0.38,0,0,0.06,1,0",
};

constexpr int kStdLaserJetFirst = 0, kStdLaserJetCount = 4;
constexpr int kStdDotMatrixFirst = kStdLaserJetFirst + kStdLaserJetCount, kStdDotMatrixCount = 1;
constexpr int kA4A5First = kStdDotMatrixFirst + kStdDotMatrixCount, kA4A5Count = 0;
constexpr int kUKFirst = kA4A5First + kA4A5Count, kUKCount = 0;
constexpr int kFranceFirst = kUKFirst + kUKCount, kFranceCount = 0;
static_assert(kFranceFirst + kFranceCount == static_cast<int>(std::size(kStock)), "every row in one set");

}  // namespace

TppLabelRows ppAveryStdLaserJetRows() { return {kStock + kStdLaserJetFirst, kStdLaserJetCount}; }
TppLabelRows ppAveryStdDotMatrixRows() { return {kStock + kStdDotMatrixFirst, kStdDotMatrixCount}; }
TppLabelRows ppAveryA4A5LaserJetRows() { return {kStock + kA4A5First, kA4A5Count}; }
TppLabelRows ppAveryUKDotMatrixRows() { return {kStock + kUKFirst, kUKCount}; }
TppLabelRows ppAveryFranceDotMatrixRows() { return {kStock + kFranceFirst, kFranceCount}; }
