#pragma once

#include "paths/vocabulary/keys.h"
#include "runtime/types.h"

// The markers of ITU-T T.81, with their leading FF. Those that paths name are their keys.

namespace cux::jpeg {

constexpr u8 kMarkerPrefix = 0xFF;

constexpr u16 kTem = 0xFF01;
constexpr u16 kSof0 = 0xFFC0;
constexpr u16 kDht = Key::Dht;
constexpr u16 kJpg = 0xFFC8;
constexpr u16 kDac = 0xFFCC;
constexpr u16 kSof15 = 0xFFCF;
constexpr u16 kRst0 = 0xFFD0;
constexpr u16 kRst7 = 0xFFD7;
constexpr u16 kSoi = Key::Soi;
constexpr u16 kEoi = Key::Eoi;
constexpr u16 kSos = Key::Sos;
constexpr u16 kApp0 = Key::App0;
constexpr u16 kApp1 = Key::App1;
constexpr u16 kApp2 = Key::App2;
constexpr u16 kApp13 = Key::App13;
constexpr u16 kApp15 = Key::App15;
constexpr u16 kCom = Key::Com;

constexpr u32 kMarkerSize = 2;
constexpr u32 kLengthFieldSize = 2;
constexpr u32 kSegmentHeaderSize = kMarkerSize + kLengthFieldSize;
/// The 16-bit length of a segment counts itself.
constexpr u32 kMaxPayloadSize = 0xFFFF - kLengthFieldSize;

constexpr bool IsApp(u32 marker) { return marker >= kApp0 && marker <= kApp15; }
/// APP1 and APP2 carry blocks of several types, which a path tells apart by its next element.
constexpr bool IsSharedApp(u32 marker) { return marker == kApp1 || marker == kApp2; }
constexpr bool IsRestart(u32 marker) { return marker >= kRst0 && marker <= kRst7; }

/// Whether a segment of a header can begin with these two bytes.
constexpr bool IsHeaderMarker(u32 marker) {
  return marker > kTem && marker <= kCom && !IsRestart(marker);
}

/// Three other markers lie among the sixteen codes of the frame headers.
constexpr bool IsFrameHeader(u32 marker) {
  return marker >= kSof0 && marker <= kSof15 && marker != kDht && marker != kJpg && marker != kDac;
}

}  // namespace cux::jpeg
