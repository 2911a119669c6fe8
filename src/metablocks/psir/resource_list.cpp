/*
 * Turns a resource block into a vector of headers with copies of their data, and writes it back in
 * the same order. Lookups and changes by id pass over resources with a foreign signature, which
 * Encode still writes out.
 */
#include "metablocks/psir/resource_list.h"

#include <algorithm>

namespace cux::metablocks::psir {
namespace {

constexpr u32 kSignatures[] = {kImageResourceSignature, FourCC("MeSa"), FourCC("PHUT"),
                               FourCC("AgHg"), FourCC("DCSR")};

}  // namespace

ResourceList ResourceList::Decode(ByteView bytes) {
  ResourceList list;
  ByteReader reader(bytes, kBigEndian);
  // Tested before each header, so trailing zeros end the loop instead of failing as a bad
  // signature.
  while (!IsAllZero(reader.Rest())) {
    ImageResourceHeader header = ImageResourceHeader::Read(reader);
    Require(std::ranges::count(kSignatures, header.signature) != 0, ParseResultBadData);
    const ByteView data = reader.Take(header.data_size);
    // Some programs leave out the last pad byte.
    if (reader.Left() != 0) reader.Skip(header.DataPadding());
    list.resources_.push_back({std::move(header), Bytes(data.begin(), data.end())});
  }
  return list;
}

Bytes ResourceList::Encode() const {
  Bytes bytes;
  bytes.reserve(EncodedSize());
  for (const Resource& resource : resources_) {
    resource.header.AppendTo(bytes);
    // The padding is written even where the input left it out, so such a block grows.
    ByteWriter(bytes, kBigEndian).Append(resource.data).Zeros(resource.header.DataPadding());
  }
  return bytes;
}

u64 ResourceList::EncodedSize() const {
  u64 size = 0;
  for (const Resource& resource : resources_) size += resource.header.RecordSize();
  return size;
}

// The pointer leads into the list, and a later Set or Delete can invalidate it.
const Bytes* ResourceList::Find(u16 id) const {
  const auto found = std::ranges::find_if(resources_, [&](const Resource& r) { return r.Is(id); });
  return found == resources_.end() ? nullptr : &found->data;
}

void ResourceList::Set(u16 id, Bytes data) {
  const u32 size = Narrow<u32>(data.size());
  auto found = std::ranges::find_if(resources_, [&](const Resource& r) { return r.Is(id); });
  if (found == resources_.end()) found = resources_.insert(found, {.header = {.id = id}});
  // Encode takes the padding from the header, so data_size must follow the data.
  found->header.data_size = size;
  found->data = std::move(data);
}

void ResourceList::Delete(u16 id) {
  std::erase_if(resources_, [&](const Resource& r) { return r.Is(id); });
}

}  // namespace cux::metablocks::psir
