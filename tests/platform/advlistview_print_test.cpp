// The printout's layout as plain numbers, the preview picture, and a real
// print through a CUPS queue into a PDF.
#include "Errors.h"
#include "InkExtent.h"
#include "PrintLayout.h"
#include "TAdvListView.h"
#include "TestApplication.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>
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

// Reduces a layout to one PageShape per page, in page order, so that a single comparison checks
// the number of pages, their order and their rows.
std::vector<PageShape> Shapes(const TPrintLayout& Layout) {
    std::vector<PageShape> Out;
    for (const TPrintPage& Page : Layout.Pages) {
        Out.push_back({Page.Band, Page.Caption, Page.FirstRow, Page.RowCount});
    }
    return Out;
}

// A page of 400 with rows of 40 holds ten rows. The caption takes one of them on a band's first
// page, so 50 rows split into 9, four times 10, and 1. With a page width of 700, the widths 300,
// 300, 300 and 500 make three bands: 600 fits, while a third 300 would reach 900 and 300 + 500
// would reach 800. A row of 500 exceeds the page, yet each page still takes one, or the layout
// would never advance.
TEST(PrintLayout, PagesAndBands) {
    struct Case {
        const char* Name;
        std::vector<int> Widths;
        std::size_t Rows;
        int RowHeight, PageWidth, PageHeight;
        std::vector<PageShape> Pages;
    };
    const std::vector<Case> Cases = {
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
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TPrintLayout Layout =
            LayoutPrint(C.Widths, C.Rows, C.RowHeight, C.PageWidth, C.PageHeight);
        EXPECT_EQ(Shapes(Layout), C.Pages);
    }
}

// The bands hold columns 0 and 1, then 2, 3 and 4 alone. The column of 100 cannot join the one of
// 900, which already overfills the page of 700. ColumnLeft restarts at 0 with each band, so only
// column 1 has an offset.
TEST(PrintLayout, ColumnsInBandsStartAtTheLeftEdge) {
    const TPrintLayout Layout = LayoutPrint({300, 300, 300, 900, 100}, 1, 40, 700, 400);
    ASSERT_EQ(Layout.Bands.size(), 4u); // a column wider than the page stands alone
    EXPECT_EQ(Layout.Bands[0].ColumnCount, 2u);
    EXPECT_EQ(Layout.Bands[2].FirstColumn, 3u);
    EXPECT_EQ(Layout.Bands[3].FirstColumn, 4u);
    EXPECT_EQ(Layout.ColumnLeft, (std::vector<int>{0, 300, 0, 0, 0}));
}

// The result is in tenths of a millimetre, 254 to the inch: 685 * 254 / 96 = 1812.4 and 443 * 254
// / 96 = 1172.1, with the fraction dropped.
TEST(PrintLayout, PreviewPageSize) {
    const TPageSize Page = PixelsToPage(685, 443, 96, 96);
    EXPECT_EQ(Page.Width, 1812);
    EXPECT_EQ(Page.Height, 1172);
}

class Printout : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* Caption : {"S", "IO", "Source", "Destination", "Data"}) {
            View.AddColumn(Caption, 75);
        }
    }

    // Numbers the texts so that a test can find a given row in the printout, such as src149 or
    // D149xxx. DataLength sets how wide the last column's text gets, and with it whether that
    // column still fits beside the others.
    void AddRows(int Count, int DataLength) {
        for (int I = 0; I < Count; ++I) {
            View.AddItem();
            View.AddSubItem(I % 2 ? "I" : "O");
            View.AddSubItem("src" + std::to_string(I));
            View.AddSubItem("10.0.0.1");
            View.AddSubItem("D" + std::to_string(I) + std::string(DataLength, 'x'));
        }
    }

    // The preview picture at 96 pixels per inch.
    QImage Preview(int Width, int Height) const {
        QImage Image(Width, Height, QImage::Format_RGB32);
        Image.setDotsPerMeterX(3780); // 96 per inch
        Image.setDotsPerMeterY(3780);
        // A new QImage has undefined pixels, so without the fill leftover memory could count as
        // ink.
        Image.fill(Qt::white);
        QPainter Canvas(&Image);
        View.PaintPreview(Canvas, Image.rect());
        return Image;
    }

    TAdvListView View;
};

// Text of 8 points is about 11 pixels high at 96 per inch, so ink below 20 would mean a second
// row. Ink right of 50 shows that more than the first short caption was drawn.
TEST_F(Printout, PreviewOfAnEmptyListShowsTheCaptionRow) {
    const auto [Bottom, Right] = InkExtent(Preview(685, 443));
    EXPECT_GT(Bottom, 2);
    EXPECT_LT(Bottom, 20); // one row of 8 point text
    EXPECT_GT(Right, 50);
}

// 200 rows overflow both pages, so the ink must come within 20 pixels of the bottom in each. In
// the small picture the Data column does not fit beside the others and is left out.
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
    // CUPS takes the default destination from PRINTER, so naming a queue that does not exist
    // leaves no usable default, whatever the machine has set up.
    ASSERT_EQ(setenv("PRINTER", "sniffer_no_such_queue", 1), 0);
    AddRows(1, 1);
    try {
        View.PrintList();
        // ADD_FAILURE lets the test go on, where FAIL would return at once and leave PRINTER set
        // for the tests that follow.
        ADD_FAILURE() << "printed without a default printer";
    } catch (const Exception& Error) {
        EXPECT_STREQ(Error.what(), "There is no default printer currently selected");
    }
    unsetenv("PRINTER");
}

