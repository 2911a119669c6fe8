#pragma once

#include "runtime/types.h"

/// The tags that the library itself gives a meaning.
namespace cux::tiff::Tag {
enum : u16 {
  // Image directories.
  ImageWidth = 0x0100,
  ImageLength = 0x0101,
  BitsPerSample = 0x0102,
  Compression = 0x0103,
  Make = 0x010F,
  StripOffsets = 0x0111,
  SamplesPerPixel = 0x0115,
  RowsPerStrip = 0x0116,
  StripByteCounts = 0x0117,
  TileWidth = 0x0142,
  TileLength = 0x0143,
  TileOffsets = 0x0144,
  TileByteCounts = 0x0145,
  SubIfds = 0x014A,
  GlobalParametersIfd = 0x0190,
  JpegOffset = 0x0201,
  JpegLength = 0x0202,
  JpegQuantizationTables = 0x0207,
  JpegDcTables = 0x0208,
  JpegAcTables = 0x0209,

  // Nested blocks.
  Xmp = 0x02BC,
  IptcResource = 0x0404,
  Iptc = 0x83BB,
  ImageResources = 0x8649,
  ExifIfd = 0x8769,
  GpsIfd = 0x8825,
  Heap = 0x9219,
  MakerNote = 0x927C,
  InteropIfd = 0xA005,

  // The Exif and Interop directories.
  OffsetSchema = 0xEA1D,
  InteropIndex = 0x0001,

  // The maker note.
  NotePadding = 0x0000,
  NoteSettings = 0x0001,
  NoteImageType = 0x0006,
  NoteFirmware = 0x0007,
  NoteMovieInfo = 0x0011,
};
}  // namespace cux::tiff::Tag
