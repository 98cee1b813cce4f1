// The printout's layout as plain numbers, the preview picture, and a real
// print through a CUPS queue into a PDF.
#include "CommandOutput.h"
#include "Errors.h"
#include "InkExtent.h"
#include "PrintLayout.h"
#include "TAdvListView.h"
#include "TestApplication.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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

    void AddRows(int Count, int DataLength) {
        for (int i = 0; i < Count; ++i) {
            View.AddItem();
            View.AddSubItem(i % 2 ? "I" : "O");
            View.AddSubItem("src" + std::to_string(i));
            View.AddSubItem("10.0.0.1");
            View.AddSubItem("D" + std::to_string(i) + std::string(DataLength, 'x'));
        }
    }

    // The preview picture at 96 pixels per inch.
    QImage Preview(int Width, int Height) const {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780); // 96 per inch
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        QPainter canvas(&image);
        View.PaintPreview(canvas, image.rect());
        return image;
    }

    TAdvListView View;
};

TEST_F(Printout, PreviewOfAnEmptyListShowsTheCaptionRow) {
    const auto [Bottom, Right] = InkExtent(Preview(685, 443));
    EXPECT_GT(Bottom, 2);
    EXPECT_LT(Bottom, 20); // one row of 8 point text
    EXPECT_GT(Right, 50);
}

TEST_F(Printout, LargerPreviewShowsMoreRowsAndColumns) {
    AddRows(200, 30);
    const auto [SmallBottom, SmallRight] = InkExtent(Preview(300, 300));
    const auto [LargeBottom, LargeRight] = InkExtent(Preview(800, 600));
    EXPECT_GT(SmallBottom, 280); // rows fill the page
    EXPECT_GT(LargeBottom, 580);
    EXPECT_LT(SmallRight, 300);
    EXPECT_GT(LargeRight, SmallRight + 100); // the Data column joined the first band
}

TEST_F(Printout, NoDefaultPrinter) {
    ASSERT_EQ(setenv("PRINTER", "sniffer_no_such_queue", 1), 0);
    AddRows(1, 1);
    try {
        View.PrintList();
        ADD_FAILURE() << "printed without a default printer";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "There is no default printer currently selected");
    }
    unsetenv("PRINTER");
}

// A cups-pdf queue of our own, the default printer when there is none. Its
// PDFs go to a folder of its own.
constexpr const char* Queue = "sniffer_pdf";
const fs::path PdfFolder = "/var/spool/cups-pdf/sniffer_pdf";

std::string PrepareQueue() {
    if (CommandOutput("lpstat -r").find("is running") == std::string::npos) {
        std::system("cupsd");
        for (int i = 0;
             i < 50 && CommandOutput("lpstat -r").find("is running") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    std::ofstream("/etc/cups/cups-pdf-" + std::string(Queue) + ".conf")
        << "Out " << PdfFolder.string() << "\nLabel 0\n";
    // The device cups-pdf:/NAME reads cups-pdf-NAME.conf.
    const std::string device = "cups-pdf:/" + std::string(Queue);
    if (CommandOutput("lpstat -v " + std::string(Queue)).find(device) == std::string::npos) {
        CommandOutput("lpadmin -p " + std::string(Queue) + " -E -v " + device +
                      " -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    }
    // The other renderers turn the fonts into Type 3 glyphs without their text.
    CommandOutput("lpadmin -p " + std::string(Queue) + " -o pdftops-renderer-default=pdftocairo");
    if (CommandOutput("lpstat -d").find("no system default") != std::string::npos) {
        CommandOutput("lpadmin -d " + std::string(Queue));
    }
    const std::string defaultQueue = CommandOutput("lpstat -d");
    if (defaultQueue.find(std::string(": ") + Queue) == std::string::npos) {
        return "the default printer is not the test's queue: " + defaultQueue;
    }
    return {};
}

TEST_F(Printout, PrintsThroughCupsInBandsAndPages) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run cupsd and add a print queue";
    }
    const std::string why = PrepareQueue();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    std::error_code ignored;
    for (const auto& old : fs::directory_iterator(PdfFolder, ignored)) {
        fs::remove(old.path(), ignored);
    }
    // Rows for several pages; the long Data texts make a second band.
    AddRows(150, 150);
    View.PrintList();

    fs::path pdf;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pdf.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : fs::directory_iterator(PdfFolder, ignored)) {
            if (entry.path().extension() == ".pdf" &&
                CommandOutput("pdfinfo '" + entry.path().string() + "'").find("Pages:") !=
                    std::string::npos) {
                pdf = entry.path();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(pdf.empty()) << "no PDF in " << PdfFolder << " within 60 s";

    std::istringstream info(CommandOutput("pdfinfo '" + pdf.string() + "'"));
    int pages = 0;
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("Pages:", 0) == 0) {
            pages = std::stoi(line.substr(6));
        }
    }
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
    fs::remove(pdf, ignored);
}

} // namespace
