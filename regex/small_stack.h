// A stack for the tree walks: its first entries live inside the object, so
// that walking the small trees of ordinary patterns allocates nothing, while
// trees of any depth spill over to the heap.
#ifndef FLATTEN_REGEX_SMALL_STACK_H
#define FLATTEN_REGEX_SMALL_STACK_H

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

template <typename T, std::size_t N = 64>
class SmallStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  bool empty() const { return size_ == 0; }
  // Valid until the next push.
  T& back() { return size_ <= N ? inline_[size_ - 1] : spill_.back(); }
  void push(const T& value) {
    if (size_ < N)
      inline_[size_] = value;
    else
      spill_.push_back(value);
    ++size_;
  }
  T pop() {
    T value = back();
    if (size_ > N) spill_.pop_back();
    --size_;
    return value;
  }

 private:
  std::array<T, N> inline_;
  std::vector<T> spill_;
  std::size_t size_ = 0;
};

#endif  // FLATTEN_REGEX_SMALL_STACK_H
