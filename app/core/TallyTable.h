// Record counts and sums per text, in the order in which the texts first come.
// Kept compactly for millions of texts: a 32-byte entry per text, in which a
// short text sits beside its counts, and an open-addressing index of 8 bytes
// a slot; longer texts go to an arena.
#pragma once

#include "TextArena.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TallyTable {
public:
    TallyTable();

    static std::uint32_t HashOf(std::string_view Key);

    // Counts one record of Key with Amount; true when Key was not seen before.
    bool Add(std::string_view Key, std::int64_t Amount) { return Add(Key, HashOf(Key), Amount); }
    bool Add(std::string_view Key, std::uint32_t Hash, std::int64_t Amount);

    // Hints that a text of this hash will be added soon: the index slot first,
    // then, a little later, the entry that the slot names.
    void PrefetchSlot(std::uint32_t Hash) const;
    void PrefetchEntry(std::uint32_t Hash) const;

    // Texts are numbered from 0 in the order in which they first came.
    std::size_t Size() const noexcept { return FEntries.size(); }
    std::string_view Key(std::size_t Number) const { return TextOf(FEntries[Number]); }
    std::int64_t Hits(std::size_t Number) const { return FEntries[Number].Hits; }
    std::int64_t Total(std::size_t Number) const { return FEntries[Number].Total; }

private:
    static constexpr std::size_t InlineSize = 15;
    static constexpr std::uint8_t Stored = 0xff; // the text is in the arena

    struct alignas(32) TEntry {
        std::int64_t Hits = 0;
        std::int64_t Total = 0;
        std::uint8_t Length = 0;
        char Text[InlineSize] = {}; // the text, or its place in the arena
    };

    std::string_view TextOf(const TEntry& Entry) const;
    TEntry MakeEntry(std::string_view Key, std::int64_t Amount);
    // A slot holds the text's hash in its high half and its number + 1 in its
    // low half; 0 is a free slot.
    std::size_t Find(std::string_view Key, std::uint32_t Hash) const;
    void Grow();

    std::vector<TEntry> FEntries;
    std::vector<std::uint64_t> FSlots;
    TTextArena FLongKeys;
};
