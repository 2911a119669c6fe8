/*
 * Answers path requests for one resource and writes its record. Where an IPTC parser is held,
 * requests, changes and offsets are handed to it; otherwise the node serves its own bytes, flags
 * and placement, and knows no path below itself. Both forms share the record layout, whose header
 * is computed anew for each write from the current data.
 */
#include "jpeg/segments/app13/resource_node.h"

#include "jpeg/segments/marker_parser.h"
#include "paths/parsers/answers.h"
#include "runtime/value/values.h"

namespace cux::jpeg {

CuxJPEGAPP13DataNode::CuxJPEGAPP13DataNode(ImageResourceHeader header, Bytes data,
                                           Placement placement)
    : header_(std::move(header)), data_(std::move(data)), placement_(std::move(placement)) {}

CuxJPEGAPP13DataNode::CuxJPEGAPP13DataNode(ImageResourceHeader header, Ref<Block> iptc)
    : header_(std::move(header)), iptc_(std::move(iptc)) {}

ChangeFlags CuxJPEGAPP13DataNode::Changes() const {
  ChangeFlags changes = iptc_ ? FlagsOf(*iptc_) : flags_;
  if (IsRemoved()) changes.MarkRemoved();
  return changes;
}

Result CuxJPEGAPP13DataNode::GetValue(CuxPathBlockList_i& path, CuxVariant_i& out) const {
  if (iptc_) return iptc_->GetValueAt(&path, &out);
  if (path.Current()) return ParseResultNotFound;
  // A single byte is answered as a plain value, other lengths as an array.
  if (data_.size() == 1) return out.SetUndefined(data_.front());
  DecodeArray(VariantType::Undefined, data_, kBigEndian, out);
  return ResultOk;
}

Result CuxJPEGAPP13DataNode::SetValue(CuxPathBlockList_i& path, CuxVariant_i& value) {
  if (iptc_) return iptc_->SetValueAt(&path, &value);
  if (path.Current()) return ParseResultNotFound;
  if (ShapeOf(value).count == 0) return ParseResultInvalidRequest;
  data_ = OpaqueBytesOf(value);
  flags_.modified = true;
  // The flag is only ever added to: after 4 bytes become 6, setting 4 again leaves it set. A new
  // resource has a placement of length 0, so non-empty data counts as a change of size.
  flags_.size_changed |= data_.size() != placement_.length;
  // Setting a value brings a removed resource back, with its old header.
  flags_.removed = false;
  return ResultOk;
}

Result CuxJPEGAPP13DataNode::Remove(CuxPathBlockList_i& path) {
  if (iptc_) return iptc_->RemoveAt(&path);
  if (path.Current()) return ParseResultNotFound;
  flags_.MarkRemoved();
  return ResultOk;
}

Result CuxJPEGAPP13DataNode::GetChildNames(CuxPathBlockList_i& path, CuxVariant_i& out) const {
  return iptc_ ? iptc_->GetChildNamesAt(&path, &out) : ParseResultNotImplemented;
}

Result CuxJPEGAPP13DataNode::Exists(CuxPathBlockList_i& path, bool& exists) const {
  if (iptc_) return iptc_->ExistsAt(&path, &exists);
  exists = path.Current() == nullptr;
  return ResultOk;
}

Result CuxJPEGAPP13DataNode::GetOffsetOf(CuxPathBlockList_i& path, u32* offset, bool* found) const {
  if (iptc_) return iptc_->GetOffsetOf(&path, offset, found);
  std::optional<u64> place;
  if (!path.Current()) place = placement_.LatestOffset();
  ReportOffset(place, offset, found);
  return ResultOk;
}

Ref<Status> CuxJPEGAPP13DataNode::GetModificationStatus() const {
  return iptc_ ? StatusOf(*iptc_) : NewStatus(Id(), flags_);
}

void CuxJPEGAPP13DataNode::SetModificationStatus(Status& status) {
  // The kinds are compared first, so that flags meant for a different resource are not merged into
  // this one.
  if (status.GetKind() != GetModificationStatus()->GetKind()) return;
  if (iptc_) {
    Check(iptc_->SetModificationStatus(&status));
  } else {
    flags_ |= StatusFlags(status);
  }
}

// Leaves the placement alone, since the bytes go to a buffer and not to a place in a stream.
// WriteRecord must lay out the same bytes.
void CuxJPEGAPP13DataNode::AppendTo(Bytes& out) const {
  const ImageResourceHeader header = CurrentHeader();
  header.AppendTo(out);
  ByteWriter writer(out, kBigEndian);
  if (iptc_) {
    writer.Append(BytesOf(*ObjectToStream(*iptc_)));
  } else {
    writer.Append(data_);
  }
  writer.Zeros(header.DataPadding());
}

void CuxJPEGAPP13DataNode::WriteRecord(CuxStream_i& target, u64 base) {
  const ImageResourceHeader header = CurrentHeader();
  Bytes header_bytes;
  header.AppendTo(header_bytes);
  WriteExact(target, header_bytes);
  if (iptc_) {
    Check(iptc_->WriteAt(&target, base, nullptr));
  } else {
    // Record is handed the write itself, so that the place it notes is that of the data and not of
    // the header in front.
    placement_.Record(target, base, [&] { WriteExact(target, data_); });
  }
  WriteZeros(target, header.DataPadding());
}

// Overwrites the data where it was read and leaves header and padding as they are. That holds only
// while the length is unchanged, which the parser checks before it calls this.
void CuxJPEGAPP13DataNode::WriteInPlace(CuxStream_i& stream) const {
  if (!Changes().modified) return;
  if (iptc_) {
    Check(iptc_->WriteInPlace(&stream));
  } else {
    WriteExactAt(stream, placement_.Start(), data_);
  }
}

void CuxJPEGAPP13DataNode::DropWriteRecords(Drop how) {
  placement_.writes.Forget(how);
  if (iptc_) Check(iptc_->DropWriteRecords(how));
}

ImageResourceHeader CuxJPEGAPP13DataNode::CurrentHeader() const {
  ImageResourceHeader header = header_;
  // The stored size is that of the data as read. Replacing it keeps size field, padding and
  // RecordSize in step: if 4 bytes became 7, the header says 7 and one pad byte follows.
  header.data_size = iptc_ ? WrittenSize32Of(*iptc_) : Narrow<u32>(data_.size());
  return header;
}

}  // namespace cux::jpeg
