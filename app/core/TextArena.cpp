#include "TextArena.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

TTextArena::TRef TTextArena::Store(std::string_view Text) {
    if (Text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("Text too long");
    }
    if (FCapacity - FUsed < Text.size()) {
        // A text longer than a block gets a block of its own.
        FCapacity = std::max(BlockSize, Text.size());
        FBlocks.push_back(std::make_unique_for_overwrite<char[]>(FCapacity));
        FUsed = 0;
    }
    const TRef ref{static_cast<std::uint32_t>(FBlocks.empty() ? 0 : FBlocks.size() - 1),
                   static_cast<std::uint32_t>(FUsed), static_cast<std::uint32_t>(Text.size())};
    if (!Text.empty()) {
        std::memcpy(FBlocks.back().get() + FUsed, Text.data(), Text.size());
    }
    FUsed += Text.size();
    return ref;
}
