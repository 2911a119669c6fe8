/*
 * Declares the factory that opens a root parser from a path or a stream, or makes a new one for a
 * format family. ParseFile opens the file and passes it on to ParseStream.
 */
#pragma once

#include "cux/factory.h"
#include "runtime/object/component.h"

namespace cux {

class CuxBaseParseFactory : public Component<CuxBaseParseFactory_i, CuxClassFactory_i> {
 public:
  Result ParseFile(const char16_t* path, u32 open_mode, CuxRootBlockParse_i** out) override;
  Result ParseStream(CuxStream_i* stream, CuxRootBlockParse_i** out) override;
  Result CreateNew(u32 format_code, CuxRootBlockParse_i** out) override;
  Result OpenFileStream(const char16_t* path, u32 open_mode, const GUID& iid, void** out) override;
  Result CreateMemoryStream(const GUID& iid, void** out) override;
  Result CreateInstance(const GUID& class_id, const GUID& iid, void** out) override;
};

}  // namespace cux
