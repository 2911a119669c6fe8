#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace cux::uxContainer {

/// A growable array of plain values that never initialises them. Up to `kInline` of them live in
/// the object itself. An allocation that fails leaves the array as it was.
template <class T, std::size_t kInline = 0>
class pod_array {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  pod_array() = default;
  explicit pod_array(std::size_t size) { Resize(size); }
  pod_array(pod_array&& other) noexcept { *this = std::move(other); }

  pod_array& operator=(pod_array&& other) noexcept {
    if (!other.heap_) std::copy_n(other.data(), other.size_, inline_.data());
    heap_ = std::move(other.heap_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, kInline);
    return *this;
  }

  T* data() { return heap_ ? heap_.get() : inline_.data(); }
  const T* data() const { return heap_ ? heap_.get() : inline_.data(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t index) { return data()[index]; }
  const T& operator[](std::size_t index) const { return data()[index]; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

  void Reserve(std::size_t capacity) {
    if (capacity > capacity_) MoveTo(capacity);
  }

  /// Grows to exactly this size, so it is not for appending. Shrinking keeps the storage.
  void Resize(std::size_t size) {
    Reserve(size);
    size_ = size;
  }

  /// Opens a gap of one element at `position` and returns where it now is.
  T* Insert(const T* position) {
    const std::size_t index = position - data();
    if (size_ == capacity_) MoveTo(std::max<std::size_t>(2 * size_, 1));
    std::copy_backward(begin() + index, end(), end() + 1);
    ++size_;
    return begin() + index;
  }

  void PushBack(T value) { *Insert(end()) = value; }

 private:
  void MoveTo(std::size_t capacity) {
    auto storage = std::make_unique_for_overwrite<T[]>(capacity);
    std::copy_n(data(), size_, storage.get());
    heap_ = std::move(storage);
    capacity_ = capacity;
  }

  std::unique_ptr<T[]> heap_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kInline;
  std::array<T, kInline> inline_;
};

}  // namespace cux::uxContainer
