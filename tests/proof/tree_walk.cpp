/*
 * Walks the tree of a root, turns what each request gives into a string that can be compared, and
 * reports how two such walks differ. ReadLeaves lists names through ChildrenOf and asks for a
 * value where a path has no children. Differences then takes two of those maps and leaves out the
 * changes that an edit, a move of data or a wider type explains. Requests for names and for values
 * share one signature, so Ask serves both through a pointer to the method.
 */
#include "proof/tree_walk.h"

#include <algorithm>
#include <span>

#include "proof/allocation_fault.h"

namespace cux::test {
namespace {

/// The ends of the paths of values that a save must change when things move.
constexpr std::string_view kLayoutValues[] = {
    "ifd/{uint=273}",        // StripOffsets
    "ifd/{uint=324}",        // TileOffsets
    "ifd/{uint=513}",        // JPEGInterchangeFormat
    "exif/{uint=59933}",     // How far a foreign maker note has moved.
    "makernote/{uint=129}",  // The raw image.
    "makernote/{uint=208}",  // The trailer.
    "mpdata/offset",        "[0]mpdata/size", "ZelnoMetadata/free",
};

using Request = Result (CuxBaseBlockParse_i::*)(const char16_t*, CuxVariant_i*);

// The walk spells the root as the empty string, and the library is asked for "/" instead. The text
// is converted before the LibraryCall exists, so that its scope covers the request and not the
// conversion.
Result Ask(CuxBaseBlockParse_i& root, Request request, const std::string& path, const Value& out) {
  const std::u16string text = Wide(path.empty() ? "/" : path);
  const LibraryCall call;
  return (root.*request)(text.c_str(), out.Get());
}

/// Long runs of bytes are taken as they are, and an object as what it writes.
std::string Comparable(CuxVariant_i& value) {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t count = 0;
  // Both kinds of byte array get the same prefix, so a value that went from one kind to the other
  // with the same bytes counts as unchanged.
  if (Succeeded(value.GetByteArray(&bytes, &count)) ||
      Succeeded(value.GetUndefinedArray(&bytes, &count))) {
    return "Bytes " + std::string(reinterpret_cast<const char*>(bytes), count);
  }
  Ref<CuxUnknown_i> object;
  if (Failed(value.GetObject(object.Put()))) return Describe(value);
  const auto copy = MemoryStream();
  const Result written = As<CuxBaseBlockParse_i>(object)->WriteTo(copy.Get());
  // A failure to write becomes the text itself, so that it shows up as a difference and does not
  // stop the walk.
  return Failed(written) ? ResultName(written) : "Object " + ContentOf(*copy);
}

// A failed request leaves the text empty, so two failures are equal when their codes are.
Answer Answered(CuxBaseBlockParse_i& root, Request request, const std::string& path) {
  const Value value = EmptyValue();
  const Result result = Ask(root, request, path, value);
  return {result, Failed(result) ? "" : Comparable(*value)};
}

std::vector<std::string> ChildrenOf(CuxBaseBlockParse_i& root, const std::string& path) {
  const Value names = EmptyValue();
  if (Failed(Ask(root, &CuxBaseBlockParse_i::GetChildNames, path, names))) return {};
  const char16_t* only = nullptr;
  // A single name comes as a text and several as an array. With this start, a GetText that
  // succeeds leaves an array of one; otherwise GetTextArray replaces both pointer and count.
  const char16_t* const* all = &only;
  std::uint32_t count = 1;
  if (Failed(names->GetText(&only)) && Failed(names->GetTextArray(&all, &count))) return {};
  std::vector<std::string> children;
  for (const char16_t* name : std::span(all, count)) children.push_back(path + '/' + Utf8(name));
  return children;
}

/// A multi-picture index that the tree shows as bytes; the pictures' check follows its offsets.
bool IsOpaqueIndex(const Answer& answer) { return answer.value.starts_with("Bytes MPF"); }

/// A rebuild stores the byte counts of strips and tiles as Longs.
bool IsWidened(const std::string& path, const Answer& before, const Answer& after) {
  constexpr std::string_view kShort = "Short";
  // The number must stay the same: "Short 12" without its first five characters is " 12", so the
  // new value has to be "Long 12".
  return (path.ends_with("ifd/{uint=279}") || path.ends_with("ifd/{uint=325}")) &&
         before.value.starts_with(kShort) &&
         after.value == "Long" + before.value.substr(kShort.size());
}

bool IsKept(const std::string& path, const Answer& before, const Answer& after) {
  // The offsets inside may rightly change, so the length is all that is compared here.
  if (IsOpaqueIndex(before)) return before.value.size() == after.value.size();
  return before == after || IsWidened(path, before, after);
}

// A path that is missing on one side reads as "nothing", and long values are cut to 60 characters
// to keep the report legible.
std::string Brief(const Leaves& leaves, const std::string& path) {
  const auto leaf = leaves.find(path);
  if (leaf == leaves.end()) return "nothing";
  const Answer& answer = leaf->second;
  return Failed(answer.result) ? ResultName(answer.result) : answer.value.substr(0, 60);
}

}  // namespace

Answer AskNames(CuxBaseBlockParse_i& root, const std::string& path) {
  return Answered(root, &CuxBaseBlockParse_i::GetChildNames, path);
}

Answer AskValue(CuxBaseBlockParse_i& root, const std::string& path) {
  return Answered(root, &CuxBaseBlockParse_i::GetValue, path);
}

Leaves ReadLeaves(CuxBaseBlockParse_i& root, std::vector<std::string>* branches) {
  Leaves leaves;
  for (std::vector<std::string> pending = {""}; !pending.empty();) {
    const std::string path = std::move(pending.back());
    pending.pop_back();
    const std::vector<std::string> children = ChildrenOf(root, path);
    // The last entry is taken first, so the children go in reversed to be visited in their listed
    // order, and a branch is noted before the branches below it.
    pending.insert(pending.end(), children.rbegin(), children.rend());
    if (children.empty()) {
      // A value that cannot be read is kept too, with its code, so that a leaf that begins to fail
      // is seen as changed.
      leaves[path] = AskValue(root, path);
    } else if (branches) {
      branches->push_back(path);
    }
  }
  return leaves;
}

std::string Differences(const Leaves& before, const Leaves& after, const Edits& edits) {
  std::string lines;
  const auto note = [&](const std::string& path) {
    const auto edited = [&](const Edit& edit) {
      // An edit with a value explains a change at exactly its own path. One without a value also
      // explains what lies below it, as a whole branch can go.
      return edit.value ? path == edit.path : path.starts_with(edit.path);
    };
    const auto locates = [&](std::string_view end) { return path.ends_with(end); };
    if (std::ranges::any_of(edits, edited) || std::ranges::any_of(kLayoutValues, locates)) return;
    lines += path + ": " + Brief(before, path) + " became " + Brief(after, path) + '\n';
  };
  for (const auto& [path, answer] : before) {
    if (!after.contains(path) || !IsKept(path, answer, after.at(path))) note(path);
  }
  // The first loop has dealt with the paths that both sides have, so this one looks just for new
  // leaves and no path is noted twice.
  for (const auto& [path, answer] : after) {
    if (!before.contains(path)) note(path);
  }
  return lines;
}

}  // namespace cux::test
