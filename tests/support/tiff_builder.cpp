/*
 * Builds TIFF files from a description of their directories and reads directories back. An Ifd
 * collects entries, and TiffWriter turns a chain of them into bytes: it reserves each directory's
 * records, appends the data they refer to and then patches the offsets in. IfdView reads such
 * bytes with the same size rules. The sample functions combine both sides, since some of their
 * fields hold positions that are known only after a first build.
 */
#include "support/tiff_builder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace cux::test {
namespace {

// Tag and type take 2 bytes each, the count 4, and the value or its offset 4.
constexpr std::size_t kRecordSize = 12;

/// The bytes of one number; a rational is two of them.
std::size_t NumberSize(std::uint16_t type) {
  // Indexed by the field type. Rationals (5 and 10) have 4 here because byte order applies to each
  // half; ElementSize gives their full 8. A type beyond the table counts as single bytes.
  constexpr std::size_t kSizes[] = {1, 1, 1, 2, 4, 4, 1, 1, 2, 4, 4, 4, 8, 4};
  return type < std::size(kSizes) ? kSizes[type] : 1;
}

std::size_t ElementSize(std::uint16_t type) {
  return type == 5 || type == 10 ? 8 : NumberSize(type);
}

std::uint32_t CountOf(std::size_t bytes, std::uint16_t type) {
  return static_cast<std::uint32_t>(bytes / ElementSize(type));
}

Blob Signature(Endian order) {
  return (order == Endian::Little ? "II" : "MM") + Number(42, 2, order);
}

}  // namespace

Ifd& Ifd::Ascii(std::uint16_t tag, std::string_view text) {
  // The terminating 0 is part of the count, so "N" is stored with a count of 2.
  return Data(tag, Blob(text) + '\0', kAsciiField);
}

Ifd& Ifd::Values(std::uint16_t tag, std::uint16_t type, const Numbers& numbers) {
  // Two numbers make one rational: {48, 1, 8, 1, 1234, 100} is 24 bytes and gets a count of 3.
  const std::uint32_t count = CountOf(numbers.size() * NumberSize(type), type);
  return Add({.tag = tag, .type = type, .count = count, .numbers = numbers});
}

Ifd& Ifd::Data(std::uint16_t tag, std::string_view bytes, std::uint16_t type) {
  return Add(
      {.tag = tag, .type = type, .count = CountOf(bytes.size(), type), .bytes = Blob(bytes)});
}

Ifd& Ifd::Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
  // Count and value are written as they are, without a check against each other and with no data
  // behind them.
  return Add({.tag = tag, .type = type, .count = count, .raw = value});
}

Ifd& Ifd::Subs(std::uint16_t tag, const std::vector<Ifd>& children, std::uint16_t type) {
  const auto count = static_cast<std::uint32_t>(children.size());
  return Add({.tag = tag, .type = type, .count = count, .child = children});
}

Ifd& Ifd::MakerNote(const Ifd& note, const NoteForm& form) {
  // The count is left open here, since the note's size is known only once Record has had it
  // written.
  return Add({.tag = kMakerNoteTag, .type = kUndefinedField, .child = {note}, .note = form});
}

Ifd& Ifd::Pieces(std::uint16_t offsets_tag, std::uint16_t counts_tag,
                 const std::vector<Blob>& pieces, std::uint16_t type) {
  Numbers sizes;
  for (const Blob& piece : pieces) sizes.push_back(std::ssize(piece));
  // The zeros reserve room for one offset per piece. TiffWriter::Images overwrites them when it
  // places the pieces.
  Add({.tag = offsets_tag,
       .type = type,
       .count = static_cast<std::uint32_t>(pieces.size()),
       .numbers = Numbers(pieces.size()),
       .pieces = pieces});
  return Values(counts_tag, type, sizes);
}

Ifd& Ifd::Without(std::uint16_t tag) {
  std::erase_if(entries_, [&](const Entry& entry) { return entry.tag == tag; });
  return *this;
}

Ifd& Ifd::AsGiven() {
  as_given_ = true;
  return *this;
}

Ifd& Ifd::Link(std::uint32_t offset) {
  // This lasts for the last directory of a chain and for sub-directories. In the others,
  // TiffWriter::Write replaces it with the offset of the next directory.
  link_ = offset;
  return *this;
}

Ifd& Ifd::Add(Entry entry) {
  // A new entry replaces those with the same tag and goes in front of the first higher tag, which
  // keeps the directory sorted. After AsGiven, entries are appended as they come, so duplicates
  // and wrong orders can be built.
  if (!as_given_) Without(entry.tag);
  const auto follows = [&](const Entry& other) { return !as_given_ && other.tag > entry.tag; };
  const auto place = std::find_if(entries_.begin(), entries_.end(), follows);
  entries_.insert(place, std::move(entry));
  return *this;
}

