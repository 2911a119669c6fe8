#include "runtime/object/scope_guard.h"
#include "zrw/heap/heap_directory.h"
#include "zrw/root/zrw_parser.h"

namespace cux::zrw {

u64 CuxZRWParser::BodyLength() { return SizeOf(*stream_) - optional_data_.StoredLength(); }

Result CuxZRWParser::GetSize(u64* size) {
  return ParserBoundary([&] {
    RequireOpen();
    u64& result = Required(size);
    result = BodyLength() + optional_data_.InPlaceSize();
  });
}

Result CuxZRWParser::GetSize32(u32* size) {
  return ParserBoundary([&] {
    RequireOpen();
    Required(size) = Narrow<u32>(WrittenSizeOf(*this));
  });
}

void CuxZRWParser::WriteTrailer(CuxStream_i& staged) {
  // The file must go on ending with the directory's offset. The tail is written little-endian, so
  // reading it that way keeps its bytes in either byte order.
  const auto tail_before = [&](u64 end) {
    Require(end >= kHeapContainerHeaderSize + kMinHeapSize, ParseResultBadFormat);
    return ReadIntAt<u32>(*stream_, end - kDirectoryOffsetSize, kLittleEndian);
  };
  const u32 tail = tail_before(SizeOf(*stream_));
  // A record that runs on into the trailer would lose what it holds there.
  for (const auto& [tag, data] : ScanDirectory())
    Require(data.End() <= BodyLength(), ParseResultBadData);
  if (Block* trailer = optional_data_.Live()) {
    Check(Query<CuxBaseOptionalBlockParsePrivate_i>(*trailer)->SetFooterTail(tail));
  } else {
    Require(tail_before(BodyLength()) == tail, ParseResultBadFormat);
  }
  optional_data_.WriteInPlace(staged, BodyLength());
}

Ref<StagedStream> CuxZRWParser::StageChanges() {
  Ref<StagedStream> staged = MakeObject<StagedStream>(*stream_);
  if (properties_ && FlagsOf(*properties_).modified) {
    Require(ScanDirectory().at(Key::ImageProp).End() <= BodyLength(), ParseResultBadFormat);
    Check(properties_->WriteInPlace(staged.Get()));
  }
  if (optional_data_.Flags().Any()) WriteTrailer(*staged);
  return staged;
}

Result CuxZRWParser::Save(CuxStream_i* target) {
  return source_writer_.SaveBoundary(stream_, [&] {
    Require(header_read_, target ? ParseResultNotOpened : ParseResultNullArgument);
    CuxStream_i* const other = SaveTarget(target);
    const ScopeGuard forget_writes([&] { Ignore(DropWriteRecords(Drop::All)); });
    const Ref<StagedStream> staged = StageChanges();
    if (other) {
      // As every root does, the copy goes at the target's position, and only a copy from its start
      // cuts what the target held before.
      const CuxStreamPositionGuard start(*other);
      CopyRange(*staged, 0, SizeOf(*staged), *other);
      if (start.Position() == 0) ResizeTo(*other, SizeOf(*staged));
    } else {
      source_writer_.Apply(*staged);
      if (properties_) properties_->ForgetChanges();
      optional_data_.Reset();
    }
  });
}

Result CuxZRWParser::WriteTo(CuxStream_i* target) {
  if (!header_read_) return ParseResultNotOpened;
  return target ? Save(target) : ParseResultInvalidRequest;
}

// Only the trailer ever moves, so only it has write records.
Result CuxZRWParser::DropWriteRecords(Drop how) {
  if (!header_read_) return ParseResultNullArgument;
  return ParserBoundary([&] { optional_data_.DropWriteRecords(how); });
}

}  // namespace cux::zrw
