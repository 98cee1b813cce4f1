/*
 * Packs cell texts into large heap blocks, recording for each row only where it starts and how
 * many cells it has. Both append paths get room from Reserve and fill it through PutCell; only the
 * newest row can grow, because nothing lies behind it. The texts handed out are views into the
 * blocks, which stay in place while the vectors grow, so a view lasts until the blocks are freed,
 * by Clear or with the list.
 */
#include "TListRows.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Large enough that block bookkeeping vanishes, small enough that the last,
// partly filled block wastes little.
constexpr std::size_t BlockSize = std::size_t{1} << 20;

// Must agree with PutVarint byte for byte, since Reserve is given exact sizes: 0 to 127 take one
// byte, 128 takes two.
std::size_t VarintSize(std::size_t Value) {
    std::size_t Size = 1;
    while (Value >= 0x80) {
        Value >>= 7;
        ++Size;
    }
    return Size;
}

// Low seven bits go first, and a set high bit means more follow: 300 becomes 0xAC 0x02.
char* PutVarint(char* Out, std::size_t Value) {
    while (Value >= 0x80) {
        *Out++ = static_cast<char>((Value & 0x7F) | 0x80);
        Value >>= 7;
    }
    *Out++ = static_cast<char>(Value);
    return Out;
}

// In must point at a length written by PutVarint, as only a byte with a clear high bit ends the
// loop. 0xAC 0x02 gives 44 + (2 << 7) = 300.
const char* GetVarint(const char* In, std::size_t& Value) {
    Value = 0;
    int Shift = 0;
    for (;;) {
        const auto Byte = static_cast<unsigned char>(*In++);
        Value |= static_cast<std::size_t>(Byte & 0x7F) << Shift;
        if ((Byte & 0x80) == 0) {
            return In;
        }
        Shift += 7;
    }
}

} // namespace

// The whole row is reserved and written at once: a packet row's eleven cells
// cost one reservation, not eleven.
void TListRows::AppendRow(std::string_view Caption, std::span<const std::string_view> SubItems) {
    if (FRows.size() >= std::numeric_limits<int32_t>::max()) {
        throw std::length_error("Too many rows");
    }
    // Leaves room for the caption, which Cells counts too.
    if (SubItems.size() >= std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("Too many cells in a row");
    }
    // Zero cells tell Reserve there is nothing to move. Block and Offset assume the row fits the
    // last block; Reserve overwrites both when it opens a new one.
    TRow Row{0, 0, 0, 0};
    if (!FBlocks.empty()) {
        Row.Block = static_cast<uint32_t>(FBlocks.size() - 1);
        Row.Offset = static_cast<uint32_t>(FBlocks.back().Size);
    }
    std::size_t Bytes = VarintSize(Caption.size()) + Caption.size();
    for (const std::string_view Text : SubItems) {
        Bytes += VarintSize(Text.size()) + Text.size();
    }
    char* Out = PutCell(Reserve(Row, Bytes), Caption);
    for (const std::string_view Text : SubItems) {
        Out = PutCell(Out, Text);
    }
    Row.Cells = static_cast<uint32_t>(SubItems.size() + 1);
    // The record is added after its cells are written, so a throwing Reserve adds no row.
    FRows.push_back(Row);
}

void TListRows::AppendSubItem(std::string_view Text) {
    if (FRows.empty()) {
        throw std::logic_error("No row to append a sub-item to");
    }
    AppendCell(FRows.back(), Text);
}

void TListRows::SetImageIndex(std::size_t Row, int Image) {
    FRows.at(Row).Image = Image;
}

void TListRows::Clear() {
    // Assigning new vectors gives their memory back, where clear() would keep the capacity.
    FRows = std::vector<TRow>();
    FBlocks = std::vector<TBlock>();
}

std::string_view TListRows::SubItem(std::size_t Row, std::size_t I) const {
    // Cells includes the caption: with Cells at 3, sub-items 0 and 1 exist and 2 yields the empty
    // text.
    if (I + 1 >= FRows.at(Row).Cells) {
        return {};
    }
    return Cell(Row, I + 1);
}

std::size_t TListRows::MemoryBytes() const {
    std::size_t Bytes = FRows.capacity() * sizeof(TRow) + FBlocks.capacity() * sizeof(TBlock);
    for (const TBlock& Block : FBlocks) {
        Bytes += Block.Capacity;
    }
    return Bytes;
}

std::string_view TListRows::Cell(std::size_t Row, std::size_t I) const {
    const TRow& Record = FRows.at(Row);
    const char* At = FBlocks[Record.Block].Data.get() + Record.Offset;
    std::size_t Length = 0;
    for (std::size_t Skip = 0; Skip < I; ++Skip) {
        At = GetVarint(At, Length) + Length;
    }
    At = GetVarint(At, Length);
    return {At, Length};
}

void TListRows::AppendCell(TRow& Row, std::string_view Text) {
    if (Row.Cells == std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("Too many cells in a row");
    }
    PutCell(Reserve(Row, VarintSize(Text.size()) + Text.size()), Text);
    ++Row.Cells;
}

char* TListRows::PutCell(char* Out, std::string_view Text) {
    Out = PutVarint(Out, Text.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!Text.empty()) {
        std::memcpy(Out, Text.data(), Text.size());
    }
    return Out + Text.size();
}

// Makes room for Bytes more at the end of Row, which is the newest row and so
// ends its block. When the block is full the row moves to a new block, so that
// a row's cells always lie together.
char* TListRows::Reserve(TRow& Row, std::size_t Bytes) {
    if (!FBlocks.empty()) {
        TBlock& Last = FBlocks.back();
        // Size never exceeds Capacity, so the subtraction cannot wrap, as Size + Bytes could.
        if (Last.Capacity - Last.Size >= Bytes) {
            char* Out = Last.Data.get() + Last.Size;
            Last.Size += Bytes;
            return Out;
        }
    }
    // Say the block holds 1,048,000 of its 1,048,576 bytes, the row starts at 1,047,900 and 1,000
    // bytes are wanted. Kept is 100, the old block shrinks to 1,047,900, and the new one starts
    // with Size 1,100, the caller writing from byte 100.
    const bool Moves = !FBlocks.empty() && Row.Cells > 0;
    const std::size_t Kept = Moves ? FBlocks.back().Size - Row.Offset : 0;
    // A row larger than BlockSize gets a block of exactly its own size.
    const std::size_t Capacity = std::max(BlockSize, Kept + Bytes);
    // Offset and Block are 32-bit fields in the row record.
    if (Capacity > std::numeric_limits<uint32_t>::max() ||
        FBlocks.size() >= std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("List text too large");
    }
    TBlock Block;
    Block.Data = std::make_unique_for_overwrite<char[]>(Capacity);
    Block.Capacity = Capacity;
    if (Moves) {
        TBlock& Old = FBlocks.back();
        std::memcpy(Block.Data.get(), Old.Data.get() + Row.Offset, Kept);
        Old.Size = Row.Offset;
    }
    Block.Size = Kept + Bytes;
    FBlocks.push_back(std::move(Block));
    Row.Block = static_cast<uint32_t>(FBlocks.size() - 1);
    Row.Offset = 0;
    return FBlocks.back().Data.get() + Kept;
}