/// Lays directories out one after the other.
class TiffWriter {
 public:
  // The four zeros at byte 4 are the offset of the first directory, which Write fills in. The lead
  // thus starts at byte 8.
  TiffWriter(Endian order, const Blob& lead)
      : order_(order), out_(Signature(order) + Zeros(4) + lead) {}

  Blob Write(const std::vector<Ifd>& chain, const TiffLayout& layout) {
    std::vector<std::size_t> offsets(chain.size());
    for (std::size_t n = 0; n < chain.size(); ++n) {
      // `reversed` changes where directories lie but not how they are linked: `offsets` is indexed
      // by place in the chain, and the loop below follows that order.
      const std::size_t i = layout.reversed ? chain.size() - 1 - n : n;
      offsets[i] = Directory(chain[i]);
      if (!layout.images_last) Images();
    }
    Images();
    std::size_t link = 4;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      Put(link, offsets[i], 4);
      link = offsets[i] + 2 + kRecordSize * chain[i].entries_.size();
    }
    return out_;
  }

 private:
  // Pads with a 0 to an even offset, where directories and outlying values start: a size of 13
  // becomes 14.
  std::size_t Aligned() {
    out_.resize(out_.size() + out_.size() % 2);
    return out_.size();
  }

  void Put(std::size_t at, std::uint64_t number, std::size_t size) {
    out_.replace(at, size, Number(number, size, order_));
  }

  std::size_t Directory(const Ifd& ifd) {
    const std::size_t start = Aligned();
    const std::size_t count = ifd.entries_.size();
    // The whole table is reserved before any record is filled, because Record appends values and
    // sub-directories behind it. Positions are kept as offsets, since `out_` may reallocate as it
    // grows.
    out_ += Number(count, 2, order_) + Zeros(kRecordSize * count) + Number(ifd.link_, 4, order_);
    for (std::size_t i = 0; i < count; ++i) Record(start + 2 + kRecordSize * i, ifd.entries_[i]);
    return start;
  }

  void Record(std::size_t at, const Ifd::Entry& entry) {
    Put(at, entry.tag, 2);
    Put(at + 2, entry.type, 2);
    Put(at + 4, entry.count, 4);
    if (entry.raw) {
      Put(at + 8, *entry.raw, 4);
    } else if (entry.note) {
      const std::size_t start = Note(entry.child[0], *entry.note);
      // The note must be complete before this line: its count is all that was appended since
      // `start`, including outlying values and the footer.
      Put(at + 4, out_.size() - start, 4);
      Put(at + 8, start, 4);
    } else if (!entry.child.empty()) {
      Children(at + 8, entry.child);
    } else {
      Value(at + 8, entry);
    }
  }

  void Children(std::size_t field, const std::vector<Ifd>& children) {
    Blob offsets;
    for (const Ifd& child : children) offsets += Number(Directory(child), 4, order_);
    // The offset of a single child fits the record's own field. Two children need 8 bytes, so
    // their offsets go into a table behind the directories just written.
    const std::size_t at = offsets.size() > 4 ? Aligned() : field;
    if (at != field) Put(field, at, 4);
    out_.replace(at, offsets.size(), offsets);
  }

  void Value(std::size_t field, const Ifd::Entry& entry) {
    Blob bytes = entry.bytes;
    for (const std::int64_t number : entry.numbers) {
      bytes += Number(static_cast<std::uint64_t>(number), NumberSize(entry.type), order_);
    }
    const std::size_t at = bytes.size() > 4 ? Aligned() : field;
    if (at != field) Put(field, Claimed(at), 4);
    // In the field this overwrites the reserved zeros. At the end of `out_` there is nothing to
    // replace, so it appends. One short takes 2 bytes of the field and leaves the rest 0, while
    // three shorts go outside.
    out_.replace(at, bytes.size(), bytes);
    // `at` is where the offsets themselves stand, in the field or outside it. The pointer refers
    // into the chain given to Write, which must stay unchanged until Images has run.
    if (!entry.pieces.empty()) images_.emplace_back(at, &entry);
  }

  std::size_t Note(const Ifd& note, const Ifd::NoteForm& form) {
    // The note may have a byte order of its own, and the file's order is put back at the end. The
    // footer is written before that, so it uses the note's order and its shifted offsets.
    const Endian file_order = std::exchange(order_, form.order.value_or(order_));
    moved_by_ = form.moved_by;
    const std::size_t start = Directory(note);
    if (form.footer) {
      out_ += Signature(order_) + Number(form.recorded.value_or(Claimed(start)), 4, order_);
    }
    moved_by_ = 0;
    order_ = file_order;
    return start;
  }

  std::size_t Claimed(std::size_t offset) const {
    // Gives offsets as if the note had been moved after it was written: with a `moved_by` of 100,
    // a value at 500 is recorded at 400. A negative shift works too, as unsigned arithmetic wraps
    // around.
    return offset - static_cast<std::size_t>(moved_by_);
  }

  void Images() {
    // Taking the list leaves it empty, so a later call writes no piece twice.
    for (auto [at, entry] : std::exchange(images_, {})) {
      for (const Blob& piece : entry->pieces) {
        // The offset is recorded first, while the end of `out_` is still the start of the piece.
        Put(at, out_.size(), NumberSize(entry->type));
        at += NumberSize(entry->type);
        out_ += piece;
      }
    }
  }

  Endian order_;
  Blob out_;
  std::int32_t moved_by_ = 0;
  /// The image data not yet written, and where its offsets go.
  std::vector<std::pair<std::size_t, const Ifd::Entry*>> images_;
};

