/*
 * Computes the MD5 digest of a message that is wholly in memory. Md5 passes its whole blocks
 * through Md5Update and hands the remainder to Md5Final, which pads it and runs it through the
 * same update. The four words of state are the sole link between blocks, so the blocks must be
 * taken in order.
 */
#include "jpeg/segments/xmp/md5.h"

#include <bit>

#include "runtime/io/byte_order.h"

namespace cux::jpeg {
namespace {

using Md5Context = std::array<u32, 4>;

constexpr Md5Context kInitialState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
constexpr std::size_t kBlockSize = 64;
constexpr u32 kWordsPerBlock = 16;
constexpr u8 kEndOfMessage = 0x80;

/// The first 32 bits of the fraction of |sin(step + 1)|.
constexpr std::array<u32, 64> kSines = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// The row is the round of 16 steps and the column is the step modulo 4: step 21 rotates by 9.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

/// What a step makes of the state, and the number of the word that it adds.
std::pair<u32, u32> Mix(u32 step, u32 b, u32 c, u32 d) {
  // The word number is left unreduced, and the caller takes it modulo 16: step 20 gives 101, which
  // is word 5.
  switch (step / kWordsPerBlock) {
    case 0:
      return {(b & c) | (~b & d), step};
    case 1:
      return {(b & d) | (c & ~d), 5 * step + 1};
    case 2:
      return {b ^ c ^ d, 3 * step + 5};
    default:
      return {c ^ (b | ~d), 7 * step};
  }
}

void Md5Transform(Md5Context& state, ByteView block) {
  auto [a, b, c, d] = state;
  for (u32 step = 0; step < kSines.size(); ++step) {
    const auto [mixed, word] = Mix(step, b, c, d);
    const u32 sum = a + mixed + kSines[step] +
                    LoadInt<u32>(block, sizeof(u32) * (word % kWordsPerBlock), kLittleEndian);
    // The inner exchange moves b to c, the outer one the old c to d, and a gets the old d. The sum
    // is taken before this because it needs the old a, and b is still unchanged for the next line
    // to add to.
    a = std::exchange(d, std::exchange(c, b));
    b += std::rotl(sum, kShifts[step / kWordsPerBlock][step % 4]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

/// Takes in the whole blocks of `bytes` and returns the rest.
ByteView Md5Update(Md5Context& state, ByteView bytes) {
  for (; bytes.size() >= kBlockSize; bytes = bytes.subspan(kBlockSize)) {
    Md5Transform(state, bytes.first(kBlockSize));
  }
  return bytes;
}

/// Pads the last bytes, and closes them with the bit count of the whole message.
Md5Digest Md5Final(Md5Context state, ByteView rest, u64 message_size) {
  std::array<u8, 2 * kBlockSize> buffer{};
  // The end mark and the 8-byte count must fit behind the rest: 55 bytes make exactly 64, while 56
  // need a second block. The zeroed buffer supplies the padding between them.
  const bool fits_one_block = rest.size() + 1 + sizeof(u64) <= kBlockSize;
  const ByteSpan last = ByteSpan(buffer).first(fits_one_block ? kBlockSize : buffer.size());
  std::ranges::copy(rest, last.begin());
  last[rest.size()] = kEndOfMessage;
  // The count is in bits, so a 3-byte message stores 24; a larger product wraps modulo 2^64, as
  // MD5 wants.
  StoreInt<u64>(last, last.size() - sizeof(u64), message_size * 8, kLittleEndian);
  Md5Update(state, last);

  Md5Digest digest;
  for (std::size_t i = 0; i < state.size(); ++i) {
    StoreInt<u32>(digest, i * sizeof(u32), state[i], kLittleEndian);
  }
  return digest;
}

}  // namespace

Md5Digest Md5(ByteView message) {
  Md5Context state = kInitialState;
  // An empty message leaves the initial state as it is, and the digest then comes from one block
  // of padding.
  const ByteView rest = Md5Update(state, message);
  return Md5Final(state, rest, message.size());
}

}  // namespace cux::jpeg
