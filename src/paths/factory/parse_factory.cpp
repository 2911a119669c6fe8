#include "paths/factory/parse_factory.h"

#include <algorithm>

#include "paths/factory/detection.h"
#include "paths/interfaces/parser_interfaces.h"
#include "paths/parsers/root_parser.h"
#include "runtime/io/stream_io.h"
#include "runtime/object/class_table.h"
#include "runtime/object/remembered_cast.h"
#include "runtime/streams/file_stream.h"

namespace cux {
namespace {

struct RootClass {
  u32 format_code;
  GUID class_id;
};

constexpr RootClass kRootClasses[] = {
    {kFormatJpeg, ClassId::JPEGParser},       {kFormatTiff, ClassId::TIFFParser},
    {kFormatTiffRaw, ClassId::TIFFRawParser}, {kFormatZr2, ClassId::ZR2Parser},
    {kFormatZr3, ClassId::ZRXParser},         {kFormatZrw, ClassId::ZRWParser},
    {kFormatMov, ClassId::MovParser},         {kFormatMp4, ClassId::Mp4Parser},
    {kFormatAvi, ClassId::AviParser},         {kFormatBitmap, ClassId::BitmapParser},
};

/// Null for an unknown format.
Ref<CuxRootBlockParsePrivate_i> NewRoot(u32 format_code) {
  const RootClass* row = std::ranges::find(kRootClasses, format_code, &RootClass::format_code);
  if (row == std::end(kRootClasses)) return nullptr;
  return NewInstance<CuxRootBlockParsePrivate_i>(row->class_id);
}

Result HandOut(CuxRootBlockParse_i& root, CuxRootBlockParse_i** out) {
  return root.QueryInterface(CuxRootBlockParse_i::kIid, reinterpret_cast<void**>(out));
}

}  // namespace

Result CuxBaseParseFactory::ParseFile(const char16_t* path, u32 open_mode,
                                      CuxRootBlockParse_i** out) {
  if (!path) return ResultFailed;
  return RuntimeBoundary([&] {
    // An empty file is no picture, so a missing one is not made: it is missing.
    const Ref<CuxFileStream> file = MakeObject<CuxFileStream>(platform::Creation::Never);
    // A file that others of the library may write is read as it is each time.
    const Result result = (open_mode & kOpenShareWrite) == 0
                              ? file->OpenReadingAhead(path, open_mode)
                              : file->Open(path, open_mode, true);
    if (Failed(result)) return result;
    return ParseStream(Query<CuxStream_i>(*file).Get(), out);
  });
}

Result CuxBaseParseFactory::ParseStream(CuxStream_i* stream, CuxRootBlockParse_i** out) {
  return RuntimeBoundary([&] {
    // A stream that cannot be rewound cannot be read either, which detection finds out.
    const bool from_start = Succeeded(Required(stream).SetPosition(0));
    const u32 format_code = DetectFileFormat(*stream);
    const Ref<CuxRootBlockParsePrivate_i> root = NewRoot(format_code);
    if (!root) return ResultNotSupported;
    // What the root's own detection would find in the same bytes.
    const std::optional<u32> detected = FileTypeCheckOf(format_code);
    auto* const own = detected && from_start ? RememberedCast<CuxRootParser>(root.Get()) : nullptr;
    if (own) own->HandFileType(*stream, *detected);
    // A root starts where the stream stands, and detection does not say if it failed to go back.
    SeekTo(*stream, 0);
    const Result result = root->Open(stream, 0);
    return Failed(result) ? result : HandOut(*root, out);
  });
}

Result CuxBaseParseFactory::CreateNew(u32 format_code, CuxRootBlockParse_i** out) {
  const u32 family = FormatFamily(format_code);
  if (family != kFormatJpeg && family != kFormatTiff) return ParseResultNotImplemented;
  return RuntimeBoundary([&] {
    const Ref<CuxRootBlockParsePrivate_i> root = NewRoot(family);
    if (family == kFormatJpeg) {
      Check(root->SetValue(u"/soi", nullptr));
      Check(root->SetValue(u"/eoi", nullptr));
    }
    return HandOut(*root, out);
  });
}

Result CuxBaseParseFactory::OpenFileStream(const char16_t* path, u32 open_mode, const GUID& iid,
                                           void** out) {
  if (!out) return ResultNullArgument;
  if (!path) return ResultFailed;
  return RuntimeBoundary([&] {
    const auto file = NewInstance<CuxFileStream_i>(ClassId::FileStream);
    const Result result = file->Open(path, open_mode, true);
    return Failed(result) ? result : file->QueryInterface(iid, out);
  });
}

Result CuxBaseParseFactory::CreateMemoryStream(const GUID& iid, void** out) {
  return CreateClassInstance(ClassId::MemoryStream, iid, out);
}

Result CuxBaseParseFactory::CreateInstance(const GUID& class_id, const GUID& iid, void** out) {
  return CreatePublicClassInstance(class_id, iid, out);
}

}  // namespace cux