Blob BuildTiff(const std::vector<Ifd>& chain, Endian order, const TiffLayout& layout) {
  return TiffWriter(order, layout.lead).Write(chain, layout);
}

Ifd GrayImage(std::uint32_t seed) {
  const Blob pixels = Pattern(256, seed);
  std::vector<Blob> strips;
  // 16 by 16 pixels of one byte are cut into four strips of 64 bytes, which agrees with the 4 rows
  // per strip below.
  for (std::size_t at = 0; at < pixels.size(); at += 64) strips.push_back(pixels.substr(at, 64));
  Ifd ifd;
  ifd.Shorts(0x0100, {16}).Shorts(0x0101, {16}).Shorts(0x0102, {8}).Shorts(0x0103, {1});
  return ifd.Shorts(0x0106, {1}).Shorts(0x0115, {1}).Shorts(0x0116, {4}).Strips(strips);
}

Ifd OwnNote() {
  Ifd note;
  note.Shorts(1, {6, 2, 3}).Ascii(6, "IMG:Zelno Z1").Ascii(7, "Firmware Version 1.0");
  return note.Ascii(9, "Ann Owner").Longs(0x10, {0x80000001});
}

Ifd WithCameraTags(Ifd ifd, const Ifd& note) {
  Ifd exif;
  exif.Values(0x829A, kRationalField, {1, 250}).Shorts(0x8827, {200}).Data(0x9000, "0230");
  exif.Ascii(0x9003, "2020:01:02 03:04:05").MakerNote(note).Sub(kInteropTag, Ifd().Ascii(1, "R98"));
  Ifd gps;
  gps.Values(0, kByteField, {2, 3, 0, 0}).Ascii(1, "N");
  // Degrees, minutes and seconds as three fractions: 48, 8 and 12.34.
  gps.Values(2, kRationalField, {48, 1, 8, 1, 1234, 100});
  ifd.Ascii(0x010F, "Zelno").Ascii(0x0110, "Zelno Z1").Shorts(0x0112, {1});
  return ifd.Sub(kExifTag, exif).Sub(kGpsTag, gps);
}

Blob SampleTiff(Endian order) {
  const Blob xmp =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
      "<dc:format>image/tiff</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>" +
      Blob(400, ' ') + "<?xpacket end='w'?>";
  const Blob iptc = Hex("1C 02 00 0002 0004  1C 02 05 0008") + "A sample";
  Ifd first = WithCameraTags(GrayImage(1));
  // The IPTC data is 20 bytes, so it divides evenly into 5 longs. Data stores the bytes as given
  // in either byte order.
  first.Data(700, xmp, kByteField).Data(0x83BB, iptc, kLongField);
  return BuildTiff({first, GrayImage(2)}, order);
}

Blob SampleZr2(bool images_last, const Ifd& first, const Ifd& raw) {
  const auto build = [&](std::uint32_t raw_ifd, std::int64_t raw_image) {
    const Ifd page = WithCameraTags(first, OwnNote().Longs(0x81, {raw_image}));
    return BuildTiff({page, GrayImage(2), GrayImage(3), raw}, Endian::Little,
                     {.lead = "ZR" + Hex("02 00") + Le32(raw_ifd), .images_last = images_last});
  };
  // The first build has zeros for both positions and serves to find the fourth directory and its
  // image. The fields have a fixed width, so the second build has the same layout and the
  // positions hold.
  const IfdView last = IfdView(build(0, 0)).Next().Next().Next();
  const std::vector<std::uint16_t> tags = last.Tags();
  const bool tiled = std::find(tags.begin(), tags.end(), 0x0144) != tags.end();
  return build(last.Offset(), last.Numbers(tiled ? 0x0144 : 0x0111)[0]);
}

