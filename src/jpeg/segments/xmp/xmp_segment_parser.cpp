/*
 * Answers path requests on XMP that is held in two forms: segments_, the stored bytes, and
 * packet_, the parsed packet that is created on demand. An access that needs the packet joins the
 * segments first, and a successful edit sets edited_ to say that the packet is ahead of the bytes.
 * Requests that depend on the stored form call UpdatePayloads, which splits the packet again. Init
 * must supply the standard segment before AppendSegment can add chunks, which may come in any
 * order.
 */
#include "jpeg/segments/xmp/xmp_segment_parser.h"

#include "paths/interfaces/format_interfaces.h"
#include "paths/interfaces/parser_types.h"
#include "paths/parsers/answers.h"
#include "paths/parsers/block_source.h"
#include "paths/parsers/child_requests.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

/// kAllIndexes when the step addresses the packet and not a segment.
u32 SegmentIndex(const PathStep& step) { return step.Element().GetIndex(0); }

Result CheckElement(const PathStep& step) {
  // A path that has ended names the segment as a whole, for which there is no value here. One
  // index at most may follow the xmp element.
  if (!step) return ParseResultNotImplemented;
  if (!step.Is(Key::Xmp)) return ParseResultNotFound;
  return step.Element().GetIndexCount() > 1 ? ParseResultOutOfRange : ResultOk;
}

Result CheckPacketElement(const PathStep& step) {
  const Result result = CheckElement(step);
  // An index selects the raw bytes of one segment, so operations on the parsed packet refuse it.
  return Succeeded(result) && SegmentIndex(step) != kAllIndexes ? ParseResultOutOfRange : result;
}

}  // namespace

CuxJPEGAPP1XmpParser::CuxJPEGAPP1XmpParser()
    : PayloadParser(kXmpSegmentParserType, kApp1, kApp1, kXmpSignature.size()) {}

Result CuxJPEGAPP1XmpParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    SegmentPayload standard(Required(stream), base, length);
    ReadPayloadHeader<kXmpSignature.size()>(*stream, length, kXmpSignature);
    if (segments_.empty()) segments_.emplace_back();
    // Stored state changes only from here on, after the header has been read.
    segments_.front() = std::move(standard);
    placement_.base = base;
    announced_guid_.reset();
    standard_refusal_ = ResultOk;
  });
}

Result CuxJPEGAPP1XmpParser::AppendSegment(u32 length, CuxStream_i* stream) {
  return ParserBoundary([&] {
    SegmentPayload chunk(Required(stream), placement_.base, length);
    Require(!segments_.empty(), ParseResultInvalidRequest);
    ExtendedChunkHeader header = ExtendedChunkHeader::Parse(
        ReadPayloadHeader<ExtendedChunkHeader::kSize>(*stream, length, kExtendedXmpSignature));
    // AnnouncedGuid() answers with an empty string when nothing is announced, and an empty GUID
    // would match that.
    if (header.guid.empty()) return ParseResultBadFormat;
    // A hit in the plain text saves the parse that AnnouncedGuid() would otherwise need.
    if (!announced_guid_ && PlainlyAnnounces(StandardText(), header.guid)) {
      announced_guid_ = header.guid;
    }
    if (header.guid != AnnouncedGuid()) return ParseResultBadFormat;

    // Whether the chunks add up to the extension is for the join to tell.
    segments_.push_back(std::move(chunk));
    // The new chunk may complete a set that could not be joined before, so the chunks get another
    // try.
    opaque_chunks_ = 0;
    // An unedited packet can be joined again with the new chunk at the next access. An edited one
    // holds changes that exist nowhere else, so it stays.
    if (!edited_) packet_.Reset();
    return ResultOk;
  });
}

Result CuxJPEGAPP1XmpParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    // With an index the answer is the data of one segment, and nothing lies below that.
    if (Succeeded(CheckElement(step)) && SegmentIndex(step) != kAllIndexes) {
      return step.IsLast() ? GetRawSegment(SegmentIndex(step), out) : ParseResultNotFound;
    }
    // The split decides what the packet announces.
    UpdatePayloads();
    const Result routed = RouteToPacket(step);
    return Failed(routed) ? routed : packet_->GetValueAt(path, value);
  });
}

