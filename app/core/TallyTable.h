// Record counts and sums per text, in the order in which the texts first come.
// A flat open-addressing table: a short text sits in its slot beside its counts,
// so that counting a record touches one cache line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TallyTable {
public:
    TallyTable();

    // Counts one record of Key with Amount; true when Key was not seen before.
    bool Add(std::string_view Key, std::int64_t Amount);

    // Texts are numbered from 0 in the order in which they first came.
    std::size_t Size() const noexcept { return FOrder.size(); }
    std::string_view Key(std::size_t Number) const;
    std::int64_t Hits(std::size_t Number) const { return FSlots[FOrder[Number]].Hits; }
    std::int64_t Total(std::size_t Number) const { return FSlots[FOrder[Number]].Total; }

private:
    static constexpr std::size_t InlineSize = 15;
    static constexpr std::uint8_t Stored = 0xff; // the text is in FLongKeys

    struct Slot {
        std::int64_t Hits = 0; // 0: the slot is free
        std::int64_t Total = 0;
        std::uint8_t Length = 0;
        char Text[InlineSize] = {}; // the text, or the index of a long one
    };

    std::string_view TextOf(const Slot& Entry) const;
    std::size_t Find(std::string_view Key, std::size_t Hash) const;
    void Place(Slot& Target, std::string_view Key);
    void Grow();

    std::vector<Slot> FSlots;
    std::vector<std::size_t> FOrder; // slot of each text, by number
    std::vector<std::string> FLongKeys;
};
