#pragma once

#include <cstdint>

#include "cux/formats.h"
#include "cux/path.h"
#include "cux/stream.h"
#include "cux/variant.h"

namespace cux {

/// A tree of metadata, addressed by paths (docs/paths.md).
///
/// Each request comes in two forms: on a parsed path, from its cursor on, and on a path text. The
/// caller owns the variants. A path that leads nowhere gives ParseResultNotFound, and an operation
/// that the element does not have ParseResultNotImplemented.
struct CuxBaseBlockParse_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("22C35B36-5A4E-734A-830A-B0790340B918");

  /// Reads a value. A whole block reads as an object: a copy that answers this interface.
  virtual Result GetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) = 0;
  virtual Result GetValue(const char16_t* path, CuxVariant_i* value) = 0;
  /// Changes or adds a value in the tree; the file changes at the next save.
  virtual Result SetValueAt(CuxPathBlockList_i* path, CuxVariant_i* value) = 0;
  virtual Result SetValue(const char16_t* path, CuxVariant_i* value) = 0;
  virtual Result RemoveAt(CuxPathBlockList_i* path) = 0;
  virtual Result Remove(const char16_t* path) = 0;
  /// Lists the children of a block as texts that are path elements.
  virtual Result GetChildNamesAt(CuxPathBlockList_i* path, CuxVariant_i* names) = 0;
  virtual Result GetChildNames(const char16_t* path, CuxVariant_i* names) = 0;
  virtual Result GetChildNamesExAt(CuxPathBlockList_i* path, CuxVariant_i* names) = 0;
  virtual Result GetChildNamesEx(const char16_t* path, CuxVariant_i* names) = 0;
  virtual Result ExistsAt(CuxPathBlockList_i* path, bool* exists) = 0;
  virtual Result Exists(const char16_t* path, bool* exists) = 0;
  /// What has changed since the last save. Pass false: many parsers only ever set the flags.
  virtual Result GetModifiedFlags(bool* modified, bool* size_changed, bool* removed) = 0;
  /// Reads everything that would otherwise be read on first use.
  virtual Result LoadAll() = 0;
  /// Writes a copy of the block at the target's position.
  virtual Result WriteTo(CuxStream_i* target) = 0;
  /// The number of bytes that the block takes when it is written.
  virtual Result GetSize(std::uint64_t* size) = 0;
  /// A ByteOrder.
  virtual std::uint32_t GetByteOrder() = 0;
  /// A fixed number of the parser's class.
  virtual std::uint32_t GetParserType() = 0;
};

/// The tree of a whole file. It keeps the file's stream and reads from it on demand.
struct CuxRootBlockParse_i : CuxBaseBlockParse_i {
  using Extends = CuxBaseBlockParse_i;
  static constexpr GUID kIid = MakeGuid("EE9895A4-1CEE-5B4C-9C92-3B71D9F56564");

  /// Writes the file with its edits to `target`, or over its source when that is null. A file that
  /// cannot be written whole is refused before the source is touched.
  virtual Result Save(CuxStream_i* target) = 0;
  /// A small number for the format: 1 TIFF, 2 JPEG and so on.
  virtual std::uint32_t GetFileFormat() = 0;
  /// The FormatCode, refined by the content. It selects the macros of path texts.
  virtual std::uint32_t GetFileKind() = 0;
  /// The camera's model id, or 0.
  virtual std::uint32_t GetModelId() = 0;
  /// The ByteOrder of the next save, in formats that have a choice.
  virtual Result SetByteOrder(std::uint32_t order) = 0;
  /// A DetectedFileType.
  virtual std::uint32_t GetDetectedFileType() = 0;
};

/// The setting (Long or ULongLong) from which size on a file is rebuilt on disk and not in memory.
constexpr std::uint32_t kConfigWorkStoreThreshold = 0;

/// The settings of a root: values under numbers. A missing key gives ParseResultNotFound.
struct CuxBaseParseConfig_i : CuxUnknown_i {
  using Extends = CuxUnknown_i;
  static constexpr GUID kIid = MakeGuid("233A1549-3E16-D24D-8464-375F741E1C60");

  virtual Result GetConfig(std::uint32_t key, CuxVariant_i* out) = 0;
  /// Stores a copy of `value`.
  virtual Result SetConfig(std::uint32_t key, CuxVariant_i* value) = 0;
  virtual Result RemoveConfig(std::uint32_t key) = 0;
  virtual Result ClearConfig() = 0;
  /// Hands out a new variant: the keys as an ascending Long array, or empty.
  virtual Result GetConfigKeys(CuxVariant_i** out) = 0;
};

}  // namespace cux
