/*
 * Opens the JPEG image in a box's payload, trying several lengths because the claimed size can be
 * off. Parse opens the stored image where it lies and keeps its length, while OpenCopy runs the
 * same search over a copy and needs only the parser. CheckSizeLimit estimates the outcome of a set
 * beforehand.
 */
#include "movie/hosted/thumbnail_node.h"

#include <algorithm>

#include "paths/interfaces/format_interfaces.h"
#include "runtime/object/class_table.h"
#include "runtime/value/values.h"

namespace cux::movie {
namespace {

constexpr u64 kMaxThumbnailSize = 0xFFFF;
/// What a new property is taken to need beside its value.
constexpr u64 kNewPropertyOverhead = 20;

/// Some cameras leave the header out of the box's size.
constexpr i64 kLengthCorrections[] = {0, kShortBoxHeader, -CuxAtomTHMNode::kBytesBehindImage};

}  // namespace

CuxAtomTHMNode::CuxAtomTHMNode() : HostedNode(kMaxThumbnailSize) {}

Result CuxAtomTHMNode::Parse() {
  Check(HostedNode::Parse());
  Image image = OpenImage(*stream_, StoredPayload());
  image_length_ = image.length;
  HostInPlace(std::move(image.parser));
  return ResultOk;
}

Ref<HostedNode::Parser> CuxAtomTHMNode::OpenCopy(ByteView content) {
  return OpenImage(*NewMemoryStream(content), {0, content.size()}).parser;
}

void CuxAtomTHMNode::CheckSizeLimit(Parser& hosted, CuxPathBlockList_i* path, CuxVariant_i& value) {
  const u64 with_value = WrittenSizeOf(hosted) + VariantByteSize(value);
  const Ref<CuxVariant_i> old = NewVariant();
  if (Succeeded(hosted.GetValueAt(path, old.Get()))) {
    // The clamp keeps the unsigned difference from wrapping. In an image of 60000 bytes, 6000
    // bytes in place of 1000 count as 65000 and pass; as a new property they count as 66020 and
    // fail.
    RequireWithinMaximum(with_value - std::min(with_value, VariantByteSize(*old)));
  } else {
    RequireWithinMaximum(with_value + kNewPropertyOverhead);
  }
}

CuxAtomTHMNode::Image CuxAtomTHMNode::OpenImage(CuxStream_i& stream, Extent claimed) {
  for (const i64 correction : kLengthCorrections) {
    const i64 length = static_cast<i64>(claimed.length) + correction;
    // A claim of 1000 bytes is tried as 1000, 1008 and 998. A claim of 1 would end in -1, which is
    // skipped.
    if (!std::in_range<u32>(length)) continue;
    const auto jpeg = NewInstance<CuxBaseJpegParsePrivate_i>(ClassId::JPEGParser);
    SeekTo(stream, claimed.offset);
    const Result result =
        jpeg->OpenEmbedded(&stream, static_cast<u32>(length), 0, context_.parent.Get());
    // Only a bad format leads on to the next length; another failure ends the search.
    if (result == ParseResultBadFormat) continue;
    Check(result);
    return {Query<Parser>(*jpeg), static_cast<u32>(length)};
  }
  Fail(ParseResultBadFormat);
}

}  // namespace cux::movie
