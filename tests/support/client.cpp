/*
 * Wraps the public interfaces so that tests can pass and compare plain strings. Values are built
 * and read through a table of typed accessors picked by VariantType, and Describe turns the result
 * into text. Tree forwards paths to a parser and turns its answers into strings or bytes. Document
 * adds the root parser and the stream it came from, which it needs for saving and reopening.
 * Failures that a test does not ask about go through Must and throw.
 */
#include "support/client.h"

#include <sstream>
#include <stdexcept>

namespace cux {

void PrintTo(Result result, std::ostream* out) { *out << ResultName(result); }

}  // namespace cux

namespace cux::test {
namespace {

// Ties a C++ element type to the four variant methods that handle it, so that one generic lambda
// can deduce T and serve many variant types.
template <class T>
struct Accessors {
  const char* name;
  Result (CuxVariant_i::*set)(T);
  Result (CuxVariant_i::*get)(T*);
  Result (CuxVariant_i::*set_array)(const T*, std::uint32_t);
  Result (CuxVariant_i::*get_array)(const T**, std::uint32_t*);
};

// Name must match both the enumerator and the method names, since it is pasted into Set, Get and
// their Array forms. It is also the word that Describe prints.
#define ACCESSORS(Name, T)                                                                      \
  Accessors<T> {                                                                                \
#Name, &CuxVariant_i::Set##Name, &CuxVariant_i::Get##Name, &CuxVariant_i::Set##Name##Array, \
        &CuxVariant_i::Get##Name##Array                                                         \
  }
#define VISIT(Name, T)    \
  case VariantType::Name: \
    return visit(ACCESSORS(Name, T))

// The return type is deduced, so a visitor must return the same type for each T. Text, Object and
// Empty have no case here and throw, so callers handle them first.
template <class Visitor>
auto VisitNumbers(VariantType type, Visitor visit) {
  switch (type) {
    VISIT(Byte, std::uint8_t);
    VISIT(Short, std::uint16_t);
    VISIT(Long, std::uint32_t);
    VISIT(Rational, std::uint64_t);
    VISIT(SByte, std::int8_t);
    VISIT(Undefined, std::uint8_t);
    VISIT(SShort, std::int16_t);
    VISIT(SLong, std::int32_t);
    VISIT(SRational, std::int64_t);
    VISIT(Float, float);
    VISIT(Double, double);
    VISIT(ULongLong, std::uint64_t);
    VISIT(LongLong, std::int64_t);
    default:
      throw std::runtime_error("not a number type");
  }
}

struct Shape {
  VariantType type;
  bool is_array;
};

Shape ShapeOf(CuxVariant_i& value) {
  std::uint16_t code = 0;
  Must(value.GetType(&code));
  // The type code carries the array flag as an extra bit, which is masked off to get the element
  // type.
  return {static_cast<VariantType>(code & ~VariantArrayFlag), (code & VariantArrayFlag) != 0};
}

template <class T>
std::vector<T> ElementsOf(CuxVariant_i& value, const Accessors<T>& access) {
  T scalar{};
  // For a scalar, elements keeps pointing at the local variable and count stays 1. For an array
  // the getter redirects both. Either way the elements are copied out, but copied text pointers
  // still refer to the variant, which must outlive their use.
  const T* elements = &scalar;
  std::uint32_t count = 1;
  Must(ShapeOf(value).is_array ? (value.*access.get_array)(&elements, &count)
                               : (value.*access.get)(&scalar));
  return {elements, elements + count};
}

template <class T>
void Print(std::ostream& out, VariantType type, T element) {
  if constexpr (std::is_pointer_v<T>) {
    out << Utf8(element);
  } else if (type == VariantType::Rational || type == VariantType::SRational) {
    using Half = std::conditional_t<std::is_signed_v<T>, std::int32_t, std::uint32_t>;
    // The numerator is the upper half and the denominator the lower. Ratio(-1, 2) has the bits
    // FFFFFFFF00000002, which print as -1/2 through the signed Half; an unsigned T would print
    // 4294967295/2.
    const auto bits = static_cast<std::uint64_t>(element);
    out << static_cast<Half>(bits >> 32) << '/' << static_cast<Half>(bits);
  } else {
    // The plus sign promotes 8-bit integers to int, so that they print as numbers and not as
    // characters.
    out << +element;
  }
}

Ref<CuxBaseParseFactory_i> Factory() {
  return New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory);
}

Ref<CuxRootBlockParse_i> Parsed(CuxStream_i& source) {
  Ref<CuxRootBlockParse_i> root;
  Must(Factory()->ParseStream(&source, root.Put()));
  return root;
}

// Throws if the value holds no object, or an object that does not offer the parser interface.
Tree TreeIn(CuxVariant_i& value) {
  Ref<CuxUnknown_i> object;
  Must(value.GetObject(object.Put()));
  return Tree(As<CuxBaseBlockParse_i>(object));
}

void Join(std::string& list, std::string_view word) {
  if (!list.empty()) list += ' ';
  list += word;
}

}  // namespace

