#include "TallyTable.h"

#include <cstring>
#include <functional>

namespace {

std::size_t HashOf(std::string_view Key) {
    return std::hash<std::string_view>{}(Key);
}

} // namespace

TallyTable::TallyTable() : FSlots(1024) {}

std::string_view TallyTable::TextOf(const Slot& Entry) const {
    if (Entry.Length != Stored)
        return {Entry.Text, Entry.Length};
    std::size_t Index = 0;
    std::memcpy(&Index, Entry.Text, sizeof Index);
    return FLongKeys[Index];
}

std::string_view TallyTable::Key(std::size_t Number) const {
    return TextOf(FSlots[FOrder[Number]]);
}

// The slot that holds Key, or the free slot where it belongs.
std::size_t TallyTable::Find(std::string_view Key, std::size_t Hash) const {
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t I = Hash & Mask;; I = (I + 1) & Mask) {
        const Slot& Entry = FSlots[I];
        if (Entry.Hits == 0 || TextOf(Entry) == Key)
            return I;
    }
}

void TallyTable::Place(Slot& Target, std::string_view Key) {
    if (Key.size() <= InlineSize) {
        Target.Length = static_cast<std::uint8_t>(Key.size());
        std::memcpy(Target.Text, Key.data(), Key.size());
        return;
    }
    const std::size_t Index = FLongKeys.size();
    FLongKeys.emplace_back(Key);
    Target.Length = Stored;
    std::memcpy(Target.Text, &Index, sizeof Index);
}

bool TallyTable::Add(std::string_view Key, std::int64_t Amount) {
    const std::size_t At = Find(Key, HashOf(Key));
    Slot& Entry = FSlots[At];
    const bool IsNew = Entry.Hits == 0;
    if (IsNew) {
        Place(Entry, Key);
        FOrder.push_back(At);
    }
    ++Entry.Hits;
    Entry.Total += Amount;
    if (IsNew && FOrder.size() * 2 > FSlots.size())
        Grow();
    return IsNew;
}

// Doubles the table, moving the texts over in the order in which they came.
void TallyTable::Grow() {
    std::vector<Slot> Old(FSlots.size() * 2);
    Old.swap(FSlots);
    for (std::size_t& At : FOrder) {
        const Slot& Entry = Old[At];
        At = Find(TextOf(Entry), HashOf(TextOf(Entry)));
        FSlots[At] = Entry;
    }
}
