#include "movie/hosted/hosted_node.h"

#include "paths/parsers/child_requests.h"
#include "runtime/value/values.h"

namespace cux::movie {

Result HostedNode::Parse() {
  hosted_.Reset();
  hosted_in_place_ = malformed_ = removed_inside_ = false;
  return CuxAtomNode::Parse();
}

void HostedNode::HostInPlace(Ref<Parser> parser) {
  hosted_ = std::move(parser);
  hosted_in_place_ = true;
}

HostedNode::Parser* HostedNode::Hosted() {
  if (!hosted_ && !malformed_) {
    const Bytes& payload = LoadPayload();
    const Result result = ParserBoundary([&] { hosted_ = OpenCopy(payload); });
    malformed_ = IsContentFailure(result);
    if (!malformed_) Check(result);
  }
  return hosted_.Get();
}

Bytes HostedNode::WrittenBytesOf(Parser& parser) {
  const Ref<CuxMemoryStream_i> written = ObjectToStream(parser);
  const ByteView bytes = BytesOf(*written);
  return {bytes.begin(), bytes.end()};
}

Result HostedNode::Get(const Address& address, CuxVariant_i& value) {
  if (!Hosted()) return CuxAtomNode::Get(address, value);
  if (!address.SuitsContainer()) return ParseResultOutOfRange;
  return PlainSuccess(Hosted()->GetValueAt(address.path, &value));
}

Result HostedNode::Set(const Address& address, CuxVariant_i& value, u64 limit) {
  if (!stream_) return ParseResultNotImplemented;
  if (!Hosted()) return CuxAtomNode::Set(address, value, limit);
  if (!address.SuitsContainer()) return ParseResultOutOfRange;
  if (!address.GoesBelow()) {
    Replace(value, limit);
    return ResultOk;
  }

  CheckSizeLimit(*Hosted(), address.path, value);
  const Ref<Parser> trial = OpenCopy(WrittenBytesOf(*Hosted()));
  const Result result = trial->SetValueAt(address.path, &value);
  if (result != ResultOk || !FlagsOf(*trial).Any()) return result;
  Bytes payload = WrittenBytesOf(*trial);
  RequireWithinMaximum(payload.size());
  Commit(std::move(payload), limit);
  return ResultOk;
}

Result HostedNode::Erase(const Address& address, u64 limit) {
  if (!Hosted()) return CuxAtomNode::Erase(address, limit);
  if (!address.GoesBelow()) return ParseResultNotImplemented;
  if (!address.SuitsContainer()) return ParseResultOutOfRange;

  const Ref<Parser> trial = OpenCopy(WrittenBytesOf(*Hosted()));
  const Result result = trial->RemoveAt(address.path);
  if (result != ResultOk || !FlagsOf(*trial).Any()) return result;
  Commit(WrittenBytesOf(*trial), limit);
  removed_inside_ = true;
  return ResultOk;
}

void HostedNode::Replace(CuxVariant_i& value, u64 limit) {
  Require(ShapeOf(value).IsBytesOrObject(), ParseResultBadValueType);
  Bytes content = EncodeValue(value, kBigEndian);
  RequireWithinMaximum(content.size());
  Commit(PayloadFor(std::move(content)), limit);
  removed_inside_ = false;
}

void HostedNode::Commit(Bytes payload, u64 limit) {
  Require(payload.size() <= limit, ParseResultTooLarge);
  hosted_ = OpenCopy(payload);
  hosted_in_place_ = false;
  SetPayload(std::move(payload), limit);
}

Result HostedNode::List(const Address& address, CuxVariant_i& names) {
  if (!Hosted()) return CuxAtomNode::List(address, names);
  if (!address.SuitsContainer()) return ParseResultOutOfRange;
  return Hosted()->GetChildNamesAt(address.path, &names);
}

bool HostedNode::Has(const Address& address) {
  if (!Hosted()) return CuxAtomNode::Has(address);
  return address.SuitsContainer() && ExistsIn(*Hosted(), address.path);
}

std::optional<u64> HostedNode::Locate(CuxPathBlockList_i* path) {
  if (!PathStep(path) || !Hosted()) return BoxNode::Locate(path);
  const Ref<Block> block = TryQuery<Block>(*Hosted());
  const std::optional<u32> offset =
      block ? OffsetIn(*block, path) : OffsetIn(*Query<HostedRoot>(*Hosted()), path);
  if (!offset) return std::nullopt;
  const u64 origin = hosted_in_place_ ? header_.PayloadPosition() : 0;
  return LatestPosition() + header_.length + *offset - origin;
}

void HostedNode::Load() {
  if (Hosted()) Check(Hosted()->LoadAll());
}

ChangeFlags HostedNode::Flags() {
  ChangeFlags flags = flags_;
  flags.removed |= removed_inside_;
  return flags;
}

}  // namespace cux::movie
