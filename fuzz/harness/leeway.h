#pragma once

#include <span>

#include "harness/editor.h"

// Where a reopened file may rightly differ from the tree that was saved.

namespace cux::fuzz {

/// Whether a save may turn a value into another, as it does an offset or a padding.
bool MayBecome(const Reading& before, CuxVariant_i& after, CuxRootBlockParse_i& saved);

/// Whether a value lies in a nested JPEG that is cut off before its scan. Its bytes are kept, but
/// the rest of its last segment is read only while nothing follows it in the file.
bool LiesInCutImage(const Reading& reading, const Survey& survey);

/// Whether a value is an opaque segment that stands in `file` as it was. It may have another path
/// there: a second XMP packet or ICC profile is parsed once the first has gone.
bool IsKeptSegment(const Reading& reading, std::string_view file);

/// Whether a JPEG has a trailer but no scan, so that its last segment may run into the trailer.
bool HasTangledTrailer(const Survey& survey);

/// Whether a save has set the maker note's offset of the trailer right, as every save does.
bool CorrectsTrailerOffset(CuxRootBlockParse_i& original, CuxRootBlockParse_i& saved);

/// Whether edits that took a tree from `before` to `after` change how other parts of the file are
/// read. The library lets a client do that, and the client answers for the outcome.
bool ChangesStructure(std::span<const Edit> edits, const Survey& before, const Survey& after);

/// Whether a root without edits has read a packet in UTF-16, which a save turns into UTF-8.
bool HasReadWideXmp(CuxRootBlockParse_i& root, std::string_view file);

/// Whether a TIFF-based raw has lost the tag without which it does not open.
bool LacksRawImageOffset(CuxRootBlockParse_i& root);

/// Whether the `saved` file has a trailer that the tree had not: one that lay before a removed one,
/// and may share its bytes with an image.
bool UncoversTrailer(const Survey& survey, CuxRootBlockParse_i& saved);

}  // namespace cux::fuzz
