/*
 * Turns the bytes of an IPTC block into a list of datasets and back, and edits that list. Decoding
 * keeps the file order, the datasets of other records and the form of each length field, so that
 * encoding can reproduce them. Edits by number go through AssignTag, which rebuilds the list
 * around the new values. Whether the block declares UTF-8 is remembered beside the list and
 * decides how values are read as text; ConvertToUtf8 must run before UTF-8 values are added to a
 * block that may hold ANSI text.
 */
#include "metablocks/iptc/dataset_list.h"

#include <algorithm>
#include <bitset>

#include "metablocks/iptc/dataset_kinds.h"
#include "runtime/text/conversions.h"

namespace cux::metablocks::iptc {
namespace {

constexpr u8 kTagMarker = 0x1C;
constexpr u8 kApplicationRecord = 2;
// Record 1, number 90 (0x5A). It lies outside the application record, so Numbers and Count do not
// report it.
constexpr u16 kCharacterSetTag = 0x015A;
constexpr std::string_view kUtf8Escape = "\x1B%G";

/// Marker, record, number and length.
constexpr u32 kStandardHeaderSize = 5;
/// With this bit, the length field holds the size of a longer length field that follows it.
constexpr u16 kExtendedLength = 0x8000;

constexpr u8 kEmptyIptcBlock[] = {
    kTagMarker, 1, 90, 0, 3, 0x1B, '%', 'G',  // The character set.
    kTagMarker, 2, 0,  0, 2, 0,    4,         // The record version.
};

// Number 25 gives 0x0219.
constexpr u16 TagOf(u8 number) { return static_cast<u16>(kApplicationRecord << 8 | number); }
constexpr bool IsApplicationTag(u16 tag) { return tag >> 8 == kApplicationRecord; }

bool HoldsText(u16 tag) {
  const DatasetKind kind = KindOfDataset(static_cast<u8>(tag));
  // The kind is looked up by the low byte alone, so the record must be checked too. The character
  // set tag 0x015A has the low byte 90, which is a text in the application record.
  return IsApplicationTag(tag) &&
         (kind == DatasetKind::Text || kind == DatasetKind::RepeatableText);
}

}  // namespace

u64 DatasetList::Dataset::HeaderSize() const { return kStandardHeaderSize + extended_length_size; }

void DatasetList::Dataset::SetValue(std::string new_value) {
  // Up to 32767 bytes fit the plain length field. From 32768 on, four more bytes carry the length,
  // and the header grows from 5 to 9 bytes.
  extended_length_size = Narrow<u32>(new_value.size()) < kExtendedLength ? 0 : sizeof(u32);
  value = std::move(new_value);
}

ByteView DatasetList::EmptyIptcBlock() { return kEmptyIptcBlock; }

DatasetList::Dataset DatasetList::ReadDataset(ByteReader& reader) {
  Require(reader.U8() == kTagMarker, ParseResultBadData);
  Dataset dataset;
  dataset.tag = reader.U16();
  u64 length = reader.U16();
  if (length >= kExtendedLength) {
    // A field of 0x8004 announces a length of four bytes. Zero bytes, or more than the eight that
    // fit the variable, are refused.
    const ByteView digits = reader.Take(length - kExtendedLength);
    Require(!digits.empty() && digits.size() <= sizeof(length), ParseResultBadData);
    dataset.extended_length_size = static_cast<u8>(digits.size());
    length = LoadBigEndian(digits);
  }
  dataset.value = AsChars(reader.Take(length));
  return dataset;
}

DatasetList DatasetList::Decode(ByteView bytes) {
  DatasetList list;
  ByteReader reader(bytes, kBigEndian);
  // A dataset starts with the nonzero marker, so a rest of zeros can only be padding.
  while (!IsAllZero(reader.Rest())) {
    const Dataset& dataset = list.datasets_.emplace_back(ReadDataset(reader));
    // If the declaration is repeated, the last one counts.
    if (dataset.tag == kCharacterSetTag) list.declares_utf8_ = dataset.value == kUtf8Escape;
  }
  return list;
}

Bytes DatasetList::Encode() const {
  Bytes bytes;
  bytes.reserve(EncodedSize());
  ByteWriter writer(bytes, kBigEndian);
  for (const Dataset& dataset : datasets_) {
    writer.U8(kTagMarker).U16(dataset.tag);
    if (const u8 size = dataset.extended_length_size; size != 0) {
      const auto length = ToBytes<u64>(dataset.value.size(), kBigEndian);
      // The low bytes of the 64-bit size are written: 40000 with a size of four becomes 0x8004,
      // then 00 00 9C 40.
      writer.U16(kExtendedLength | size).Append(ByteView(length).last(size));
    } else {
      writer.U16(static_cast<u16>(dataset.value.size()));
    }
    writer.Append(AsBytes(dataset.value));
  }
  return bytes;
}

u64 DatasetList::EncodedSize() const {
  u64 size = 0;
  for (const Dataset& dataset : datasets_) size += dataset.HeaderSize() + dataset.value.size();
  return size;
}

std::vector<u32> DatasetList::Numbers() const {
  std::bitset<256> used;
  for (const Dataset& dataset : datasets_) {
    if (IsApplicationTag(dataset.tag)) used.set(static_cast<u8>(dataset.tag));
  }
  std::vector<u32> numbers;
  for (u32 number = 0; number < used.size(); ++number) {
    if (used[number]) numbers.push_back(number);
  }
  return numbers;
}

u64 DatasetList::Count(u8 number) const {
  return std::ranges::count(datasets_, TagOf(number), &Dataset::tag);
}

std::vector<std::string> DatasetList::Values(u8 number) const {
  std::vector<std::string> values;
  for (const Dataset& dataset : datasets_) {
    if (dataset.tag == TagOf(number)) values.push_back(dataset.value);
  }
  return values;
}

void DatasetList::Assign(u8 number, std::vector<std::string> values) {
  AssignTag(TagOf(number), std::move(values));
}

// Some datasets, such as a by-line and its title, pair up by standing next to each other. So the
// values take the places of the present occurrences, and only further ones are inserted.
void DatasetList::AssignTag(u16 tag, std::vector<std::string> values) {
  std::vector<Dataset> result;
  result.reserve(datasets_.size() + values.size());
  auto value = values.begin();
  const auto add_next = [&] {
    result.emplace_back(Dataset{.tag = tag}).SetValue(std::move(*value++));
  };
  const auto keep = [&](std::span<const Dataset> run) {
    for (const Dataset& dataset : run) {
      if (dataset.tag != tag) {
        // Occurrences beyond the number of new values are dropped, so an empty list of values
        // removes the dataset altogether.
        result.push_back(dataset);
      } else if (value != values.end()) {
        add_next();
      }
    }
  };
  // All present occurrences lie in front of this point, so the first run meets each of them and
  // the second only copies. Giving x, y and z to the by-lines of "by-line, title, by-line" yields
  // x, title, y, z.
  const std::size_t end = InsertionPoint(tag);
  keep(std::span(datasets_).first(end));
  while (value != values.end()) add_next();
  keep(std::span(datasets_).subspan(end));
  datasets_ = std::move(result);
}

std::size_t DatasetList::InsertionPoint(u16 tag) const {
  const auto last = std::ranges::find(datasets_.rbegin(), datasets_.rend(), tag, &Dataset::tag);
  // The distance from the reverse iterator to the end is the index plus one: an occurrence at
  // index 1 gives 2, the place right behind it.
  if (last != datasets_.rend()) return datasets_.rend() - last;
  const auto is_later = [&](const Dataset& other) { return other.tag > tag; };
  return std::ranges::find_if(datasets_, is_later) - datasets_.begin();
}

// Many programs write UTF-8 without declaring it, and ANSI text is hardly ever valid as UTF-8.
bool DatasetList::IsUtf8(std::string_view value) const {
  return declares_utf8_ || IsValidUtf8(AsBytes(value));
}

std::u16string DatasetList::TextOf(std::string_view value) const {
  // The text is cut before the encoding is judged, so bytes behind the NUL have no say. A value of
  // one zero byte reads as an empty text.
  const std::string_view text = UpToNul(AsBytes(value));
  return IsUtf8(text) ? FromUtf8Text(text) : FromAnsiText(text);
}

void DatasetList::ConvertToUtf8() {
  if (declares_utf8_) return;
  for (Dataset& dataset : datasets_) {
    // Texts that are valid UTF-8 already are left alone, as converting them from ANSI would encode
    // them twice.
    if (HoldsText(dataset.tag) && !IsUtf8(dataset.value)) {
      dataset.SetValue(ToUtf8Text(FromAnsiText(dataset.value)));
    }
  }
  AssignTag(kCharacterSetTag, {std::string(kUtf8Escape)});
  // This is set only after the loop, because IsUtf8 says yes to everything once it is set and
  // nothing would be converted.
  declares_utf8_ = true;
}

}  // namespace cux::metablocks::iptc
