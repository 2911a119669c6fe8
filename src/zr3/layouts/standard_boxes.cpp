/*
 * Describes boxes of the ISO base media and QuickTime formats: file type, movie, tracks, sample
 * tables, and sound and time-code entries. Fixed rows are laid out first; then a box's function
 * may add arrays, texts, records or nested parsers sized by the bytes left or by a count read
 * back. Some functions also choose between two forms, by the width of the box, its flags or a
 * version number. The table at the end joins these parts for each box.
 */
#include "zr3/boxes/atom_parser.h"
#include "zr3/fields/field_cursor.h"
#include "zr3/fields/record_list.h"
#include "zr3/layouts/box_layouts.h"
#include "zr3/samples/samples_parser.h"

namespace cux::zr3 {
namespace {

using namespace Zr3Key;

// The file and the movie.

constexpr FieldRow kFileType[] = {U32(MajorBrand), U32(MinorVersion)};

void AddBrands(ZRXFieldCursor& cursor) {
  // The rest of the box is split into four-byte brands, so 12 bytes make 3. When nothing is left,
  // no array is added.
  if (cursor.Left() != 0) cursor.Add(Array(U32(CompatibleBrands), cursor.Left() / sizeof(u32)));
}

// Nine numbers, 36 bytes, shared by the movie header and the track header.
constexpr FieldRow kMatrix = Array(S32(Matrix), 9);

// In the ISO format the times and the duration have 32 bits in version 0 of the box and 64 bits in
// version 1, so these rows take 96 or 108 bytes.
constexpr FieldRow kMovieHeader[] = {
    U32OrU64(CreationTime),
    U32OrU64(ModificationTime),
    U32(Timescale),
    U32OrU64(Duration),
    S32(Rate),
    S16(Volume),
    Run(Reserved, 2),
    Run(Reserved, 8),
    kMatrix,
    Run(PreDefined, 24),
    U32(NextTrackID),
};

// Tracks.

void AddTrack(ZRXFieldCursor& cursor) {
  // The boxes have to be added first, because the samples parser is built with a reference to the
  // parser that AddGroup returns.
  auto& boxes = cursor.AddGroup<CuxZRXAtomParser>(cursor.Rest(), cursor.Where());
  cursor.Add(Samples, std::make_unique<CuxZRXSamplesParser>(cursor.Rest(), boxes));
}

constexpr FieldRow kTrackHeader[] = {
    U32OrU64(CreationTime),
    U32OrU64(ModificationTime),
    U32(TrackID),
    Run(Reserved, 4),
    U32OrU64(Duration),
    Run(Reserved, 8),
    S16(Layer),
    S16(AlternateGroup),
    S16(Volume),
    Run(Reserved, 2),
    kMatrix,
    U32(Width),
    U32(Height),
};

void AddTrackIds(ZRXFieldCursor& cursor) {
  // The division drops an incomplete ID: 10 bytes give 2 IDs, and 3 bytes give none, in which case
  // no array is added.
  const u64 count = cursor.Left() / sizeof(u32);
  if (count != 0) cursor.Add(Array(U32(TrackIDs), count));
}

constexpr FieldRow kMediaHeader[] = {
    U32OrU64(CreationTime), U32OrU64(ModificationTime), U32(Timescale),
    U32OrU64(Duration),     U16(Key::Language),         Run(PreDefined, 2),
};
constexpr FieldRow kVideoHeader[] = {U16(Graphicsmode), Array(U16(Opcolor), 3)};
constexpr FieldRow kSoundHeader[] = {S16(Balance), Run(Reserved, 2)};
constexpr FieldRow kHandler[] = {Run(PreDefined, 4), U32(HandlerType), Run(Reserved, 12)};

void AddHandlerName(ZRXFieldCursor& cursor) { cursor.Add(Text(Name, cursor.Left())); }

void AddUrl(ZRXFieldCursor& cursor) {
  constexpr u32 kSelfContained = 1;
  // Flags equal to 1 mean that the media data is in the same file, so there is no location to
  // read.
  if (cursor.ReadBack(Key::Flags) != kSelfContained) cursor.Add(Text(Location, cursor.Left()));
}

void AddUrn(ZRXFieldCursor& cursor) {
  // The added 1 takes in the terminating NUL. A name of three characters thus takes 4 bytes, and
  // the location begins at the fifth.
  cursor.Add(Text(Name, UpToNul(cursor.Rest().Read()).size() + 1));
  cursor.Add(Text(Location, cursor.Left()));
}

// Tables.

constexpr FieldRow kCounted[] = {U32(EntryCount)};

constexpr FieldRow kEdit[] = {U32(SegmentDuration), U32(MediaTime), U16(MediaInteger),
                              U16(MediaFraction)};
constexpr FieldRow kWideEdit[] = {U64(SegmentDuration), U64(MediaTime), U16(MediaInteger),
                                  U16(MediaFraction)};

void AddEdits(ZRXFieldCursor& cursor) {
  // The width of the box decides the record: 12 bytes in the narrow form, 20 in the wide one. A
  // wrong choice would shift each entry after the first.
  cursor.AddRecords(Entry, cursor.IsWide() ? kWideEdit : kEdit, cursor.ReadBack(EntryCount));
}

constexpr FieldRow kTimeToSample[] = {U32(SampleCount), U32(SampleDelta)};

void AddTimesToSamples(ZRXFieldCursor& cursor) {
  cursor.AddRecords(Entry, kTimeToSample, cursor.ReadBack(EntryCount));
}

constexpr FieldRow kSampleToChunk[] = {U32(FirstChunk), U32(SamplesPerChunk),
                                       U32(SampleDescriptionIndex)};

void AddSamplesToChunks(ZRXFieldCursor& cursor) {
  cursor.AddRecords(Entry, kSampleToChunk, cursor.ReadBack(EntryCount));
}

void AddValueTable(ZRXFieldCursor& cursor, u32 entry_key, const FieldRow& value, u32 count_key) {
  // The table covers exactly the counted values: 1000 chunk offsets of 8 bytes make 8000 bytes.
  // One parser serves this whole range, where AddRecords would lay out a record for each entry.
  const Range table = cursor.Next(value.size * cursor.ReadBack(count_key));
  cursor.AddGroup<CuxZRXValueTableParser>(table, entry_key, value);
}

constexpr FieldRow kSampleSizes[] = {U32(SampleSize), U32(SampleCount)};

void AddSampleSizes(ZRXFieldCursor& cursor) {
  // A size other than 0 holds for all samples, and no table follows. With size 0 and a count of 5,
  // a table of 20 bytes gives each sample its own size.
  if (cursor.ReadBack(SampleSize) == 0) AddValueTable(cursor, Sample, U32(EntrySize), SampleCount);
}

void AddChunkOffsets(ZRXFieldCursor& cursor) {
  AddValueTable(cursor, Entry, U64(ChunkOffset), EntryCount);
}

// Sound and time-code sample entries.

constexpr FieldRow kSampleEntry[] = {Run(Reserved, 6), U16(DataReferenceIndex)};

constexpr FieldRow kIsoSound[] = {Run(Reserved, 8),   U16(ChannelCount), U16(SampleSize),
                                  Run(PreDefined, 2), Run(Reserved, 2),  U32(SampleRate)};
// Takes the same 20 bytes as kIsoSound under other names. The first two, reserved there, are the
// version here.
constexpr FieldRow kQuickTimeSound[] = {
    U16(Key::Version), U16(RevisionLevel), U32(Vendor),     U16(NumberOfChannels),
    U16(SampleSize),   U16(CompressionID), U16(PacketSize), U32(SampleRate),
};
constexpr FieldRow kSoundPackets[] = {U32(SamplesPerPacket), U32(BytesPerPacket),
                                      U32(BytesPerFrame), U32(BytesPerSample)};

// Next leaves the cursor where it is, so the rows added afterwards still begin with the version
// field itself.
u64 PeekSoundVersion(const ZRXFieldCursor& cursor) {
  return cursor.Next(sizeof(u16)).ReadNumber(ParseResultBadFormat);
}

void AddTwosSound(ZRXFieldCursor& cursor) {
  const u64 version = PeekSoundVersion(cursor);
  // Version 0 is laid out with the ISO names, unlike in AddIn24Sound, which uses the QuickTime
  // names for it.
  if (version == 0) return cursor.Add(kIsoSound);

  const u64 size = SizeOfRecord(kQuickTimeSound) + SizeOfRecord(kSoundPackets);
  // Version 1 has to fill the entry exactly, with 20 + 16 = 36 bytes. Further boxes after the
  // packet fields are refused as not implemented, as are higher versions.
  Require(version == 1 && cursor.Left() == size, ParseResultNotImplemented);
  cursor.Add(kQuickTimeSound);
  cursor.Add(kSoundPackets);
}

void AddIn24Sound(ZRXFieldCursor& cursor) {
  Require(PeekSoundVersion(cursor) == 0, ParseResultNotImplemented);
  cursor.Add(kQuickTimeSound);
}

constexpr FieldRow kTimeCode[] = {
    Run(Reserved, 6), U16(DataReferenceIndex), Run(Reserved, 4), U32(Key::Flags),
    S32(Timescale),   S32(FrameDuration),      S8(NumFrames),    Run(Reserved, 1),
};

// Uuid and Nmhd have neither rows nor a function, so they offer nothing beyond their prefix.
constexpr BoxLayout kLayouts[] = {
    {Key::Ftyp, {Prefix::None, kFileType, AddBrands}},
    {Key::Uuid, {Prefix::Uuid, {}}},
    {Key::Mvhd, {Prefix::FullBox, kMovieHeader}},
    {Key::Trak, {Prefix::None, {}, AddTrack}},
    {Tkhd, {Prefix::FullBox, kTrackHeader}},
    {Cdsc, {Prefix::None, {}, AddTrackIds}},
    {Mdhd, {Prefix::FullBox, kMediaHeader}},
    {Vmhd, {Prefix::FullBox, kVideoHeader}},
    {Smhd, {Prefix::FullBox, kSoundHeader}},
    {Nmhd, {Prefix::FullBox, {}}},
    {Key::Hdlr, {Prefix::FullBox, kHandler, AddHandlerName}},
    {Dref, {Prefix::FullBox, kCounted, AddBoxes}},
    {Url, {Prefix::FullBox, {}, AddUrl}},
    {Urn, {Prefix::FullBox, {}, AddUrn}},
    {Elst, {Prefix::FullBox, kCounted, AddEdits}},
    {Stsd, {Prefix::FullBox, kCounted, AddBoxes}},
    {Stts, {Prefix::FullBox, kCounted, AddTimesToSamples}},
    {Stsc, {Prefix::FullBox, kCounted, AddSamplesToChunks}},
    {Stsz, {Prefix::FullBox, kSampleSizes, AddSampleSizes}},
    {Co64, {Prefix::FullBox, kCounted, AddChunkOffsets}},
    {Twos, {Prefix::None, kSampleEntry, AddTwosSound}},
    {In24, {Prefix::None, kSampleEntry, AddIn24Sound}},
    {Tmcd, {Prefix::None, kTimeCode}},
};

}  // namespace

BoxLayouts StandardBoxLayouts() { return kLayouts; }

}  // namespace cux::zr3
