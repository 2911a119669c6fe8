/*
 * Presents a track's samples as numbered children, each with an offset and a size, and in a
 * timed-metadata track with the records inside as well. WalkPath takes the sample's step from the
 * path and passes the rest to ServeExtent, or through ServeMetadata when the path goes on to the
 * records. The sample table and the records of a sample are built when first needed and then kept.
 * Edits are refused.
 */
#include "zr3/samples/samples_parser.h"

#include <algorithm>

#include "paths/vocabulary/element_names.h"
#include "runtime/text/conversions.h"
#include "runtime/value/values.h"

namespace cux::zr3 {
namespace {

/// The size of the whole record and its type. Unlike all around them they are little-endian.
constexpr u32 kRecordHeaderSize = 8;

std::vector<ZRXMetadataRecord> ParseZRXTimedMetadata(const Range& sample) {
  const Bytes bytes = sample.Read(ParseResultBadFormat);
  std::vector<ZRXMetadataRecord> records;
  for (ByteReader reader(bytes, kLittleEndian, ParseResultBadFormat); reader.Left() != 0;) {
    const u64 start = reader.Position();
    const u32 size = reader.U32();
    const u32 type = reader.U32();
    // The size counts the header too: a record of 20 bytes has 12 left to skip. Below 8 the
    // subtraction would wrap around.
    Require(size >= kRecordHeaderSize, ParseResultBadFormat);
    reader.Skip(size - kRecordHeaderSize);
    records.push_back({type, sample.Part(start, size)});
  }
  return records;
}

/// "{uint=0x0000001F}".
std::u16string NameOfRecord(const ZRXMetadataRecord& record) {
  return FromUtf8Text("{uint=0x" + HexText(ToBytes(record.type, kBigEndian)) + '}');
}

/// Answers for a sample or a record: its value is its bytes, and its children are Offset and Size.
Result ServeExtent(const Request& request, const PathStep& child, const Range& extent) {
  if (!child) {
    if (request.IsListing()) {
      return AnswerNames(request, std::array{NameOf(Zr3Key::Offset), NameOf(Zr3Key::Size)});
    }
    if (request.Is(Operation::Get)) {
      const Bytes bytes = extent.Read(ParseResultBadFormat);
      DecodeArray(VariantType::Undefined, bytes, kBigEndian, *request.value);
    }
    return ResultOk;
  }

  const bool is_offset = child.Is(Zr3Key::Offset);
  if (!(is_offset || child.Is(Zr3Key::Size)) || !child.IsLast()) return ParseResultNotFound;
  // Offset and Size have no children, so a listing succeeds with a cleared value.
  if (request.IsListing()) return request.value->Clear();
  if (request.Is(Operation::Exists)) return ResultOk;
  return request.value->SetULongLong(is_offset ? extent.offset : extent.length);
}

}  // namespace

u64 CuxZRXSamplesParser::GetSize() {
  LoadAll();
  return 0;
}

std::vector<std::u16string> CuxZRXSamplesParser::GetChildNames() {
  return NumberedNames(Table().Count(), NameOf(Zr3Key::Sample));
}

Result CuxZRXSamplesParser::WalkPath(const Request& request, const PathStep& step) {
  const ZRXSampleTable& table = Table();
  if (request.IsEdit()) return ResultNotSupported;
  if (!step.Is(Zr3Key::Sample)) return ParseResultNotFound;
  // A step without a number does not stand for sample 0. Exists has to say ParseResultNotFound,
  // which is its plain "no", where the other operations report a number out of range.
  if (!step.HasOccurrence() || step.Occurrence() >= table.Count()) {
    return request.Is(Operation::Exists) ? ParseResultNotFound : ParseResultOutOfRange;
  }

  const PathStep child(request.path);
  if (table.IsTimedMetadata()) {
    if (child.Is(Zr3Key::Metadata)) return ServeMetadata(request, step.Occurrence());
    if (!child && request.IsListing()) {
      return AnswerNames(request, std::array{NameOf(Zr3Key::Offset), NameOf(Zr3Key::Size),
                                             NameOf(Zr3Key::Metadata)});
    }
  }
  return ServeExtent(request, child, table.At(step.Occurrence()));
}

Result CuxZRXSamplesParser::ServeMetadata(const Request& request, u32 sample) {
  const PathStep child(request.path);
  // Without a further step, Metadata stands for the whole sample, and its records need not be
  // parsed.
  if (!child && !request.IsListing()) return ServeExtent(request, child, Table().At(sample));

  const std::vector<ZRXMetadataRecord>& records = RecordsOf(sample);
  if (!child) {
    std::vector<std::u16string> names(records.size());
    std::ranges::transform(records, names.begin(), NameOfRecord);
    return AnswerNames(request, names);
  }
  // The search stops at the first match: of records with types 31, 7 and 31 the listing names
  // three, and 31 selects the first.
  const auto record = std::ranges::find(records, child.KeyValue(), &ZRXMetadataRecord::type);
  if (record == records.end()) return ParseResultNotFound;
  return ServeExtent(request, PathStep(request.path), record->range);
}

const ZRXSampleTable& CuxZRXSamplesParser::Table() {
  return table_ ? *table_ : table_.emplace(track_);
}

const std::vector<ZRXMetadataRecord>& CuxZRXSamplesParser::RecordsOf(u32 sample) {
  if (const auto known = records_.find(sample); known != records_.end()) return known->second;
  // Parsing comes before the insertion, so a malformed sample leaves no entry behind. References
  // into the map stay valid as other samples are added.
  return records_.emplace(sample, ParseZRXTimedMetadata(Table().At(sample))).first->second;
}

}  // namespace cux::zr3
