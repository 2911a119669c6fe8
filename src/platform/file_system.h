#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cux::platform {

/// A path as the system takes it: UTF-8, with the lone surrogates U+DC80 to U+DCFF standing for the
/// bytes 80 to FF. A path with any other lone surrogate names no file.
std::optional<std::string> ToFileName(std::u16string_view path);
/// The name of an ASCII `path` as ToFileName gives it, followed by a NUL, in `buffer`; false, with
/// the buffer in any state, for a path of other characters or one that does not fit.
bool ToAsciiFileName(std::u16string_view path, std::span<char> buffer);
std::u16string FromFileName(std::string_view name);

/// $TMPDIR, or the system's default.
std::string TempFolder();

/// A name that no file has yet: the text of a new UUID.
std::optional<std::string> MakeTempName();

/// The most bytes that a name in a folder may have where the folder does not tell.
constexpr std::size_t kLongestName = 255;

/// A name that no file has yet, for a new file that is to take the place of the file `name` in
/// the same folder, such as ".photo.jpg.1a2b3c4d5e6f7a8b.new": hidden, and telling whose new
/// content it holds to whoever finds one that a killed process has left. It has at most `longest`
/// bytes; a long `name` is cut, between two characters, to make room for the rest.
std::optional<std::string> MakeSuccessorName(std::string_view name,
                                             std::size_t longest = kLongestName);

/// The most bytes that a name in the folder `folder`, or in that of `descriptor`, may have.
std::size_t LongestNameIn(const std::string& folder);
std::size_t LongestNameIn(int descriptor);

bool RemoveFile(const std::string& name);

/// Removes `name` while it still names the file that `descriptor` holds and that file is empty: a
/// file that another has put in its place, or has written to, stays.
bool RemoveIfEmpty(const std::string& name, int descriptor);

/// Moves `source` over `target` in one step, also from another volume. The file gets the old
/// target's permissions, or those of a new file. Refused while a user of this library holds the
/// target. On failure both stay as they were. A symbolic link stays: the file that it leads to,
/// through up to 40 links, is replaced.
bool ReplaceFile(const std::string& source, const std::string& target);

}  // namespace cux::platform
