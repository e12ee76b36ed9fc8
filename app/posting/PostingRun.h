// IPostingRun: what a caller asks of a posting run: to run once, to check the claims against what
// payroll paid, and whether the run wrote error rows instead of a journal. The GL data module
// (TDataGL1, DataGL1.h) answers it; its passes and their state are its own.
#pragma once

class IPostingRun {
 public:
  // Runs the passes; a stop raises with the posting's message, GLCOST left as it was.
  virtual void ComputeGLCost() = 0;
  // Lists the claims that differ from what payroll paid (MEDICAL on).
  virtual void CheckMedicalTally() = 0;
  // Whether the last run wrote error rows instead of a journal.
  virtual bool ErrorRowsWritten() const = 0;

 protected:
  ~IPostingRun() = default;
};
