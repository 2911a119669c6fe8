#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/bytes.h"

// TIFF fixtures, and a reader to look into saved ones:
//
//   BuildTiff({GrayImage().Ascii(0x010F, "Acme").Sub(kExifTag, Ifd().Shorts(0x8827, {200}))});

namespace cux::test {

constexpr std::uint16_t kExifTag = 0x8769;
constexpr std::uint16_t kGpsTag = 0x8825;
constexpr std::uint16_t kInteropTag = 0xA005;
constexpr std::uint16_t kMakerNoteTag = 0x927C;

enum FieldType : std::uint16_t {
  kByteField = 1,
  kAsciiField = 2,
  kShortField = 3,
  kLongField = 4,
  kRationalField = 5,
  kUndefinedField = 7,
  kSLongField = 9,
  kIfdField = 13,
  kUtf8Field = 129,
};

/// A directory in the making. An entry that is added for a tag replaces the one before it, and the
/// records are written in ascending order, until AsGiven is called.
class Ifd {
 public:
  using Numbers = std::vector<std::int64_t>;

  /// How a maker note is stored.
  struct NoteForm {
    bool footer = true;
    /// The file's when empty.
    std::optional<Endian> order = {};
    /// The note lies this many bytes behind where its offsets and its footer say.
    std::int32_t moved_by = 0;
    /// What the footer records instead, such as the 0 of a note that was copied out on its own.
    std::optional<std::uint32_t> recorded = {};
  };

  /// With a closing NUL.
  Ifd& Ascii(std::uint16_t tag, std::string_view text);
  /// Numbers of any type from 1 to 13; a rational takes two, a float its bits.
  Ifd& Values(std::uint16_t tag, std::uint16_t type, const Numbers& numbers);
  Ifd& Shorts(std::uint16_t tag, const Numbers& values) { return Values(tag, kShortField, values); }
  Ifd& Longs(std::uint16_t tag, const Numbers& values) { return Values(tag, kLongField, values); }
  /// Bytes that are the same in both orders, under any type; an unknown one counts single bytes.
  Ifd& Data(std::uint16_t tag, std::string_view bytes, std::uint16_t type = kUndefinedField);
  /// A record with exactly these fields and nothing behind it.
  Ifd& Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);

  /// A pointer to another directory.
  Ifd& Sub(std::uint16_t tag, const Ifd& child, std::uint16_t type = kLongField) {
    return Subs(tag, {child}, type);
  }
  /// Pointers to directories; more than one are an array that follows the last directory.
  Ifd& Subs(std::uint16_t tag, const std::vector<Ifd>& children, std::uint16_t type = kLongField);
  /// A maker note that is a directory. The library reads it as one when Make starts with "Zelno".
  Ifd& MakerNote(const Ifd& note, const NoteForm& form);
  Ifd& MakerNote(const Ifd& note) { return MakerNote(note, NoteForm{}); }

  /// Image data, and the two entries of `type` that locate it.
  Ifd& Pieces(std::uint16_t offsets_tag, std::uint16_t counts_tag, const std::vector<Blob>& pieces,
              std::uint16_t type = kLongField);
  Ifd& Strips(const std::vector<Blob>& strips, std::uint16_t type = kLongField) {
    return Pieces(0x0111, 0x0117, strips, type);
  }
  Ifd& Tiles(const std::vector<Blob>& tiles) { return Pieces(0x0144, 0x0145, tiles); }
  Ifd& Thumbnail(const Blob& jpeg) { return Pieces(0x0201, 0x0202, {jpeg}); }

  Ifd& Without(std::uint16_t tag);
  /// From now on tags may repeat, and the records keep the order in which they were added.
  Ifd& AsGiven();
  /// What the link holds when no directory follows.
  Ifd& Link(std::uint32_t offset);

 private:
  friend class TiffWriter;

  struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    /// The value is whichever of these is not empty.
    Blob bytes = {};
    Numbers numbers = {};
    std::vector<Blob> pieces = {};
    std::vector<Ifd> child = {};
    std::optional<std::uint32_t> raw = {};
    std::optional<NoteForm> note = {};
  };

  Ifd& Add(Entry entry);

  std::vector<Entry> entries_;
  bool as_given_ = false;
  std::uint32_t link_ = 0;
};

struct TiffLayout {
  /// What lies between the header and the first directory.
  Blob lead = {};
  /// Image data follows the whole chain instead of its own directory.
  bool images_last = false;
  /// The directories lie in the file in the opposite order of the chain.
  bool reversed = false;
};

/// A header and a chain of directories, each followed by its values and its image data.
Blob BuildTiff(const std::vector<Ifd>& chain, Endian order = Endian::Little,
               const TiffLayout& layout = {});

/// A complete page of 16 by 16 gray pixels in four strips: Pattern(256, seed).
Ifd GrayImage(std::uint32_t seed = 1);
/// A maker note with the texts 6, 7 and 9, the Shorts 1, and the model id 0x80000001 as 0x10.
Ifd OwnNote();
/// `ifd` with Make "Zelno", Model, Orientation, GPS, and Exif with Interop and this maker note.
Ifd WithCameraTags(Ifd ifd = {}, const Ifd& note = OwnNote());

/// Two gray pages, the first with the camera tags, XMP and IPTC.
Blob SampleTiff(Endian order = Endian::Little);
/// Four pages, the first `first` with the camera tags and the last `raw`; the head and maker-note
/// tag 0x81 point at the last one's directory and first strip or tile.
Blob SampleZr2(bool images_last = true, const Ifd& first = GrayImage(1),
               const Ifd& raw = GrayImage(4));
/// `page` with the camera tags, and then `jpeg`, at which maker-note tag 0x81 points.
Blob SampleTiffRaw(std::string_view jpeg, const Ifd& page = GrayImage(1));

/// A directory of a TIFF structure, read without the library. What is not there throws.
class IfdView {
 public:
  /// The first directory of `tiff`.
  explicit IfdView(Blob tiff);

  std::uint32_t Offset() const { return offset_; }
  /// The bytes of the count, the records and the link.
  std::size_t Size() const { return 2 + 12 * Tags().size() + 4; }
  std::uint32_t Link() const;
  IfdView Next() const { return At(Link()); }
  /// The directory, or the maker note in the file's byte order, to which an entry points.
  IfdView Sub(std::uint16_t tag) const { return At(Read(Record(tag) + 8, 4)); }

  /// In the order of the records.
  std::vector<std::uint16_t> Tags() const;
  std::uint16_t Type(std::uint16_t tag) const;
  /// Where the value's bytes lie, be that inside the record.
  std::uint32_t ValueOffset(std::uint16_t tag) const;
  Blob Value(std::uint16_t tag) const;
  /// The value as unsigned numbers.
  Ifd::Numbers Numbers(std::uint16_t tag) const;
  /// The pieces that two entries locate, joined.
  Blob Image(std::uint16_t offsets_tag = 0x0111, std::uint16_t counts_tag = 0x0117) const;

 private:
  IfdView At(std::uint32_t offset) const;
  std::uint32_t Read(std::size_t offset, std::size_t size) const;
  std::uint32_t Record(std::uint16_t tag) const;
  std::size_t ValueSize(std::uint16_t tag) const;

  Blob tiff_;
  std::uint32_t offset_;
};

/// A run of bytes of a file.
struct Span {
  std::size_t offset;
  std::size_t length;
};

/// What a save that keeps the layout makes of the first `original.size()` bytes: `original` with
/// the header's IFD0 offset of `saved`, and zeros over the `released` spans.
Blob KeptBytes(const Blob& original, const Blob& saved, std::initializer_list<Span> released);

}  // namespace cux::test
