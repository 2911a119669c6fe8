/*
 * Carries out path requests on an entry whose value is a plain run of typed elements. A request
 * that continues below the entry finds nothing, as such a value has no children. Indexes pick
 * elements, and without them the whole value is meant. Edits work on bytes in the record's byte
 * order and end in Assign, Remove or an erase from the loaded value; after that the owner is
 * notified if the elements touched help to decide the kind of the file.
 */
#include <algorithm>
#include <functional>

#include "paths/interfaces/parser_types.h"
#include "paths/model/selection.h"
#include "runtime/text/conversions.h"
#include "tiff/directories/meta_block_parser.h"
#include "tiff/entries/entry_node.h"
#include "tiff/tags.h"

// The path operations of a plain entry: its value as typed elements.

namespace cux::tiff {
namespace {

/// The last elements of two maker-note arrays that take part in a JPEG file's kind.
constexpr u32 kLastDecidingSetting = 9;
constexpr u32 kLastDecidingMovieInfo = 3;

// The plain variant types have the numbers of the TIFF types, so a cast is enough for them.
// Objects become None, which SetValueAt refuses.
TiffFieldType VariantTypeToTiffType(const ValueShape& shape) {
  Require(shape.type <= VariantType::Object, ParseResultBadValueType);
  Require(shape.type != VariantType::Text || !shape.is_array, ParseResultBadValueType);
  if (shape.type == VariantType::Empty) return TiffFieldType::Undefined;
  if (shape.type == VariantType::Object) return TiffFieldType::None;
  return static_cast<TiffFieldType>(shape.type);
}

/// Turns each n/0 but 0/0 into n/1.
Bytes WithoutZeroDenominators(ByteView rationals, ByteOrder order) {
  Bytes bytes(rationals.begin(), rationals.end());
  // Each rational is a numerator and a denominator of 32 bits, so 5/0 becomes 5/1 while 0/0 stays.
  // Only zero is tested for, which serves signed values as well. The change is made in a copy, so
  // a read does not alter the entry.
  for (u64 numerator = 0; numerator < bytes.size(); numerator += sizeof(u64)) {
    const u64 denominator = numerator + sizeof(u32);
    if (LoadInt<u32>(bytes, denominator, order) == 0 &&
        LoadInt<u32>(bytes, numerator, order) != 0) {
      StoreInt<u32>(bytes, denominator, 1, order);
    }
  }
  return bytes;
}

// A request without indexes, or with [*], counts as touching the deciding elements. With a last
// element of 9, index 9 touches them and index 10 does not.
bool Touches(const EntryRequest& request, u32 last_element) {
  return request.indexes.empty() || std::ranges::any_of(request.indexes, [&](u32 index) {
           return index <= last_element || index == kAllIndexes;
         });
}

}  // namespace

Result CuxIFDEntryNode::GetValueAt(const EntryRequest& request, CuxVariant_i& out) {
  if (request.Continues()) return ParseResultNotFound;
  // A text without even its NUL is still a text, only an empty one.
  if (count_ == 0) return type_ == TiffFieldType::Ascii ? out.SetText(u"") : out.Clear();
  if (type_ == TiffFieldType::Ascii && !request.IsWhole()) return ParseResultNotImplemented;

  // A [*] among the indexes makes it a read of the whole value.
  const std::vector<u32>& indexes = request.indexes;
  const auto star = std::ranges::find(indexes, kAllIndexes);
  // Indexes before the [*] may name the end of the value: with three elements [3][*] passes and
  // [4][*] does not. The sum is made in 64 bits so that the largest count does not wrap to zero.
  if (!AllBelow({indexes.begin(), star}, u64{count_} + 1)) return ParseResultOutOfRange;
  if (VariantTypeOf(type_) == VariantType::Empty) return ParseResultNullArgument;
  if (indexes.empty() || star != indexes.end()) {
    Bytes room;
    ToVariant(ValueToRead(room), out);
    return ResultOk;
  }

  if (!AllBelow(indexes, count_)) return ParseResultOutOfRange;
  Bytes picked;
  // Elements come out in the order of the request, and an index given twice gives its element
  // twice.
  for (const u32 index : indexes) {
    ByteWriter(picked, record_.order).Append(Slice(Value(), index * UnitSize(), UnitSize()));
  }
  ToVariant(picked, out);
  return ResultOk;
}

void CuxIFDEntryNode::ToVariant(ByteView elements, CuxVariant_i& out) const {
  const VariantType type = VariantTypeOf(type_);
  // A single element is read as a scalar, whether it was picked by index or is the whole value.
  const auto decode = elements.size() == UnitSize() ? DecodeScalar : DecodeArray;
  if (type == VariantType::Text) {
    // Older cameras and programs wrote the ANSI code page, which is hardly ever valid UTF-8.
    Check(out.SetText(FromUtf8OrAnsiText(UpToNul(elements)).c_str()));
  } else if (type == VariantType::Rational || type == VariantType::SRational) {
    decode(type, WithoutZeroDenominators(elements, record_.order), record_.order, out);
  } else {
    decode(type, elements, record_.order, out);
  }
}

Result CuxIFDEntryNode::SetValueAt(const EntryRequest& request, CuxVariant_i& value) {
  if (request.Continues()) return ParseResultNotFound;
  const ValueShape shape = ShapeOf(value);
  const TiffFieldType type = VariantTypeToTiffType(shape);
  // An index equal to the count is allowed, since it appends: with three elements, index 3 adds a
  // fourth and index 4 is refused.
  if (!request.IsWhole() && !AllBelow(request.indexes, u64{count_} + 1)) {
    return ParseResultOutOfRange;
  }

  // Only a removed entry, or one without a type, takes the type of the value.
  if (!IsRemoved() && type_ != TiffFieldType::None && type != type_) return ParseResultBadValueType;
  if (type == TiffFieldType::None) return ParseResultNotImplemented;
  if (IsRemoved()) {
    // Assign also clears the removed mark, so this is how a set brings the entry back.
    Assign(type, EncodeValue(value, record_.order));
  } else if (shape.type != VariantType::Empty) {
    SetLiveValue(request, value, type);
  } else {
    // An empty value gives a type to an entry that has none and otherwise changes nothing. The
    // owner is not notified in either case.
    if (type_ == TiffFieldType::None) Assign(type, {});
    return ResultOk;
  }
  return AffectsFileKind(request) ? owner_.NotifyChange(kFileKindMayChange, true) : ResultOk;
}

void CuxIFDEntryNode::SetLiveValue(const EntryRequest& request, CuxVariant_i& value,
                                   TiffFieldType type) {
  Bytes elements = EncodeValue(value, record_.order);
  if (request.IsWhole()) return Assign(type, std::move(elements));

  Require(type != TiffFieldType::Ascii, ParseResultNotImplemented);
  const u64 unit = FieldByteSize(type, 1);
  const ByteView old = Value();
  Bytes edited(old.begin(), old.end());
  if (request.indexes.size() == 1) {
    // One element, or the end of the value, gives way to all the new ones.
    const u64 start = std::min<u64>(request.indexes[0] * unit, old.size());
    edited.resize(start);
    ByteWriter(edited, record_.order)
        .Append(elements)
        .Append(old.subspan(std::min<u64>(start + unit, old.size())));
  } else {
    // With several indexes each takes the next new element, and running out of elements fails
    // before Assign, which leaves the entry as it was.
    ByteReader next(elements, record_.order, ParseResultOutOfRange);
    for (const u32 index : request.indexes) {
      // Grows the value just for an index at its end, by one element.
      edited.resize(std::max<u64>(edited.size(), index * unit + unit));
      std::ranges::copy(next.Take(unit), edited.data() + index * unit);
    }
  }
  // Must come last: old may be a view of value_, which Assign replaces.
  Assign(type, std::move(edited));
}

Result CuxIFDEntryNode::RemoveAt(const EntryRequest& request) {
  if (request.Continues()) return ParseResultNotFound;
  request.IsWhole() ? Remove() : RemoveElements(request.indexes);
  return AffectsFileKind(request) ? owner_.NotifyChange(kFileKindMayChange, false) : ResultOk;
}

void CuxIFDEntryNode::RemoveElements(std::vector<u32> indexes) {
  Require(type_ != TiffFieldType::Ascii, ParseResultNotImplemented);
  // Descending order puts the largest index in front, so one comparison checks the range, and
  // brings duplicates side by side. It also lets the loop erase from the back, where no erase
  // shifts an element that is still to go.
  std::ranges::sort(indexes, std::greater());
  Require(indexes.front() < count_ && std::ranges::adjacent_find(indexes) == indexes.end(),
          ParseResultOutOfRange);
  // The indexes are distinct and in range by now, so as many of them as there are elements means
  // all elements.
  if (indexes.size() == count_) return Remove();

  Bytes& value = EditableValue();
  const auto unit = static_cast<std::ptrdiff_t>(UnitSize());
  for (const u32 index : indexes) {
    const auto element = value.begin() + index * unit;
    value.erase(element, element + unit);
  }
  count_ -= static_cast<u32>(indexes.size());
  flags_.modified = true;
}

Result CuxIFDEntryNode::GetChildNamesAt(const EntryRequest& /*request*/, CuxVariant_i& /*names*/) {
  return ParseResultNotImplemented;
}

Result CuxIFDEntryNode::ExistsAt(const EntryRequest& request, bool& exists) {
  // A text counts as one value here, so indexes into it are not compared with the count.
  exists = !request.Continues() &&
           (type_ == TiffFieldType::Ascii ? request.IsLeaf() : AllOrBelow(request.indexes, count_));
  return ResultOk;
}

std::optional<u32> CuxIFDEntryNode::GetValueLocation(const EntryRequest& request) {
  const u32 index = request.IsWhole() ? 0 : request.indexes.front();
  if (index >= count_ || request.Continues()) return std::nullopt;
  u64 start = record_.Value().offset;
  // The place of the newest write goes before that in the stored file. Failing both, a value small
  // enough for the record is located in the record's field. The index is added last: index 2 of a
  // value of shorts lies 4 bytes after its start.
  if (const Written* written = writes_.Newest()) {
    start = written->value;
  } else if (GetSize() <= kFieldSize) {
    start = u64{record_.position} + kFieldAt;
  }
  return Narrow<u32>(start + index * UnitSize());
}

// The same tag number means different things in different directories, so for JPEG the type of the
// owner's parser is looked at before the tag.
bool CuxIFDEntryNode::AffectsFileKind(const EntryRequest& request) const {
  const u16 tag = record_.tag;
  const u32 family = FormatFamily(owner_.FormatCode());
  if (family == kFormatTiff) return tag == Tag::BitsPerSample && Touches(request, 0);
  if (family != kFormatJpeg) return false;
  switch (owner_.GetParserType()) {
    case kIfdParserType:
      return tag == Tag::Make;
    case kInteropParserType:
      return tag == Tag::InteropIndex;
    case kMakerNoteParserType:
      return (tag == Tag::NoteSettings && Touches(request, kLastDecidingSetting)) ||
             (tag == Tag::NoteMovieInfo && Touches(request, kLastDecidingMovieInfo));
    default:
      return false;
  }
}

}  // namespace cux::tiff
