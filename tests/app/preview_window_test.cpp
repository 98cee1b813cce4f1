// The print and preview commands of the main window: the preview window as
// a user meets it, and printing without a default printer.
#include "ExportWindow.h"
#include "InkExtent.h"
#include "ualvprev.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <cstdlib>

namespace {

QImage PaintBoxPicture(TPreview& Preview) {
    return Preview.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PreviewWindow : public ExportWindow {
protected:
    void AddRows(int Count) {
        for (int i = 0; i < Count; ++i) {
            AddRow({i % 2 ? "I" : "O", "10.0.0." + std::to_string(i % 250), "10.0.0.1", "TCP",
                    std::to_string(1024 + i), "80", "0", std::to_string(i), "24",
                    "GET /" + std::string(static_cast<std::size_t>(i % 40), 'x')});
        }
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
        QImage page(685, 443, QImage::Format_RGB32);
        page.setDotsPerMeterX(3780);
        page.setDotsPerMeterY(3780);
        page.fill(Qt::white);
        QPainter canvas(&page);
        form->listview1->PaintPreview(canvas, page.rect());
        canvas.end();
        const QImage shown = PaintBoxPicture(Window);
        EXPECT_EQ(shown, page.copy(0, 0, 685, 402));

        const auto [Bottom, Right] = InkExtent(shown);
        EXPECT_GT(Bottom, 390) << "rows go on behind the button strip";
        Window.resize(1200, 800);
        QApplication::processEvents();
        const auto [LargeBottom, LargeRight] = InkExtent(PaintBoxPicture(Window));
        EXPECT_GT(LargeBottom, 740);
        EXPECT_GT(LargeRight, Right + 50) << "columns of the next band join the page";
    });
}

TEST_F(PreviewWindow, OfAnEmptyListShowsTheCaptionRowOnly) {
    Preview([&](TPreview& Window) {
        const auto [Bottom, Right] = InkExtent(PaintBoxPicture(Window));
        EXPECT_GT(Bottom, 2);
        EXPECT_LT(Bottom, 20);
        EXPECT_GT(Right, 300); // the captions of the first band
    });
}

TEST_F(PreviewWindow, PrintingWithoutADefaultPrinterSaysSo) {
    AddRows(3);
    // Names a queue that does not exist as the user's default.
    ASSERT_EQ(setenv("PRINTER", "sniffer_no_such_queue", 1), 0);
    for (const auto& print : std::vector<std::function<void()>>{
             [&] { form->SpeedButton11->click(); }, [&] { form->Printcurrentdata1->trigger(); }}) {
        print();
        EXPECT_EQ(TakeErrorBox(),
                  QStringLiteral("There is no default printer currently selected."));
    }
    unsetenv("PRINTER");
}

} // namespace
