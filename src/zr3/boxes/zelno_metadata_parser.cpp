#include "zr3/boxes/zelno_metadata_parser.h"

namespace cux::zr3 {

Result CuxZRXZelnoMetadataParser::ServeChild(const Request& request, const PathStep& step,
                                             u64 occurrence) {
  const auto serve = [&](CuxZRXAtomParser& list) {
    if (list.CountChildren(step.KeyValue(), occurrence) <= occurrence) return ParseResultNotFound;
    return list.CuxZRXAtomParser::ServeChild(request, step, occurrence);
  };

  if (request.Is(Operation::Remove)) trial_.Drop();
  // Trials inside a trial would double the work at each level of nested metadata boxes.
  if (!request.Is(Operation::Set) || nesting_.on_trial || MayOutgrowItsBytes()) {
    return serve(*this);
  }

  return trial_.Set(
      *this, [this](CuxStream_i& copy) { WritePadded(copy); }, serve,
      Nesting{.depth = nesting_.depth, .on_trial = true});
}

bool CuxZRXZelnoMetadataParser::MayOutgrowItsBytes() const {
  Node* const file = nesting_.file;
  return room_ == Room::File && file && !file->HoldsBox(Key::Trak) && !file->HoldsBox(Zr3Key::ZTBO);
}

}  // namespace cux::zr3
