// An allocator for tests that fails one chosen allocation. Linked into a
// test build of the program, never into the shipped one: with
// FLATTEN_ALLOC_FAIL_AT=N in the environment the N-th call of operator new
// (counted from 1) throws std::bad_alloc, or gives null for the nothrow
// forms; every other call succeeds. FLATTEN_ALLOC_LOG names a file that
// gets, when the process ends normally, "<allocations> <1 if the failure
// was reached, else 0>", so that a test knows when it has tried them all.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The allocator's own state is process-wide by nature.
long fail_at = -2;  // -2: not read yet; -1: no failure asked for
long allocations = 0;
bool failure_reached = false;

void* allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  if (fail_at == -2) {
    const char* value = std::getenv("FLATTEN_ALLOC_FAIL_AT");
    fail_at = value != nullptr ? std::strtol(value, nullptr, 10) : -1;
  }
  void* block = nullptr;
  if (++allocations == fail_at) {
    failure_reached = true;
  } else if (alignment > alignof(std::max_align_t)) {
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    block = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
  } else {
    block = std::malloc(size == 0 ? 1 : size);
  }
  if (block == nullptr && !nothrow) throw std::bad_alloc();
  return block;
}

__attribute__((destructor)) void log_write() {
  const char* name = std::getenv("FLATTEN_ALLOC_LOG");
  if (name == nullptr) return;
  char line[64];
  const int length =
      std::snprintf(line, sizeof line, "%ld %d\n", allocations, failure_reached ? 1 : 0);
  const int descriptor = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (descriptor < 0) return;
  if (::write(descriptor, line, static_cast<std::size_t>(length)) != length) std::abort();
  ::close(descriptor);
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size, 0, false);
}
void* operator new[](std::size_t size) {
  return allocate(size, 0, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, 0, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, 0, true);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment), false);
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
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
