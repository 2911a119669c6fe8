// A client that knows only the two exports, ids and slot numbers.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "cux/cux.h"
#include "support/files.h"

namespace cux::test {
namespace {

using Code = std::uint32_t;

// The object's first word points to its table of functions, and the object itself goes in as the
// first argument. Args are deduced from the call, so an argument must already have the exact type
// the slot takes: hence Code{0x200} instead of a plain int.
template <class... Args>
Code CallSlot(void* object, int slot, Args... args) {
  using Operation = Code (*)(void*, Args...);
  return (*static_cast<Operation**>(object))[slot](object, args...);
}

class LoadedLibrary {
 public:
  LoadedLibrary() : handle_(::dlopen(CUX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
    // A throw from the constructor skips the destructor, so dlclose is not reached with a null
    // handle.
    if (!handle_) throw std::runtime_error(::dlerror());
  }
  ~LoadedLibrary() { ::dlclose(handle_); }

  void* Create(const GUID& class_id, const GUID& iid) const {
    void* object = nullptr;
    EXPECT_EQ(
        Export<Code(const GUID*, const GUID*, void**)>("CreateObject")(&class_id, &iid, &object),
        0);
    return object;
  }

  Code LivingObjects() const { return Export<Code()>("GetLivingObjectCount")(); }

 private:
  template <class Function>
  Function* Export(const char* name) const {
    return reinterpret_cast<Function*>(::dlsym(handle_, name));
  }

  void* handle_;
};

/// Gives a new JPEG a rating, saves it into memory and reads the rating back from there.
void RateAPicture(const LoadedLibrary& library) {
  constexpr char16_t kPath[] = u"/$(XMP)/xmp:Rating";
  void* factory = library.Create(ClassId::BaseParseFactory, CuxBaseParseFactory_i::kIid);
  void* value = library.Create(ClassId::Variant, CuxVariant_i::kIid);
  void* stream = library.Create(ClassId::MemoryStream, CuxStream_i::kIid);
  void* made = nullptr;
  void* reopened = nullptr;
  const char16_t* text = nullptr;
  std::uint64_t size = 0;

  ASSERT_EQ(CallSlot(factory, 5, Code{0x200}, &made), 0);
  EXPECT_EQ(CallSlot(value, 18, u"5"), 0);
  EXPECT_EQ(CallSlot(made, 6, kPath, value), 0);
  EXPECT_EQ(CallSlot(made, 21, stream), 0);
  EXPECT_EQ(CallSlot(stream, 9, &size), 0);
  EXPECT_GT(size, 100);
  ASSERT_EQ(CallSlot(factory, 4, stream, &reopened), 0);
  EXPECT_EQ(CallSlot(reopened, 26), 1);
  EXPECT_EQ(CallSlot(value, 7), 0);
  EXPECT_EQ(CallSlot(reopened, 4, kPath, value), 0);
  ASSERT_EQ(CallSlot(value, 48, &text), 0);
  EXPECT_EQ(std::u16string(text), u"5");
  // Slot 2 must answer 0 for each object, and the caller then expects a living count of 0. The
  // documents go before the stream they were saved to or opened from.
  for (void* object : {reopened, made, stream, value, factory}) EXPECT_EQ(CallSlot(object, 2), 0);
}

TEST(SharedLibrary, ExportsTwoFunctions) {
  // nm prints the defined dynamic symbols by name, so one more export changes the text and fails
  // the comparison.
  EXPECT_EQ(RunTool("nm -D --defined-only -j '" CUX_LIBRARY_PATH "'"),
            "CreateObject\nGetLivingObjectCount\n");
}

TEST(SharedLibrary, WorksBySlotNumbersAndUnloadsWithoutATrace) {
  for (int round = 0; round < 5; ++round) {
    {
      const LoadedLibrary library;
      RateAPicture(library);
      EXPECT_EQ(library.LivingObjects(), 0);
    }
    // The library object has left its scope here. RTLD_NOLOAD finds a library only while it is
    // still loaded, so null shows that dlclose really unloaded it.
    EXPECT_EQ(::dlopen(CUX_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

}  // namespace
}  // namespace cux::test