void Must(Result result) {
  if (Failed(result)) throw std::runtime_error(ResultName(result));
}

// The conversion is left to the path class, which reads narrow text in the platform's native
// encoding. This helper and Utf8 therefore need that encoding to be UTF-8.
std::u16string Wide(std::string_view utf8) { return std::filesystem::path(utf8).u16string(); }

std::string Utf8(std::u16string_view text) { return std::filesystem::path(text).string(); }

Ref<CuxMemoryStream_i> MemoryStream(std::string_view bytes) {
  auto stream = New<CuxMemoryStream_i>(ClassId::MemoryStream);
  if (!bytes.empty()) Must(stream->Write(bytes.data(), bytes.size(), nullptr));
  // Writing leaves the position at the end, so it goes back for the reader.
  Must(stream->SetPosition(0));
  return stream;
}

Blob ContentOf(CuxStream_i& stream) {
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  Must(stream.GetSize(&size));
  // The position is noted before the read and restored after it, so a test can look at a stream
  // that a parser is still using.
  Must(stream.GetPosition(&position));
  Blob bytes(size, '\0');
  Must(stream.SetPosition(0));
  if (size != 0) Must(stream.Read(bytes.data(), size, nullptr));
  Must(stream.SetPosition(position));
  return bytes;
}

Value EmptyValue() { return New<CuxVariant_i>(ClassId::Variant); }

Value Text(std::string_view utf8) {
  Value value = EmptyValue();
  Must(value->SetText(Wide(utf8).c_str()));
  return value;
}

Value Texts(const std::vector<std::string>& utf8) {
  std::vector<std::u16string> texts;
  std::vector<const char16_t*> pointers;
  // Short strings keep their characters inside the string object. Without the reservation, growth
  // of the vector would move them and leave earlier pointers dangling.
  texts.reserve(utf8.size());
  for (const std::string& text : utf8) pointers.push_back(texts.emplace_back(Wide(text)).c_str());
  Value value = EmptyValue();
  Must(value->SetTextArray(pointers.data(), static_cast<std::uint32_t>(pointers.size())));
  return value;
}

Value Scalar(VariantType type, std::int64_t number) {
  Value value = EmptyValue();
  // T is deduced from the accessors that match the type, and the cast fits the number to it: 300
  // as a Byte becomes 44.
  Must(VisitNumbers(type, [&]<class T>(const Accessors<T>& access) {
    return (*value.*access.set)(static_cast<T>(number));
  }));
  return value;
}

Value Array(VariantType type, const std::vector<std::int64_t>& numbers) {
  Value value = EmptyValue();
  Must(VisitNumbers(type, [&]<class T>(const Accessors<T>& access) {
    std::vector<T> elements(numbers.size() + 1);  // Never a null pointer.
    for (std::size_t i = 0; i < numbers.size(); ++i) elements[i] = static_cast<T>(numbers[i]);
    // Passes the real count, without the spare element.
    return (*value.*access.set_array)(elements.data(), static_cast<std::uint32_t>(numbers.size()));
  }));
  return value;
}

// A char may be signed, so byte FF can arrive as -1. Array casts it to an unsigned 8-bit element,
// which restores 255.
Value Bytes8(std::string_view bytes, VariantType type) {
  return Array(type, {bytes.begin(), bytes.end()});
}

std::string Describe(CuxVariant_i& value) {
  const Shape shape = ShapeOf(value);
  if (shape.type == VariantType::Empty) return "Empty";
  if (shape.type == VariantType::Object) return shape.is_array ? "Object[]" : "Object";
  // Generic over the accessors, because texts reach it directly and numbers through VisitNumbers.
  // A Long array of 1 and 2 gives Long[1,2].
  const auto describe = [&](const auto& access) {
    std::ostringstream out;
    out << access.name << (shape.is_array ? "[" : " ");
    const char* separator = "";
    for (const auto element : ElementsOf(value, access)) {
      // The exchange yields an empty separator for the first element and a comma from then on.
      Print(out << std::exchange(separator, ","), shape.type, element);
    }
    out << (shape.is_array ? "]" : "");
    return out.str();
  };
  if (shape.type == VariantType::Text) return describe(ACCESSORS(Text, const char16_t*));
  return VisitNumbers(shape.type, describe);
}

