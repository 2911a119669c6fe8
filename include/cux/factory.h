#pragma once

#include <cstdint>

#include "cux/parser.h"

namespace cux {

/// Where a client starts: ClassId::BaseParseFactory. What it hands out does not depend on it.
struct CuxBaseParseFactory_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("EE80F654-66EB-374B-B667-8390C8309C7F");

  /// OpenFileStream with the OpenMode bits, then ParseStream.
  virtual Result ParseFile(const char16_t* path, std::uint32_t open_mode,
                           CuxRootBlockParse_i** out) = 0;
  /// Recognises the stream's format and hands out its root, which keeps a reference to the stream.
  /// An unknown format gives ResultNotSupported.
  virtual Result ParseStream(CuxStream_i* stream, CuxRootBlockParse_i** out) = 0;
  /// An empty root of the family kFormatJpeg or kFormatTiff, to be saved to a target.
  virtual Result CreateNew(std::uint32_t format_code, CuxRootBlockParse_i** out) = 0;
  virtual Result OpenFileStream(const char16_t* path, std::uint32_t open_mode, const GUID& iid,
                                void** out) = 0;
  virtual Result CreateMemoryStream(const GUID& iid, void** out) = 0;
};

/// The factory's second face.
struct CuxClassFactory_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("01050920-0000-0000-0000-000000000003");

  /// The same as CreateObject.
  virtual Result CreateInstance(const GUID& class_id, const GUID& iid, void** out) = 0;
};

}  // namespace cux
