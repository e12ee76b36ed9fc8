// TppArchiveDevice ("ArchiveFile"): writes the pages a report publishes to an archive file
// (".raf") from which the archive reader publishes them again. Layout, all integers 32-bit
// little-endian: DataStart (4 + 8 x pages), then per page {offset of its stream from
// DataStart, AbsolutePageNo as written}, then the page streams back to back. The pages are
// collected in a temporary file and the archive is written under a passing name, renamed
// to FileName only once complete; a failed or cancelled job leaves no archive behind.
#pragma once

#include <memory>

#include "report/foundation/FileDevice.h"

class TppArchiveDevice : public TppFileDevice {
  KOVAR_CLASS(TppArchiveDevice, TppFileDevice)

  explicit TppArchiveDevice(TComponent* aOwner);

  static String DeviceName() { return "ArchiveFile"; }
  static String DefaultExt() { return "raf"; }
  static String DefaultExtFilter() { return "Archive files|*.RAF|All files|*.*"; }
  static String DeviceDescription(Integer aLanguageIndex);

  // Also creates the temporary file ("arc" in the temporary folder).
  void StartJob() override;
  // Completes the archive: header, index, pages; then renames it to FileName.
  void EndJob() override;
  // Discards what was written.
  void CancelJob() override;
  void ReceivePage(TppPage* aPage) override;
  // One index entry and one page stream. Only the last page keeps its outline command
  // while SingleOutline is set. A write error discards the job and propagates.
  void WritePage(TppPage* aPage);

  bool SingleOutline() const { return singleOutline_; }
  void SetSingleOutline(bool value) { singleOutline_ = value; }
  const String& TempFileName() const { return tempFileName_; }
  TStream* TempStream() const { return tempStream_.get(); }

 protected:
  String OutputFileName() const override { return partialFileName_; }

 private:
  // Frees both streams and removes the temporary and the partly written file.
  void Discard();

  std::unique_ptr<TFileStream> tempStream_;
  String tempFileName_;
  String partialFileName_;
  bool singleOutline_ = true;
};
