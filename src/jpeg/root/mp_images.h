#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jpeg/root/mp_table.h"
#include "jpeg/root/segment_list.h"
#include "paths/parsers/stored_bytes.h"

namespace cux::jpeg {

/// A large thumbnail that lies behind the primary image.
struct MpImage {
  MpType type;
  StoredBytes bytes;
  /// Where the source has it, from the start of the JPEG. Empty for one that an edit added.
  std::optional<Extent> origin;
  ChangeFlags flags;
};

/// The type of the image that a path element names, if it names one.
std::optional<MpType> MpTypeOfElement(u32 key);

/// Whether the trailer at `offset` of the JPEG in the range `jpeg` is the end of a whole image
/// which its index lists.
bool IsTrailerOfMpImage(u64 offset, SegmentList& segments, CuxStream_i& source, Extent jpeg);

/// The images that "vgaimage" and "fullhdimage" name, in file order. Each edit keeps the index in
/// the MPF segment in line, or fails and changes neither.
class MpImages {
 public:
  explicit MpImages(SegmentList& segments) : segments_(segments) {}

  /// Takes the images from the index of the JPEG that starts at `body.offset` and has no trailer
  /// within `body`. Images of other types than large thumbnails stay in the bytes that are carried
  /// through. An index that does not list its images in their order, each in a place of its own
  /// behind the primary image's scan marker, or that lists a large thumbnail twice, becomes an
  /// opaque segment.
  void LoadMpfImages(CuxStream_i& source, Extent body);

  /// The removed ones too.
  const std::vector<MpImage>& All() const { return images_; }
  /// Null when there is none or it is removed.
  MpImage* Find(MpType type);
  void AddNamesTo(std::vector<std::u16string>& names) const;

  /// Where the first image of any type lies in the source, if any does.
  std::optional<u64> FirstOffset() const;
  /// Where the last image of any type that the index lists ends in the source, if any does.
  std::optional<u64> LastEnd() const { return last_end_; }
  /// How many bytes of the source the images take, whatever has become of them since.
  u64 StoredTotal() const;
  /// How many bytes a rebuild writes of them.
  u64 GetMpfImagesTotalSize() const;
  ChangeFlags GetModifiedFlags() const;
  void LoadAll();

  void Set(MpType type, Bytes bytes);
  Result Remove(MpType type);
  /// After an edit of the index: removes the images that it no longer lists.
  void PruneMpfImages();
  /// Puts a copy in the place of the index. Committing the one returned takes back any edit since.
  std::optional<Segment> SetIndexAside();
  void CommitIndex(Segment index);

 private:
  Segment* LiveIndex();
  Segment CopyOfIndex();
  std::vector<MpType> LiveTypes() const;

  SegmentList& segments_;
  std::vector<MpImage> images_;
  std::optional<u64> first_offset_;
  std::optional<u64> last_end_;
};

}  // namespace cux::jpeg
