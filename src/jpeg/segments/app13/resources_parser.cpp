/*
 * Serves an APP13 segment as a set of image resources addressed by their ids. Init checks only the
 * signature; the payload is read and split at the first request that needs a resource, and is then
 * kept in memory. Path requests take one step to find the resource and hand the rest of the path
 * to its node. While nothing has changed, writing copies the payload byte for byte; after an edit
 * it is put together from the signature, the live records and the unparsed tail. Rebase drops the
 * parsed state, so the next request reads from the new place.
 */
#include "jpeg/segments/app13/resources_parser.h"

#include "cux/class_ids.h"
#include "jpeg/segments/segment_payload.h"
#include "jpeg/segments/segment_writer.h"
#include "paths/interfaces/parser_types.h"
#include "paths/model/selection.h"
#include "paths/parsers/answers.h"
#include "paths/parsers/block_source.h"
#include "paths/parsers/child_requests.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::jpeg {
namespace {

constexpr std::string_view kSignature = kImageResourcesSignature;

/// The step to a resource. "irb" in front of it means nothing.
class ResourceStep : public PathStep {
 public:
  explicit ResourceStep(CuxPathBlockList_i* path) : PathStep(path) {
    if (Is(Key::Irb)) Advance();
  }
};

ImageResourceHeader NewHeader(u32 id) {
  ImageResourceHeader header;
  // An id must fit 16 bits: 65535 passes and 65536 fails as out of range.
  header.id = Narrow<u16>(id, ParseResultOutOfRange);
  return header;
}

}  // namespace

CuxJPEGAPP13Parser::CuxJPEGAPP13Parser() : CuxJPEGMarkerParser(kImageResourcesParserType, kApp13) {}

Result CuxJPEGAPP13Parser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    Placement placement;
    placement.Bind(Required(stream), base, length);
    // The copy of a block may be longer than a segment; only WriteAt refuses that.
    ReadPayloadHeader<kSignature.size()>(*stream, std::min(length, kMaxPayloadSize), kSignature);
    // The members change only after the signature was read without a fault, so a failed Init keeps
    // the earlier binding.
    stream_ = stream;
    placement_ = std::move(placement);
    ForgetResources();
  });
}

// The step must already be taken from the path, because the request passes on the same path object
// and the resource expects it to stand behind its own element.
template <class Request>
Result CuxJPEGAPP13Parser::WithResource(const PathStep& step, Request&& request) {
  if (!NamesSoleElement(step)) return ParseResultOutOfRange;
  Resource* resource = FindLiveResource(step);
  return resource ? request(*resource) : ParseResultNotFound;
}

Result CuxJPEGAPP13Parser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (flags_.removed) return ParseResultNotFound;
    const ResourceStep step(path);
    if (step) return WithResource(step, [&](Resource& it) { return it.GetValue(*path, out); });
    // Without a step the whole segment is meant, and the caller gets a clone rather than this
    // parser.
    SetObject(out, *CloneAs(ClassId::JPEGAPP13Parser));
    return ResultOk;
  });
}

Result CuxJPEGAPP13Parser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    if (flags_.removed) return ParseResultNotFound;
    const ResourceStep step(path);
    if (!step) return ParseResultNotImplemented;
    if (!NamesSoleElement(step)) return ParseResultOutOfRange;
    // IPTC data has its own route because its value is a parser with elements below it, while
    // other resources are set as bytes.
    return step.Is(kIptcResourceId) ? SetIptcValue(step, *path, new_value)
                                    : SetResourceValue(step, *path, new_value);
  });
}

Result CuxJPEGAPP13Parser::RemoveAt(CuxPathBlockList_i* path) {
  return ParserBoundary([&] {
    if (flags_.removed) return ParseResultNotFound;
    const ResourceStep step(path);
    if (step) return WithResource(step, [&](Resource& it) { return it.Remove(*path); });
    // Only the segment's own flag changes and the resources stay in the list, so the other path
    // requests have to look at this flag before they search.
    flags_.MarkRemoved();
    return ResultOk;
  });
}