Blob SampleTiffRaw(std::string_view jpeg, const Ifd& page) {
  const auto build = [&](std::int64_t raw_image) {
    return BuildTiff({WithCameraTags(page, OwnNote().Longs(0x81, {raw_image}))}, Endian::Big,
                     {.lead = Hex("BA B0 AC BB 01 02 03 04")});
  };
  // The JPEG goes right behind the TIFF, so its offset is the TIFF's size, which the value put in
  // does not change.
  return build(std::ssize(build(0))) + Blob(jpeg);
}

IfdView::IfdView(Blob tiff) : tiff_(std::move(tiff)), offset_(Read(4, 4)) {}

std::uint32_t IfdView::Link() const {
  return Read(offset_ + 2 + kRecordSize * Read(offset_, 2), 4);
}

std::vector<std::uint16_t> IfdView::Tags() const {
  std::vector<std::uint16_t> tags(Read(offset_, 2));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    tags[i] = static_cast<std::uint16_t>(Read(offset_ + 2 + kRecordSize * i, 2));
  }
  return tags;
}

std::uint16_t IfdView::Type(std::uint16_t tag) const {
  return static_cast<std::uint16_t>(Read(Record(tag) + 2, 2));
}

std::uint32_t IfdView::ValueOffset(std::uint16_t tag) const {
  // A value of up to 4 bytes lies in the record itself, behind tag, type and count, so its offset
  // is 8 past the record's start.
  return ValueSize(tag) > 4 ? Read(Record(tag) + 8, 4) : Record(tag) + 8;
}

Blob IfdView::Value(std::uint16_t tag) const {
  return tiff_.substr(ValueOffset(tag), ValueSize(tag));
}

Ifd::Numbers IfdView::Numbers(std::uint16_t tag) const {
  Ifd::Numbers numbers;
  const std::size_t start = ValueOffset(tag);
  const std::size_t size = NumberSize(Type(tag));
  // A rational yields two numbers. Read is unsigned, so a signed -1 of 4 bytes comes back as
  // 4294967295.
  for (std::size_t at = start, end = start + ValueSize(tag); at < end; at += size) {
    numbers.push_back(Read(at, size));
  }
  return numbers;
}

Blob IfdView::Image(std::uint16_t offsets_tag, std::uint16_t counts_tag) const {
  const Ifd::Numbers offsets = Numbers(offsets_tag);
  const Ifd::Numbers counts = Numbers(counts_tag);
  Blob image;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // at() throws when there are fewer counts than offsets. Surplus counts are ignored.
    image.append(tiff_, static_cast<std::size_t>(offsets[i]),
                 static_cast<std::size_t>(counts.at(i)));
  }
  return image;
}

IfdView IfdView::At(std::uint32_t offset) const {
  // A link of 0 marks the end of a chain, so following it is an error and not an empty directory.
  if (offset == 0) throw std::out_of_range("no such directory");
  IfdView other = *this;
  other.offset_ = offset;
  return other;
}

std::uint32_t IfdView::Read(std::size_t offset, std::size_t size) const {
  const Endian order = tiff_.at(0) == 'I' ? Endian::Little : Endian::Big;
  return static_cast<std::uint32_t>(NumberAt(tiff_, offset, size, order));
}

std::uint32_t IfdView::Record(std::uint16_t tag) const {
  const std::vector<std::uint16_t> tags = Tags();
  // With duplicate tags, the first record is the one found.
  const auto found = std::find(tags.begin(), tags.end(), tag);
  if (found == tags.end()) throw std::out_of_range("no tag " + std::to_string(tag));
  const auto index = static_cast<std::size_t>(found - tags.begin());
  return static_cast<std::uint32_t>(offset_ + 2 + kRecordSize * index);
}

std::size_t IfdView::ValueSize(std::uint16_t tag) const {
  return Read(Record(tag) + 4, 4) * ElementSize(Type(tag));
}

Blob KeptBytes(const Blob& original, const Blob& saved, std::initializer_list<Span> released) {
  Blob kept = original;
  // Takes over the offset of the first directory from `saved`, so a difference there does not show
  // in a comparison.
  kept.replace(4, 4, saved.substr(4, 4));
  // Each span is overwritten with as many zeros, so bytes behind it keep their offsets. The spans
  // must lie within `original`.
  for (const Span& span : released) kept.replace(span.offset, span.length, span.length, '\0');
  return kept;
}

}  // namespace cux::test
