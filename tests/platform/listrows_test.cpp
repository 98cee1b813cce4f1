/*
 * Puts rows of text into a TListRows and reads them back by row and sub-item number. Append writes
 * a row in one call or cell by cell, and ExpectRow compares a stored row with the same Row value,
 * so together they form the round trip the larger tests rely on. The front of a Row is the
 * caption, which makes sub-item N element N + 1. The remaining tests cover reads past the end, a
 * sub-item without a row, image numbers and clearing.
 */
#include "TListRows.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Row = std::vector<std::string>; // caption first, then the sub-items

enum class Way { WholeRow, CellByCell };

// Cells needs at least the caption: front() and begin() + 1 are both undefined on an empty Row.
void Append(TListRows& Rows, const Row& Cells, Way How = Way::WholeRow) {
    if (How == Way::WholeRow) {
        const std::vector<std::string_view> SubItems(Cells.begin() + 1, Cells.end());
        Rows.AppendRow(Cells.front(), SubItems);
        return;
    }
    Rows.AppendRow(Cells.front());
    for (std::size_t I = 1; I < Cells.size(); ++I) {
        Rows.AppendSubItem(Cells[I]);
    }
}

// A failed ASSERT leaves only this helper, so the calling test still goes on to its next row.
void ExpectRow(const TListRows& Rows, std::size_t At, const Row& Cells) {
    ASSERT_LT(At, Rows.Count());
    EXPECT_EQ(Rows.Caption(At), Cells.front());
    ASSERT_EQ(Rows.SubItemCount(At), Cells.size() - 1);
    for (std::size_t I = 1; I < Cells.size(); ++I) {
        EXPECT_EQ(Rows.SubItem(At, I - 1), Cells[I]) << "row " << At << " sub-item " << I - 1;
    }
}

} // namespace

TEST(ListRows, TextsRoundTrip) {
    const std::vector<Row> Table = {
        {""},
        {"", "I", "10.0.0.1", "10.0.0.2", "TCP", "50000", "80", "4294967295"},
        {"caption", "", "", "after two empty"},
        {"", std::string("a\0b\xff\x01", 5)},   // frame bytes, zeros included
        {"x", std::string(200, 'y')},           // a length of two varint bytes
        {"", std::string(3 << 20, 'z'), "end"}, // larger than a block
        {"\xc3\xa9t\xc3\xa9", "UTF-8 stays bytes"},
    };
    TListRows Rows;
    for (const Way How : {Way::WholeRow, Way::CellByCell}) {
        for (const Row& Cells : Table) {
            Append(Rows, Cells, How);
        }
    }
    ASSERT_EQ(Rows.Count(), 2 * Table.size());
    for (std::size_t At = 0; At < Rows.Count(); ++At) {
        // The second pass repeats the seven rows of the table, so row 9 must equal Table[9 % 7],
        // which is row 2 appended cell by cell.
        ExpectRow(Rows, At, Table[At % Table.size()]);
        EXPECT_EQ(Rows.ImageIndex(At), 0);
    }
}

TEST(ListRows, MissingSubItemsReadEmpty) {
    TListRows Rows;
    Append(Rows, {"c", "one"});
    // Row 0 has one sub-item, so number 1 is the first past the end. That reads as empty, while a
    // row number past the end throws.
    EXPECT_EQ(Rows.SubItem(0, 1), "");
    EXPECT_EQ(Rows.SubItem(0, 10), "");
    EXPECT_THROW((void)Rows.Caption(1), std::out_of_range);
}

TEST(ListRows, SubItemNeedsARow) {
    TListRows Rows;
    EXPECT_THROW(Rows.AppendSubItem("x"), std::logic_error);
    EXPECT_EQ(Rows.Count(), 0u);
}

TEST(ListRows, ImagesPerRow) {
    TListRows Rows;
    for (int I = 0; I < 4; ++I) {
        Rows.AppendRow("");
    }
    Rows.SetImageIndex(1, 1);
    Rows.SetImageIndex(3, 7);
    EXPECT_EQ(Rows.ImageIndex(0), 0);
    EXPECT_EQ(Rows.ImageIndex(1), 1);
    EXPECT_EQ(Rows.ImageIndex(2), 0);
    EXPECT_EQ(Rows.ImageIndex(3), 7);
}

TEST(ListRows, ClearEmptiesAndFreesThenRefills) {
    TListRows Rows;
    for (int I = 0; I < 100000; ++I) {
        Append(Rows, {"", "some text of a row", std::to_string(I)});
    }
    Rows.Clear();
    EXPECT_EQ(Rows.Count(), 0u);
    // The rows held at least 19 bytes of text each, 1.9 million in all, so this limit shows that
    // Clear gives memory back and does not just reset the count.
    EXPECT_LT(Rows.MemoryBytes(), 4096u);
    Append(Rows, {"again", "1"});
    ASSERT_EQ(Rows.Count(), 1u);
    ExpectRow(Rows, 0, {"again", "1"});
}

// A capture's worth of rows: rows cross many block boundaries, whole or while
// their cells are being appended, and each must still read back whole.
TEST(ListRows, MillionRows) {
    constexpr int Count = 1'000'000;
    TListRows Rows;
    for (int I = 0; I < Count; ++I) {
        // The middle cell runs from 0 to 96 bytes. As 97 and 3 share no factor, each length occurs
        // with both ways of appending.
        Append(Rows,
               {"", std::to_string(I), std::string(static_cast<std::size_t>(I % 97), 'd'),
                "192.168.1." + std::to_string(I % 256)},
               I % 3 == 0 ? Way::CellByCell : Way::WholeRow);
    }
    ASSERT_EQ(Rows.Count(), static_cast<std::size_t>(Count));
    // Samples 127 rows, the last of them 997794, so the final row gets its own check below.
    for (int I = 0; I < Count; I += 7919) {
        const auto At = static_cast<std::size_t>(I);
        ExpectRow(Rows, At,
                  {"", std::to_string(I), std::string(static_cast<std::size_t>(I % 97), 'd'),
                   "192.168.1." + std::to_string(I % 256)});
    }
    ExpectRow(Rows, Count - 1,
              {"", std::to_string(Count - 1), std::string((Count - 1) % 97, 'd'),
               "192.168.1." + std::to_string((Count - 1) % 256)});
}