Result CuxJPEGAPP13Parser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (flags_.removed) return ParseResultNotFound;
    const ResourceStep step(path);
    if (step) return WithResource(step, [&](Resource& it) { return it.GetChildNames(*path, out); });
    return SetNames(out, ListResourceNames());
  });
}

Result CuxJPEGAPP13Parser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    const ResourceStep step(path);
    // This is the answer when no resource is found: true only for the live segment itself. It must
    // come before the search, since a resource that is found overwrites it.
    Required(exists) = !flags_.removed && !step;
    if (flags_.removed) return ResultOk;
    const Resource* resource = FindLiveResource(step);
    return resource ? resource->Exists(*path, *exists) : ResultOk;
  });
}

Result CuxJPEGAPP13Parser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    const ResourceStep step(path);
    std::optional<u64> place;
    if (!flags_.removed && !step) place = placement_.LatestOffset();
    // Both outputs get an answer here first, so that the early return below leaves them set. A
    // resource then replaces it.
    ReportOffset(place, offset, found);
    const Resource* resource = flags_.removed ? nullptr : FindLiveResource(step);
    if (!resource) return;
    Check(resource->GetOffsetOf(*path, offset, found));
    // The resources of a payload that is copied whole move with it.
    if (*found && IsAsRead()) {
      *offset += static_cast<u32>(placement_.LatestOffset() - placement_.offset);
    }
  });
}

Result CuxJPEGAPP13Parser::LoadAll() {
  // Once the payload is in memory, CopyPayload no longer reads the source stream.
  return ParserBoundary([&] { ParsePayload(); });
}

Result CuxJPEGAPP13Parser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    // The unchanged case comes before parsing, so a mere copy neither splits the payload nor
    // builds IPTC parsers.
    if (IsAsRead()) return CopyPayload(*target);
    ParsePayload();
    Bytes payload(kSignature.begin(), kSignature.end());
    for (const Resource& resource : resources_) {
      if (!resource.IsRemoved()) resource.AppendTo(payload);
    }
    ByteWriter(payload, kBigEndian).Append(tail_);
    WriteExact(*target, payload);
  });
}

// A status goes with a copy, which holds only the resources that are not removed.
Result CuxJPEGAPP13Parser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    ChangeFlags own = flags_;
    // A removed resource gets no child status, so its removal is passed on as a change of size of
    // the segment. Resources that are not parsed yet have no changes and add no children.
    if (std::ranges::any_of(resources_, &Resource::IsRemoved)) own.MarkResized();
    Ref<Status> status = NewStatus(GetBlockId(), own);
    for (const Resource& resource : resources_) {
      if (!resource.IsRemoved()) Check(status->AddChild(resource.GetModificationStatus().Get()));
    }
    return status;
  });
}

Result CuxJPEGAPP13Parser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    flags_ |= StatusFlags(Required(status), GetBlockId());
    // A status without children concerns the segment alone, which spares the parse.
    if (status->GetChildCount() == 0) return;
    ParsePayload();
    u32 index = 0;
    for (Resource& resource : resources_) {
      if (resource.IsRemoved()) continue;
      // The index advances for live resources only, to match the children that
      // GetModificationStatus adds. If the second of three is removed, the first takes child 0 and
      // the third child 1.
      if (const Ref<Status> child = ChildStatus(*status, index++)) {
        resource.SetModificationStatus(*child);
      }
    }
  });
}

Result CuxJPEGAPP13Parser::WriteInPlace(CuxStream_i* stream) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    // Changed bytes can go over the old ones only while every length is the same. The check
    // precedes the loop, so a refusal leaves the stream untouched.
    Require(!Changes().size_changed, ParseResultNotOpened);
    for (const Resource& resource : resources_) resource.WriteInPlace(target);
  });
}

