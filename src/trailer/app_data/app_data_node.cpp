#include "trailer/app_data/app_data_node.h"

namespace cux::trailer {
namespace {

constexpr std::string_view kSignature = "UVD Created Optional Item Data";
constexpr u32 kSignatureFieldSize = 32;
constexpr u32 kVersion = 0x101;
/// From the header's used length to the data.
constexpr u32 kUsedLengthDistance = 8;

}  // namespace

AppDataHeader AppDataHeader::Decode(ByteView bytes) {
  ByteReader reader(bytes, kLittleEndian);
  Require(UpToNul(reader.Take(kSignatureFieldSize)) == kSignature, ParseResultBadFormat);
  Require(reader.U32() == kVersion, ParseResultBadFormat);
  const AppDataHeader header{reader.U32(), reader.U32(), reader.U32()};
  Require(header.used <= header.allocated, ParseResultTooLarge);
  return header;
}

Bytes AppDataHeader::Encode() const {
  Bytes bytes;
  bytes.reserve(kSize);
  ByteWriter writer(bytes, kLittleEndian);
  writer.Append(AsBytes(kSignature)).Zeros(kSignatureFieldSize - kSignature.size());
  writer.U32(kVersion).U32(id).U32(used).U32(allocated);
  return bytes;
}

CuxZRCAppDataNode::CuxZRCAppDataNode(const AppDataHeader& header, CuxStream_i& source, u64 base,
                                     u64 offset)
    : RecordNode(header.id), allocation_(header.allocated) {
  Bind(source, base, {offset, header.allocated}, header.used);
}

// The value is the whole of a new record, whatever indexes the path has.
Result CuxZRCAppDataNode::InitFromValue(const RecordRequest& request, CuxVariant_i& value) {
  const Result result = SetValueAt({request.path, {}}, value);
  placement_.length = allocation_;
  return result;
}

Result CuxZRCAppDataNode::GetValueAt(const RecordRequest& request, CuxVariant_i& out) {
  if (DataSize() == 0) return ParseResultNotFound;
  GetElements(request.indexes, out);
  return ResultOk;
}

void CuxZRCAppDataNode::OnReplaced() {
  if (DataSize() > placement_.length) {
    allocation_ = DataSize();
    flags_.size_changed = true;
  } else if (DataSize() < placement_.length && allocation_ != placement_.length) {
    allocation_ = placement_.length;
    flags_.size_changed = false;
  }
}

void CuxZRCAppDataNode::RemoveBytes(const std::vector<u32>& indexes) {
  RecordNode::RemoveBytes(indexes);
  if (DataSize() == 0) flags_.removed = true;
}

void CuxZRCAppDataNode::Write(CuxStream_i& target, std::optional<u64> base) {
  const AppDataHeader header{id_, Narrow<u32>(DataSize()), Narrow<u32>(allocation_)};
  WriteExact(target, header.Encode());
  WriteArea(target, allocation_, base);
}

void CuxZRCAppDataNode::WriteInPlace(CuxStream_i& stream) {
  Data();
  const auto used = ToBytes(Narrow<u32>(DataSize()), kLittleEndian);
  WriteExactAt(stream, placement_.Start() - kUsedLengthDistance, used);
  SeekTo(stream, placement_.Start());
  WriteArea(stream, placement_.length, std::nullopt);
}

}  // namespace cux::trailer
