#include "bitmap/bitmap_parser.h"

#include "cux/class_ids.h"
#include "paths/model/selection.h"
#include "paths/parsers/answers.h"
#include "paths/vocabulary/element_names.h"
#include "runtime/value/values.h"

namespace cux::bitmap {
namespace {

constexpr u32 kKindBottomUp = 0x50C;
constexpr u32 kKindTopDown = 0x50D;

/// The code for a first element that does not name the file header.
Result CheckHeaderStep(const PathStep& step) {
  if (!NamesSoleElement(step)) return ParseResultOutOfRange;
  return step.Is(Key::BmpHeader) ? ResultOk : ParseResultNotFound;
}

bool HasBothHeaders(const CuxBitmapHeaderParser& header) {
  return header.IsComplete() && header.InfoHeader() && header.InfoHeader()->IsComplete();
}

}  // namespace

Result CuxBitmapParser::Open(CuxStream_i* stream, u64 /*base*/) {
  return ParserBoundary([&] {
    const Ref<CuxStream_i> source = &Required(stream);
    if (header_) Reset();
    Ref<CuxBitmapHeaderParser> header = NewHeader();
    SeekTo(*source, 0);
    Check(header->OpenStream(stream));
    const u64 header_end = WrittenSizeOf(*header);
    body_ = {header_end, std::max(SizeOf(*source), header_end) - header_end};
    header_ = std::move(header);
    stream_ = source;
    source_writer_ = SourceWriter(*source);
    GetFileKind();
  });
}

void CuxBitmapParser::Reset() {
  header_ = nullptr;
  stream_ = nullptr;
  source_writer_ = {};
  body_ = {};
  flags_ = {};
  file_kind_ = kFormatBitmap;
}

Ref<CuxBitmapHeaderParser> CuxBitmapParser::NewHeader() {
  Ref<CuxBitmapHeaderParser> header = MakeObject<CuxBitmapHeaderParser>();
  Check(AttachChildParser(header.Get()));
  return header;
}

u32 CuxBitmapParser::GetFileKind() {
  if (file_kind_ != kFormatNone) return file_kind_;
  const FieldHeader* info = header_ ? header_->InfoHeader() : nullptr;
  const i64 height = info ? info->NumberOf(Key::Height) : 0;
  file_kind_ = height == 0 ? kFormatBitmap : height > 0 ? kKindBottomUp : kKindTopDown;
  return file_kind_;
}

Result CuxBitmapParser::GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (!path || !value) return ParseResultNullArgument;
  if (!header_) return ParseResultNotOpened;
  if (!path->Current()) return ParseResultInvalidRequest;
  const PathStep step(path);
  if (!step) return ParserBoundary([&] { SetObject(*value, *CloneAs(ClassId::BitmapParser)); });
  const Result result = CheckHeaderStep(step);
  return Failed(result) ? result : header_->GetValueAt(path, value);
}

Result CuxBitmapParser::ExistsAt(CuxPathBlockList_i* path, bool* exists) {
  if (!path || !exists) return ParseResultNullArgument;
  *exists = false;
  if (!header_ || !path->Current()) return ResultOk;
  const PathStep step(path);
  *exists = !step;
  return step && Succeeded(CheckHeaderStep(step)) ? header_->ExistsAt(path, exists) : ResultOk;
}

Result CuxBitmapParser::GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) {
  if (!path || !names) return ParseResultNullArgument;
  if (!header_) return ParseResultNotFound;
  if (!path->Current()) return ParseResultInvalidRequest;
  const PathStep step(path);
  if (!step) {
    return ParserBoundary(
        [&] { SetTexts(*names, std::array{GetElementName(Key::BmpHeader, ElementId::None)}); });
  }
  const Result result = CheckHeaderStep(step);
  return Failed(result) ? result : header_->GetChildNamesAt(path, names);
}

Result CuxBitmapParser::SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) {
  if (!path || !value) return ParseResultNullArgument;
  return ParserBoundary([&] {
    if (!header_) header_ = NewHeader();
    Require(path->Current() != nullptr, ParseResultInvalidRequest);
    const PathStep step(path);
    if (!step) return ParseResultNotImplemented;
    Check(CheckHeaderStep(step));
    if (!step.IsLast()) return header_->SetValueAt(path, value);
    header_ = HeaderOf(*value);
    flags_.modified = true;
    return ResultOk;
  });
}

Ref<CuxBitmapHeaderParser> CuxBitmapParser::HeaderOf(CuxVariant_i& value) {
  if (ShapeOf(value).type == VariantType::Object) {
    const auto face = TryQuery<CuxBaseBitmapHeaderParsePrivate_i>(*ObjectOf<CuxUnknown_i>(value));
    Require(face != nullptr, ParseResultUnexpectedClass);
    return static_cast<CuxBitmapHeaderParser*>(face.Get());
  }
  Ref<CuxBitmapHeaderParser> header = NewHeader();
  header->Decode(HeaderBytesOf(value));
  return header;
}

Result CuxBitmapParser::GetSize(u64* size) {
  return ParserBoundary([&] { Required(size) = HeaderSize() + body_.length; });
}

Result CuxBitmapParser::WriteTo(CuxStream_i* target) {
  return ParserBoundary([&] {
    const CuxStreamPositionGuard start(Required(target));
    // Writing at the source's position would put the headers over the pixels.
    if (!SaveTarget(target)) return Save(nullptr);
    Write(*target);
    return ResultOk;
  });
}

void CuxBitmapParser::Write(CuxStream_i& target) const {
  // An incomplete header is encoded as nothing: the file would be empty, or hold pixels that
  // nobody can read.
  Require(header_ && HasBothHeaders(*header_), ParseResultBadFormat);
  Bytes headers;
  header_->Encode(headers);
  WriteExact(target, headers);
  if (stream_) CopyRange(*stream_, body_.offset, body_.length, target);
}

Result CuxBitmapParser::Save(CuxStream_i* target) {
  if (!target && !stream_) return ParseResultInvalidRequest;
  return source_writer_.SaveBoundary(stream_, [&] {
    CuxStream_i* const other = SaveTarget(target);
    const u64 size = WrittenSizeOf(*this);
    const Ref<CuxStream_i> store = NewWorkStore(size);
    Write(*store);
    if (other) {
      const CuxStreamPositionGuard start(*other);
      CopyRange(*store, 0, size, *other);
      ResizeTo(*other, start.Position() + size);
    } else {
      source_writer_.Replace(*stream_, 0, *store, size);
      body_.offset = size - body_.length;
    }
  });
}

Result CuxBitmapParser::GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) {
  return ParserBoundary([&] {
    ChangeFlags flags = flags_;
    flags.modified |= header_ && FlagsOf(*header_).modified;
    return ReportFlags(flags, modified, size_changed, removed);
  });
}

Result CuxBitmapParser::GetModificationStatus(Status** out) {
  return AnswerStatus(out, [&] {
    Ref<Status> status = NewStatus(Key::FileRoot, flags_);
    if (header_) AddStatusOf(*header_, *status);
    return status;
  });
}

Result CuxBitmapParser::SetModificationStatus(Status* status) {
  return ParserBoundary([&] {
    const ChangeFlags given = StatusFlags(Required(status), Key::FileRoot);
    if (given.modified) flags_ = {true, given.size_changed, flags_.removed};
    flags_.removed |= given.removed;
    if (header_) ApplyStatus(*header_, ChildStatus(*status, 0));
  });
}

}  // namespace cux::bitmap
