// An object that counts its own destruction, for checking which list frees what it holds.
#pragma once

#include "platform/runtime/ObjectBase.h"

class Counted : public TObject {
 public:
  explicit Counted(int& freed) : freed_(freed) {}
  ~Counted() override { ++freed_; }

 private:
  int& freed_;
};