Result CuxJPEGAPP13Parser::WriteAt(CuxStream_i* stream, u64 base, u32* /*written_offset*/) {
  return ParserBoundary([&] {
    CuxStream_i& target = Required(stream);
    // The size is needed ahead of the payload, and working it out parses an edited payload. So the
    // resources are complete by the time the callback writes them, and the callback must write
    // exactly the bytes that PayloadSize counted.
    WriteSegment(target, base, kApp13, PayloadSize(), placement_, [&] {
      if (IsAsRead()) return CopyPayload(target);
      WriteExact(target, AsBytes(kSignature));
      for (Resource& resource : resources_) {
        if (!resource.IsRemoved()) resource.WriteRecord(target, base);
      }
      WriteExact(target, tail_);
    });
  });
}

Result CuxJPEGAPP13Parser::Rebase(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    Required(stream);
    placement_.Rebase(base);
    // A new segment that was never written lies in no stream.
    if (placement_.length != 0) stream_ = stream;
    flags_ = {};
    // The nodes hold places and IPTC parsers that belong to the old stream, so they are dropped
    // and made again on demand. Pending changes must have been written before, because the flags
    // go too.
    ForgetResources();
  });
}

Result CuxJPEGAPP13Parser::DropWriteRecords(Drop how) {
  return ParserBoundary([&] {
    placement_.writes.Forget(how);
    for (Resource& resource : resources_) resource.DropWriteRecords(how);
  });
}

// Joins the segment's flags with those of its resources, so an edit inside a single resource shows
// up here.
ChangeFlags CuxJPEGAPP13Parser::Changes() {
  ChangeFlags changes = flags_;
  for (const Resource& resource : resources_) changes |= resource.Changes();
  return changes;
}

// Has to count what WriteAt writes: the payload as read, or else signature, live records with
// their padding, and tail.
u64 CuxJPEGAPP13Parser::PayloadSize() {
  if (IsAsRead()) return placement_.length;
  ParsePayload();
  u64 size = kSignature.size() + tail_.size();
  for (const Resource& resource : resources_) {
    if (!resource.IsRemoved()) size += resource.RecordSize();
  }
  return size;
}

void CuxJPEGAPP13Parser::CopyPayload(CuxStream_i& target) {
  // The payload in memory is the one that was read, without edits, so this may be used only while
  // nothing has changed.
  if (parsed_) return WriteExact(target, payload_);
  CopyRange(*stream_, placement_.Start(), placement_.length, target);
}

void CuxJPEGAPP13Parser::ParsePayload() {
  // Parses once. A new segment has no stream and simply starts with no resources.
  if (parsed_ || !stream_) return;
  payload_ = ReadRange(*stream_, placement_.Start(), placement_.length);
  // Resources are gathered in a local list and `parsed_` is set last, so a fault on the way lets
  // the next request start over. `payload_` must be filled first, as ReadResource takes its data
  // from it.
  std::vector<Resource> resources;
  ByteReader reader(payload_, kBigEndian);
  reader.Skip(kSignature.size());
  while (const std::optional<ImageResourceHeader> header =
             ImageResourceHeader::Peek(reader.Rest())) {
    // A record whose data would run past the payload ends the walk. It stays in the tail with what
    // follows, and a rebuild writes it back unchanged.
    if (!Fits(header->Size(), header->data_size, reader.Left())) break;
    resources.push_back(ReadResource(*header, reader.Position() + header->Size()));
    // The last record may lack its pad byte.
    reader.Skip(std::min<u64>(header->RecordSize(), reader.Left()));
  }
  tail_ = reader.Rest();
  resources_ = std::move(resources);
  parsed_ = true;
}

CuxJPEGAPP13DataNode CuxJPEGAPP13Parser::ReadResource(const ImageResourceHeader& header,
                                                      u64 data_offset) {
  // `data_offset` counts from the start of the payload. With the payload at offset 100 and the
  // data 26 bytes into it, the resource is placed at 126.
  const Placement place{placement_.base, placement_.offset + data_offset, header.data_size, {}};
  if (header.id == kIptcResourceId) {
    Ref<Block> iptc = NewChild(ClassId::IPTCParser);
    const Result result = InitAt(*iptc, *stream_, place.base, {place.offset, place.length});
    if (Succeeded(result)) return {header, std::move(iptc)};
    // Malformed datasets are kept as bytes.
    Require(IsContentFailure(result), result);
  }
  const ByteView data = ByteView(payload_).subspan(data_offset, header.data_size);
  return {header, Bytes(data.begin(), data.end()), place};
}

