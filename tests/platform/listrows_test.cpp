#include "TListRows.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Row = std::vector<std::string>; // caption first, then the sub-items

enum class Way { WholeRow, CellByCell };

void Append(TListRows& Rows, const Row& Cells, Way How = Way::WholeRow) {
    if (How == Way::WholeRow) {
        const std::vector<std::string_view> subItems(Cells.begin() + 1, Cells.end());
        Rows.AppendRow(Cells.front(), subItems);
        return;
    }
    Rows.AppendRow(Cells.front());
    for (std::size_t i = 1; i < Cells.size(); ++i) {
        Rows.AppendSubItem(Cells[i]);
    }
}

void ExpectRow(const TListRows& Rows, std::size_t At, const Row& Cells) {
    ASSERT_LT(At, Rows.Count());
    EXPECT_EQ(Rows.Caption(At), Cells.front());
    ASSERT_EQ(Rows.SubItemCount(At), Cells.size() - 1);
    for (std::size_t i = 1; i < Cells.size(); ++i) {
        EXPECT_EQ(Rows.SubItem(At, i - 1), Cells[i]) << "row " << At << " sub-item " << i - 1;
    }
}

} // namespace

TEST(ListRows, TextsRoundTrip) {
    const std::vector<Row> table = {
        {""},
        {"", "I", "10.0.0.1", "10.0.0.2", "TCP", "50000", "80", "4294967295"},
        {"caption", "", "", "after two empty"},
        {"", std::string("a\0b\xff\x01", 5)},   // frame bytes, zeros included
        {"x", std::string(200, 'y')},           // a length of two varint bytes
        {"", std::string(3 << 20, 'z'), "end"}, // larger than a block
        {"\xc3\xa9t\xc3\xa9", "UTF-8 stays bytes"},
    };
    TListRows rows;
    for (const Way how : {Way::WholeRow, Way::CellByCell}) {
        for (const Row& cells : table) {
            Append(rows, cells, how);
        }
    }
    ASSERT_EQ(rows.Count(), 2 * table.size());
    for (std::size_t at = 0; at < rows.Count(); ++at) {
        ExpectRow(rows, at, table[at % table.size()]);
        EXPECT_EQ(rows.ImageIndex(at), 0);
    }
}

TEST(ListRows, MissingSubItemsReadEmpty) {
    TListRows rows;
    Append(rows, {"c", "one"});
    EXPECT_EQ(rows.SubItem(0, 1), "");
    EXPECT_EQ(rows.SubItem(0, 10), "");
    EXPECT_THROW((void)rows.Caption(1), std::out_of_range);
}

TEST(ListRows, SubItemNeedsARow) {
    TListRows rows;
    EXPECT_THROW(rows.AppendSubItem("x"), std::logic_error);
    EXPECT_EQ(rows.Count(), 0u);
}

TEST(ListRows, ImagesPerRow) {
    TListRows rows;
    for (int i = 0; i < 4; ++i) {
        rows.AppendRow("");
    }
    rows.SetImageIndex(1, 1);
    rows.SetImageIndex(3, 7);
    EXPECT_EQ(rows.ImageIndex(0), 0);
    EXPECT_EQ(rows.ImageIndex(1), 1);
    EXPECT_EQ(rows.ImageIndex(2), 0);
    EXPECT_EQ(rows.ImageIndex(3), 7);
}

TEST(ListRows, ClearEmptiesAndFreesThenRefills) {
    TListRows rows;
    for (int i = 0; i < 100000; ++i) {
        Append(rows, {"", "some text of a row", std::to_string(i)});
    }
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0u);
    EXPECT_LT(rows.MemoryBytes(), 4096u);
    Append(rows, {"again", "1"});
    ASSERT_EQ(rows.Count(), 1u);
    ExpectRow(rows, 0, {"again", "1"});
}

// A capture's worth of rows: rows cross many block boundaries, whole or while
// their cells are being appended, and each must still read back whole.
TEST(ListRows, MillionRows) {
    constexpr int count = 1'000'000;
    TListRows rows;
    for (int i = 0; i < count; ++i) {
        Append(rows,
               {"", std::to_string(i), std::string(static_cast<std::size_t>(i % 97), 'd'),
                "192.168.1." + std::to_string(i % 256)},
               i % 3 == 0 ? Way::CellByCell : Way::WholeRow);
    }
    ASSERT_EQ(rows.Count(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; i += 7919) {
        const auto at = static_cast<std::size_t>(i);
        ExpectRow(rows, at,
                  {"", std::to_string(i), std::string(static_cast<std::size_t>(i % 97), 'd'),
                   "192.168.1." + std::to_string(i % 256)});
    }
    ExpectRow(rows, count - 1,
              {"", std::to_string(count - 1), std::string((count - 1) % 97, 'd'),
               "192.168.1." + std::to_string((count - 1) % 256)});
}
