#pragma once

#include <string_view>

#include "jpeg/markers.h"
#include "paths/interfaces/parser_interfaces.h"
#include "runtime/object/component.h"

// The segments that have a parser of their own, and how each is recognised.

namespace cux::jpeg {

/// A literal with its NUL.
template <std::size_t kSize>
constexpr std::string_view Signature(const char (&text)[kSize]) {
  return {text, kSize};
}

constexpr std::string_view kJfifSignature = Signature("JFIF");
constexpr std::string_view kExifSignature = Signature("Exif");
constexpr std::string_view kXmpSignature = Signature("http://ns.adobe.com/xap/1.0/");
constexpr std::string_view kExtendedXmpSignature = Signature("http://ns.adobe.com/xmp/extension/");
constexpr std::string_view kIccSignature = Signature("ICC_PROFILE");
constexpr std::string_view kFlashpixSignature = Signature("FPXR");
constexpr std::string_view kMpfSignature = Signature("MPF");
constexpr std::string_view kImageResourcesSignature = Signature("Photoshop 3.0");

/// One more byte, which is not examined, stands between the Exif signature and the TIFF header.
constexpr u32 kExifHeaderSize = kExifSignature.size() + 1;

/// So many bytes of a payload are enough to classify it.
constexpr std::size_t kMaxSignatureSize = kExtendedXmpSignature.size();

inline bool HasSignature(ByteView payload, std::string_view signature) {
  return AsChars(payload).starts_with(signature);
}

enum class SegmentSubtype : u8 {
  None = 0x00,
  Unknown = 0x01,  ///< An APPn segment that stays opaque.
  Exif = 0x11,
  Xmp = 0x12,
  Icc = 0x13,
  Flashpix = 0x14,
  Mpf = 0x15,
  FrameHeader = 0x16,
  ImageResources = 0x17,
  Jfif = 0x18,
};

struct SegmentType {
  u16 marker;  ///< kSof0 stands for every frame header.
  SegmentSubtype subtype;
  u32 element;  ///< The key by which a path picks it among those of its marker, or 0.
  std::string_view signature;
  GUID class_id;

  /// Whether further segments of this type are offered to the parser of the first. One that
  /// AppendSegment refuses stays opaque.
  bool SpansSegments() const {
    return subtype == SegmentSubtype::Xmp || subtype == SegmentSubtype::Icc ||
           subtype == SegmentSubtype::Flashpix;
  }
  /// Whether it only ever joins the parser of another type's segment, wherever that stands: a
  /// chunk of extended XMP may come before its standard packet.
  bool OnlyJoins() const { return signature == kExtendedXmpSignature; }
};

// Each lookup gives null when there is no such type.

/// `head` is the payload, or at least its first kMaxSignatureSize bytes.
const SegmentType* ClassifySegment(u16 marker, ByteView head);

/// `element` is the key that follows the marker's in a path; only APP1 and APP2 look at it.
const SegmentType* SegmentTypeOfElement(u16 marker, u32 element);

/// A new, empty parser for a segment of this type and marker.
Ref<Block> CreateBlockParser(const SegmentType& type, u16 marker, u32 format_code,
                             CuxBaseParsePrivate_i* parent);

}  // namespace cux::jpeg
