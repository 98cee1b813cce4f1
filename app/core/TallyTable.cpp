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
    T value;
    std::memcpy(&value, At, sizeof value);
    return value;
}

} // namespace

// A few whole-word reads, the first and last of them overlapping: the texts
// are mostly addresses of up to 15 bytes, for which a byte-wise hash costs
// more than the rest of a look-up.
std::uint32_t TallyTable::HashOf(std::string_view Key) {
    const char* const at = Key.data();
    const std::size_t size = Key.size();
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (size >= 8) {
        first = Load<std::uint64_t>(at);
        last = Load<std::uint64_t>(at + size - 8);
        for (std::size_t i = 8; i + 8 < size; i += 8) {
            first = Mixed(first ^ Load<std::uint64_t>(at + i)) * 0x94d049bb133111ebu;
        }
    } else if (size >= 4) {
        first = Load<std::uint32_t>(at);
        last = Load<std::uint32_t>(at + size - 4);
    } else if (size > 0) {
        first = static_cast<unsigned char>(at[0]) |
                std::uint64_t{static_cast<unsigned char>(at[size / 2])} << 8 |
                std::uint64_t{static_cast<unsigned char>(at[size - 1])} << 16;
    }
    const std::uint64_t hash =
        Mixed(Mixed(first ^ 0x9e3779b97f4a7c15u) * 0x94d049bb133111ebu ^ last ^ size);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::string_view TallyTable::TextOf(const TEntry& Entry) const {
    if (Entry.Length != Stored) {
        return {Entry.Text, Entry.Length};
    }
    TTextArena::TRef ref;
    std::memcpy(&ref, Entry.Text, sizeof ref);
    return FLongKeys.Text(ref);
}

TallyTable::TEntry TallyTable::MakeEntry(std::string_view Key, std::int64_t Amount) {
    TEntry entry;
    entry.Hits = 1;
    entry.Total = Amount;
    if (Key.size() <= InlineSize) {
        entry.Length = static_cast<std::uint8_t>(Key.size());
        std::memcpy(entry.Text, Key.data(), Key.size());
    } else {
        const TTextArena::TRef ref = FLongKeys.Store(Key);
        static_assert(sizeof ref <= InlineSize);
        entry.Length = Stored;
        std::memcpy(entry.Text, &ref, sizeof ref);
    }
    return entry;
}

void TallyTable::PrefetchSlot(std::uint32_t Hash) const {
    __builtin_prefetch(&FSlots[Hash & (FSlots.size() - 1)]);
}

void TallyTable::PrefetchEntry(std::uint32_t Hash) const {
    if (const std::uint64_t slot = FSlots[Hash & (FSlots.size() - 1)]; slot != 0) {
        __builtin_prefetch(&FEntries[static_cast<std::uint32_t>(slot) - 1]);
    }
}

// The slot that holds Key, or the free slot where it belongs.
std::size_t TallyTable::Find(std::string_view Key, std::uint32_t Hash) const {
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = FSlots[i];
        if (slot == 0) {
            return i;
        }
        if (static_cast<std::uint32_t>(slot >> 32) == Hash &&
            TextOf(FEntries[static_cast<std::uint32_t>(slot) - 1]) == Key) {
            return i;
        }
    }
}

bool TallyTable::Add(std::string_view Key, std::uint32_t Hash, std::int64_t Amount) {
    const std::size_t at = Find(Key, Hash);
    if (const std::uint64_t slot = FSlots[at]; slot != 0) {
        TEntry& entry = FEntries[static_cast<std::uint32_t>(slot) - 1];
        ++entry.Hits;
        entry.Total += Amount;
        return false;
    }
    if (FEntries.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
        throw std::length_error("Too many texts");
    }
    FEntries.push_back(MakeEntry(Key, Amount));
    FSlots[at] = (std::uint64_t{Hash} << 32) | FEntries.size();
    if (FEntries.size() * 2 > FSlots.size()) {
        Grow();
    }
    return true;
}

// Doubles the index, hashing the texts again; the entries stay where they are.
void TallyTable::Grow() {
    FSlots.assign(FSlots.size() * 2, 0);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t number = 0; number < FEntries.size(); ++number) {
        const std::uint32_t hash = HashOf(TextOf(FEntries[number]));
        std::size_t i = hash & mask;
        while (FSlots[i] != 0) {
            i = (i + 1) & mask;
        }
        FSlots[i] = (std::uint64_t{hash} << 32) | (number + 1);
    }
}
