/*
 * Assembles heaps as byte blobs from the inside out: BuildHeap turns records into a finished Blob,
 * which can then be the data of a record in an outer heap. Offsets therefore count from the start
 * of the heap that holds them, not from that of the file. BuildZrw sets the container header in
 * front of the outermost heap, and SampleZrw appends a trailer made to end as that heap does.
 */
#include "support/zrw_builder.h"

#include "support/trailer_builder.h"

namespace cux::test {
namespace {

// Fills up with zero bytes, and cuts what is longer than `size`.
Blob Padded(Blob bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Blob Numbers(const std::vector<std::uint32_t>& numbers, std::size_t size, Endian order) {
  Blob bytes;
  for (const std::uint32_t number : numbers) bytes += Number(number, size, order);
  return bytes;
}

}  // namespace

Blob BuildHeap(const std::vector<HeapRecord>& records, Endian order) {
  Blob heap;
  Blob directory = Number(records.size(), 2, order);
  for (const HeapRecord& record : records) {
    directory += Number(record.tag, 2, order);
    if (record.tag >= 0x4000) {
      directory += record.data;
    } else {
      // The heap's size before the data is added is the record's offset. The filler is not counted
      // in the record's size: records of 3 and 4 bytes get the offsets 0 and 5, and the directory
      // starts at 11.
      directory += Number(record.data.size(), 4, order) + Number(heap.size(), 4, order);
      heap += record.data + "~~";
    }
  }
  return heap + directory + Number(heap.size(), 4, order);
}

Blob HeapContainerHeader(Endian order) {
  return (order == Endian::Little ? "II" : "MM") + Number(26, 4, order) + "HEAPXMRT" +
         Numbers({2, 1}, 2, order) + "reserved";
}

Blob SamplePropertyHeap(Endian order) {
  const Blob model = Padded("ABC" + Zeros(1) + "DE", 32);
  const Blob specification = BuildHeap({{0x1801, Numbers({1, 2, 3}, 4, order)}}, order);
  const Blob own = BuildHeap({{0x5834, Numbers({0x01230000, 7}, 4, order)},
                              {0x1001, Numbers({10, 20, 30}, 2, order)},
                              {0x0801, Padded("hello", 16)}},
                             order);
  return BuildHeap({{0x0805, Pattern(32)},
                    {0x0810, Padded("caf\xE9", 16)},
                    {0x3003, BuildHeap({}, order)},
                    {0x2807, BuildHeap({{0x080A, model}, {0x3004, specification}}, order)},
                    {0x2804, BuildHeap({{0x080A, model}}, order)},
                    {0x300B, own}},
                   order);
}

Blob BuildZrw(const Blob& properties, Endian order, std::size_t image_size) {
  return HeapContainerHeader(order) + BuildHeap({{0x300A, properties},
                                                 {0x2008, Pattern(40, 2)},
                                                 {0x2005, Pattern(image_size, 3)},
                                                 {0x2007, Pattern(60, 4)},
                                                 {0x1234, Pattern(10, 5)}},
                                                order);
}

// Needs at least four bytes, and reads them as little-endian whatever order the file has.
std::uint32_t ZrwTail(std::string_view zrw) {
  return static_cast<std::uint32_t>(NumberAt(zrw, zrw.size() - 4, 4, Endian::Little));
}

Blob SampleZrw(std::size_t image_size) {
  const Blob body = BuildZrw(SamplePropertyHeap(), Endian::Little, image_size);
  return body + SampleTrailer(ZrwTail(body));
}

}  // namespace cux::test
