// The rows of a list: every text of every row in one growing byte arena, with a
// small fixed record per row. A million rows of eleven short cells cost their
// text and a few bytes more, not an object per cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class TListRows {
public:
    // Appends a row with its caption (cell 0), its sub-items and image 0.
    void AppendRow(std::string_view Caption, std::span<const std::string_view> SubItems = {});
    // Appends the next sub-item text to the newest row. Throws std::logic_error
    // when there is no row.
    void AppendSubItem(std::string_view Text);
    void SetImageIndex(std::size_t Row, int Image);
    void Clear();

    std::size_t Count() const { return FRows.size(); }
    bool Empty() const { return FRows.empty(); }
    std::string_view Caption(std::size_t Row) const { return Cell(Row, 0); }
    std::size_t SubItemCount(std::size_t Row) const { return FRows.at(Row).Cells - 1; }
    // Sub-item I of a row; the empty text past the row's last sub-item.
    std::string_view SubItem(std::size_t Row, std::size_t I) const;
    int ImageIndex(std::size_t Row) const { return FRows.at(Row).Image; }

    // The bytes held for the rows, arena and row records together.
    std::size_t MemoryBytes() const;

private:
    // Where a row's cells lie: each cell is its length as a base-128 varint
    // followed by its bytes, the cells one after another.
    struct TRow {
        uint32_t Block;
        uint32_t Offset;
        uint32_t Cells;
        int32_t Image;
    };
    struct TBlock {
        std::unique_ptr<char[]> Data;
        std::size_t Size = 0;
        std::size_t Capacity = 0;
    };

    std::string_view Cell(std::size_t Row, std::size_t I) const;
    void AppendCell(TRow& Row, std::string_view Text);
    static char* PutCell(char* Out, std::string_view Text);
    char* Reserve(TRow& Row, std::size_t Bytes);

    std::vector<TBlock> FBlocks;
    std::vector<TRow> FRows;
};
