/*
 * Builds edits as a path plus a function that makes the value, applies them to a root and checks
 * the result. An edit without such a function is a removal, so ApplyTo and ShowsIn both branch on
 * it.
 */
#include "proof/edit.h"

#include "proof/allocation_fault.h"

namespace cux::test {

Result Edit::ApplyTo(CuxBaseBlockParse_i& root) const {
  const std::u16string text = Wide(path);
  const Value given = value ? value() : nullptr;
  // The path text and the value are made before this mark, so that an AllocationFault does not
  // count the test's own allocations.
  const LibraryCall call;
  return given ? root.SetValue(text.c_str(), given.Get()) : root.Remove(text.c_str());
}

bool Edit::ShowsIn(const Tree& tree) const {
  return value ? tree.Get(path) == Describe(*value()) : tree.Exists(path) == "false";
}

Edit SetText(std::string path, std::string text) {
  return {std::move(path), [text = std::move(text)] { return Text(text); }};
}

Edit SetLetters(std::string path, std::size_t count) {
  return SetText(std::move(path), std::string(count, 'x'));
}

Edit SetTexts(std::string path, std::vector<std::string> texts) {
  return {std::move(path), [texts = std::move(texts)] { return Texts(texts); }};
}

Edit SetBytes(std::string path, Blob bytes, VariantType type) {
  return {std::move(path), [bytes = std::move(bytes), type] { return Bytes8(bytes, type); }};
}

Edit SetNumber(std::string path, VariantType type, std::int64_t number) {
  return {std::move(path), [type, number] { return Scalar(type, number); }};
}

// Opens the file anew whenever the value is asked for.
Edit SetFrom(std::string path, Blob file, std::string from) {
  return {std::move(path), [file = std::move(file), from = std::move(from)] {
            return Document(file).GetValue(from);
          }};
}

Edit Remove(std::string path) { return {std::move(path)}; }

}  // namespace cux::test
