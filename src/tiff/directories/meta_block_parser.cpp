/*
 * Opens a TIFF directory, decodes its records into slots and makes an entry object only when
 * somebody asks for it. Open binds the source, loads this directory and checks the whole chain
 * behind it, but the followers are made later, one at a time. The slots are kept sorted with one
 * slot for a tag, which the binary search behind every lookup relies on. Nested directories in the
 * same stream share one count of the bytes held, whose limit grows with the size of the data.
 */
#include "tiff/directories/meta_block_parser.h"

#include <algorithm>
#include <bit>

#include "tiff/directories/maker_note_parser.h"
#include "tiff/entries/block_tags.h"
#include "tiff/entries/directory_entries.h"
#include "tiff/entries/embedded_entries.h"
#include "tiff/tags.h"

// Opening a chain of directories, and finding their entries. meta_block_paths.cpp has the path
// operations and meta_block_writing.cpp the write side.

namespace cux::tiff {
namespace {

/// What a structure may keep in memory: a multiple of its size, and so much more.
constexpr u64 kHeldPerDataByte = 4;
// With 1 MiB of data the limit is 4 * 1 + 4 = 8 MiB.
constexpr u64 kHeldAnyway = u64{4} << 20;

}  // namespace

// Gives null both for null and for an object that is no directory of this kind.
CuxMetaBlockParser* CuxMetaBlockParser::From(CuxUnknown_i* object) {
  if (!object) return nullptr;
  return static_cast<CuxMetaBlockParser*>(TryQuery<TiffDirectory_i>(*object).Get());
}

// A follower that somebody else still holds ends the loop, and the rest of the chain lives on with
// it.
CuxMetaBlockParser::~CuxMetaBlockParser() {
  // One by one, or a long chain would overflow the stack.
  while (next_ && next_->HasSingleReference()) next_ = std::move(next_->next_);
}

Result CuxMetaBlockParser::Init(CuxStream_i* stream, ByteOrder order, u64 base, u32 length) {
  return ParserBoundary([&] {
    Require(stream, ParseResultInvalidRequest);
    // The directory begins where the stream now stands, taken relative to the base. The size is
    // left open here and cut to the stream by EnsureDirectory.
    Open({stream, base, TiffSource::kWholeStream, order}, {PositionOf(*stream) - base, length});
  });
}

void CuxMetaBlockParser::Open(const TiffSource& source, Extent extent) {
  // The directories of the chain share the parent, which is asked once what it is.
  const CuxMetaBlockParser* above = ParentDirectory();
  Bind(source, extent, above);
  const bool is_nested = above && above->stream_ == stream_.Get();
  // The shared count must be in place before EnsureDirectory, which makes a new one where there is
  // none.
  bytes_held_ = is_nested ? above->bytes_held_ : nullptr;
  EnsureDirectory();
  const u64 followers_held = CheckFollowers(above);
  // The followers are paid for here, before they exist; MakeFollower does not charge for them
  // again.
  if (is_nested) Hold(kHeldPerDirectory + DirectorySize(record_count_) + followers_held);
}

void CuxMetaBlockParser::Bind(const TiffSource& source, Extent extent,
                              const CuxMetaBlockParser* above) {
  // The parser may have been open before, so the old entries and followers go before the new
  // source comes in.
  ForgetEntries();
  next_.Reset();
  follower_due_ = false;
  stream_ = source.stream;
  placement_ = {source.base, extent.offset, extent.length, {}};
  data_size_ = source.size;
  byte_order_ = stored_order_ = source.order;
  CheckNesting(above);
}

// Walks up through the parents. A directory that starts at the same place of the same stream as
// one of them would contain itself, and more than kMaxTiffNesting parents are refused as well.
void CuxMetaBlockParser::CheckNestingOf(u64 offset, const CuxMetaBlockParser* above) const {
  const u64 start = placement_.base + offset;
  u32 depth = 0;
  for (; above; above = above->ParentDirectory()) {
    const bool is_this = above->stream_ == stream_.Get() && above->placement_.Start() == start;
    Require(!is_this && ++depth <= kMaxTiffNesting, ParseResultBadFormat);
  }
}

CuxMetaBlockParser* CuxMetaBlockParser::ParentDirectory() const { return From(parent_.Get()); }

// Reads only the frame of each follower and makes no objects. The result is the memory that the
// followers will need, which Open adds to the shared count.
u64 CuxMetaBlockParser::CheckFollowers(const CuxMetaBlockParser* above) {
  if (!IsChained()) return 0;
  // A loop comes back to the offset noted at the last power of two; no list of offsets is needed.
  u64 noted = Offset();
  u64 chain_size = 0;
  u64 held = 0;
  u64 offset = Offset();
  u64 link_offset = LinkOffset();
  for (u32 next = next_offset_, length = 1; next != 0 && next < data_size_; ++length) {
    // Directories that do not overlap cannot outgrow the data.
    chain_size += link_offset - offset;
    Require(next != noted && chain_size <= data_size_, ParseResultBadFormat);
    // For directories A, B, C where C links back to B, the notes are A, B, then C; the walk goes
    // on to B and meets the noted C at the fourth step.
    if (std::has_single_bit(length)) noted = next;

    // As the follower's own open would check it.
    CheckNestingOf(next, above);
    FrameRoom room;
    const Frame frame = ReadFrame(next, room);
    offset = next;
    link_offset = offset + DirectorySize(frame.count) - kLinkSize;
    // The link lies past the data, where it is not read and the chain ends, but its bytes must
    // still exist in the stream, as in LoadDirectory.
    if (!frame.link) RequireRange(*stream_, placement_.base + link_offset, kLinkSize);
    held += kHeldPerDirectory + DirectorySize(frame.count);
    next = frame.link.value_or(0);
  }
  follower_due_ = next_offset_ != 0 && next_offset_ < data_size_;
  return held;
}

CuxMetaBlockParser* CuxMetaBlockParser::MakeFollower() {
  // After a save the link is read anew, where the data now lies.
  EnsureDirectory();
  Ref<CuxMetaBlockParser> next = NewSibling();
  // The length 0 stands for unknown, and ValidateDirectory accepts it.
  next->Bind(Source(), {next_offset_, 0}, ParentDirectory());
  // Has to come before EnsureDirectory, or the follower would count its bytes apart from the
  // others.
  next->bytes_held_ = bytes_held_;
  next->EnsureDirectory();
  // The rest of the chain was checked with this directory's.
  next->follower_due_ = next->next_offset_ != 0 && next->next_offset_ < next->data_size_;
  next_ = std::move(next);
  follower_due_ = false;
  return next_.Get();
}

u64 CuxMetaBlockParser::MaxBytesHeld() const { return kHeldPerDataByte * data_size_ + kHeldAnyway; }

void CuxMetaBlockParser::Hold(u64 size) {
  Require(Fits(*bytes_held_, size, MaxBytesHeld()), ParseResultBadFormat);
  *bytes_held_ += size;
}

// For what can also do without being kept: it may fill only half of the limit, so that Hold has
// the other half for what is needed, and it answers false instead of failing.
bool CuxMetaBlockParser::HoldIfSpare(u64 size) {
  const bool spare = Fits(*bytes_held_, size, MaxBytesHeld() / 2);
  if (spare) *bytes_held_ += size;
  return spare;
}

Ref<CuxMetaBlockParser> CuxMetaBlockParser::CreateSiblingParser() const {
  return MakeObject<CuxMetaBlockParser>();
}

// The sibling has no stream yet; whoever makes it still has to bind or open it.
Ref<CuxMetaBlockParser> CuxMetaBlockParser::NewSibling() const {
  Ref<CuxMetaBlockParser> sibling = CreateSiblingParser();
  sibling->format_code_ = format_code_;
  sibling->parent_ = parent_;
  return sibling;
}

void CuxMetaBlockParser::EnsureDirectory() {
  if (parsed_ || !stream_) return;
  if (!bytes_held_) bytes_held_ = std::make_shared<u64>();
  const u64 stream_size = SizeOf(*stream_);
  // The inner minimum keeps a base past the end of the stream from wrapping: a stream of 1000
  // bytes and a base of 1200 leave 0 bytes of data, while a base of 200 leaves at most 800.
  data_size_ = std::min(data_size_, stream_size - std::min(stream_size, placement_.base));
  LoadDirectory();
  // Set last, so that a directory that failed to load is tried again at the next call.
  parsed_ = true;
}

void CuxMetaBlockParser::LoadDirectory() {
  const std::optional<u32> link = ReadRecords();
  ValidateDirectory();
  // Some writers end their Exif data without the last link, but a file that ends there is cut off.
  if (!link) RequireRange(*stream_, placement_.base + LinkOffset(), kLinkSize);
  has_link_ = link.has_value();
  next_offset_ = link.value_or(0);
}

u64 CuxMetaBlockParser::LinkOffset() const {
  return Offset() + DirectorySize(record_count_) - kLinkSize;
}

// The records of the result are a view that may lie in room, so room has to outlive the frame.
CuxMetaBlockParser::Frame CuxMetaBlockParser::ReadFrame(u64 offset, FrameRoom& room) const {
  Require(Fits(offset, kCountSize, data_size_), ParseResultBadFormat);
  const u64 available = data_size_ - offset;
  const u64 start = placement_.base + offset;
  // Most directories are read at one go.
  ByteView bytes = ViewExactAt(
      *stream_, start, ByteSpan(room.head).first(std::min<u64>(room.head.size(), available)));
  const auto count = LoadInt<u16>(bytes, 0, stored_order_);
  const u64 size = DirectorySize(count);
  // All the records must lie inside the data, but the link need not. Ten records take 2 + 10 * 12
  // + 4 = 126 bytes, of which 122 must be there.
  Require(offset + size - kLinkSize <= data_size_, ParseResultBadFormat);
  // The count was not known at the first read; a directory longer than the head is now read whole,
  // up to the end of the data.
  if (std::min(size, available) > bytes.size()) {
    bytes = ViewRange(*stream_, start, std::min(size, available), room.whole);
  }
  Frame frame = {count, bytes.subspan(kCountSize, u64{kRecordSize} * count), std::nullopt};
  if (bytes.size() >= size) frame.link = LoadInt<u32>(bytes, size - kLinkSize, stored_order_);
  return frame;
}

std::optional<u32> CuxMetaBlockParser::ReadRecords() {
  FrameRoom room;
  const Frame frame = ReadFrame(Offset(), room);
  record_count_ = frame.count;
  slots_.clear();
  // Slots start without entries; only the records are filled in below.
  slots_.resize(record_count_);
  // Fails where the position of a record is more than an offset can say.
  const u64 first = Offset() + kCountSize;
  if (record_count_ != 0) Narrow<u32>(first + (u64{record_count_} - 1) * kRecordSize);
  DecodeRecords(frame.records, first, record_count_, stored_order_,
                [&](u32 i) -> IFDEntryRecord& { return slots_[i].record; });
  SetDuplicatesAside();
  return frame.link;
}

void CuxMetaBlockParser::SetDuplicatesAside() {
  const auto tag_of = [](const Slot& slot) { return slot.record.tag; };
  duplicates_.clear();
  // Strictly rising tags, as TIFF asks for, need neither sorting nor a search for duplicates.
  if (std::ranges::adjacent_find(slots_, std::greater_equal(), tag_of) == slots_.end()) return;

  // The position decides between equal tags, so the record that comes first in the file keeps the
  // slot. Tags read as 5, 3, 5 become the slots 3 and 5, and the later 5 goes to duplicates_.
  std::ranges::sort(slots_, {}, [](const Slot& slot) {
    return std::pair(slot.record.tag, slot.record.position);
  });
  for (std::size_t i = 1; i < slots_.size(); ++i) {
    if (tag_of(slots_[i]) == tag_of(slots_[i - 1])) duplicates_.push_back(slots_[i].record);
  }
  const auto same_tag = [&](const Slot& a, const Slot& b) { return tag_of(a) == tag_of(b); };
  // The duplicates have been copied out above, because what unique leaves behind the kept slots
  // cannot be relied on.
  slots_.erase(std::unique(slots_.begin(), slots_.end(), same_tag), slots_.end());
}

void CuxMetaBlockParser::ValidateDirectory() const {
  // Ten records need 124 bytes here, the whole directory less its count. A length of 0 sets no
  // limit.
  const u64 needed = DirectorySize(record_count_) - kCountSize;
  Require(placement_.length == 0 || placement_.length >= needed, ParseResultBadFormat);
}

std::unique_ptr<CuxIFDEntryNode> CuxMetaBlockParser::CreateEntryNode(u16 tag) {
  switch (tag) {
    case Tag::ExifIfd:
      return std::make_unique<CuxIFDEntryExifBlockNode>(*this, tag);
    case Tag::GpsIfd:
      return std::make_unique<DirectoryPointerNode>(*this, tag);
    case Tag::InteropIfd:
      return std::make_unique<CuxIFDEntryInteropBlockNode>(*this, tag);
    case Tag::Heap:
      return std::make_unique<CuxIFDEntryHeapBlockNode>(*this, tag);
    case Tag::Xmp:
    case Tag::Iptc:
    case Tag::IptcResource:
    case Tag::ImageResources:
      return std::make_unique<CuxIFDEntryMassBlockNode>(*this, tag);
    default:
      return std::make_unique<CuxIFDEntryNode>(*this, tag);
  }
}

bool CuxMetaBlockParser::OpensDirectory(u16 tag) const { return IsDirectoryTag(tag); }

std::span<CuxMetaBlockParser::Slot> CuxMetaBlockParser::ListedSlots() {
  EnsureDirectory();
  return slots_;
}

// Where the tag is missing, this is the place at which AddEntry has to insert it. Callers must
// compare the tag themselves.
std::vector<CuxMetaBlockParser::Slot>::iterator CuxMetaBlockParser::SlotAtOrAfter(u16 tag) {
  EnsureDirectory();
  return std::ranges::lower_bound(slots_, tag, {},
                                  [](const Slot& slot) { return slot.record.tag; });
}

// The slot takes the entry only after its value has been read, so a record that fails leaves the
// slot empty and fails again when next asked.
CuxIFDEntryNode& CuxMetaBlockParser::EntryOf(Slot& slot) {
  if (!slot.entry) {
    std::unique_ptr<CuxIFDEntryNode> entry = CreateEntryNode(slot.record.tag);
    entry->InitFromStream(Corrected(slot.record));
    slot.entry = std::move(entry);
  }
  return *slot.entry;
}

// Null stands for an entry with bad content or the wrong type. Other failures are passed on by
// Check, since they do not come from the entry's own content.
CuxIFDEntryNode* CuxMetaBlockParser::ReadableEntryOf(Slot& slot) {
  CuxIFDEntryNode* entry = nullptr;
  const Result result = ParserBoundary([&] { entry = &EntryOf(slot); });
  if (!IsContentFailure(result) && result != kWrongFieldType) Check(result);
  return entry;
}

// Also returns entries that have been removed, which FindEntry hides.
CuxIFDEntryNode* CuxMetaBlockParser::LoadEntryByTag(u16 tag) {
  const auto slot = SlotAtOrAfter(tag);
  return slot != slots_.end() && slot->record.tag == tag ? &EntryOf(*slot) : nullptr;
}

CuxIFDEntryNode* CuxMetaBlockParser::FindEntry(u16 tag) {
  CuxIFDEntryNode* entry = LoadEntryByTag(tag);
  return entry && !entry->IsRemoved() ? entry : nullptr;
}

CuxIFDEntryNode* CuxMetaBlockParser::FindSoundEntry(u16 tag) {
  CuxIFDEntryNode* entry = nullptr;
  const Result result = ParserBoundary([&] { entry = FindEntry(tag); });
  if (!IsContentFailure(result) && result != kWrongFieldType) Check(result);
  return entry;
}

// Only Short and Long values held in the record itself give numbers; everything else gives none.
SmallIntegers InlineIntegers(const IFDEntryRecord& record) {
  SmallIntegers numbers;
  const bool is_short = record.type == TiffFieldType::Short;
  if (!record.IsInline() || (!is_short && record.type != TiffFieldType::Long)) return numbers;
  numbers.Resize(record.count);
  for (u32 i = 0; i < record.count; ++i) {
    // The four bytes of the field hold up to two Shorts, at 0 and 2, but only one Long, so a Long
    // is read at 0.
    numbers[i] = is_short ? LoadInt<u16>(record.field, u64{i} * 2, record.order)
                          : LoadInt<u32>(record.field, 0, record.order);
  }
  return numbers;
}

SmallIntegers CuxMetaBlockParser::SoundIntegers(u16 tag) {
  SmallIntegers numbers;
  const auto slot = SlotAtOrAfter(tag);
  if (slot == slots_.end() || slot->record.tag != tag) return numbers;
  // Such a record always makes a sound entry: its value lies inside the directory.
  if (!slot->entry && slot->record.IsInline()) return InlineIntegers(Corrected(slot->record));
  if (CuxIFDEntryNode* const entry = FindSoundEntry(tag)) {
    const std::vector<u32> integers = entry->Integers();
    numbers.Resize(integers.size());
    std::ranges::copy(integers, numbers.begin());
  }
  return numbers;
}

bool CuxMetaBlockParser::HoldsMakersMake() {
  const auto slot = SlotAtOrAfter(Tag::Make);
  if (slot == slots_.end() || slot->record.tag != Tag::Make) return false;
  // An entry that exists may hold a new text or be removed, so it counts before what the file
  // holds.
  if (slot->entry) {
    if (slot->entry->IsRemoved()) return false;
    const std::optional<std::string_view> text = slot->entry->Text();
    if (!text) Fail(kWrongFieldType);
    return text->starts_with(kMakerName);
  }
  // Nobody has made the entry, so the make is what the file holds, and its head tells. It fails
  // as making the entry would, and is asked again then.
  if (stored_make_is_makers_) return *stored_make_is_makers_;
  const IFDEntryRecord record = Corrected(slot->record);
  const Extent value = record.Value();
  // StartsWithMakersName expects a value that lies inside the data, so the range is checked before
  // it reads.
  Source().RequireInside(value);
  if (record.type != TiffFieldType::Ascii && record.type != TiffFieldType::Utf8) {
    Fail(kWrongFieldType);
  }
  stored_make_is_makers_ = StartsWithMakersName(*stream_, placement_.base, value);
  return *stored_make_is_makers_;
}

bool CuxMetaBlockParser::PointsPastTheData(const IFDEntryRecord& record) const {
  // The corrected offset is the one compared, since that is where the entry would look.
  return IsDirectoryTag(record.tag) && Corrected(record).FieldAsOffset() >= data_size_;
}

CuxIFDEntryNode* CuxMetaBlockParser::SoundEntryOf(Slot& slot) {
  // A pointer past the data hides only the directory that it names; what else cannot be read
  // fails the whole.
  if (slot.entry || !PointsPastTheData(slot.record)) return &EntryOf(slot);
  CuxIFDEntryNode* entry = nullptr;
  const Result result = ParserBoundary([&] { entry = &EntryOf(slot); });
  // Unlike in ReadableEntryOf, a wrong field type is not forgiven here.
  if (!IsContentFailure(result)) Check(result);
  return entry;
}

CuxIFDEntryNode& CuxMetaBlockParser::AddEntry(std::unique_ptr<CuxIFDEntryNode> entry) {
  const u16 tag = entry->Tag();
  // Inserting at this place keeps the slots sorted. It may move other slots, so references to
  // slots do not last, but the entries are held by pointer and stay where they are.
  const auto slot = slots_.insert(SlotAtOrAfter(tag), Slot{{.tag = tag}, std::move(entry)});
  entries_added_ = true;
  return *slot->entry;
}

// The entry may be new or a removed one, so callers have to give it a value.
CuxIFDEntryNode& CuxMetaBlockParser::ProvideEntry(u16 tag) {
  CuxIFDEntryNode* entry = LoadEntryByTag(tag);
  return entry ? *entry : AddEntry(CreateEntryNode(tag));
}

void CuxMetaBlockParser::LoadAllEntries() {
  for (Slot& slot : ListedSlots()) EntryOf(slot);
}

// Makes only the entries that may hold a block; for the rest it is enough that their values lie
// inside the data.
void CuxMetaBlockParser::RequireSoundEntries() {
  for (Slot& slot : ListedSlots()) {
    if (MayHoldBlock(slot.record.tag)) {
      EntryOf(slot);
    } else if (!slot.record.IsInline()) {
      // A value in its record lies inside the directory.
      Source().RequireInside(Corrected(slot.record).Value());
    }
  }
}

EntryList CuxMetaBlockParser::LiveEntries() {
  const std::span<Slot> slots = ListedSlots();
  EntryList entries;
  entries.reserve(slots.size());
  for (Slot& slot : slots) {
    // EntryOf must run first, as it fills slot.entry. The list only borrows the entries, which the
    // slots go on owning, and a single unreadable entry fails the whole call.
    if (!EntryOf(slot).IsRemoved()) entries.push_back(slot.entry.get());
  }
  return entries;
}

void CuxMetaBlockParser::LoadOwn() {
  for (CuxIFDEntryNode* entry : LiveEntries()) entry->LoadAll();
}

Result CuxMetaBlockParser::LoadAll() {
  return ParserBoundary([&] {
    // Each directory loads only its own entries here; the loop covers the chain.
    for (auto* directory = this; directory; directory = directory->Next()) directory->LoadOwn();
  });
}

Result CuxMetaBlockParser::SetFormatCode(u32 code) {
  return ParserBoundary([&] {
    for (auto* directory = this; directory; directory = directory->Next()) {
      directory->format_code_ = code;
      for (const Slot& slot : directory->slots_) {
        if (slot.entry) slot.entry->SetFormatCode(code);
      }
    }
  });
}

Result CuxMetaBlockParser::SetParent(CuxBaseParsePrivate_i* parent) {
  return ParserBoundary([&] {
    for (auto* directory = this; directory; directory = directory->Next()) {
      directory->parent_ = &Required(parent);
    }
  });
}

void CuxMetaBlockParser::SetDataSize(u64 size) {
  for (auto* directory = this; directory; directory = directory->Next()) {
    directory->data_size_ = size;
  }
}

Result CuxMetaBlockParser::GetLinkedBlock(i32 n, Block** out) {
  CuxMetaBlockParser* directory = this;
  const Result walked = ParserBoundary([&] {
    // An n of 0 or less gives this directory itself. Walking may have to read followers, so it can
    // fail.
    for (; directory && n > 0; --n) directory = directory->Next();
  });
  if (Failed(walked)) return walked;
  if (!directory) return ParseResultNotFound;
  return directory->QueryInterface(Block::kIid, reinterpret_cast<void**>(out));
}

Result CuxMetaBlockParser::SetLinkedBlock(Block* next) {
  CuxMetaBlockParser* directory = From(next);
  if (next && !directory) return ParseResultUnexpectedClass;
  // A null next cuts the chain here.
  next_ = directory;
  // Otherwise the follower named in the file could still be made in place of the one set here.
  follower_due_ = false;
  return ResultOk;
}

Result CuxMetaBlockParser::IsRemoved(bool* removed) {
  return ParserBoundary([&] { Required(removed) = Removed(); });
}

}  // namespace cux::tiff
