#include "metablocks/xmp/packet_repair.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "metablocks/xmp/packet_scan.h"
#include "runtime/text/conversions.h"

namespace cux::metablocks::xmp {
namespace {

constexpr u8 kDelete = 0x7F;
/// The bytes that the ANSI code page leaves undefined decode to control characters below this.
constexpr char16_t kFirstAnsiLetter = 0xA0;
constexpr std::string_view kReferenceStart = "&#x";
/// The toolkit leaves longer references alone.
constexpr std::size_t kMaxShortDigits = 2;
constexpr int kHexadecimal = 16;

/// The first `length` bytes of a text, and what is to stand for them unless they are sound.
struct Piece {
  std::size_t length = 1;
  std::optional<std::string> repair = {};
};

bool IsControl(char16_t c) {
  return c < u' ' ? c != u'\t' && c != u'\n' && c != u'\r' : c >= kDelete && c < kFirstAnsiLetter;
}

bool IsPlain(char c) {
  return c != '&' && static_cast<u8>(c) < kDelete && !IsControl(static_cast<u8>(c));
}

/// Behind the bytes from `at` on that need no repair. Sixteen at a time, as long as none of them is
/// below a space, from DEL on or '&': the test of a word holds exactly for all its bytes. Sixteen
/// that fail it, such as those around a line feed, are read one by one, and the next sixteen again
/// as words.
std::size_t EndOfPlainRun(std::string_view text, std::size_t at) {
  constexpr u64 kOnes = 0x0101010101010101;
  constexpr u64 kHighBits = 0x80 * kOnes;
  constexpr std::size_t kStep = 2 * sizeof(u64);
  const auto has_byte_below = [](u64 word, u8 limit) { return (word - limit * kOnes) & ~word; };
  const auto marks = [&](std::size_t from) {
    u64 word = 0;
    std::memcpy(&word, text.data() + from, sizeof word);
    return has_byte_below(word, ' ') | (word + kOnes) | word |
           has_byte_below(word ^ ('&' * kOnes), 1);
  };
  while (at < text.size()) {
    if (at + kStep <= text.size() && ((marks(at) | marks(at + sizeof(u64))) & kHighBits) == 0) {
      at += kStep;
      continue;
    }
    for (const std::size_t end = std::min(at + kStep, text.size()); at < end; ++at) {
      if (!IsPlain(text[at])) return at;
    }
  }
  return at;
}

int LeadingOnes(char c) { return std::countl_one(static_cast<u8>(c)); }

Piece ReferencePiece(std::string_view text) {
  if (!text.starts_with(kReferenceStart)) return {};
  const std::string_view rest = text.substr(kReferenceStart.size(), kMaxShortDigits + 1);
  const std::string_view digits = rest.substr(0, rest.find(';'));
  const char* const end = digits.data() + digits.size();
  u8 character = 0;
  const auto parsed = std::from_chars(digits.data(), end, character, kHexadecimal);
  if (digits == rest || parsed.ec != std::errc() || parsed.ptr != end) return {};
  return {kReferenceStart.size() + digits.size() + 1,
          IsControl(character) ? " " : "&#" + std::to_string(character) + ';'};
}

Piece CharacterPiece(std::string_view text) {
  const auto length = static_cast<std::size_t>(LeadingOnes(text.front()));
  const auto continues = [](char c) { return LeadingOnes(c) == 1; };
  if (length > 1 && length <= text.size() &&
      std::ranges::all_of(text.substr(1, length - 1), continues)) {
    return {length};
  }
  const std::u16string character = FromAnsiText(text.substr(0, 1));
  return {1, IsControl(character.front()) ? " " : ToUtf8Text(character)};
}

}  // namespace

std::optional<std::string> Repaired(std::string_view packet) {
  if (!IsUtf8Packet(packet)) return std::nullopt;
  std::string repaired;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < packet.size();) {
    at = EndOfPlainRun(packet, at);
    if (at == packet.size()) break;
    const std::string_view rest = packet.substr(at);
    const Piece piece = rest.front() == '&' ? ReferencePiece(rest) : CharacterPiece(rest);
    if (piece.repair) {
      repaired.append(packet, copied, at - copied).append(*piece.repair);
      copied = at + piece.length;
    }
    at += piece.length;
  }
  if (copied == 0) return std::nullopt;
  return repaired.append(packet, copied);
}

}  // namespace cux::metablocks::xmp
