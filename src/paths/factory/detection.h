#pragma once

#include <optional>

#include "cux/formats.h"
#include "cux/stream.h"
#include "runtime/types.h"

// What a stream holds, by its first bytes. Both detections leave the stream at position 0.

namespace cux {

/// The answer of a detection that could not read the stream.
constexpr u32 kDetectionFailed = 0xFFFFFFFF;

/// The FormatCode of the bytes at the stream's position, or of the file name's extension.
u32 DetectFileFormat(CuxStream_i& stream);

/// The DetectedFileType of the bytes at position 0.
u32 DetectFileTypeCheck(CuxStream_i& stream);

/// What DetectFileTypeCheck gives for bytes in which DetectFileFormat has found `format_code`;
/// nothing where the code alone does not decide it.
std::optional<u32> FileTypeCheckOf(u32 format_code);

}  // namespace cux
