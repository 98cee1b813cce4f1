/*
 * Packs cell texts into large blocks and finds them again through one record per row. AppendRow
 * and AppendSubItem both get space from Reserve and fill it with PutCell, while Cell walks the
 * stored lengths from the row's offset. Only the newest row can grow, because its bytes end the
 * last block. Blocks keep their address when the block list grows, so the views handed out point
 * into the arena until Clear.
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

// Each byte carries seven bits, so 127 takes one byte and 128 takes two. The result must match
// what PutVarint writes, as reservations are sized by it.
std::size_t VarintSize(std::size_t Value) {
    std::size_t size = 1;
    while (Value >= 0x80) {
        Value >>= 7;
        ++size;
    }
    return size;
}

// Writes the low seven bits first and sets the top bit while more follow: 300 becomes 0xAC 0x02.
char* PutVarint(char* Out, std::size_t Value) {
    while (Value >= 0x80) {
        *Out++ = static_cast<char>((Value & 0x7F) | 0x80);
        Value >>= 7;
    }
    *Out++ = static_cast<char>(Value);
    return Out;
}

// Has no end check, so In must point at a length written by PutVarint. 0xAC 0x02 reads back as 44
// + (2 << 7) = 300.
const char* GetVarint(const char* In, std::size_t& Value) {
    Value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*In++);
        Value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return In;
        }
        shift += 7;
    }
}

} // namespace

// The whole row is reserved and written at once: a packet row's eleven cells
// cost one reservation, not eleven.
void TListRows::AppendRow(std::string_view Caption, std::span<const std::string_view> SubItems) {
    // Keeps the row count within int, the type the table model casts it to.
    if (FRows.size() >= std::numeric_limits<int32_t>::max()) {
        throw std::length_error("Too many rows");
    }
    if (SubItems.size() >= std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("Too many cells in a row");
    }
    // Cells stays 0 until the texts are written, which tells Reserve that this row has nothing to
    // move.
    TRow row{0, 0, 0, 0};
    if (!FBlocks.empty()) {
        row.Block = static_cast<uint32_t>(FBlocks.size() - 1);
        row.Offset = static_cast<uint32_t>(FBlocks.back().Size);
    }
    std::size_t bytes = VarintSize(Caption.size()) + Caption.size();
    for (const std::string_view text : SubItems) {
        bytes += VarintSize(text.size()) + text.size();
    }
    char* out = PutCell(Reserve(row, bytes), Caption);
    for (const std::string_view text : SubItems) {
        out = PutCell(out, text);
    }
    row.Cells = static_cast<uint32_t>(SubItems.size() + 1);
    // The record is added last, so a throw from Reserve leaves no half-made row behind.
    FRows.push_back(row);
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
    // Assigning new vectors gives the memory back; clear() would keep their capacity.
    FRows = std::vector<TRow>();
    FBlocks = std::vector<TBlock>();
}

std::string_view TListRows::SubItem(std::size_t Row, std::size_t I) const {
    // Cells includes the caption: with 3 cells the sub-items are 0 and 1, and I = 2 yields the
    // empty text. A bad row number throws from at().
    if (I + 1 >= FRows.at(Row).Cells) {
        return {};
    }
    return Cell(Row, I + 1);
}

std::size_t TListRows::MemoryBytes() const {
    std::size_t bytes = FRows.capacity() * sizeof(TRow) + FBlocks.capacity() * sizeof(TBlock);
    for (const TBlock& block : FBlocks) {
        bytes += block.Capacity;
    }
    return bytes;
}

std::string_view TListRows::Cell(std::size_t Row, std::size_t I) const {
    const TRow& record = FRows.at(Row);
    const char* at = FBlocks[record.Block].Data.get() + record.Offset;
    std::size_t length = 0;
    for (std::size_t skip = 0; skip < I; ++skip) {
        at = GetVarint(at, length) + length;
    }
    at = GetVarint(at, length);
    return {at, length};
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
        TBlock& last = FBlocks.back();
        if (last.Capacity - last.Size >= Bytes) {
            char* out = last.Data.get() + last.Size;
            last.Size += Bytes;
            return out;
        }
    }
    const bool moves = !FBlocks.empty() && Row.Cells > 0;
    // The newest row's bytes run from its offset to the block's Size. With Offset 1,048,000 and
    // Size 1,048,500, only 76 bytes are left; a request for 100 moves the 500 kept bytes to a new
    // block, whose Size becomes 600, and returns position 500.
    const std::size_t kept = moves ? FBlocks.back().Size - Row.Offset : 0;
    // A row larger than BlockSize gets a block of just the size it needs. The limit below exists
    // because offsets are stored in 32 bits.
    const std::size_t capacity = std::max(BlockSize, kept + Bytes);
    if (capacity > std::numeric_limits<uint32_t>::max() ||
        FBlocks.size() >= std::numeric_limits<uint32_t>::max()) {
        throw std::length_error("List text too large");
    }
    TBlock block;
    block.Data = std::make_unique_for_overwrite<char[]>(capacity);
    block.Capacity = capacity;
    if (moves) {
        TBlock& old = FBlocks.back();
        std::memcpy(block.Data.get(), old.Data.get() + Row.Offset, kept);
        // The moved row no longer counts in the old block, which is not written again once a new
        // one follows it.
        old.Size = Row.Offset;
    }
    block.Size = kept + Bytes;
    FBlocks.push_back(std::move(block));
    Row.Block = static_cast<uint32_t>(FBlocks.size() - 1);
    Row.Offset = 0;
    return FBlocks.back().Data.get() + kept;
}
