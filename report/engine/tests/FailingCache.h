// A page-state cache manager whose streams can be told to fail: memory streams raise on
// writing, file streams write nothing (a full disk).
#pragma once

#include <memory>
#include <new>

#include "platform/runtime/Streams.h"
#include "report/engine/Cache.h"

// A memory stream that raises on writing once told to.
class TFailingMemoryStream : public TMemoryStream {
  KOVAR_CLASS(TFailingMemoryStream, TMemoryStream)

  explicit TFailingMemoryStream(const bool& fail) : fail_(fail) {}
  Integer Write(const void* buffer, Integer count) override {
    if (fail_) throw std::bad_alloc();
    return TMemoryStream::Write(buffer, count);
  }

 private:
  const bool& fail_;
};

class TFailingFileStream : public TFileStream {
  KOVAR_CLASS(TFailingFileStream, TFileStream)

  TFailingFileStream(const String& name, const bool& fail)
      : TFileStream(name, static_cast<Word>(fmCreate | fmShareDenyWrite)), fail_(fail) {}
  Integer Write(const void* buffer, Integer count) override {
    if (fail_) return 0;  // a full disk: nothing written, WriteBuffer raises
    return TFileStream::Write(buffer, count);
  }

 private:
  const bool& fail_;
};

class TFailingCacheManager : public TppCacheManager {
  KOVAR_CLASS(TFailingCacheManager, TppCacheManager)

  explicit TFailingCacheManager(TComponent* aReport) : TppCacheManager(aReport) {}

  bool memoryFails = false;
  bool filesFail = false;

 protected:
  std::unique_ptr<TStream> CreateMemoryStream() override { return std::make_unique<TFailingMemoryStream>(memoryFails); }
  std::unique_ptr<TStream> CreateFileStream(const String& aFileName) override {
    return std::make_unique<TFailingFileStream>(aFileName, filesFail);
  }
};
