#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "cux/cux.h"
#include "support/bytes.h"

// A client of the public interfaces that speaks in texts, so that a check is one line:
//
//   EXPECT_EQ(file.Get("/ifd/{ushort=256}"), "Short 640");
//   EXPECT_EQ(file.Get("/ifd/gps"), "ParseResultNotFound");
//
// What a test takes for granted, such as that its fixture opens, throws when it does not hold.

namespace cux {

void PrintTo(Result result, std::ostream* out);

}  // namespace cux

namespace cux::test {

/// Throws when `result` is a failure.
void Must(Result result);

std::u16string Wide(std::string_view utf8);
std::string Utf8(std::u16string_view text);

template <class Interface>
Ref<Interface> New(const GUID& class_id) {
  Ref<Interface> object;
  Must(Create(class_id, object));
  return object;
}

template <class Interface, class T>
Ref<Interface> As(const Ref<T>& object) {
  Ref<Interface> face;
  Must(object->QueryInterface(Interface::kIid, face.PutVoid()));
  return face;
}

/// At position 0.
Ref<CuxMemoryStream_i> MemoryStream(std::string_view bytes = {});
/// All the bytes; the position stays.
Blob ContentOf(CuxStream_i& stream);

using Value = Ref<CuxVariant_i>;

Value EmptyValue();
Value Text(std::string_view utf8);
Value Texts(const std::vector<std::string>& utf8);
/// A number of any type; a rational is given as Ratio makes it.
Value Scalar(VariantType type, std::int64_t number);
Value Array(VariantType type, const std::vector<std::int64_t>& numbers);
Value Bytes8(std::string_view bytes, VariantType type = VariantType::Undefined);

inline Value Byte(std::int64_t number) { return Scalar(VariantType::Byte, number); }
inline Value Short(std::int64_t number) { return Scalar(VariantType::Short, number); }
inline Value Long(std::int64_t number) { return Scalar(VariantType::Long, number); }
constexpr std::int64_t Ratio(std::int64_t numerator, std::int64_t denominator) {
  return numerator * (std::int64_t{1} << 32) + (denominator & 0xFFFFFFFF);
}

/// "Empty", "Short 5", "Long[1,2]", "Rational 1/2", "Text abc", "Text[a,b]", "Object".
std::string Describe(CuxVariant_i& value);

/// Any parser. Paths are UTF-8. What returns a text gives the name of the code on failure.
class Tree {
 public:
  explicit Tree(Ref<CuxBaseBlockParse_i> parser) : parser_(std::move(parser)) {}

  CuxBaseBlockParse_i& Parser() const { return *parser_; }

  /// The value as Describe gives it.
  std::string Get(std::string_view path) const;
  Value GetValue(std::string_view path) const;
  /// The bytes of a Byte or Undefined value, or what an object writes.
  Blob GetBytes(std::string_view path) const;
  /// The object at `path`.
  Tree GetTree(std::string_view path) const;

  Result Set(std::string_view path, const Value& value) const;
  Result Remove(std::string_view path) const;
  /// The names, joined by blanks.
  std::string Names(std::string_view path) const;
  /// "true" or "false".
  std::string Exists(std::string_view path) const;
  /// Those of "modified", "resized" and "removed" that are set, joined by blanks.
  std::string Flags() const;
  /// What WriteTo gives.
  Blob Written() const;

 private:
  Ref<CuxBaseBlockParse_i> parser_;
};

/// A file opened through the factory.
class Document : public Tree {
 public:
  /// On a copy of `bytes` in memory.
  explicit Document(std::string_view bytes) : Document(MemoryStream(bytes)) {}
  explicit Document(const Ref<CuxStream_i>& source);
  /// A root that was made in another way; `source` may be null.
  Document(const Ref<CuxRootBlockParse_i>& root, Ref<CuxStream_i> source);

  static Document OnDisk(const std::filesystem::path& path, std::uint32_t mode = kOpenReadWrite);
  /// Through ParseFile, whose stream reads ahead and is out of reach: there is no Content.
  static Document ByPath(const std::filesystem::path& path);
  /// What the factory answers to `bytes`.
  static Result TryOpen(std::string_view bytes);

  CuxRootBlockParse_i& Root() const { return *root_; }

  /// Saves over the source.
  Result Save() const { return root_->Save(nullptr); }
  /// What the source holds now.
  Blob Content() const { return ContentOf(*source_); }
  /// What a save to a new stream gives.
  Blob SavedCopy() const;
  /// Saves over the source and opens a copy of the result.
  Document SavedAndReopened() const;

 private:
  Ref<CuxRootBlockParse_i> root_;
  Ref<CuxStream_i> source_;
};

}  // namespace cux::test
