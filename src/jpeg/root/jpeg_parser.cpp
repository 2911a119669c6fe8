/*
 * Opens a JPEG and builds its parts on demand: the segment list first, then the multi-picture
 * images, which are made from that list, and then the scan, whose end depends on where the first
 * image begins. Each part is kept until ForgetTree drops it, and the file kind is settled
 * separately.
 */
#include "jpeg/root/jpeg_parser.h"

#include <algorithm>

#include "jpeg/root/file_kind.h"

namespace cux::jpeg {
namespace {

/// How many bytes a stream has from `position` on.
u64 LengthFrom(CuxStream_i& stream, u64 position) {
  // Yields 0 for a position behind the end, where a plain difference would wrap around.
  return std::max(SizeOf(stream), position) - position;
}

bool EndsAsJpeg(CuxStream_i& stream, u32 length) {
  const u64 start = PositionOf(stream);
  if (length < kMarkerSize || length > LengthFrom(stream, start)) return false;
  const u16 last_marker = ReadIntAt<u16>(stream, start + length - kMarkerSize, kBigEndian);
  // The JPEG is taken to begin at the stream's position, so the read must not leave it moved.
  SeekTo(stream, start);
  return last_marker == kEoi;
}

}  // namespace

Result CuxJPEGParser::Open(CuxStream_i* stream, u64 base) {
  return ParserBoundary([&] {
    BindSource(Required(stream), base);
    ForgetTree();
    emptied_ = false;
    // A given length wins over the stream's own. It must be known before Segments walks the header
    // within it.
    length_ = given_length_ != 0 ? given_length_ : LengthFrom(*stream_, Start());
    DetectFileType();
    Segments().RequireOpenable();
    file_kind_due_ = Start() == 0 && file_kind_ == kFormatJpeg;
  });
}

Result CuxJPEGParser::OpenEmbedded(CuxStream_i* stream, u32 length, u64 base,
                                   CuxBaseParsePrivate_i* parent) {
  return ParserBoundary([&] {
    if (!EndsAsJpeg(Required(stream), length)) return ParseResultBadFormat;
    // Has to precede Open, which would otherwise take all the rest of the stream.
    given_length_ = length;
    const Result result = Open(stream, base);
    return Failed(result) ? result : SetParent(parent);
  });
}

Result CuxJPEGParser::SetSize32(u32 size) {
  given_length_ = size;
  // Size 0 withdraws the given length, but the current one stays until the next Open.
  if (size != 0) length_ = size;
  return ResultOk;
}

Result CuxJPEGParser::SetFormatCode(u32 code) {
  return ParserBoundary([&] {
    // Segments that exist must be told; those built later get the code from file_kind_.
    if (segments_) segments_->SetFormatCode(code);
    file_kind_ = code;
    file_kind_due_ = false;
  });
}

Result CuxJPEGParser::OpenOptionalData() {
  return ParserBoundary([&] {
    if (!stream_ || start_offset_ != 0) return;
    const Extent file = {Start(), std::min(length_, LengthFrom(*stream_, Start()))};
    optional_data_.Probe(*stream_, file, [&](u64 offset) {
      return IsTrailerOfMpImage(offset, Segments(), *stream_, file);
    });
  });
}

Result CuxJPEGParser::LoadAll() {
  return ParserBoundary([&] {
    // The trailer comes first because Body, which bounds the images, leaves it out.
    Check(OpenOptionalData());
    Images().LoadAll();
    for (const Segment& segment : Segments().All()) {
      if (segment.IsLive()) segment.node->LoadAll();
    }
  });
}

Result CuxJPEGParser::DetermineFileKind() {
  return ParserBoundary([&] {
    // The kind is assigned only if FileKindOf succeeds, so a failure keeps the old one.
    file_kind_ = FileKindOf(*this);
    file_kind_due_ = false;
  });
}

u32 CuxJPEGParser::GetFileKind() {
  // kFormatJpeg doubles as "not determined yet", so after a failure the next call tries again.
  if (file_kind_ == kFormatJpeg) Ignore(DetermineFileKind());
  return file_kind_;
}

/// Odd values leave the kind open, and are no failure. Any other leaves it to GetFileKind, too.
Result CuxJPEGParser::UpdateFileKind() {
  const Result result = DetermineFileKind();
  if (Failed(result)) file_kind_ = kFormatJpeg;
  // Other failures return before the flags are cleared, which leaves the update due.
  if (Failed(result) && !IsContentFailure(result)) return result;
  file_kind_due_ = file_kind_stale_ = false;
  return ResultOk;
}

SegmentList& CuxJPEGParser::Segments() {
  if (segments_) return *segments_;
  const SegmentMaker maker(file_kind_, *this);
  if (!stream_) return segments_.emplace(maker);
  const JpegEnd end = given_length_ != 0 ? JpegEnd::GivenByHost : JpegEnd::OfFile;
  return segments_.emplace(maker, *stream_, Extent{Start(), length_}, end);
}

MpImages& CuxJPEGParser::Images() {
  if (images_) return *images_;
  MpImages images(Segments());
  // Loading works on a local object, so a failure caches nothing half read.
  if (Segments().FindSignedAs(kMpfKind)) images.LoadMpfImages(*stream_, Body());
  return images_.emplace(std::move(images));
}

Extent CuxJPEGParser::Body() { return {Start(), length_ - optional_data_.StoredLength()}; }

void CuxJPEGParser::LoadScanAndEndOfImage() {
  if (!Segments().HasUnloadedScan()) return;
  // The scan ends at the first multi-picture image, or at the end of the body if there is none.
  const u64 primary_end = Images().FirstOffset().value_or(Body().length);
  Segments().LoadScanAndEndOfImage(primary_end);
}

SegmentHit CuxJPEGParser::FindSegment(SegmentAddress address) {
  const u32 marker = address.kind.marker;
  if (marker == kSos || marker == kEoi) LoadScanAndEndOfImage();
  // Reading the multi-picture index decides whether its segment is opaque.
  if (marker == kApp2) Images();
  return Segments().FindSegment(address);
}

void CuxJPEGParser::ForgetTree() noexcept {
  // The images go before the segments from which they were made.
  images_.reset();
  segments_.reset();
  optional_data_.Reset();
  writes_.Forget(Drop::All);
  removed_ = structure_changed_ = false;
}

void CuxJPEGParser::Close() noexcept {
  // The given length survives, so a later Open applies it again.
  ForgetTree();
  stream_.Reset();
  length_ = 0;
  emptied_ = true;
}

}  // namespace cux::jpeg
