// TppFileDevice: the base of every device that writes a file (text files, archives,
// exports). It owns the output file of a job and keeps the cancel dialog's status text up
// to date.
//
// File devices own one output file per job: the delimited and fixed-length records of saved texts
// (report/foundation/TextFileDevice.h), the character grid of each page
// (report/foundation/ReportTextFileDevice.h), and archives (report/foundation/ArchiveDevice.h): an
// index of 32-bit little-endian entries followed by one component stream per page. An archive is
// written under a passing name and renamed when complete, so a failed or cancelled job leaves
// nothing that looks like an archive. The reader (report/foundation/ArchiveReader.h) checks the
// header against the file's size and lets a page stream name only a page at its root, draw commands
// on the page and outline nodes below the outline command or a node (TReader::OnFindComponentClass,
// judged by TReader::Parent), so an archive cannot make any other class nor put a class where
// another is expected. The outline a report puts on its pages is a draw command carrying a node
// tree as its children (report/foundation/OutlineDrawCommand.h); archives keep it on the last page
// only. Scripts reach the tree's nodes through TraTppTreeNodeRTTI
// (report/foundation/OutlineTreeRtti.h).
#pragma once

#include <memory>

#include "platform/runtime/Streams.h"
#include "report/foundation/Device.h"

class TppFileDevice : public TppDevice {
  KOVAR_CLASS(TppFileDevice, TppDevice)

  explicit TppFileDevice(TComponent* aOwner);
  ~TppFileDevice() override;

  // The extension, save-dialog filter and description a device class offers; empty here.
  static String DefaultExt() { return String(); }
  static String DefaultExtFilter() { return String(); }
  static String DeviceDescription(Integer aLanguageIndex) {
    (void)aLanguageIndex;
    return String();
  }

  // Then, when CreateFile is set, creates the output file anew (EPrintError "Unable to
  // open file: <filename>." when it cannot be made).
  void StartJob() override;
  // Then closes the output file.
  void EndJob() override;

  // Writes the bytes; a short write raises EWriteError "Cannot write the file "<FileName>":
  // <cause>" (RaiseWriteError).
  void Write(const void* aBuffer, Integer aCount);
  void WriteText(const String& aText) { Write(aText.data(), static_cast<Integer>(aText.size())); }
  // The job's status text, shown by the cancel dialog: the page being printed, or
  // "Accessing data..." without a page.
  void UpdateStatus(TppPage* aPage);

  bool CreateFile() const { return createFile_; }
  void SetCreateFile(bool value) { createFile_ = value; }
  const String& FileName() const { return fileName_; }
  // Ignored while busy.
  void SetFileName(const String& value);
  TStream* Stream() const { return stream_.get(); }

 protected:
  // Ends a job still writing, while the device is whole.
  void BeforeDestruction() override;
  // The file the job's stream is created on; FileName unless a device writes elsewhere
  // first.
  virtual String OutputFileName() const { return fileName_; }
  void FreeStream() { stream_.reset(); }
  // A write of the job's file that fell short, said with the chosen name (the file may be
  // written under another) and the cause in the words of a text file's error: EWriteError
  // "Cannot write the file "<FileName>": Disk full". 0 stands for an unknown cause.
  [[noreturn]] void RaiseWriteError(int aOsError) const;

 private:
  bool createFile_ = true;
  String fileName_;
  std::unique_ptr<TFileStream> stream_;
};
