// The printout's layout as plain numbers, the preview picture, and a real
// print through a print queue of the test's own scheduler into a PDF.
#include "CommandOutput.h"
#include "Errors.h"
#include "InkExtent.h"
#include "ListPrinter.h"
#include "PreviewPicture.h"
#include "PrintLayout.h"
#include "PrintScheduler.h"
#include "TAdvListView.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The four page fields that the layout tests compare. The defaulted operator== is what lets
// EXPECT_EQ compare whole vectors of them.
struct PageShape {
    std::size_t Band;
    bool Caption;
    std::size_t FirstRow, RowCount;
    bool operator==(const PageShape&) const = default;
};

std::vector<PageShape> Shapes(const TPrintLayout& Layout) {
    std::vector<PageShape> out;
    for (const TPrintPage& page : Layout.Pages) {
        out.push_back({page.Band, page.Caption, page.FirstRow, page.RowCount});
    }
    return out;
}

TEST(PrintLayout, PagesAndBands) {
    struct Case {
        const char* Name;
        std::vector<int> Widths;
        std::size_t Rows;
        int RowHeight, PageWidth, PageHeight;
        std::vector<PageShape> Pages;
    };
    const std::vector<Case> cases = {
        {"fits one page", {100, 200}, 3, 40, 1000, 1000, {{0, true, 0, 3}}},
        {"several pages: the caption only on the first",
         {100},
         50,
         40,
         1000,
         400,
         {{0, true, 0, 9},
          {0, false, 9, 10},
          {0, false, 19, 10},
          {0, false, 29, 10},
          {0, false, 39, 10},
          {0, false, 49, 1}}},
        {"several bands, each from a new page",
         {300, 300, 300, 500},
         12,
         40,
         700,
         400,
         {{0, true, 0, 9},
          {0, false, 9, 3},
          {1, true, 0, 9},
          {1, false, 9, 3},
          {2, true, 0, 9},
          {2, false, 9, 3}}},
        {"empty list: the caption row of every band",
         {600, 600},
         0,
         40,
         700,
         400,
         {{0, true, 0, 0}, {1, true, 0, 0}}},
        {"a row higher than the page still gets printed",
         {100},
         2,
         500,
         700,
         400,
         {{0, true, 0, 1}, {0, false, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPrintLayout layout =
            LayoutPrint(c.Widths, c.Rows, c.RowHeight, c.PageWidth, c.PageHeight);
        EXPECT_EQ(Shapes(layout), c.Pages);
    }
}

TEST(PrintLayout, ColumnsInBandsStartAtTheLeftEdge) {
    const TPrintLayout layout = LayoutPrint({300, 300, 300, 900, 100}, 1, 40, 700, 400);
    ASSERT_EQ(layout.Bands.size(), 4u); // a column wider than the page stands alone
    EXPECT_EQ(layout.Bands[0].ColumnCount, 2u);
    EXPECT_EQ(layout.Bands[2].FirstColumn, 3u);
    EXPECT_EQ(layout.Bands[3].FirstColumn, 4u);
    EXPECT_EQ(layout.ColumnLeft, (std::vector<int>{0, 300, 0, 0, 0}));
}

TEST(PrintLayout, PreviewPageSize) {
    const TPageSize page = PixelsToPage(685, 443, 96, 96);
    EXPECT_EQ(page.Width, 1812);
    EXPECT_EQ(page.Height, 1172);
}

class Printout : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* caption : {"S", "IO", "Source", "Destination", "Data"}) {
            View.AddColumn(caption, 75);
        }
    }

    // Rows whose texts all stand on the baseline, so that each row of the
    // preview is a line of ink of its own.
    static std::string DataText(int Row, int DataLength) {
        return "D" + std::to_string(Row) + std::string(static_cast<std::size_t>(DataLength), 'x');
    }
    void AddRows(int Count, int DataLength) {
        for (int i = 0; i < Count; ++i) {
            View.AddItem();
            View.AddSubItem(i % 2 ? "I" : "O");
            View.AddSubItem("src" + std::to_string(i));
            View.AddSubItem("10.0.0.1");
            View.AddSubItem(DataText(i, DataLength));
        }
    }

    TAdvListView View;
};

// Where the rows of a preview end, read from its lines of ink (the caption
// row and at least two rows): the row pitch, and the lower edge of the last
// row, whose ink sits in its row as the first row's does.
struct TRowsReach {
    double Pitch;
    double Bottom;
};

TRowsReach RowsReach(const std::vector<TInkLine>& Lines) {
    const double pitch = static_cast<double>(Lines.back().Top - Lines[1].Top) /
                         static_cast<double>(Lines.size() - 2);
    return {pitch, Lines.back().Top - Lines[1].Top + 2 * pitch};
}

TEST_F(Printout, PreviewOfAnEmptyListShowsTheCaptionRow) {
    const QImage page = PreviewPicture(View, 685, 443);
    EXPECT_EQ(InkLines(page).size(), 1u);
    EXPECT_GT(InkExtent(page).second, 50); // more than the first caption
}

