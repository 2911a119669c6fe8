#pragma once

#include <string>

#include "support/client.h"

namespace cux::bench {

using Root = Ref<CuxRootBlockParse_i>;

/// What a program that handles many files keeps from one to the next.
struct Client {
  Root Open(const std::u16string& file, std::uint32_t mode) const {
    Root root;
    test::Must(factory->ParseFile(file.c_str(), mode, root.Put()));
    return root;
  }

  /// Opens the file, reads one value into `value`, and releases the file.
  void Read(const std::u16string& file, const char16_t* path) const {
    test::Must(Open(file, kOpenRead)->GetValue(path, value.Get()));
  }

  /// Opens the file, sets one value, saves to `target` or over the file, and releases the file.
  void Edit(const std::u16string& file, const char16_t* path, const test::Value& new_value,
            CuxStream_i* target = nullptr) const {
    const Root root = Open(file, kOpenReadWrite);
    test::Must(root->SetValue(path, new_value.Get()));
    test::Must(root->Save(target));
  }

  Ref<CuxBaseParseFactory_i> factory = test::New<CuxBaseParseFactory_i>(ClassId::BaseParseFactory);
  test::Value value = test::EmptyValue();
};

}  // namespace cux::bench
