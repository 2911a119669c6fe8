#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstring>

#include "cux/formats.h"
#include "runtime/object/boundary.h"
#include "runtime/types.h"

// Numbers in a file's byte order. Every access is checked: one beyond the bytes given fails with
// ParseResultBadData.

namespace cux {

inline constexpr ByteOrder kHostOrder =
    std::endian::native == std::endian::little ? kLittleEndian : kBigEndian;

/// `length` of the bytes from `offset` on.
template <class Byte>
std::span<Byte> Slice(std::span<Byte> bytes, u64 offset, u64 length) {
  Require(Fits(offset, length, bytes.size()), ParseResultBadData);
  return bytes.subspan(offset, length);
}

/// Turns a number of the host's byte order into one of `order`, or back.
template <std::integral T>
constexpr T Reordered(T value, ByteOrder order) {
  if (order == kHostOrder) return value;
  return static_cast<T>(__builtin_bswap64(static_cast<u64>(value)) >> (64 - 8 * sizeof(T)));
}

/// The bytes of `value` as a file holds them.
template <std::integral T>
constexpr std::array<u8, sizeof(T)> ToBytes(T value, ByteOrder order) {
  return std::bit_cast<std::array<u8, sizeof(T)>>(Reordered(value, order));
}

template <std::integral T>
T LoadInt(ByteView bytes, u64 offset, ByteOrder order) {
  T stored;
  std::memcpy(&stored, Slice(bytes, offset, sizeof(T)).data(), sizeof(T));
  return Reordered(stored, order);
}

template <std::integral T>
void StoreInt(ByteSpan bytes, u64 offset, std::type_identity_t<T> value, ByteOrder order) {
  std::memcpy(Slice(bytes, offset, sizeof(T)).data(), ToBytes(value, order).data(), sizeof(T));
}

/// The big-endian number that up to eight bytes hold.
constexpr u64 LoadBigEndian(ByteView bytes) {
  u64 number = 0;
  for (const u8 byte : bytes) number = number << 8 | byte;
  return number;
}

/// Turns each whole unit of `unit_size` bytes into the other byte order.
inline void SwapUnits(ByteSpan bytes, std::size_t unit_size) {
  if (unit_size < 2) return;
  for (; bytes.size() >= unit_size; bytes = bytes.subspan(unit_size)) {
    std::reverse(bytes.data(), bytes.data() + unit_size);
  }
}

/// Takes one field after the other from a run of bytes.
class ByteReader {
 public:
  ByteReader(ByteView bytes, ByteOrder order, Result when_short = ParseResultBadData)
      : bytes_(bytes), order_(order), when_short_(when_short) {}

  u8 U8() { return Int<u8>(); }
  u16 U16() { return Int<u16>(); }
  u32 U32() { return Int<u32>(); }
  u64 U64() { return Int<u64>(); }

  template <std::integral T>
  T Int() {
    return LoadInt<T>(Take(sizeof(T)), 0, order_);
  }

  ByteView Take(u64 count) {
    Require(count <= Left(), when_short_);
    position_ += count;
    return bytes_.subspan(position_ - count, count);
  }

  void Skip(u64 count) { Take(count); }
  ByteView Rest() const { return bytes_.subspan(position_); }
  std::size_t Position() const { return position_; }
  std::size_t Left() const { return bytes_.size() - position_; }

 private:
  ByteView bytes_;
  std::size_t position_ = 0;
  ByteOrder order_;
  Result when_short_;
};

/// Appends one field after the other to a buffer.
class ByteWriter {
 public:
  ByteWriter(Bytes& out, ByteOrder order) : out_(out), order_(order) {}

  ByteWriter& U8(u8 value) { return Int(value); }
  ByteWriter& U16(u16 value) { return Int(value); }
  ByteWriter& U32(u32 value) { return Int(value); }
  ByteWriter& U64(u64 value) { return Int(value); }

  template <std::integral T>
  ByteWriter& Int(T value) {
    return Append(ToBytes(value, order_));
  }

  ByteWriter& Append(ByteView bytes);
  ByteWriter& Zeros(std::size_t count);

 private:
  Bytes& out_;
  ByteOrder order_;
};

}  // namespace cux
