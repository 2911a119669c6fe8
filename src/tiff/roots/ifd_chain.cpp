#include "tiff/roots/ifd_chain.h"

#include <algorithm>

#include "tiff/writing/kept_writer.h"

namespace cux::tiff {
namespace {

using Ifd = IfdChain::Ifd;

/// Whatever follows an image directory is one too.
Ifd* Follower(Ifd& ifd) { return static_cast<Ifd*>(ifd.Next()); }

/// The first directory from `ifd` on that is not removed, or null.
Ifd* FirstLive(Ifd* ifd) {
  while (ifd && ifd->Removed()) ifd = Follower(*ifd);
  return ifd;
}

/// The indexes of `ifds` in the order of their offsets. A directory that was made in memory has no
/// offset; it comes as soon as all before it in the chain have.
std::vector<std::size_t> FileOrder(const std::vector<Ifd*>& ifds) {
  std::vector<std::pair<u32, std::size_t>> by_offset;
  for (std::size_t i = 0; i < ifds.size(); ++i) {
    if (const u32 offset = ifds[i]->GetOriginalOffset()) by_offset.emplace_back(offset, i);
  }
  std::ranges::sort(by_offset);

  std::vector<std::size_t> order;
  std::vector<bool> placed(ifds.size());
  auto lowest = by_offset.begin();
  for (std::size_t i = 0; i < ifds.size(); ++i) {
    while (!placed[i]) {
      order.push_back(ifds[i]->GetOriginalOffset() == 0 ? i : (lowest++)->second);
      placed[order.back()] = true;
    }
  }
  return order;
}

}  // namespace

Ifd* IfdChain::GetIfd(u32 index) const {
  if (index < last_found_.index || !last_found_.ifd) last_found_ = {FirstLive(Head()), 0};
  while (last_found_.ifd && last_found_.index < index) {
    last_found_ = {FirstLive(Follower(*last_found_.ifd)), last_found_.index + 1};
  }
  return last_found_.ifd;
}

std::vector<Ifd*> IfdChain::Live() const {
  std::vector<Ifd*> live;
  for (Ifd* ifd = FirstLive(Head()); ifd; ifd = FirstLive(Follower(*ifd))) live.push_back(ifd);
  return live;
}

void IfdChain::InsertIfd(u32 index, Ref<Ifd> ifd) {
  Ifd* const replaced = GetIfd(index);
  NoteEdit();
  Ifd* previous = nullptr;
  for (Ifd* other = Head(); other != replaced; other = Follower(*other)) previous = other;

  if (replaced) {
    replaced_.emplace_back(replaced);
    Check(ifd->SetOriginalOffset(replaced->GetOriginalOffset()));
    if (replaced->Next()) Check(ifd->SetLinkedBlock(replaced->Next()));
  }
  if (previous) {
    Check(previous->SetLinkedBlock(ifd.Get()));
  } else {
    head_ = std::move(ifd);
  }
  changed_ = true;
}

ChangeFlags IfdChain::Flags() const {
  ChangeFlags flags = head_ ? FlagsOf(*head_) : ChangeFlags{};
  if (changed_) flags.MarkResized();
  return flags;
}

u64 IfdChain::EndOfWrite(u64 position) const {
  const std::vector<Ifd*> ifds = Live();
  for (const std::size_t i : FileOrder(ifds)) {
    position = AlignEven(position) + ifds[i]->RebuiltSize();
  }
  return position;
}

u32 IfdChain::Write(CuxStream_i& store, u64 base) const {
  const std::vector<Ifd*> ifds = Live();
  std::vector<u32> offsets(ifds.size());
  for (const std::size_t i : FileOrder(ifds)) Check(ifds[i]->WriteIfd(&store, base, &offsets[i]));
  for (std::size_t i = 1; i < ifds.size(); ++i) {
    Check(ifds[i - 1]->PatchNextIfdLink(&store, offsets[i]));
  }
  return offsets.empty() ? 0 : offsets.front();
}

void IfdChain::PlanKept(const KeptPlan& plan, u32 stored_ifd0, bool may_relink) {
  const std::vector<Ifd*> ifds = Live();
  const std::size_t count = ifds.size();
  const auto lies_at = [&](const Ifd* ifd, u32 offset) {
    return offset != 0 && plan.Keeps(ifd->Source()) && ifd->Offset() == offset;
  };
  // A directory moves when it changes or its link does, and so does each before it.
  std::vector<bool> changed(count);
  std::vector<bool> relinks(count);
  for (std::size_t i = 0; i < count; ++i) {
    Ifd& ifd = *ifds[i];
    ifd.SetMoving(false);
    relinks[i] =
        i + 1 < count ? !lies_at(ifds[i + 1], ifd.StoredNextOffset()) : ifd.StoredNextOffset() != 0;
    changed[i] = ifd.MovesIn(plan);
  }
  std::vector<bool> moving(count);
  for (std::size_t i = count; i-- > 0;) {
    moving[i] = changed[i] || relinks[i] || (i + 1 < count && moving[i + 1]);
  }

  // While the header leads to the same IFD0, those before the first change stay, and so does the
  // first whose link alone changes: that one link, where it lies, then leads to what is new.
  relinked_.reset();
  const bool new_ifd0 = count == 0 ? stored_ifd0 != 0 : !lies_at(ifds[0], stored_ifd0);
  std::size_t first = 0;
  while (first < count && !changed[first] && !relinks[first]) ++first;
  if (may_relink && !new_ifd0 && first < count) {
    const bool link_alone = !changed[first];
    if (link_alone || first > 0) {
      relinked_ = link_alone ? first : first - 1;
      std::fill_n(moving.begin(), *relinked_ + 1, false);
    }
  }
  for (std::size_t i = 0; i < count; ++i) ifds[i]->SetMoving(moving[i]);
}

std::optional<Extent> IfdChain::RelinkedLink() const {
  if (!relinked_) return std::nullopt;
  Ifd* const ifd = Live()[*relinked_];
  return Extent{ifd->StoredLinkOffset(), kLinkSize};
}

IfdChain::Kept IfdChain::PlaceKept(KeptPlan& plan) {
  const std::vector<Ifd*> ifds = Live();
  std::vector<u32> offsets(ifds.size());
  std::vector<bool> moved(ifds.size());
  KeptWriter writer(plan);
  for (std::size_t i = 0; i < ifds.size(); ++i) {
    moved[i] = ifds[i]->MovesIn(plan);
    offsets[i] = moved[i] ? writer.Place(*ifds[i]) : static_cast<u32>(ifds[i]->Offset());
  }
  for (std::size_t i = 0; i < ifds.size(); ++i) {
    if (moved[i]) writer.Link(*ifds[i], i + 1 < ifds.size() ? offsets[i + 1] : 0);
  }
  Kept kept = {offsets.empty() ? 0 : offsets.front()};
  if (relinked_) {
    const std::size_t next = *relinked_ + 1;
    kept = {kept.ifd0_offset, ifds[*relinked_], next < ifds.size() ? offsets[next] : 0};
  }
  return kept;
}

void IfdChain::Rebase(CuxStream_i& stream, Extent data) {
  *this = IfdChain(FirstLive(Head()));
  if (!head_) return;
  Check(head_->Rebase(&stream, data.offset));
  head_->SetDataSize(data.length);
}

}  // namespace cux::tiff