// Returns to the state before the first parse; edits held by the nodes are lost.
void CuxJPEGAPP13Parser::ForgetResources() {
  resources_.clear();
  tail_ = {};
  payload_.clear();
  parsed_ = false;
}

CuxJPEGAPP13DataNode* CuxJPEGAPP13Parser::FindResource(u32 id) {
  ParsePayload();
  // The first resource with the id is taken, even if it is removed. Setting a value relies on that
  // to reuse its place, and FindLiveResource filters removed ones out for the other requests.
  const auto found = std::ranges::find(resources_, id, &Resource::Id);
  return found == resources_.end() ? nullptr : &*found;
}

CuxJPEGAPP13DataNode* CuxJPEGAPP13Parser::FindLiveResource(const PathStep& step) {
  if (!step || !NamesSoleElement(step)) return nullptr;
  Resource* resource = FindResource(step.KeyValue());
  return resource && !resource->IsRemoved() ? resource : nullptr;
}

std::vector<std::u16string> CuxJPEGAPP13Parser::ListResourceNames() {
  ParsePayload();
  std::vector<std::u16string> names;
  for (const Resource& resource : resources_) {
    if (!resource.IsRemoved()) names.push_back(GetElementName(resource.Id(), ElementId::App13));
  }
  return names;
}

Result CuxJPEGAPP13Parser::SetIptcValue(const PathStep& step, CuxPathBlockList_i& path,
                                        CuxVariant_i& value) {
  if (step.HasIndexes()) return ParseResultOutOfRange;
  Resource* present = FindLiveResource(step);
  // A path that goes on below the resource edits the parser in place. A path that ends here
  // replaces the IPTC data as a whole.
  if (present && !step.IsLast()) return present->SetValue(path, value);
  // With the option flag set on the path, a missing resource is reported and not created.
  if (!present && ReadOptionFlag(&path)) return ParseResultNotCreated;

  // The new parser is filled before it joins the list, so a failure leaves the resources as they
  // were.
  Ref<Block> iptc = NewChild(ClassId::IPTCParser);
  if (step.IsLast()) {
    Check(InitOnWhole(*iptc, *BlockSourceOf<CuxBaseBlockParse_i>(value)));
  } else if (const Result result = iptc->SetValueAt(&path, &value); result != ResultOk) {
    return result;
  }
  PutResource({NewHeader(kIptcResourceId), std::move(iptc)});
  return ResultOk;
}

Result CuxJPEGAPP13Parser::SetResourceValue(const PathStep& step, CuxPathBlockList_i& path,
                                            CuxVariant_i& value) {
  // A removed resource is found here too, and setting its value revives it with its header and its
  // place in the order.
  if (Resource* present = FindResource(step.KeyValue())) return present->SetValue(path, value);
  if (ReadOptionFlag(&path)) return ParseResultNotCreated;
  // A new resource holds plain bytes, which have no elements below them to set.
  if (!step.IsLast()) return ParseResultNotImplemented;
  PutResource({NewHeader(step.KeyValue()), OpaqueBytesOf(value)});
  return ResultOk;
}

void CuxJPEGAPP13Parser::PutResource(Resource resource) {
  // The search also parses the payload, which must happen before the list grows: a later parse
  // would replace the list and lose the new resource. A resource with the same id, removed or not,
  // gives up its place, so the order of records stays.
  if (Resource* old = FindResource(resource.Id())) {
    *old = std::move(resource);
  } else {
    resources_.push_back(std::move(resource));
  }
  // The new record need not be as long as the old one, so writing in place is ruled out from here
  // on.
  flags_.MarkResized();
}

}  // namespace cux::jpeg