std::string Tree::Get(std::string_view path) const {
  const Value value = EmptyValue();
  const Result result = parser_->GetValue(Wide(path).c_str(), value.Get());
  return Failed(result) ? ResultName(result) : Describe(*value);
}

Value Tree::GetValue(std::string_view path) const {
  Value value = EmptyValue();
  Must(parser_->GetValue(Wide(path).c_str(), value.Get()));
  return value;
}

Blob Tree::GetBytes(std::string_view path) const {
  const Value value = GetValue(path);
  const VariantType type = ShapeOf(*value).type;
  if (type == VariantType::Object) return TreeIn(*value).Written();
  // Both branches have the same accessor type, as the two kinds share an 8-bit element. Other
  // types also take the Undefined getter, and Must throws if that getter refuses.
  const std::vector<std::uint8_t> bytes =
      ElementsOf(*value, type == VariantType::Byte ? ACCESSORS(Byte, std::uint8_t)
                                                   : ACCESSORS(Undefined, std::uint8_t));
  return {bytes.begin(), bytes.end()};
}

Tree Tree::GetTree(std::string_view path) const { return TreeIn(*GetValue(path)); }

Result Tree::Set(std::string_view path, const Value& value) const {
  return parser_->SetValue(Wide(path).c_str(), value.Get());
}

Result Tree::Remove(std::string_view path) const { return parser_->Remove(Wide(path).c_str()); }

std::string Tree::Names(std::string_view path) const {
  const Value names = EmptyValue();
  const Result result = parser_->GetChildNames(Wide(path).c_str(), names.Get());
  if (Failed(result)) return ResultName(result);
  std::string list;
  // An empty value has no texts to fetch and counts as an empty list of names.
  if (ShapeOf(*names).type == VariantType::Empty) return list;
  // The pointers refer to text inside names, which stays alive for the whole loop.
  for (const char16_t* name : ElementsOf(*names, ACCESSORS(Text, const char16_t*))) {
    Join(list, Utf8(name));
  }
  return list;
}

std::string Tree::Exists(std::string_view path) const {
  bool exists = false;
  const Result result = parser_->Exists(Wide(path).c_str(), &exists);
  return Failed(result) ? ResultName(result) : exists ? "true" : "false";
}

std::string Tree::Flags() const {
  bool modified = false;
  bool resized = false;
  bool removed = false;
  const Result result = parser_->GetModifiedFlags(&modified, &resized, &removed);
  if (Failed(result)) return ResultName(result);
  std::string list;
  // The fixed order lets tests compare the whole string.
  if (modified) Join(list, "modified");
  if (resized) Join(list, "resized");
  if (removed) Join(list, "removed");
  return list;
}

Blob Tree::Written() const {
  const auto target = MemoryStream();
  Must(parser_->WriteTo(target.Get()));
  return ContentOf(*target);
}

// Parsing runs before the delegated constructor stores anything, so a source that does not parse
// throws and leaves no document.
Document::Document(const Ref<CuxStream_i>& source) : Document(Parsed(*source), source) {}

Document::Document(const Ref<CuxRootBlockParse_i>& root, Ref<CuxStream_i> source)
    : Tree(root), root_(root), source_(std::move(source)) {}

Document Document::OnDisk(const std::filesystem::path& path, std::uint32_t mode) {
  Ref<CuxStream_i> file;
  Must(
      Factory()->OpenFileStream(path.u16string().c_str(), mode, CuxStream_i::kIid, file.PutVoid()));
  return Document(file);
}

Document Document::ByPath(const std::filesystem::path& path) {
  Ref<CuxRootBlockParse_i> root;
  Must(Factory()->ParseFile(path.u16string().c_str(), kOpenReadWrite, root.Put()));
  // With a null source, neither Content nor SavedAndReopened may be called, since both dereference
  // it.
  return {root, nullptr};
}

Result Document::TryOpen(std::string_view bytes) {
  Ref<CuxRootBlockParse_i> root;
  // The temporary stream lives until the call returns, and the parsed root is released on return,
  // so only the code remains.
  return Factory()->ParseStream(MemoryStream(bytes).Get(), root.Put());
}

Blob Document::SavedCopy() const {
  const auto target = MemoryStream();
  Must(root_->Save(target.Get()));
  return ContentOf(*target);
}

Document Document::SavedAndReopened() const {
  Must(Save());
  // Opens a memory copy of the saved bytes, so later saves of the new document do not reach the
  // original source.
  return Document(Content());
}

}  // namespace cux::test
