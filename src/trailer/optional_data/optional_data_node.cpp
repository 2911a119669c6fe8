#include "trailer/optional_data/optional_data_node.h"

#include "runtime/value/values.h"

namespace cux::trailer {

void CuxOptionalAppDataNode::Init(CuxStream_i& source, u64 base, Extent area) {
  Bind(source, base, area, Narrow<u32>(area.length));
}

Result CuxOptionalAppDataNode::GetValueAt(const RecordRequest& request, CuxVariant_i& out) {
  if (request.GoesBelow()) return ParseResultNotFound;
  if (DataSize() == 0) return ResultOk;
  if (request.indexes.empty()) {
    DecodeArray(VariantType::Byte, Data(), kHostOrder, out);
  } else {
    GetElements(request.indexes, out);
  }
  return ResultOk;
}

void CuxOptionalAppDataNode::RemoveBytes(const std::vector<u32>& indexes) {
  Require(indexes.size() <= DataSize(), ParseResultTooLarge);
  RecordNode::RemoveBytes(indexes);
}

void CuxOptionalAppDataNode::WriteHeader(CuxStream_i& target, u64 data_size) const {
  WriteExact(target, RecordHeader{static_cast<u8>(id_), Narrow<u32>(data_size)}.Encode());
}

void CuxOptionalAppDataNode::Write(CuxStream_i& target, std::optional<u64> base) {
  WriteHeader(target, DataSize());
  WriteArea(target, DataSize(), base);
}

void CuxOptionalAppDataNode::WriteInPlace(CuxStream_i& stream) {
  WriteExactAt(stream, placement_.Start(), Data());
}

}  // namespace cux::trailer
