/*
 * Serves a payload of fixed header fields and one run, whose content is left to the derived class.
 * A path call without a step means the whole segment; a step with the run's key goes to the run
 * hooks, and other keys are looked up in the field table. run_size_ tells where the run ends in
 * payload_, so the two have to change together, as they do in Init and ReplaceRun. A parser that
 * was never given a stream makes a blank payload on first use.
 */
#include "jpeg/segments/fields/field_parser.h"

#include "paths/model/selection.h"
#include "paths/parsers/answers.h"
#include "runtime/value/values.h"

namespace cux::jpeg {

FieldSegmentParser::FieldSegmentParser(const Layout& layout)
    : PayloadParser(layout.parser_type, layout.key, layout.marker, layout.signature.size()),
      layout_(layout) {}

Result FieldSegmentParser::Init(CuxStream_i* stream, ByteOrder /*order*/, u64 base, u32 length) {
  return ParserBoundary([&] {
    SegmentPayload payload(Required(stream), base, length);
    // The payload is checked before it is stored, so one that ParsePayload refuses leaves payload_
    // and run_size_ as they were.
    run_size_ = ParsePayload(payload.Load());
    payload_ = std::move(payload);
  });
}

Result FieldSegmentParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(value);
    if (flags_.removed) return ParseResultNotFound;
    const PathStep step(path);
    if (!step) {
      SetObject(out, *CloneAs(layout_.class_id));
      return ResultOk;
    }
    if (!step.IsLast()) return ParseResultNotFound;
    if (!AcceptsIndexes(step)) return ParseResultOutOfRange;
    if (step.Is(layout_.run_key)) return GetFromRun(step, out);
    const Field* field = layout_.fields.Find(step.KeyValue());
    if (!field) return ParseResultNotFound;
    layout_.fields.Get(*field, Header(), out);
    return ResultOk;
  });
}

Result FieldSegmentParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  return ParserBoundary([&] {
    CuxVariant_i& new_value = Required(value);
    Require(!flags_.removed, ParseResultNotFound);
    const PathStep step(path);
    Require(static_cast<bool>(step), ParseResultNotImplemented);
    Require(step.IsLast(), layout_.unknown_target);
    Require(AcceptsIndexes(step), ParseResultOutOfRange);
    if (step.Is(layout_.run_key)) {
      SetInRun(step, new_value);
    } else {
      const Field* field = layout_.fields.Find(step.KeyValue());
      Require(field != nullptr, layout_.unknown_target);
      // A field lies in the header of fixed size, so the size flag is left alone here; ReplaceRun
      // is what sets it.
      layout_.fields.Set(*field, Payload().Edit(), new_value);
    }
    // Reached only when the set went through, so a refused value does not mark the segment as
    // modified.
    flags_.modified = true;
  });
}

Result FieldSegmentParser::RemoveAt(CuxPathBlockList_i* path) {
  if (flags_.removed) return ParseResultNotFound;
  if (PathStep(path)) return ParseResultNotImplemented;
  flags_.MarkRemoved();
  return ResultOk;
}

Result FieldSegmentParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  return ParserBoundary([&] {
    CuxVariant_i& out = Required(names);
    if (flags_.removed) return ParseResultNotFound;
    if (PathStep(path)) return ParseResultNotImplemented;
    std::vector<std::u16string> texts = layout_.fields.Names(layout_.element_id);
    AddRunNames(texts);
    SetTexts(out, texts);
    return ResultOk;
  });
}

Result FieldSegmentParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  return ParserBoundary([&] {
    bool& answer = Required(exists);
    const PathStep step(path);
    if (flags_.removed || !step) {
      answer = !flags_.removed;
    } else if (!step.IsLast() || !AcceptsIndexes(step)) {
      answer = false;
    } else {
      answer = step.Is(layout_.run_key) ? ExistsInRun(step)
                                        : layout_.fields.Find(step.KeyValue()) != nullptr;
    }
  });
}

Result FieldSegmentParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard position(Required(target));
    // For a new segment this makes the blank payload, so the signature and a zeroed header are
    // written even if nothing was set.
    const ByteView payload = Payload().Load();
    ResizeTo(*target, SizeOf(*target) + payload.size());
    WriteExact(*target, payload);
  });
}

Result FieldSegmentParser::GetOffsetOf(CuxPathBlockList_i* path, u32* offset, bool* found) {
  return ParserBoundary([&] {
    std::optional<u64> place = flags_.removed ? std::nullopt : OffsetInPayload(PathStep(path));
    // Turns the place in the payload into one in the stream: with the payload at 100 and a header
    // of 14 bytes, the run is reported at 114.
    if (place) *place += payload_.LatestOffset();
    ReportOffset(place, offset, found);
  });
}

std::optional<u64> FieldSegmentParser::OffsetInPayload(const PathStep& step) const {
  if (!step) return 0;
  if (!step.IsLast() || !NamesSoleElement(step)) return std::nullopt;
  if (const Field* field = layout_.fields.Find(step.KeyValue())) return field->offset;
  // A run of items gets no offset, as its single items are known only to the derived class.
  if (step.Is(layout_.run_key) && !layout_.run_has_items) return layout_.header_size;
  return std::nullopt;
}

bool FieldSegmentParser::AcceptsIndexes(const PathStep& step) const {
  return layout_.run_has_items ? HasLeafIndex(step.Element()) : NamesSoleElement(step);
}

void FieldSegmentParser::ReplaceRun(ByteView run) {
  // Whatever follows the old run is found by the old run_size_, so this has to come before the
  // size is updated.
  const ByteView rest = Payload().Load().subspan(layout_.header_size + run_size_);
  Bytes bytes;
  // The header and the rest are views of the current payload, so the new bytes are put together in
  // a buffer of their own before Replace drops the old ones.
  ByteWriter(bytes, kBigEndian).Append(Header()).Append(run).Append(rest);
  // Added to the flag and not assigned: after a change from 10 to 12 bytes, a second run of 12
  // must not clear it.
  flags_.size_changed |= run.size() != run_size_;
  run_size_ = run.size();
  payload_.Replace(std::move(bytes));
}

void FieldSegmentParser::UpdatePayloads() {
  // A payload that is there already is kept, so repeated calls do no harm to earlier edits. The
  // blank one ends with its header, which fits the initial run_size_ of 0.
  if (!payload_.IsEmpty()) return;
  Bytes blank(layout_.header_size);
  std::ranges::copy(layout_.signature, blank.begin());
  payload_.Replace(std::move(blank));
}

SegmentPayload& FieldSegmentParser::Payload() {
  UpdatePayloads();
  return payload_;
}

}  // namespace cux::jpeg
