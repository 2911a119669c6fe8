/*
 * Derives the kind of a JPEG by running fixed queries against its root: first whether there is
 * Exif data, then the make, then codes in the maker note, and last the "THM" mark. A missing value
 * is an answer of its own, while one that cannot be read fails the whole decision.
 */
#include "jpeg/root/file_kind.h"

#include <optional>

#include "paths/language/query_parser.h"
#include "paths/parsers/child_requests.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"
#include "tiff/directories/maker_note_parser.h"
#include "tiff/tags.h"

namespace cux::jpeg {
namespace {

constexpr char16_t kExifPath[] = u"/app1/ifd/exif";
constexpr char16_t kMakePath[] = u"/app1/ifd/{ushort=0x010F}";
constexpr char16_t kInteropIndexPath[] = u"/app1/ifd/exif/interop/{ushort=0x01}";
constexpr char16_t kNoteCodePath[] = u"/app1/ifd/exif/makernote/{ushort=0x01}[9]";
constexpr char16_t kNoteFlagsPath[] = u"/app1/ifd/exif/makernote/{ushort=0x11}[3]";

constexpr u16 kCode9Flag = 0x4000;

/// Null when there is no such value.
Ref<CuxVariant_i> ValueAt(CuxBaseBlockParse_i& root, const char16_t* text) {
  const Ref<CuxPathBlockList_i> path = ParsedPath(text, kFormatJpeg);
  // Asking first keeps an absent value apart from a failed read, which Check reports.
  if (!ExistsIn(root, path.Get())) return nullptr;
  Ref<CuxVariant_i> value = NewVariant();
  Check(root.GetValueAt(path.Get(), value.Get()));
  return value;
}

std::optional<u16> ShortAt(CuxBaseBlockParse_i& root, const char16_t* path) {
  const Ref<CuxVariant_i> value = ValueAt(root, path);
  if (!value) return std::nullopt;
  return static_cast<u16>(IntegerOf(*value, VariantType::Short));
}

bool IsMakerName(CuxVariant_i& make) {
  // Only the beginning has to match. A make that is not a single text counts as another maker's.
  return ShapeOf(make).IsScalar(VariantType::Text) &&
         TextsOf(make).front().starts_with(FromUtf8Text(tiff::kMakerName));
}

bool IsThumbnailInterop(CuxBaseBlockParse_i& root) {
  const Ref<CuxVariant_i> index = ValueAt(root, kInteropIndexPath);
  // Some writers store the index as a number, which names no thumbnail.
  return index && ShapeOf(*index).IsScalar(VariantType::Text) &&
         TextsOf(*index).front().starts_with(u"THM");
}

FileKind KindByMakerNote(CuxBaseBlockParse_i& root) {
  // Codes 1 and 2 settle the matter at once. Otherwise the flags outrank the code: 0x4001 has the
  // bit and gives kOwnCode9, 0x0001 gives kOwnCode3, even if the code is missing or says
  // otherwise. Without flags, codes 3 and 9 are taken as they stand.
  const std::optional<u16> code = ShortAt(root, kNoteCodePath);
  if (code == 1) return kOfUnknownOrigin;
  if (code == 2) return kOwnCode2;
  if (const std::optional<u16> flags = ShortAt(root, kNoteFlagsPath)) {
    return (*flags & kCode9Flag) != 0 ? kOwnCode9 : kOwnCode3;
  }
  if (code == 3) return kOwnCode3;
  return code == 9 ? kOwnCode9 : kOfUnknownOrigin;
}

}  // namespace

FileKind FileKindOf(CuxBaseBlockParse_i& root) {
  if (!ExistsIn(root, ParsedPath(kExifPath, kFormatJpeg).Get())) return kWithoutExif;
  const Ref<CuxVariant_i> make = ValueAt(root, kMakePath);
  if (make && !IsMakerName(*make)) {
    return IsThumbnailInterop(root) ? kForeignThumbnail : kOfUnknownOrigin;
  }
  const FileKind kind = make ? KindByMakerNote(root) : kOfUnknownOrigin;
  // "THM" decides only where the rest left the origin open, so a file without a make, or with code
  // 1, becomes kOwnCode3, but one with code 2 stays kOwnCode2.
  return kind == kOfUnknownOrigin && IsThumbnailInterop(root) ? kOwnCode3 : kind;
}

bool MayHideFileKind(CuxPathBlockList_i& path, CuxVariant_i* value) {
  if (!value) return false;
  // The path must have at least one element here, as its last one is looked up.
  return ShapeOf(*value).IsBytesOrObject() ||
         path.GetAt(path.GetCount() - 1)->GetKeyValue() == tiff::Tag::Make;
}

}  // namespace cux::jpeg
