/*
 * Binds a stream, reads its TIFF header and opens the first image directory, through which the
 * rest of the chain is reached. Close returns the parser to its empty state, and Open runs it both
 * before binding and after a failure. Edits change the chain, the trailer or the byte order, and
 * NoteEdit then drops the answers worked out from the earlier state. The change flags and the
 * status tree combine what the chain, the trailer and the root itself report.
 */
#include "tiff/roots/tiff_parser.h"

#include "paths/parsers/answers.h"
#include "paths/parsers/child_requests.h"
#include "runtime/object/scope_guard.h"
#include "runtime/value/values.h"

// Opening a TIFF structure, and what is known of it as a whole.

namespace cux::tiff {
namespace {

constexpr u32 kPlainTiffKind = 0x308;
// Added to the plain kind.
constexpr u32 kSixteenBitKind = 1;
constexpr u32 kExifKind = 2;

constexpr u16 kSixteenBits = 16;
constexpr const char16_t* kBitsPerSamplePath = u"/ifd/{ushort=0x0102}[0]";

}  // namespace

Result CuxTIFFParser::Open(CuxStream_i* stream, u64 base) {
  // A null stream succeeds without closing what is already open.
  if (stream == nullptr) return ResultOk;
  return ParserBoundary([&] {
    ScopeGuard unopened([&] { Close(); });
    // Held before Close, which resets stream_ and could otherwise drop the last reference to this
    // same stream.
    const Ref<CuxStream_i> source = stream;
    Close();
    BindSource(*source, base);
    Parse();
    // Only now, for the IFDs keep the code that the host has given.
    if (start_offset_ != 0) file_kind_ = kFormatTiff;
    file_kind_due_ = start_offset_ == 0 && file_kind_ == kFormatTiff;
    // Nobody can ask a structure inside a host for its type, so that read is saved.
    if (start_offset_ == 0 || !host_) DetectFileType();
    unopened.Dismiss();
  });
}

void CuxTIFFParser::Parse() {
  header_ = TiffHeader::Read(*stream_, Start());
  // An offset of zero is no failure: the chain stays empty, so the other methods test Head() for
  // null.
  if (header_.ifd0_offset == 0) return;

  Ref<IfdChain::Ifd> ifd0 = NewIfd();
  ifd0->Open({stream_.Get(), Start(), StoredData().length, header_.order},
             {header_.ifd0_offset, 0});
  ifds_ = IfdChain(std::move(ifd0));
}

void CuxTIFFParser::Close() noexcept {
  ifds_ = {};
  optional_data_.Reset();
  writes_.Forget(Drop::All);
  released_.clear();
  released_known_ = false;
  stream_.Reset();
  header_ = {};
  // A kind read from the content goes with that content, while one given through SetFormatCode
  // survives.
  if (file_kind_read_) file_kind_ = kFormatTiff;
  removed_ = byte_order_changed_ = file_kind_due_ = file_kind_read_ = false;
  ForgetKeptAnswers();
  head_link_.reset();
}

void CuxTIFFParser::NoteEdit() noexcept {
  ifds_.NoteEdit();
  ForgetKeptAnswers();
}

// head_link_ is not among these, so Close resets it on its own.
void CuxTIFFParser::ForgetKeptAnswers() noexcept {
  chain_flags_.reset();
  edits_shared_bytes_.reset();
  moves_shrunk_values_.reset();
  kept_measure_.reset();
  rebuild_loses_data_.reset();
  note_gap_.reset();
  spreads_in_place_.reset();
}

Result CuxTIFFParser::SetSize32(u32 size) {
  explicit_size_ = size;
  return ResultOk;
}

Extent CuxTIFFParser::StoredData() const {
  // Zero stands for no explicit size. The data then runs to the end of the stream: a start of 200
  // in 1000 bytes gives a length of 800.
  if (explicit_size_ != 0) return {Start(), explicit_size_};
  const u64 end = SizeOf(*stream_);
  // Without this the unsigned subtraction below would wrap to a huge length.
  Require(Start() <= end, ParseResultBadData);
  return {Start(), end - Start()};
}

Extent CuxTIFFParser::StoredBody() {
  const Extent data = StoredData();
  Require(optional_data_.StoredLength() <= data.length, ParseResultBadData);
  return {data.offset, data.length - optional_data_.StoredLength()};
}

Ref<IfdChain::Ifd> CuxTIFFParser::NewIfd() {
  return static_cast<IfdChain::Ifd*>(CreateIfdParser().Get());
}

Result CuxTIFFParser::OpenOptionalData() {
  // Behind a structure inside other data, a trailer would be that of the host.
  if (!stream_ || start_offset_ != 0) return ResultOk;
  return ParserBoundary([&] { optional_data_.Probe(*stream_, StoredData()); });
}

Result CuxTIFFParser::LoadAll() {
  if (const Result probed = OpenOptionalData(); Failed(probed)) return probed;
  return ifds_.Head() ? ifds_.Head()->LoadAll() : ResultOk;
}

u32 CuxTIFFParser::GetFileKind() {
  // A failure is dropped and leaves the bare code, so the next call tries again.
  if (file_kind_ == kFormatTiff) Ignore(DetermineFileKind());
  return file_kind_;
}

Result CuxTIFFParser::DetermineFileKind() {
  // Set before the read, so that a failure leaves the bare code and not an earlier kind.
  file_kind_ = kFormatTiff;
  file_kind_due_ = false;
  const Result result = ParserBoundary([&] {
    file_kind_ = KindOfContent();
    file_kind_read_ = true;
  });
  // A file whose tags tell no kind keeps the bare code; that is no reason to fail its edits.
  return IsContentFailure(result) ? ResultOk : result;
}

u32 CuxTIFFParser::KindOfContent() {
  const bool has_exif = ExistsIn(*this, u"/$(EXIF)");
  // Only the first sample counts, and a missing tag gives 0 bits.
  const u64 bits = ExistsIn(*this, kBitsPerSamplePath)
                       ? IntegerOf(*ValueOfPath(*this, kBitsPerSamplePath), VariantType::Short)
                       : 0;
  // Exif data with 16-bit samples gives 0x308 + 2 + 1 = 0x30B.
  return kPlainTiffKind + (has_exif ? kExifKind : 0) + (bits == kSixteenBits ? kSixteenBitKind : 0);
}

Result CuxTIFFParser::NotifyChange(u16 code, bool flag) {
  // Without a host only kFileKindMayChange is acted on; other codes succeed with no effect.
  return host_ || code == kFileKindMayChange ? CuxRootParser::NotifyChange(code, flag) : ResultOk;
}

Result CuxTIFFParser::SetFormatCode(u32 code) {
  return ParserBoundary([&] {
    if (ifds_.Head()) Check(ifds_.Head()->SetFormatCode(code));
    optional_data_.SetFormatCode(code);
    file_kind_ = code;
    file_kind_due_ = file_kind_read_ = false;
  });
}

Result CuxTIFFParser::SetByteOrder(u32 order) {
  if (order > kBigEndian) return ParseResultUnexpectedClass;
  return ParserBoundary([&] {
    // Runs on failure too, as the chain may have changed in part by then.
    const ScopeGuard edited([&] { NoteEdit(); });
    if (ifds_.Head()) Check(ifds_.Head()->SetByteOrder(order));
    // Compared before the header takes the new order. Switching there and back still counts as a
    // change.
    byte_order_changed_ |= order != header_.order;
    header_.order = static_cast<ByteOrder>(order);
  });
}

ChangeFlags CuxTIFFParser::BodyFlags() {
  if (!chain_flags_) chain_flags_ = ifds_.Flags();
  ChangeFlags flags = *chain_flags_;
  flags.modified |= byte_order_changed_;
  // These checks can only raise size_changed, so they are skipped when nothing is modified or it
  // is already set.
  if (flags.modified && !flags.size_changed) {
    flags.size_changed = EditsSharedBytes() || MovesShrunkValues();
  }
  return flags;
}

Result CuxTIFFParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags flags = BodyFlags();
    flags |= optional_data_.Flags();
    flags.removed |= removed_;
    if (ifds_.Head()) {
      flags.AssignTo(modified, size_changed, removed);
    } else {
      flags.RaiseIn(modified, size_changed, removed);
    }
  });
}

Result CuxTIFFParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status =
        NewStatus(Key::FileRoot, {.size_changed = ifds_.Changed(), .removed = removed_});
    for (IfdChain::Ifd* ifd : ifds_.Live()) AddStatusOf(*ifd, *status);
    optional_data_.AddStatusTo(*status);
    return status;
  });
}

Result CuxTIFFParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    const ChangeFlags flags = StatusFlags(Required(status), Key::FileRoot);
    if (flags.size_changed) ifds_.MarkChanged();
    removed_ |= flags.removed;

    const ScopeGuard edited([&] { NoteEdit(); });
    // Listed once, so a directory that its status removes does not shift the pairing of those
    // after it.
    const std::vector<IfdChain::Ifd*> ifds = ifds_.Live();
    auto ifd = ifds.begin();
    for (u32 i = 0; i < status->GetChildCount() && ifd != ifds.end(); ++i) {
      const Ref<Status> child = ChildStatus(*status, i);
      // The nth Ifd child goes to the nth live directory. Children of other kinds use up none, and
      // a surplus on either side is ignored.
      if (child->GetKind() == Key::Ifd) ApplyStatus(**ifd++, child);
    }
    optional_data_.TakeStatusFrom(*status);
  });
}

}  // namespace cux::tiff
