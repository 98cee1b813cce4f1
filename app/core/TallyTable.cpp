/*
 * Looks each record's text up in an open-addressing index and adds to the entry found there, or
 * appends a new entry. Find yields either the slot that names the text or the free slot it should
 * take, and Add acts on which of the two it got. Entries are appended and not removed, so a slot
 * can name one by number, and Grow can rebuild the index from the entries alone.
 */
#include "TallyTable.h"

#include <cstring>
#include <limits>
#include <stdexcept>

// The slot count starts as a power of two and Grow doubles it, so Hash & (size - 1) is a valid
// slot number.
TallyTable::TallyTable() : FSlots(1024) {}

namespace {

std::uint64_t Mixed(std::uint64_t Value) {
    Value ^= Value >> 31;
    Value *= 0xbf58476d1ce4e5b9u;
    return Value ^ (Value >> 29);
}

template <typename T>
std::uint64_t Load(const char* At) {
    T Value;
    std::memcpy(&Value, At, sizeof Value);
    return Value;
}

} // namespace

// A few whole-word reads, the first and last of them overlapping: the texts
// are mostly addresses of up to 15 bytes, for which a byte-wise hash costs
// more than the rest of a look-up.
std::uint32_t TallyTable::HashOf(std::string_view Key) {
    const char* const At = Key.data();
    const std::size_t Size = Key.size();
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
    if (Size >= 8) {
        First = Load<std::uint64_t>(At);
        Last = Load<std::uint64_t>(At + Size - 8);
        // For 20 bytes, First starts with bytes 0 to 7, the loop mixes in 8 to 15 and stops at I =
        // 16, and Last covers 12 to 19.
        for (std::size_t I = 8; I + 8 < Size; I += 8)
            First = Mixed(First ^ Load<std::uint64_t>(At + I)) * 0x94d049bb133111ebu;
    } else if (Size >= 4) {
        First = Load<std::uint32_t>(At);
        Last = Load<std::uint32_t>(At + Size - 4);
    } else if (Size > 0) {
        First = static_cast<unsigned char>(At[0]) |
                std::uint64_t{static_cast<unsigned char>(At[Size / 2])} << 8 |
                std::uint64_t{static_cast<unsigned char>(At[Size - 1])} << 16;
    }
    // Size goes in because short texts can load alike: "a" and "aa" both give three equal bytes in
    // First.
    const std::uint64_t Hash =
        Mixed(Mixed(First ^ 0x9e3779b97f4a7c15u) * 0x94d049bb133111ebu ^ Last ^ Size);
    return static_cast<std::uint32_t>(Hash ^ (Hash >> 32));
}

std::string_view TallyTable::TextOf(const TEntry& Entry) const {
    // For a short text the view points into the entry itself, so it dangles once FEntries
    // reallocates.
    if (Entry.Length != Stored)
        return {Entry.Text, Entry.Length};
    TTextArena::TRef Ref;
    std::memcpy(&Ref, Entry.Text, sizeof Ref);
    return FLongKeys.Text(Ref);
}

TallyTable::TEntry TallyTable::MakeEntry(std::string_view Key, std::int64_t Amount) {
    TEntry Entry;
    Entry.Hits = 1;
    Entry.Total = Amount;
    if (Key.size() <= InlineSize) {
        Entry.Length = static_cast<std::uint8_t>(Key.size());
        std::memcpy(Entry.Text, Key.data(), Key.size());
    } else {
        const TTextArena::TRef Ref = FLongKeys.Store(Key);
        static_assert(sizeof Ref <= InlineSize);
        Entry.Length = Stored;
        std::memcpy(Entry.Text, &Ref, sizeof Ref);
    }
    return Entry;
}

void TallyTable::PrefetchSlot(std::uint32_t Hash) const {
    __builtin_prefetch(&FSlots[Hash & (FSlots.size() - 1)]);
}

void TallyTable::PrefetchEntry(std::uint32_t Hash) const {
    if (const std::uint64_t Slot = FSlots[Hash & (FSlots.size() - 1)]; Slot != 0)
        __builtin_prefetch(&FEntries[static_cast<std::uint32_t>(Slot) - 1]);
}

// The slot that holds Key, or the free slot where it belongs.
std::size_t TallyTable::Find(std::string_view Key, std::uint32_t Hash) const {
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t I = Hash & Mask;; I = (I + 1) & Mask) {
        const std::uint64_t Slot = FSlots[I];
        // Add keeps at least half the slots free, so the probe reaches a free one.
        if (Slot == 0)
            return I;
        if (static_cast<std::uint32_t>(Slot >> 32) == Hash &&
            TextOf(FEntries[static_cast<std::uint32_t>(Slot) - 1]) == Key)
            return I;
    }
}

// Hash must equal HashOf(Key), since Grow places the entry by a hash computed anew.
bool TallyTable::Add(std::string_view Key, std::uint32_t Hash, std::int64_t Amount) {
    const std::size_t At = Find(Key, Hash);
    if (const std::uint64_t Slot = FSlots[At]; Slot != 0) {
        TEntry& Entry = FEntries[static_cast<std::uint32_t>(Slot) - 1];
        ++Entry.Hits;
        Entry.Total += Amount;
        return false;
    }
    if (FEntries.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("Too many texts");
    FEntries.push_back(MakeEntry(Key, Amount));
    // The size after the push is the new number + 1; the slot is filled last, so a throw above
    // leaves it free.
    FSlots[At] = (std::uint64_t{Hash} << 32) | FEntries.size();
    // The 513th text makes 1026 > 1024, and the index grows to 2048 slots.
    if (FEntries.size() * 2 > FSlots.size())
        Grow();
    return true;
}

// Doubles the index, hashing the texts again; the entries stay where they are.
void TallyTable::Grow() {
    FSlots.assign(FSlots.size() * 2, 0);
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t Number = 0; Number < FEntries.size(); ++Number) {
        const std::uint32_t Hash = HashOf(TextOf(FEntries[Number]));
        std::size_t I = Hash & Mask;
        while (FSlots[I] != 0)
            I = (I + 1) & Mask;
        FSlots[I] = (std::uint64_t{Hash} << 32) | (Number + 1);
    }
}
