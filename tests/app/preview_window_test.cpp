// The print and preview commands of the main window: the preview window as
// a user meets it, and printing without a default printer.
#include "ExportWindow.h"
#include "InkExtent.h"
#include "ListPrinter.h"
#include "PreviewPicture.h"
#include "PrintScheduler.h"
#include "ualvprev.h"

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <unistd.h>

namespace {

QImage PaintBoxPicture(TPreview& Preview) {
    return Preview.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PreviewWindow : public ExportWindow {
protected:
    // The Data texts run wider than the preview's first page, so that Data
    // starts a band of its own there.
    void AddRows(int Count) {
        for (int i = 0; i < Count; ++i) {
            AddRow({i % 2 ? "I" : "O", "10.0.0." + std::to_string(i % 250), "10.0.0.1", "TCP",
                    std::to_string(1024 + i), "80", "0", std::to_string(i), "24",
                    "GET /" + std::string(static_cast<std::size_t>(100 + i % 40), 'x')});
        }
    }

    // The page that the list's preview paints for the whole client area.
    QImage ClientPage(const TPreview& Window) const {
        return PreviewPicture(*form->listview1, Window.width(), Window.height());
    }

    // Opens the preview with the command's button, runs Look on it and closes
    // it with its button, as a user would.
    void Preview(const std::function<void(TPreview&)>& Look) {
        auto seen = std::make_shared<QPointer<TPreview>>();
        Boxes.Answer<TPreview>([seen, Look](TPreview& Window) {
            *seen = &Window;
            Look(Window);
            Window.Button1->click();
        });
        form->SpeedButton12->click();
        EXPECT_TRUE(seen->isNull()) << "the window is destroyed once closed";
        EXPECT_TRUE(form->findChildren<TPreview*>().isEmpty());
    }
};

TEST_F(PreviewWindow, OpensModalAsLaidOutAndIsGoneWhenClosed) {
    bool looked = false;
    Preview([&](TPreview& Window) {
        looked = true;
        EXPECT_EQ(Window.objectName(), QStringLiteral("Preview"));
        EXPECT_EQ(Window.windowTitle(), QStringLiteral("Preview"));
        EXPECT_EQ(Window.parentWidget(), form.get());
        EXPECT_TRUE(Window.isModal());
        EXPECT_EQ(Window.size(), QSize(685, 443));
        EXPECT_EQ(Window.palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_EQ(Window.PaintBox1->geometry(), QRect(0, 0, 685, 402));
        EXPECT_EQ(Window.Panel1->geometry(), QRect(0, 402, 685, 41));
        EXPECT_EQ(Window.Button1->text(), QStringLiteral("&Close"));
        EXPECT_EQ(Window.Button1->geometry(), QRect(602, 8, 75, 25));
        // The strip and its button keep to the bottom right when the window grows.
        Window.resize(900, 600);
        QApplication::processEvents();
        EXPECT_EQ(Window.Panel1->geometry(), QRect(0, 559, 900, 41));
        EXPECT_EQ(Window.Button1->geometry(), QRect(817, 8, 75, 25));
    });
    EXPECT_TRUE(looked);
    // Each command opens a fresh window.
    looked = false;
    Preview([&](TPreview& Window) {
        looked = true;
        EXPECT_EQ(Window.size(), QSize(685, 443));
    });
    EXPECT_TRUE(looked);
}

TEST_F(PreviewWindow, PaintsThePageOfTheWholeClientAreaAndMoreWhenEnlarged) {
    AddRows(200);
    Preview([&](TPreview& Window) {
        // 685 x 443 pixels at 96 per inch: a page of 1812 x 1172 tenths of a
        // millimetre, of which the paint box shows all but the strip's part.
        ASSERT_EQ(Window.logicalDpiX(), 96);
        ASSERT_EQ(Window.logicalDpiY(), 96);
        const QImage page = ClientPage(Window);
        const QImage shown = PaintBoxPicture(Window);
        EXPECT_EQ(shown, page.copy(0, 0, 685, 402));
        EXPECT_GT(InkExtent(page).first, 402) << "rows go on behind the button strip";

        Window.resize(1600, 800);
        QApplication::processEvents();
        const QImage large = PaintBoxPicture(Window);
        EXPECT_EQ(large, ClientPage(Window).copy(0, 0, 1600, 759));
        EXPECT_GT(InkLines(large).size(), InkLines(shown).size()) << "more rows";
        // Data, a column and its gap further right, joined the first band.
        const double gap = TListPrinter::ColumnGap * 96.0 / 254.0;
        EXPECT_GT(InkExtent(large).second, InkExtent(shown).second + 2 * gap);
    });
}

TEST_F(PreviewWindow, OfAnEmptyListShowsTheCaptionRowOnly) {
    Preview([&](TPreview& Window) {
        const QImage shown = PaintBoxPicture(Window);
        EXPECT_EQ(shown, ClientPage(Window).copy(0, 0, 685, 402));
        EXPECT_EQ(InkLines(shown).size(), 1u);
    });
}

TEST_F(PreviewWindow, PrintingWithoutADefaultPrinterSaysSo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a print scheduler";
    }
    const TPrintScheduler scheduler; // with no printer
    AddRows(3);
    for (const auto& print : std::vector<std::function<void()>>{
             [&] { form->SpeedButton11->click(); }, [&] { form->Printcurrentdata1->trigger(); }}) {
        print();
        EXPECT_EQ(TakeErrorBox(),
                  QStringLiteral("There is no default printer currently selected."));
    }
}

} // namespace