Result CuxJPEGAPP1XmpParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    const PathStep step(path);
    Check(CheckPacketElement(step));
    const bool is_absent = flags_.removed || (!packet_ && segments_.empty());
    // With the option flag set in the path, a set may change a packet but not bring one into
    // being.
    if (is_absent && ReadOptionFlag(path)) return ParseResultNotCreated;
    if (step.IsLast()) {
      // A value for the xmp element itself replaces the whole packet; a longer path sets something
      // inside it. Any result but ResultOk returns before edited_ is touched.
      SetPacketFromValue(new_value);
    } else if (const Result result = SetInPacket(path, value); result != ResultOk) {
      return result;
    }
    edited_ = true;
    flags_.removed = false;
    return ResultOk;
  });
}

Result CuxJPEGAPP1XmpParser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    const bool is_whole = step.IsLast();
    Result result = RouteToPacket(step);
    if (Succeeded(result)) result = packet_->RemoveAt(path);
    if (Failed(result)) return result;
    // The packet object stays in packet_ after it is removed as a whole, so other methods look at
    // flags_.removed before they use it.
    if (is_whole) flags_.MarkRemoved();
    edited_ = true;
    return ResultOk;
  });
}

Result CuxJPEGAPP1XmpParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    // At the end of the path the one child to name is the xmp element, and no parse is needed for
    // that.
    if (!step) return out.SetText(GetElementName(Key::Xmp, ElementId::None).c_str());
    UpdatePayloads();
    const Result routed = RouteToPacket(step);
    return Failed(routed) ? routed : packet_->GetChildNamesAt(path, names);
  });
}

Result CuxJPEGAPP1XmpParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const PathStep step(path);
    // The answer is stored first, so the early returns below leave it set. A packet that cannot be
    // parsed then counts as absent and not as an error.
    Required(exists) = !flags_.removed && !step;
    if (flags_.removed || !step.Is(Key::Xmp)) return ResultOk;
    UpdatePayloads();
    const bool has_packet = Succeeded(JoinSegments()) && packet_ && !WasRemoved(*packet_);
    return has_packet ? packet_->ExistsAt(path, exists) : ResultOk;
  });
}

Result CuxJPEGAPP1XmpParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    const PathStep step(path);
    if (!step || !step.IsLast()) FailNullArgument();
    Require(step.Element().GetIndexCount() <= 1, ParseResultOutOfRange);
    // Without an index the place asked for is that of the standard segment. An index past the last
    // segment leaves place empty.
    const u32 index = SegmentIndex(step) == kAllIndexes ? 0 : SegmentIndex(step);
    std::optional<u64> place;
    if (step.Is(Key::Xmp) && index < segments_.size()) place = segments_[index].LatestOffset();
    ReportOffset(place, offset, found);
  });
}

Result CuxJPEGAPP1XmpParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status = NewStatus(GetBlockId(), {});
    // The status covers a packet that is already parsed; asking for it does not cause a join.
    if (packet_) AddStatusOf(*packet_, *status);
    return status;
  });
}

Result CuxJPEGAPP1XmpParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    Require(Required(status).GetKind() == GetBlockId(), ParseResultBadValueType);
    // The packet is the one child that GetModificationStatus adds, hence index 0.
    if (packet_) ApplyStatus(*packet_, ChildStatus(*status, 0));
  });
}

Result CuxJPEGAPP1XmpParser::Rebase(CuxStream_i* stream, u64 base) {
  // The next access joins the segments as they were written.
  packet_.Reset();
  // With the packet gone, edited_ must not stay set, or UpdatePayloads would go on to split a
  // packet that is not there.
  edited_ = false;
  return PayloadParser::Rebase(stream, base);
}

Result CuxJPEGAPP1XmpParser::GetSegmentCount(u32* count) {
  return ParserBoundary([&] {
    // A pending edit can change the number of chunks, so it is split before the count is taken.
    UpdatePayloads();
    Required(count) = Narrow<u32>(segments_.size());
  });
}

Result CuxJPEGAPP1XmpParser::GetExtendedXmpGuid(char* guid) {
  return ParserBoundary([&] {
    Required(guid);
    UpdatePayloads();
    Require(!segments_.empty(), ParseResultInvalidRequest);
    const std::string& announced = AnnouncedGuid();
    if (announced.empty()) return ParseResultNotFound;
    // The buffer must have room for 32 characters. A shorter GUID is filled up with NULs, and a
    // full one gets no terminator.
    std::fill_n(guid, kXmpGuidSize, '\0');
    announced.copy(guid, kXmpGuidSize);
    return ResultOk;
  });
}