TEST_F(Printout, LargerPreviewShowsMoreRowsAndColumns) {
    constexpr int dataLength = 30;
    AddRows(200, dataLength);
    const QImage small = PreviewPicture(View, 300, 300);
    const QImage large = PreviewPicture(View, 800, 600);
    const std::vector<TInkLine> smallLines = InkLines(small);
    const std::vector<TInkLine> largeLines = InkLines(large);
    ASSERT_GE(smallLines.size(), 3u);
    EXPECT_GT(largeLines.size(), smallLines.size());
    for (const auto& [Lines, Height] : {std::pair(smallLines, 300), std::pair(largeLines, 600)}) {
        SCOPED_TRACE(Height);
        // Rows fill the page: the last one whole, and no room for another.
        const TRowsReach rows = RowsReach(Lines);
        EXPECT_LE(rows.Bottom, Height + 1);
        EXPECT_GT(rows.Bottom, Height - rows.Pitch - 1);
    }

    // The small page holds the first band; on the large one the same columns
    // stand in the same places, and the Data column follows them, one column
    // gap after the first band's widest text, "Destination".
    const int smallRight = InkExtent(small).second;
    const int largeRight = InkExtent(large).second;
    const QRect firstBand(0, 0, smallRight + 1, smallLines.back().Bottom + 1);
    EXPECT_EQ(large.copy(firstBand), small.copy(firstBand));
    TAdvListView dataOnly;
    dataOnly.AddColumn("Data", 75);
    for (int i = 0; i < 200; ++i) {
        dataOnly.AddItem(DataText(i, dataLength));
    }
    const int dataWidth = InkExtent(PreviewPicture(dataOnly, 800, 600)).second;
    const double gap = TListPrinter::ColumnGap * 96.0 / 254.0;
    EXPECT_GT(largeRight - dataWidth, smallRight + gap / 2);
    EXPECT_LT(largeRight - dataWidth, smallRight + 2 * gap);
}

void ExpectNoDefaultPrinter(const TAdvListView& View) {
    try {
        View.PrintList();
        ADD_FAILURE() << "printed without a default printer";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "There is no default printer currently selected");
    }
}

TEST_F(Printout, NoDefaultPrinter) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a print scheduler";
    }
    const TPrintScheduler scheduler;
    AddRows(1, 1);
    {
        SCOPED_TRACE("no printer installed");
        ExpectNoDefaultPrinter(View);
    }
    scheduler.AddPdfQueue("sniffer_other", false);
    {
        SCOPED_TRACE("a printer, but not the default one");
        ExpectNoDefaultPrinter(View);
    }
    scheduler.AddPdfQueue("sniffer_pdf", true);
    ASSERT_EQ(setenv("PRINTER", "sniffer_no_such_queue", 1), 0);
    {
        SCOPED_TRACE("the user's own default names no printer");
        ExpectNoDefaultPrinter(View);
    }
    unsetenv("PRINTER");
    EXPECT_EQ(scheduler.Lpstat("-W all -o"), "") << "a job reached a queue";
}

int PageCount(const fs::path& Pdf) {
    std::istringstream info(CommandOutput("pdfinfo '" + Pdf.string() + "'"));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("Pages:", 0) == 0) {
            return std::stoi(line.substr(6));
        }
    }
    return 0;
}

TEST_F(Printout, PrintsThroughCupsInBandsAndPages) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a print scheduler";
    }
    const TPrintScheduler scheduler;
    const fs::path pdf = scheduler.AddPdfQueue("sniffer_pdf", true);
    // Rows for several pages; the long Data texts make a second band.
    AddRows(150, 150);
    View.PrintList();
    ASSERT_TRUE(scheduler.WaitUntilIdle(std::chrono::seconds(60)))
        << scheduler.Lpstat("-o") << scheduler.Log();
    ASSERT_TRUE(fs::exists(pdf)) << scheduler.Lpstat("-W all -o") << scheduler.Log();

    const int pages = PageCount(pdf);
    ASSERT_GE(pages, 4); // two bands of at least two pages
    ASSERT_EQ(pages % 2, 0);
    std::vector<std::string> text;
    for (int page = 1; page <= pages; ++page) {
        text.push_back(CommandOutput("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                     std::to_string(page) + " '" + pdf.string() + "' -"));
    }
    const int bandPages = pages / 2;
    const auto has = [&](int Page, const std::string& What) {
        return text[static_cast<std::size_t>(Page)].find(What) != std::string::npos;
    };
    EXPECT_TRUE(has(0, "Source") && has(0, "Destination") && has(0, "src0"));
    EXPECT_FALSE(has(0, "Data"));
    EXPECT_FALSE(has(1, "Source")); // no repeated caption row
    EXPECT_TRUE(has(bandPages - 1, "src149"));
    EXPECT_TRUE(has(bandPages, "Data") && has(bandPages, "D0xxx"));
    EXPECT_FALSE(has(bandPages, "Source"));
    EXPECT_TRUE(has(pages - 1, "D149xxx"));
}

} // namespace
