#pragma once

#include "cux/parser.h"
#include "runtime/types.h"

namespace cux::jpeg {

/// What the Exif data of a JPEG tells of its origin.
enum FileKind : u32 {
  kWithoutExif = 0x202,
  kOfUnknownOrigin = 0x203,
  // The maker's own files, by the code in their maker note.
  kOwnCode2 = 0x204,
  kOwnCode3 = 0x205,  ///< Also a file marked "THM" that is not known to be of another maker.
  kOwnCode9 = 0x206,
  kForeignThumbnail = 0x207,  ///< Another maker's file that is marked "THM".
};

/// Fails when a value that decides the kind cannot be read or has the wrong type.
FileKind FileKindOf(CuxBaseBlockParse_i& root);

/// Whether a set may change what the kind rests on without a notice: one that can replace a whole
/// block, or one of Make, on which it depends whether the maker note is read as a directory.
bool MayHideFileKind(CuxPathBlockList_i& path, CuxVariant_i* value);

}  // namespace cux::jpeg