Result CuxJPEGAPP1XmpParser::GetSegmentData(i32 index, CuxVariant_i* out) {
  return ParserBoundary([&] {
    CuxVariant_i& value = Required(out);
    UpdatePayloads();
    Require(!flags_.removed && !segments_.empty(), ParseResultNotFound);
    // A negative index reads as 0. The data is the whole payload with its signature, unlike that
    // from GetRawSegment, which leaves the header out.
    const std::size_t number = std::max(index, 0);
    Require(number < segments_.size(), ResultNullArgument);
    DecodeArray(VariantType::Undefined, segments_[number].Load(), kBigEndian, value);
  });
}

void CuxJPEGAPP1XmpParser::UpdatePayloads() {
  // While edited_ is set, packet_ is present: the methods that set the flag do so after they have
  // a packet. A removed packet has nothing to split.
  if (!edited_ || flags_.removed) return;
  SplitPacket();
  // Cleared last, so that a split that fails leaves the edit pending for the next call.
  edited_ = false;
}

ChangeFlags CuxJPEGAPP1XmpParser::Changes() {
  ChangeFlags changes = PayloadParser::Changes();
  // Edits inside the packet are recorded in its own flags, so they are added to those of the
  // segment.
  if (packet_) changes |= FlagsOf(*packet_);
  return changes;
}

Result CuxJPEGAPP1XmpParser::RouteToPacket(const PathStep& step) {
  Result result = CheckPacketElement(step);
  if (Succeeded(result)) result = JoinSegments();
  if (Failed(result)) return result;
  // A join without segments succeeds but yields no packet, which is reported here as not found.
  return packet_ && !WasRemoved(*packet_) ? ResultOk : ParseResultNotFound;
}

Result CuxJPEGAPP1XmpParser::GetRawSegment(u32 index, CuxVariant_i& out) {
  UpdatePayloads();
  // Without any segment, index 0 is not found; an index past the last segment falls through with
  // empty data and gets the other error.
  if (index == 0 && segments_.empty()) return ParseResultNotFound;
  ByteView data;
  if (index < segments_.size()) {
    data =
        index == 0 ? StandardText() : segments_[index].Load().subspan(ExtendedChunkHeader::kSize);
  }
  // No bytes are what a variant refuses as a null array.
  if (data.empty()) return ResultNullArgument;
  DecodeArray(VariantType::Undefined, data, kBigEndian, out);
  return ResultOk;
}

Result CuxJPEGAPP1XmpParser::SetInPacket(CuxPathBlockList_i* path, CuxVariant_i* value) {
  Check(JoinSegments());
  // After a removal the old packet may still be here, so a set then starts from a new one and does
  // not bring the old content back.
  if (packet_ && !flags_.removed) return packet_->SetValueAt(path, value);
  Ref<Block> packet = NewPacket();
  Check(packet->SetMinimumLength(kXmpPaddingUnit));
  const Result result = packet->SetValueAt(path, value);
  // The new packet is adopted only when the set worked, so a failed one leaves the parser as it
  // was.
  if (result == ResultOk) packet_ = std::move(packet);
  return result;
}

void CuxJPEGAPP1XmpParser::SetPacketFromValue(CuxVariant_i& value) {
  const Ref<CuxStream_i> bytes = BlockSourceOf<CuxBaseBlockParse_i>(value);
  Ref<Block> packet = NewPacket();
  Check(InitOnWhole(*packet, *bytes));
  // The value has been parsed by now, so one that is no valid packet leaves the old packet in
  // place.
  packet_ = std::move(packet);
  // The replacement is recorded in the segment's own flags, because it is not an edit made inside
  // the new packet.
  flags_.modified = true;
}

const std::string& CuxJPEGAPP1XmpParser::AnnouncedGuid() {
  // No value means that the packet has not been asked yet. An empty string records that it
  // announces nothing or does not parse, which spares a second attempt. A standard segment must be
  // present, and both callers check that first.
  if (!announced_guid_) {
    Ref<Block> standard;
    const bool parses = Succeeded(OpenStandardPacket(standard));
    announced_guid_ = parses ? ReadAnnouncedGuid(*standard).value_or("") : "";
  }
  return *announced_guid_;
}

}  // namespace cux::jpeg
