#include "harness/leeway.h"

#include <algorithm>

namespace cux::fuzz {
namespace {

using Parts = std::initializer_list<std::u16string_view>;

/// Of strips, tiles and thumbnails. A rebuild also makes them Longs.
constexpr Parts kImageLocations = {u"{uint=273}", u"{uint=279}", u"{uint=324}",
                                   u"{uint=325}", u"{uint=513}", u"{uint=514}"};

/// Of the raw image, the trailer and a moved maker note; the index of the further images.
constexpr Parts kOtherOffsets = {u"{uint=129}", u"{uint=208}", u"{uint=59933}", u"mpdata/",
                                 u"app2/[0]unknown"};

constexpr Parts kPaddingAndLengths = {u"free", u"DataLength"};

/// What says how the rest of a file is laid out.
constexpr Parts kLayoutFields = {u"sof", u"mpf", u"bmpheader", u"$(BMP"};

/// A file opens, and its maker note is read, by these: the start marker, Make, the raw image.
constexpr Parts kAnchors = {u"]soi", u"{uint=271}", u"makernote/{uint=129}"};

bool HasAny(std::u16string_view path, Parts parts) {
  return std::ranges::any_of(
      parts, [path](std::u16string_view part) { return path.find(part) != path.npos; });
}

Survey AnchorsOf(Survey survey) {
  std::erase_if(survey, [](const Reading& reading) { return !HasAny(reading.path, kAnchors); });
  return survey;
}

bool IsStructural(const Edit& edit) {
  return edit.path == u"/" || edit.path.ends_with(u",/") || HasAny(edit.path, kImageLocations) ||
         HasAny(edit.path, kLayoutFields) || HasAny(edit.path, kAnchors);
}

}  // namespace

bool IsUpToTheSave(std::u16string_view path) {
  return HasAny(path, kImageLocations) || HasAny(path, kOtherOffsets) ||
         HasAny(path, kPaddingAndLengths);
}

bool ChangesStructure(std::span<const Edit> edits, const Survey& before, const Survey& after) {
  return std::ranges::any_of(edits, IsStructural) || AnchorsOf(before) != AnchorsOf(after);
}

}  // namespace cux::fuzz
