// Lists, reads and changes the metadata of a file:
//
//   metadata FILE              lists the tree
//   metadata FILE PATH         prints one value
//   metadata FILE PATH VALUE   sets a text, or a number where the file has one, and saves

#include <cux/cux.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>

namespace {

using namespace cux;
using Variant = CuxVariant_i;

struct Error {
  Result code;
};

void Check(Result result) {
  if (Failed(result)) throw Error{result};
}

// The library's texts are UTF-16.
std::u16string Wide(const char* text) { return std::filesystem::path(text).u16string(); }
std::string Narrow(std::u16string_view text) { return std::filesystem::path(text).string(); }

Ref<Variant> NewVariant() {
  Ref<Variant> value;
  Check(Create(ClassId::Variant, value));
  return value;
}

/// Calls `use` with each element, if the value is a scalar or an array of the getters' type.
template <class T, class Use>
void ForEach(Variant& value, Result (Variant::*get)(T*),
             Result (Variant::*get_array)(const T**, std::uint32_t*), Use use) {
  T scalar{};
  const T* elements = &scalar;
  std::uint32_t count = 1;
  if (Failed((value.*get)(&scalar)) && Failed((value.*get_array)(&elements, &count))) return;
  std::ranges::for_each(std::span(elements, count), use);
}

void Print(Variant& value) {
  int printed = 0;
  const auto number = [&](auto element) {
    if (++printed <= 17) (printed <= 16 ? std::cout << ' ' << +element : std::cout << " ...");
  };
  const auto ratio = [](auto element) {  // The numerator is the high half.
    std::cout << ' ' << (element >> 32) << '/' << (element << 32 >> 32);
  };
  const auto text = [](const char16_t* element) { std::cout << " \"" << Narrow(element) << '"'; };
  ForEach(value, &Variant::GetText, &Variant::GetTextArray, text);
  ForEach(value, &Variant::GetRational, &Variant::GetRationalArray, ratio);
  ForEach(value, &Variant::GetSRational, &Variant::GetSRationalArray, ratio);
  ForEach(value, &Variant::GetByte, &Variant::GetByteArray, number);
  ForEach(value, &Variant::GetSByte, &Variant::GetSByteArray, number);
  ForEach(value, &Variant::GetUndefined, &Variant::GetUndefinedArray, number);
  ForEach(value, &Variant::GetShort, &Variant::GetShortArray, number);
  ForEach(value, &Variant::GetSShort, &Variant::GetSShortArray, number);
  ForEach(value, &Variant::GetLong, &Variant::GetLongArray, number);
  ForEach(value, &Variant::GetSLong, &Variant::GetSLongArray, number);
  ForEach(value, &Variant::GetULongLong, &Variant::GetULongLongArray, number);
  ForEach(value, &Variant::GetLongLong, &Variant::GetLongLongArray, number);
  ForEach(value, &Variant::GetFloat, &Variant::GetFloatArray, number);
  ForEach(value, &Variant::GetDouble, &Variant::GetDoubleArray, number);
  std::cout << '\n';
}

/// What a listed element is that holds no value to read: one of the two markers of a JPEG that
/// carry no data, or something else that is no value, such as a movie's media data.
const char* WithoutValue(std::u16string_view path) {
  const std::u16string_view name = path.substr(path.find_last_of(u"]/") + 1);
  return name == u"soi"   ? "marker, start of image"
         : name == u"eoi" ? "marker, end of image"
                          : "no value to read";
}

void List(CuxRootBlockParse_i& root, const std::u16string& path) {
  const Ref<Variant> names = NewVariant();
  std::uint32_t count = 0;
  const Result listed = root.GetChildNames(path.empty() ? u"/" : path.c_str(), names.Get());
  if (path.empty()) Check(listed);  // Further down, what cannot be listed is a value.
  if (Succeeded(listed)) Check(names->GetCount(&count));
  ForEach(*names, &Variant::GetText, &Variant::GetTextArray,
          [&](const char16_t* name) { List(root, path + u'/' + name); });
  if (count != 0 || path.empty()) return;

  const Ref<Variant> value = NewVariant();
  const Result result = root.GetValue(path.c_str(), value.Get());
  std::cout << Narrow(path);
  if (result == ParseResultNotImplemented) {
    std::cout << " (" << WithoutValue(path) << ')';
  } else if (Failed(result)) {
    std::cout << " (" << ResultName(result) << ')';
  }
  Print(*value);
}

void Set(CuxRootBlockParse_i& root, const std::u16string& path, const char* text) {
  // A value keeps its type, so look at what is there.
  const Ref<Variant> value = NewVariant();
  std::uint16_t type = 0;
  if (Succeeded(root.GetValue(path.c_str(), value.Get()))) Check(value->GetType(&type));
  const auto set = [&]<class T>(Result (Variant::*setter)(T)) {
    T number = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, number);
    Check(stop == end && error == std::errc() ? (*value.*setter)(number) : ResultInvalidArgument);
  };
  switch (static_cast<VariantType>(type)) {
    // clang-format off
    case VariantType::Byte:  set(&Variant::SetByte); break;
    case VariantType::Short: set(&Variant::SetShort); break;
    case VariantType::Long:  set(&Variant::SetLong); break;
    case VariantType::SLong: set(&Variant::SetSLong); break;
    default:                 Check(value->SetText(Wide(text).c_str()));
      // clang-format on
  }
  Check(root.SetValue(path.c_str(), value.Get()));
  Check(root.Save(nullptr));
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: metadata FILE [PATH [VALUE]]\n";
    return 2;
  }
  Ref<CuxBaseParseFactory_i> factory;
  Ref<CuxRootBlockParse_i> root;
  Check(Create(ClassId::BaseParseFactory, factory));
  const std::uint32_t mode = kOpenRead | (argc == 4 ? kOpenWrite : kOpenShareRead);
  Check(factory->ParseFile(Wide(argv[1]).c_str(), mode, root.Put()));
  if (argc == 2) List(*root, u"");
  if (argc == 3) {
    const Ref<Variant> value = NewVariant();
    Check(root->GetValue(Wide(argv[2]).c_str(), value.Get()));
    std::cout << argv[2];
    Print(*value);
  }
  if (argc == 4) Set(*root, Wide(argv[2]), argv[3]);
} catch (const Error& error) {
  std::cerr << "metadata: " << ResultName(error.code) << '\n';
  return 1;
} catch (const std::exception& error) {
  std::cerr << "metadata: " << error.what() << '\n';
  return 1;
}
