#include "harness/leeway.h"

#include <algorithm>

#include "paths/changes/change_flags.h"
#include "support/bytes.h"

namespace cux::fuzz {
namespace {

using Parts = std::initializer_list<std::u16string_view>;

/// Of strips, tiles and thumbnails. A rebuild also makes them Longs.
constexpr Parts kImageLocations = {u"{uint=273}", u"{uint=279}", u"{uint=324}",
                                   u"{uint=325}", u"{uint=513}", u"{uint=514}"};

constexpr Parts kWorkedOut = {
    u"{uint=129}",    // The raw image's offset.
    u"{uint=208}",    // The trailer's offset.
    u"{uint=59933}",  // How far a maker note has moved.
    u"mpdata/",       // The index of the further images.
    u"free",
    u"Unknown",  // The unparsed rest of a list takes in its padding.
    u"DataLength",
    u"Compressorname",  // Reads as its old text until it is saved.
};

/// The XMP toolkit gives these properties their standard form whenever it parses them.
constexpr Parts kNormalised = {u"dc:", u"xmpDM:copyright", u"exif:UserComment",
                               u"exif:GPSTimeStamp", u"xmpRights:UsageTerms"};

/// What says how the rest of a file is laid out, or whose a 'uuid' box is.
constexpr Parts kLayoutFields = {u"sof",  u"sos",       u"eoi",   u"app0/", u"mpf",
                                 u"keys", u"bmpheader", u"$(BMP", u"ZLCV"};

/// A file opens, and its maker note is read, by these: the start marker, Make, how far the note has
/// moved, its texts and the raw image's offset. A second item list decides how 'meta' is read once
/// the first has gone.
constexpr Parts kAnchors = {u"]soi",
                            u"{uint=271}",
                            u"{uint=59933}",
                            u"makernote/{uint=6}",
                            u"makernote/{uint=7}",
                            u"makernote/{uint=129}",
                            u"[1]ilst"};

bool HasAny(std::u16string_view path, Parts parts) {
  return std::ranges::any_of(
      parts, [path](std::u16string_view part) { return path.find(part) != path.npos; });
}

bool Lists(const Survey& survey, std::u16string_view path) {
  return std::ranges::find(survey, path, &Reading::path) != survey.end();
}

Survey AnchorsOf(Survey survey) {
  std::erase_if(survey, [](const Reading& reading) { return !HasAny(reading.path, kAnchors); });
  return survey;
}

/// An alternative whose last item without a language has gone is parsed as one of languages, and
/// x-default moves to its front.
bool LiesInNewLanguageAlternative(const Reading& before, CuxRootBlockParse_i& saved) {
  constexpr std::u16string_view kSequence = u"<xmpseq>";
  std::u16string array = before.path.substr(0, before.path.rfind(u'/'));
  const std::size_t kind = array.rfind(kSequence);
  if (kind == array.npos || kind != array.rfind(u'/') + 1) return false;
  array.replace(kind, kSequence.size(), u"<xmpalt>");
  return Succeeded(saved.GetValue(array.c_str(), NewVariant().Get()));
}

/// The bytes of an APP1 or APP2 segment that is not parsed; empty for any other value.
std::string_view OpaquePayload(const Reading& reading) {
  if (!HasAny(reading.path, {u"app1/", u"app2/"}) || !reading.path.ends_with(u"unknown")) return {};
  return std::string_view(reading.value).substr(reading.value.find(':') + 1);
}

/// An index of further images that is not parsed. A save corrects its sizes and offsets all the
/// same.
bool IsOpaqueIndex(const Reading& reading) {
  using namespace std::string_view_literals;
  return OpaquePayload(reading).starts_with("MPF\0"sv);
}

/// Only a file's first index is held against its images, so a second one is when the first has
/// gone.
bool UncoversIndex(const Survey& before, const Survey& after) {
  return std::ranges::count_if(after, IsOpaqueIndex) < std::ranges::count_if(before, IsOpaqueIndex);
}

bool NamesWholeResources(std::u16string_view path) {
  while (path.ends_with(u']')) path = path.substr(0, std::min(path.rfind(u'['), path.size() - 1));
  return path.ends_with(u"app13") || path.ends_with(u"irb") || path.ends_with(u"$(IRB)");
}

/// The rest of a resource whose beginning has gone is taken for resources of any length.
bool OrphansContinuation(std::span<const Edit> edits, const Survey& before) {
  const auto is_continuation = [](const Reading& reading) {
    return NamesWholeResources(reading.path) &&
           reading.value.find("Photoshop") != reading.value.npos;
  };
  const auto removes_resources = [](const Edit& edit) {
    return edit.kind == Edit::Remove && edit.result == ResultOk && NamesWholeResources(edit.path);
  };
  return std::ranges::any_of(before, is_continuation) &&
         std::ranges::any_of(edits, removes_resources);
}

/// Bytes that are set as a whole segment are told apart only when the file is opened again.
/// So are image resources, which may end in the middle of one or stand where one goes on.
bool SetsWholeSegment(const Edit& edit) {
  if (NamesWholeResources(edit.path)) return edit.kind != Edit::Remove;
  return edit.kind == Edit::Set &&
         HasAny(std::u16string_view(edit.path).substr(edit.path.rfind(u'/')), {u"app", u"unknown"});
}

bool IsStructural(const Edit& edit) {
  if (edit.result != ResultOk) return false;
  if (SetsWholeSegment(edit)) return true;
  return edit.path == u"/" || edit.path.ends_with(u",/") || HasAny(edit.path, kImageLocations) ||
         HasAny(edit.path, kLayoutFields) || HasAny(edit.path, kAnchors);
}

std::string TrailerOffsetIn(CuxRootBlockParse_i& root) {
  const Ref<CuxVariant_i> value = NewVariant();
  Ignore(root.GetValue(u"/$(MAKERNOTE)/{uint=208}", value.Get()));
  return Fingerprint(*value);
}

/// Opaque bytes that have become a locale table read without its version, flags and count.
bool LostTableHeader(const Reading& before, CuxVariant_i& after) {
  constexpr std::size_t kTableHeaderSize = 8;
  return HasAny(before.path, {u"]ctry", u"]lang"}) &&
         before.value.size() == Fingerprint(after).size() + kTableHeaderSize;
}

/// A scan without an EOI takes in the bytes that lay behind a removed image. With them, its last
/// byte may become the first of an EOI.
bool IsExtendedScan(const Reading& before, CuxVariant_i& after) {
  std::string_view kept = before.value;
  if (kept.ends_with('\xFF')) kept.remove_suffix(1);
  return before.path.ends_with(u"]sos") && Fingerprint(after).starts_with(kept);
}

/// A save corrects the entries of an index where they lie, and with them any tag that borrows their
/// bytes.
bool MayBorrowFromEntries(const Reading& before, CuxVariant_i& after) {
  const ValueShape shape = ShapeOf(after);
  return HasAny(before.path, {u"app2/mpf/"}) &&
         shape.count * ElementSize(shape.type) > sizeof(u32) &&
         before.value.size() == Fingerprint(after).size();
}

}  // namespace

bool MayBecome(const Reading& before, CuxVariant_i& after, CuxRootBlockParse_i& saved) {
  // Bytes that were opaque may parse now.
  if (ShapeOf(after).type == VariantType::Object || LostTableHeader(before, after)) return true;
  if (Succeeded(saved.GetChildNames(before.path.c_str(), NewVariant().Get()))) return true;
  if (ShapeOf(after).type == VariantType::Empty && HasAny(before.path, kNormalised)) return true;
  // A JPEG or TIFF that is set into a file keeps its trailer's bytes, but is no longer probed for
  // it.
  if (HasAny(before.path, {u"/image/optionaldata", u"tiff/optionaldata"})) return true;
  if (LiesInNewLanguageAlternative(before, saved) || MayBorrowFromEntries(before, after))
    return true;
  if (IsExtendedScan(before, after)) return true;
  return HasAny(before.path, kImageLocations) || HasAny(before.path, kWorkedOut);
}

bool LiesInCutImage(const Reading& reading, const Survey& survey) {
  constexpr std::u16string_view kImage = u"/image/";
  const std::size_t image = reading.path.rfind(kImage);
  return image != reading.path.npos &&
         !Lists(survey, reading.path.substr(0, image + kImage.size()) + u"[0]sos");
}

bool IsKeptSegment(const Reading& reading, std::string_view file) {
  const std::string_view payload = OpaquePayload(reading);
  if (payload.empty()) return false;
  const std::string_view fixed =
      IsOpaqueIndex(reading) ? payload.substr(0, sizeof("MPF")) : payload;
  return file.find(test::Be16(sizeof(u16) + payload.size()).append(fixed)) != file.npos;
}

bool HasTangledTrailer(const Survey& survey) {
  return Lists(survey, u"/[0]soi") && Lists(survey, u"/optionaldata") && !Lists(survey, u"/[0]sos");
}

bool UncoversTrailer(const Survey& survey, CuxRootBlockParse_i& saved) {
  bool has_trailer = false;
  Ignore(saved.Exists(u"/optionaldata", &has_trailer));
  return has_trailer && !Lists(survey, u"/optionaldata");
}

bool CorrectsTrailerOffset(CuxRootBlockParse_i& original, CuxRootBlockParse_i& saved) {
  return TrailerOffsetIn(original) != TrailerOffsetIn(saved);
}

bool HasReadWideXmp(CuxRootBlockParse_i& root, std::string_view file) {
  using namespace std::string_view_literals;
  ChangeFlags flags;
  Ignore(root.GetModifiedFlags(&flags.modified, &flags.size_changed, &flags.removed));
  return flags.modified && file.find("\0<\0"sv) != file.npos;
}

bool LacksRawImageOffset(CuxRootBlockParse_i& root) {
  return root.GetFileKind() == kFormatTiffRaw &&
         Failed(root.GetValue(u"/$(MAKERNOTE)/{uint=129}", NewVariant().Get()));
}

bool ChangesStructure(std::span<const Edit> edits, const Survey& before, const Survey& after) {
  return std::ranges::any_of(edits, IsStructural) || AnchorsOf(before) != AnchorsOf(after) ||
         UncoversIndex(before, after) || OrphansContinuation(edits, before);
}

}  // namespace cux::fuzz
