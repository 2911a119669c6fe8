/*
 * Serves a box's payload as bytes, from the stream or from memory. An unset payload_ means that
 * the stored bytes still stand; once it is set, reads, sizes and writes go by it. Edits build a
 * new payload and hand it to SetPayload, which also sets the change flags. ValueNode keeps this
 * storage but goes through Encode and Decode for its one value.
 */
#include "movie/nodes/leaf_node.h"

#include "paths/model/selection.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

/// Why an address does not mean the one value of a box, if it does not.
Result CheckWholeValue(const Address& address) {
  // An address that both goes below and has indexes gives ParseResultNotFound, because the rest of
  // the path is tested first.
  if (address.GoesBelow()) return ParseResultNotFound;
  return address.indexes.empty() ? ResultOk : ParseResultNotImplemented;
}

}  // namespace

// Checks nothing, so a payload that is cut short fails at its first use.
Result CuxAtomNode::Parse() {
  payload_.reset();
  return ResultOk;
}

// The reference holds until Parse or SetPayload replaces the payload.
const Bytes& CuxAtomNode::LoadPayload() {
  RequirePayload();
  if (!payload_) payload_ = ReadRange(*stream_, header_.PayloadPosition(), header_.PayloadSize());
  return *payload_;
}

// A payload in memory passes at once, since neither end_ nor the stream bounds it.
void CuxAtomNode::RequirePayload() {
  if (payload_) return;
  Require(Fits(header_.PayloadPosition(), header_.PayloadSize(), end_), ParseResultBadData);
  RequireRange(*stream_, header_.PayloadPosition(), header_.PayloadSize());
}

void CuxAtomNode::SetPayload(Bytes payload, u64 limit) {
  Require(payload.size() <= limit, ParseResultTooLarge);
  flags_.modified = true;
  // Compares with the stored size: over 10 stored bytes, setting 12 gives true, and setting 10
  // again gives false.
  flags_.size_changed = payload.size() != header_.PayloadSize();
  payload_ = std::move(payload);
}

Result CuxAtomNode::Get(const Address& address, CuxVariant_i& value) {
  if (address.GoesBelow() || PayloadSize() == 0) return ParseResultNotFound;
  return GetBytesAt(LoadPayload(), address, VariantType::Undefined, value);
}

Result CuxAtomNode::Set(const Address& address, CuxVariant_i& value, u64 limit) {
  if (address.GoesBelow()) return ParseResultNotFound;
  // Even a full replacement needs the stored payload to be complete.
  RequirePayload();
  const std::vector<u32>& indexes = address.indexes;
  SetPayload(indexes.empty() ? OpaqueBytesOf(value) : WithBytesSet(indexes, value), limit);
  return ResultOk;
}

Result CuxAtomNode::Erase(const Address& address, u64 limit) {
  if (address.GoesBelow()) return ParseResultNotFound;
  RequirePayload();
  if (address.indexes.empty()) {
    flags_.MarkRemoved();
  } else {
    // Tested before the payload is read. Erasing bytes 0 and 1 of 10 leaves 8 and thus changes the
    // size.
    Require(AllBelow(address.indexes, PayloadSize()), ParseResultOutOfRange);
    SetPayload(Unselected(LoadPayload(), address.indexes), limit);
  }
  return ResultOk;
}

Result CuxAtomNode::List(const Address& /*address*/, CuxVariant_i& /*names*/) {
  return ParseResultNotImplemented;
}

bool CuxAtomNode::Has(const Address& address) {
  if (address.GoesBelow()) return false;
  RequirePayload();
  // An empty payload does not exist even without indexes, which agrees with Get.
  return PayloadSize() != 0 && AllBelow(address.indexes, PayloadSize());
}

Bytes CuxAtomNode::WithBytesSet(std::span<const u32> indexes, CuxVariant_i& value) {
  // Works on a copy, so a failed check leaves the payload as it was.
  Bytes payload = LoadPayload();
  Require(ShapeOf(value).count == indexes.size(), ParseResultOutOfRange);
  Require(indexes.size() <= payload.size(), ParseResultTooLarge);
  const Bytes bytes = OpaqueBytesOf(value);
  Require(AllBelow(indexes, payload.size()), ParseResultOutOfRange);
  // Values go by their place in the index list: indexes 4, 1 with values A, B put A at 4 and B at
  // 1.
  for (std::size_t i = 0; i < indexes.size(); ++i) payload[indexes[i]] = bytes[i];
  return payload;
}

void CuxAtomNode::WritePayload(const Sink& sink) {
  if (payload_) {
    WriteExact(sink.stream, *payload_);
  } else {
    RequirePayload();
    CopyStoredPayload(sink);
  }
}

Result ValueNode::Get(const Address& address, CuxVariant_i& value) {
  const Result refusal = CheckWholeValue(address);
  return Failed(refusal) ? refusal : Decode(value);
}

Result ValueNode::Set(const Address& address, CuxVariant_i& value, u64 limit) {
  Check(CheckWholeValue(address));
  SetPayload(Encode(value), limit);
  return ResultOk;
}

Result ValueNode::Erase(const Address& address, u64 /*limit*/) {
  Check(CheckWholeValue(address));
  flags_.MarkRemoved();
  return ResultOk;
}

}  // namespace cux::movie
