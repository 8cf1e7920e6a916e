// Working space of a fixed number of values for one call: inside the object
// when the number is small, so that the small programs of ordinary patterns
// allocate nothing, else on the heap. The values start undefined.
#ifndef FLATTEN_REGEX_SMALL_BUFFER_H
#define FLATTEN_REGEX_SMALL_BUFFER_H

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

template <typename T, std::size_t N>
class SmallBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit SmallBuffer(std::size_t count) {
    if (count > N) {
      heap_.reset(new T[count]);
      data_ = heap_.get();
    }
  }
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

 private:
  std::array<T, N> inline_;
  std::unique_ptr<T[]> heap_;
  T* data_ = inline_.data();
};

#endif  // FLATTEN_REGEX_SMALL_BUFFER_H
