// Texts stored one after another in large blocks: millions of short texts
// cost their bytes and a small reference each, not an allocation each, and
// growing never copies what is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TTextArena {
public:
    struct TRef {
        std::uint32_t Block = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };

    // Throws std::length_error for a text of 4 GiB or more.
    TRef Store(std::string_view Text);
    std::string_view Text(TRef Ref) const {
        if (Ref.Length == 0) {
            return {}; // may have been stored before any block
        }
        return {FBlocks[Ref.Block].get() + Ref.Offset, Ref.Length};
    }

private:
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;

    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::size_t FUsed = 0;     // bytes used in the last block
    std::size_t FCapacity = 0; // size of the last block
};
