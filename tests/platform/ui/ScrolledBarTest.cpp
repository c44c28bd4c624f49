#include "platform/ui/ScrolledBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using tw::ui::ScrolledBar;

namespace {

// A window of a list over a bar of labelled controls, as the correlation
// windows have them.
struct BarWindow {
    QWidget window;
    QListWidget* list = new QListWidget;
    QWidget* bar = new QWidget;
    QList<QLabel*> labels;
    ScrolledBar* scrolled = nullptr;

    BarWindow()
    {
        auto* row = new QHBoxLayout(bar);
        for (const char* text : {"Resolution", "Overlap", "Upper", "Lower", "Apply the settings"}) {
            labels << new QLabel(QString::fromLatin1(text));
            row->addWidget(labels.last());
        }
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(list, 1);
        layout->addWidget(scrolled = new ScrolledBar(bar));
    }
    void ResizeTo(int width)
    {
        window.resize(width, 300);
        Settle();
    }
    // Layouts ask again through posted events, and scroll bars show through
    // queued calls: a few rounds see them all through.
    static void Settle()
    {
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    }
};

TEST(ScrolledBar, ANarrowWindowScrollsTheBarSidewaysAndCutsNoLabel)
{
    BarWindow shown;
    shown.window.show();
    const int needed = shown.bar->minimumSizeHint().width();
    shown.ResizeTo(needed + 50);
    EXPECT_FALSE(shown.scrolled->horizontalScrollBar()->isVisible());
    const int wideHeight = shown.scrolled->height();
    EXPECT_EQ(wideHeight, shown.bar->height());

    shown.ResizeTo(needed / 2);
    EXPECT_LE(shown.scrolled->width(), needed / 2) << "the bar does not widen the window";
    EXPECT_TRUE(shown.scrolled->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(shown.scrolled->verticalScrollBar()->isVisible());
    // The bar keeps its height above the scroll bar, and every label its text.
    EXPECT_EQ(shown.scrolled->viewport()->height(), wideHeight);
    for (const QLabel* label : shown.labels)
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    EXPECT_EQ(shown.list->geometry().bottom() + 1, shown.scrolled->y()) << "the list takes the rest";
    EXPECT_EQ(shown.scrolled->geometry().bottom() + 1, shown.window.height());
}

// A bar that scrolls stays as high as its controls and the scroll bar under
// them when its controls grow after the window got its width: wider ones
// that make it scroll, or higher ones.
TEST(ScrolledBar, KeepsRoomForItsScrollBarWhateverTheOrderOfChanges)
{
    struct Case {
        const char* name;
        std::function<void(BarWindow&)> change;
    };
    const Case cases[] = {
        {"longer labels",
         [](BarWindow& shown) {
             shown.ResizeTo(shown.bar->minimumSizeHint().width() + 10);
             for (QLabel* label : shown.labels)
                 label->setText(label->text() + QStringLiteral(" and more"));
             shown.Settle();
         }},
        {"a higher control",
         [](BarWindow& shown) {
             shown.ResizeTo(shown.bar->minimumSizeHint().width() / 2);
             shown.labels.first()->setMinimumHeight(60);
             shown.Settle();
         }},
    };
    for (const Case& test : cases) {
        BarWindow shown;
        shown.window.show();
        test.change(shown);
        EXPECT_TRUE(shown.scrolled->horizontalScrollBar()->isVisible()) << test.name;
        EXPECT_EQ(shown.scrolled->viewport()->height(), shown.bar->sizeHint().height()) << test.name;
    }
}

TEST(ScrolledBar, ShowsAndHidesWithItsBar)
{
    BarWindow shown;
    shown.window.show();
    QApplication::processEvents();
    shown.bar->hide();
    EXPECT_FALSE(shown.scrolled->isVisible());
    shown.bar->show();
    EXPECT_TRUE(shown.scrolled->isVisible());
    EXPECT_TRUE(shown.bar->isVisible());

    // A bar hidden before it is put in stays hidden, and no window of its own shows.
    auto* hidden = new QLabel(QStringLiteral("hidden"));
    hidden->hide();
    ScrolledBar alone(hidden);
    EXPECT_TRUE(alone.isHidden());
    hidden->show();
    EXPECT_FALSE(alone.isVisible());
}

}
