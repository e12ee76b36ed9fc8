#include "platform/automation/CellNodePool.h"

#include <mutex>
#include <new>

namespace {

struct Reserve {
  std::mutex lock;
  std::size_t blockBytes = 0;  // the one block size held; a store of another size starts afresh
  std::vector<unsigned char*> blocks;
};

// Never destroyed: a sheet that outlives the statics (one held by another static) still gives
// its blocks back at exit. What it holds stays reachable.
Reserve& TheReserve() {
  static Reserve* reserve = new Reserve;
  return *reserve;
}

}  // namespace

namespace CellBlockReserve {

unsigned char* Take(std::size_t bytes) {
  Reserve& r = TheReserve();
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.blocks.empty() || r.blockBytes != bytes) return nullptr;
  unsigned char* block = r.blocks.back();
  r.blocks.pop_back();
  return block;
}

void Give(unsigned char* block, std::size_t bytes) noexcept {
  Reserve& r = TheReserve();
  {
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.blocks.empty()) r.blockBytes = bytes;
    if (r.blockBytes == bytes && (r.blocks.size() + 1) * bytes <= kMaxBytes) {
      try {
        r.blocks.push_back(block);
        return;
      } catch (const std::bad_alloc&) {
        // Freed below instead.
      }
    }
  }
  KOVAR_NODE_UNPOISON(block, bytes);
  delete[] block;
}

std::size_t HeldBytes() {
  Reserve& r = TheReserve();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.blocks.size() * r.blockBytes;
}

void Release() {
  Reserve& r = TheReserve();
  std::vector<unsigned char*> blocks;
  std::size_t bytes = 0;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    blocks.swap(r.blocks);
    bytes = r.blockBytes;
  }
  for (unsigned char* block : blocks) {
    KOVAR_NODE_UNPOISON(block, bytes);
    delete[] block;
  }
}

}  // namespace CellBlockReserve
