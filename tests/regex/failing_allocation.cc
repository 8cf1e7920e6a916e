// The replaceable allocation functions of the test binary, on malloc and
// free. The aligned forms keep their own pair: nothing the tests reach
// allocates with them.
#include "tests/regex/failing_allocation.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The countdown is process-wide by nature, as operator new is.
long countdown = 0;
bool failed = false;

void* allocate(std::size_t size, bool nothrow) {
  void* block = nullptr;
  if (countdown > 0 && --countdown == 0)
    failed = true;
  else
    block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr && !nothrow) throw std::bad_alloc();
  return block;
}

}  // namespace

void allocation_fail_at(long n) {
  countdown = n;
  if (n > 0) failed = false;
}

bool allocation_failed() {
  return failed;
}

void* operator new(std::size_t size) {
  return allocate(size, false);
}
void* operator new[](std::size_t size) {
  return allocate(size, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, true);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