// Runs a shell command and returns its standard output and error text together. The exit status is
// dropped, so callers judge by the text alone. If popen fails, the result is an empty string.
std::string Output(const std::string& Command) {
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen((Command + " 2>&1").c_str(), "r"), pclose);
    std::string Out;
    char Buffer[4096];
    std::size_t Got = 0;
    while (Pipe && (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe.get())) > 0) {
        Out.append(Buffer, Got);
    }
    return Out;
}

// A cups-pdf queue of our own, the default printer when there is none. Its
// PDFs go to a folder of its own.
constexpr const char* Queue = "sniffer_pdf";
const fs::path PdfFolder = "/var/spool/cups-pdf/sniffer_pdf";

// Returns an empty string when the queue is ready and is the default, otherwise the reason to
// skip. It can run again and again: a running scheduler, an existing queue and an existing default
// are kept.
std::string PrepareQueue() {
    // A stopped scheduler reports "is not running", which does not contain the text searched for.
    // The wait below gives a started one about five seconds, 50 times 100 ms.
    if (Output("lpstat -r").find("is running") == std::string::npos) {
        std::system("cupsd");
        for (int I = 0; I < 50 && Output("lpstat -r").find("is running") == std::string::npos;
             ++I) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the queue is added.
    std::ofstream("/etc/cups/cups-pdf-" + std::string(Queue) + ".conf")
        << "Out " << PdfFolder.string() << "\nLabel 0\n";
    // The device cups-pdf:/NAME reads cups-pdf-NAME.conf.
    const std::string Device = "cups-pdf:/" + std::string(Queue);
    if (Output("lpstat -v " + std::string(Queue)).find(Device) == std::string::npos) {
        Output("lpadmin -p " + std::string(Queue) + " -E -v " + Device +
               " -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    }
    // The other renderers turn the fonts into Type 3 glyphs without their text.
    Output("lpadmin -p " + std::string(Queue) + " -o pdftops-renderer-default=pdftocairo");
    if (Output("lpstat -d").find("no system default") != std::string::npos) {
        Output("lpadmin -d " + std::string(Queue));
    }
    // Another default printer is left in place and makes the test skip, so that no pages come out
    // of a real printer.
    const std::string Default = Output("lpstat -d");
    if (Default.find(std::string(": ") + Queue) == std::string::npos) {
        return "the default printer is not the test's queue: " + Default;
    }
    return {};
}

TEST_F(Printout, PrintsThroughCupsInBandsAndPages) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run cupsd and add a print queue";
    }
    const std::string Why = PrepareQueue();
    if (!Why.empty()) {
        GTEST_SKIP() << Why;
    }
    std::error_code Ignored;
    // PDFs of an earlier run would be taken for this one's. If the folder does not exist yet, the
    // error code turns the loop into an empty one instead of throwing.
    for (const auto& Old : fs::directory_iterator(PdfFolder, Ignored)) {
        fs::remove(Old.path(), Ignored);
    }
    // Rows for several pages; the long Data texts make a second band.
    AddRows(150, 150);
    View.PrintList();

    fs::path Pdf;
    // The spooler writes the PDF in its own time after PrintList returns, so the folder is polled.
    // A file counts only once pdfinfo can read its page count, which rules out one that is half
    // written.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Pdf.empty() && std::chrono::steady_clock::now() < Deadline) {
        for (const auto& Entry : fs::directory_iterator(PdfFolder, Ignored)) {
            if (Entry.path().extension() == ".pdf" &&
                Output("pdfinfo '" + Entry.path().string() + "'").find("Pages:") !=
                    std::string::npos) {
                Pdf = Entry.path();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(Pdf.empty()) << "no PDF in " << PdfFolder << " within 60 s";

    std::istringstream Info(Output("pdfinfo '" + Pdf.string() + "'"));
    int Pages = 0;
    for (std::string Line; std::getline(Info, Line);) {
        // Matches only at the start of the line. The six characters of "Pages:" are cut off and
        // stoi skips the blanks before the number.
        if (Line.rfind("Pages:", 0) == 0) {
            Pages = std::stoi(Line.substr(6));
        }
    }
    // Both bands print the same rows and so take equally many pages, which makes the total even.
    // Stopping here also keeps the page indexes below within Text.
    ASSERT_GE(Pages, 4); // two bands of at least two pages
    ASSERT_EQ(Pages % 2, 0);
    std::vector<std::string> Text;
    for (int Page = 1; Page <= Pages; ++Page) {
        Text.push_back(Output("pdftotext -layout -f " + std::to_string(Page) + " -l " +
                              std::to_string(Page) + " '" + Pdf.string() + "' -"));
    }
    // Pages are numbered from 0 in Text. With 8 pages, the first band is 0 to 3 and the second 4
    // to 7, so BandPages is also the index of the second band's first page.
    const int BandPages = Pages / 2;
    const auto Has = [&](int Page, const std::string& What) {
        return Text[static_cast<std::size_t>(Page)].find(What) != std::string::npos;
    };
    EXPECT_TRUE(Has(0, "Source") && Has(0, "Destination") && Has(0, "src0"));
    EXPECT_FALSE(Has(0, "Data"));
    EXPECT_FALSE(Has(1, "Source")); // no repeated caption row
    EXPECT_TRUE(Has(BandPages - 1, "src149"));
    EXPECT_TRUE(Has(BandPages, "Data") && Has(BandPages, "D0xxx"));
    EXPECT_FALSE(Has(BandPages, "Source"));
    EXPECT_TRUE(Has(Pages - 1, "D149xxx"));
    fs::remove(Pdf, Ignored);
}

} // namespace
