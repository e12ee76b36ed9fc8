// The allocator of a sheet's cell map: its nodes come from blocks of the map's own store, and
// a freed node is kept for the next cell. Writing cells one by one then costs no
// general heap call per cell, which the many small texts freed around it make slow.
// A store that goes away leaves its blocks to the process's reserve, up to a bound, for the
// next sheet: a workbook filled after another then writes into memory already mapped instead
// of faulting in fresh pages, which costs more than the puts themselves (filling 100,000 cells
// in fresh pages spent more time in page faults than in the puts). Under ASan a free node stays
// poisoned until it is taken again.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/runtime/AddressSanitizer.h"

#if KOVAR_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
// A node given back stays poisoned until taken again, so a dangling cell is still caught.
#define KOVAR_NODE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KOVAR_NODE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KOVAR_NODE_POISON(p, n) ((void)(p), (void)(n))
#define KOVAR_NODE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Blocks of freed stores kept for the next store with nodes of the same size; thread-safe.
namespace CellBlockReserve {
// Answers a block of `bytes` bytes taken from the reserve, or null when it holds none.
unsigned char* Take(std::size_t bytes);
// Keeps `block` (of `bytes` bytes) when the reserve has room, else frees it.
void Give(unsigned char* block, std::size_t bytes) noexcept;
// What the reserve holds now, in bytes.
std::size_t HeldBytes();
// Frees every block held (memory handed back after the last workbook of a while).
void Release();
// The most it keeps.
inline constexpr std::size_t kMaxBytes = std::size_t{32} << 20;
}  // namespace CellBlockReserve

class CellNodeStore {
 public:
  explicit CellNodeStore(std::size_t nodeSize)
      : nodeSize_((nodeSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t)) {}
  ~CellNodeStore() {
    for (unsigned char* block : blocks_) {
      // A kept block stays poisoned until a store takes it.
      KOVAR_NODE_POISON(block, BlockBytes());
      CellBlockReserve::Give(block, BlockBytes());
    }
  }
  CellNodeStore(const CellNodeStore&) = delete;
  CellNodeStore& operator=(const CellNodeStore&) = delete;

  std::size_t NodeSize() const { return nodeSize_; }
  void* Take() {
    if (free_) {
      FreeNode* node = free_;
      KOVAR_NODE_UNPOISON(node, nodeSize_);
      free_ = node->next;
      return node;
    }
    if (used_ == kNodesPerBlock || blocks_.empty()) {
      blocks_.reserve(blocks_.size() + 1);
      unsigned char* block = CellBlockReserve::Take(BlockBytes());
      if (block) {
        KOVAR_NODE_UNPOISON(block, BlockBytes());
      } else {
        // operator new[] aligns for any type of the node's size.
        block = new unsigned char[BlockBytes()];
      }
      blocks_.push_back(block);
      used_ = 0;
    }
    return blocks_.back() + nodeSize_ * used_++;
  }
  void Give(void* p) {
    free_ = ::new (p) FreeNode{free_};
    KOVAR_NODE_POISON(p, nodeSize_);
  }

 private:
  struct FreeNode {
    FreeNode* next;
  };
  static constexpr std::size_t kNodesPerBlock = 256;
  std::size_t BlockBytes() const { return nodeSize_ * kNodesPerBlock; }
  std::size_t nodeSize_;
  std::vector<unsigned char*> blocks_;  // owned; given to the reserve when the store goes
  std::size_t used_ = 0;
  FreeNode* free_ = nullptr;
};

template <class T>
class CellNodeAllocator {
 public:
  using value_type = T;
  // A copy of a map gets a store of its own; a move takes the nodes with their store.
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  CellNodeAllocator() = default;
  template <class U>
  CellNodeAllocator(const CellNodeAllocator<U>& other) noexcept : store_(other.store_) {}
  CellNodeAllocator select_on_container_copy_construction() const { return CellNodeAllocator(); }

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
    if (!store_) store_ = std::make_shared<CellNodeStore>(sizeof(T));
    // A map allocates one node type only; anything else goes to the heap.
    if (store_->NodeSize() < sizeof(T)) return static_cast<T*>(::operator new(sizeof(T)));
    return static_cast<T*>(store_->Take());
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n != 1 || !store_ || store_->NodeSize() < sizeof(T)) {
      ::operator delete(p);
      return;
    }
    store_->Give(p);
  }

  friend bool operator==(const CellNodeAllocator& a, const CellNodeAllocator& b) noexcept {
    return a.store_ == b.store_;
  }

 private:
  template <class U>
  friend class CellNodeAllocator;
  std::shared_ptr<CellNodeStore> store_;
};
