#pragma once

#include <cstdint>

namespace cux {

/// The code of a file format. A root's file kind starts as this code and may refine its low byte.
enum FormatCode : std::uint32_t {
  kFormatUnknown = 0,
  kFormatNone = 1,  ///< Belongs to no format, so its paths have no macros.
  kFormatZrw = 0x10E,
  kFormatTiffRaw = 0x10F,
  kFormatZr2 = 0x110,
  kFormatJpeg = 0x200,
  kFormatTiff = 0x300,
  kFormatBitmap = 0x500,
  kFormatMov = 0x600,
  kFormatAvi = 0x700,
  kFormatMp4 = 0x800,
  kFormatZr3 = 0x900,
};

/// The bits of a file kind that its refinement leaves alone.
constexpr std::uint32_t kFormatFamilyMask = 0xFF00;

/// A file kind without its refinement: kFormatJpeg for 0x207.
constexpr std::uint32_t FormatFamily(std::uint32_t file_kind) {
  return file_kind & kFormatFamilyMask;
}

/// What the first bytes of a file say that it is.
enum DetectedFileType : std::uint32_t {
  kDetectedNone = 0,
  kDetectedJpeg = 1,
  kDetectedTiff = 2,
  kDetectedBitmap = 3,
  kDetectedZrw = 4,
  kDetectedTiffRaw = 5,
  kDetectedZr2 = 6,
  kDetectedMov = 8,
  kDetectedMp4 = 9,
  kDetectedZr3 = 10,
  kDetectedProfessionalMovie = 11,
};

enum ByteOrder : std::uint16_t { kLittleEndian = 0, kBigEndian = 1 };

}  // namespace cux
