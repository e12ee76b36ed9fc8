// The detail band's engines. TppDetailBandEngine repeats the band per record (BandsPerRecord
// times each), ends the page after PrintCount bands and stops a report without data after one
// band with AutoStop. TppVerticalBandEngine fills columns down the page, the page engine
// moving from column to column; TppHorizontalBandEngine fills rows across the columns and
// prints each column's header and footer band itself.
#pragma once

#include "report/engine/BandEngine.h"

class TppColumnFooterBand;
class TppColumnHeaderBand;
class TppDetailBand;
class TppEngine;

class TppDetailBandEngine : public TppBandEngine {
  KOVAR_CLASS(TppDetailBandEngine, TppBandEngine)

  explicit TppDetailBandEngine(TComponent* AOwner = nullptr) : TppBandEngine(AOwner) {}

  TppDetailBand* DetailBand() const { return detailBand_; }
  // Only a detail band: anything else raises EDozudoDeduzuvError.
  void SetBand(TppBand* aBand) override;
  void InitForGeneration() override;
  // How often the current record has printed so far.
  Integer BandsPerRecordCount() const { return bandsPerRecordCount_; }
  void SetBandsPerRecordCount(Integer value) { bandsPerRecordCount_ = value; }

 protected:
  void CheckPrintPosition() override;
  void StartCycle() override;
  void GenerationStarting() override;
  void GenerationFinished() override;
  void EndCycle() override;
  TppEngine* PageEngine() const { return LayoutEngine(); }

 private:
  TppDetailBand* detailBand_ = nullptr;
  Integer bandsPerRecordCount_ = 1;
};

// Top to bottom: the base steps; the page engine moves to the next column.
class TppVerticalBandEngine : public TppDetailBandEngine {
  KOVAR_CLASS(TppVerticalBandEngine, TppDetailBandEngine)

  explicit TppVerticalBandEngine(TComponent* AOwner = nullptr) : TppDetailBandEngine(AOwner) {}
};

// Left to right, with two or more columns: a static band placed column by column along a row.
class TppHorizontalBandEngine : public TppDetailBandEngine {
  KOVAR_CLASS(TppHorizontalBandEngine, TppDetailBandEngine)

  explicit TppHorizontalBandEngine(TComponent* AOwner = nullptr) : TppDetailBandEngine(AOwner) {}

  // The left edge current when generation started.
  Integer StartLeft() const { return startLeft_; }
  // The left edge of a column counted from 0: from the report's column positions, else the
  // left margin plus that many column widths. A missing or unreadable position stops the run.
  Integer GetColumnLeft(Integer aColumn);
  // Prints the column footer of every column that has none yet on this page.
  void CompleteColumns() override;
  // Without the report's column header or footer band, that band's output is skipped.
  void PrintColumnHeader();
  void PrintColumnFooter();

 protected:
  void PrepareGeneration() override;
  void StartCycle() override;
  void ComputeSpace() override;
  void GenerationFinished() override;
  void UpdatePrintPosition() override;
  void EndGenerate() override;

 private:
  TppColumnHeaderBand* ColumnHeaderBand() const;
  TppColumnFooterBand* ColumnFooterBand() const;
  Integer Columns() const;

  Integer startLeft_ = 0;
};
