/*
 * Replays a journal over a model of the folder and works out what one name may show after a cut.
 * The model holds two views, what a program sees and what has surely reached the disk, both for a
 * file's bytes and for the list of names. Folder::Take moves the first view with a change and
 * copies it to the second on a sync. PowerCutStates seeds both alike, feeds in the calls in order,
 * then pairs the views of the names with the fates of the unsynced writes.
 */
#include "crash/power_cut.h"

#include <map>
#include <set>

namespace cux::test {
namespace {

using Kind = FileCall::Kind;

constexpr std::uint64_t kSector = 512;

// A write past the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte content give 7
// bytes, with zeros at 3 and 4.
void WriteInto(Blob& content, std::uint64_t offset, std::string_view bytes) {
  if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size(), '\0');
  content.replace(offset, bytes.size(), bytes);
}

/// A file's bytes as the program sees them and as the disk holds them for sure.
struct Content {
  Blob seen;
  Blob synced;
  /// The writes since the last sync.
  std::vector<const FileCall*> unsynced;
};

/// The folder as the calls leave it.
struct Folder {
  std::map<FileId, Content> files;
  std::map<std::string, FileId> names;
  std::map<std::string, FileId> synced_names;

  void Sync(Content& content) {
    content.synced = content.seen;
    content.unsynced.clear();
  }

  void Take(const FileCall& call, const FileId& folder) {
    if (!call.done) return;
    switch (call.kind) {
      case Kind::Create:
        files.try_emplace(call.file);
        if (!call.name.empty()) names[call.name] = call.file;
        break;
      case Kind::Write:
        WriteInto(files[call.file].seen, call.offset, call.bytes);
        files[call.file].unsynced.push_back(&call);
        break;
      case Kind::Resize:
        // Nothing joins `unsynced` here, so until a sync a resize shows only in the state that
        // keeps every write.
        files[call.file].seen.resize(call.offset, '\0');
        break;
      case Kind::Sync:
        // The folder's sync secures names but no bytes, and a file's sync its bytes but no name,
        // so a replacement needs both.
        if (call.file == folder) {
          synced_names = names;
        } else {
          Sync(files[call.file]);
        }
        break;
      case Kind::SyncAll:
        for (auto& [id, content] : files) Sync(content);
        synced_names = names;
        break;
      case Kind::Rename:
        if (call.name.empty()) {
          // A file from elsewhere is taken to have reached the disk there.
          files[call.file] = {call.bytes, call.bytes, {}};
          names[call.to] = call.file;
        } else if (names.contains(call.name)) {
          // The file that `to` named before stays in `files`, since the last synced names may
          // still lead to it.
          names[call.to] = names[call.name];
          names.erase(call.name);
        }
        break;
      case Kind::Exchange:
        std::swap(names[call.name], names[call.to]);
        break;
      case Kind::Link:
        names[call.to] = call.file;
        break;
      case Kind::Unlink:
        names.erase(call.name);
        break;
      case Kind::Attributes:
        break;
    }
  }
};

}  // namespace

std::vector<DiskState> PowerCutStates(const std::string& name, const FileId& folder_id,
                                      const FileId& file, const Blob& original,
                                      std::span<const FileCall> calls) {
  Folder folder;
  folder.files[file] = {original, original, {}};
  folder.names[name] = folder.synced_names[name] = file;
  for (const FileCall& call : calls) folder.Take(call, folder_id);

  std::vector<const FileCall*> lost;
  for (const auto& [id, content] : folder.files) {
    lost.insert(lost.end(), content.unsynced.begin(), content.unsynced.end());
  }

  std::vector<DiskState> states;
  std::set<std::optional<Blob>> seen;
  const auto add = [&](std::string label, std::optional<Blob> bytes) {
    // States are told apart by their bytes alone, so the first label given to a content stands.
    if (seen.insert(bytes).second) states.push_back({std::move(label), std::move(bytes)});
  };
  const bool renamed = folder.synced_names != folder.names;
  for (const bool names_synced : {true, false}) {
    if (!names_synced && !renamed) break;
    const auto& names = names_synced ? folder.synced_names : folder.names;
    const std::string listed = !renamed       ? "the folder as it was"
                               : names_synced ? "the names as last synced"
                                              : "the names as they are";
    const auto named = names.find(name);
    if (named == names.end()) {
      add(listed + ": the file is gone", std::nullopt);
      continue;
    }
    const Content& content = folder.files[named->second];
    add(listed + ", every unsynced write lost", content.synced);
    add(listed + ", every write kept", content.seen);
    for (const FileCall* write : lost) {
      if (write->file != named->second) continue;
      const std::string which = " write at " + std::to_string(write->offset) + " (" +
                                std::to_string(write->bytes.size()) + " bytes)";
      // Starts from the synced bytes, without the writes before this one: if a new file got two
      // unsynced writes of 750 bytes, the second alone leaves 750 zeros in front.
      Blob whole = content.synced;
      WriteInto(whole, write->offset, write->bytes);
      add(listed + ", only the" + which + " kept", whole);
      // For 750 bytes at offset 750 this is (750 / 512 + 1) * 512 = 1024, so the torn state keeps
      // 274 bytes. A write that ends by then gets no torn state, as it would equal the whole one.
      const std::uint64_t sector_end = (write->offset / kSector + 1) * kSector;
      if (sector_end < write->offset + write->bytes.size()) {
        Blob torn = content.synced;
        WriteInto(torn, write->offset,
                  std::string_view(write->bytes).substr(0, sector_end - write->offset));
        add(listed + ", only the first sector of the" + which + " kept", torn);
      }
    }
  }
  return states;
}

}  // namespace cux::test
