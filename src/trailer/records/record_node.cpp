#include "trailer/records/record_node.h"

#include "paths/model/selection.h"
#include "runtime/value/values.h"

namespace cux::trailer {

void RecordNode::Bind(CuxStream_i& source, u64 base, Extent area, u32 size) {
  placement_ = {base, area.offset, area.length, {}};
  data_ = StoredBytes(source, {placement_.Start(), size}, ParseResultBadFormat);
}

void RecordNode::GetElements(const std::vector<u32>& indexes, CuxVariant_i& out) {
  Require(AllBelow(indexes, DataSize()), ParseResultOutOfRange);
  const Bytes bytes = Selected(Data(), indexes);
  if (bytes.size() == 1) {
    Check(out.SetByte(bytes.front()));
  } else {
    DecodeArray(VariantType::Byte, bytes, kHostOrder, out);
  }
}

Result RecordNode::SetValueAt(const RecordRequest& request, CuxVariant_i& value) {
  if (request.GoesBelow()) return ParseResultNotFound;
  if (request.indexes.empty()) {
    data_ = StoredBytes(OpaqueBytesOf(value));
    OnReplaced();
  } else {
    SetBytes(request.indexes, value);
  }
  flags_.modified = true;
  flags_.removed = false;
  return ResultOk;
}

void RecordNode::SetBytes(const std::vector<u32>& indexes, CuxVariant_i& value) {
  const Bytes bytes = OpaqueBytesOf(value);
  Require(bytes.size() == indexes.size(), ParseResultOutOfRange);
  Require(indexes.size() <= DataSize(), ParseResultTooLarge);
  Require(AllBelow(indexes, DataSize()), ParseResultOutOfRange);
  Bytes& data = Data();
  for (std::size_t i = 0; i < bytes.size(); ++i) data[indexes[i]] = bytes[i];
}

Result RecordNode::RemoveAt(const RecordRequest& request) {
  if (request.GoesBelow()) return ParseResultNotFound;
  if (request.indexes.empty()) {
    flags_.MarkRemoved();
  } else {
    RemoveBytes(request.indexes);
  }
  return ResultOk;
}

void RecordNode::RemoveBytes(const std::vector<u32>& indexes) {
  Require(AllBelow(indexes, DataSize()), ParseResultOutOfRange);
  data_ = StoredBytes(Unselected(Data(), indexes));
  flags_.MarkResized();
}

Result RecordNode::GetChildNamesAt(const RecordRequest& /*request*/, CuxVariant_i& /*names*/) {
  return ParseResultNotImplemented;
}

bool RecordNode::ExistsAt(const RecordRequest& request) {
  return !request.GoesBelow() && AllBelow(request.indexes, DataSize());
}

std::optional<u64> RecordNode::GetOffsetOf(CuxPathBlockList_i* path) {
  if (path->Current()) return std::nullopt;
  return placement_.LatestOffset();
}

void RecordNode::WriteArea(CuxStream_i& target, u64 area_size, std::optional<u64> base) {
  const auto write = [&] {
    data_.WriteTo(target);
    WriteZeros(target, area_size - DataSize());
  };
  if (base) {
    placement_.Record(target, *base, write);
  } else {
    write();
  }
}

void RecordNode::Rebase(CuxStream_i* stream, u64 base) {
  placement_.Rebase(base);
  data_.Rebase(*stream, placement_.Start());
  flags_ = {};
}

}  // namespace cux::trailer
