/*
 * Checks that the object which opens, writes and reads a job file also shows a window with the
 * matching message, and that this window lasts exactly as long as the object; the fixture supplies
 * the settings and both messages.
 */
#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ui/SavingDataDlg.h"
#include "platform/settings/MemoryRegistry.h"
#include "fixtures/Picture.h"

#include "fixtures/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct SavingDataDlgTest : ::testing::Test
{
    tw::settings::MemoryRegistry registry;
    // Declared after the registry it is built on, so it is destroyed before it.
    CAppSettings settings{registry};
    tw::test::TempFolder folder;

    SavingDataDlgTest()
    {
        SetAppSettings(&settings);
        GetWordTable()->SetString(CSavingDataDlg::kWordLoading, "Reading the job file, please wait...");
        GetWordTable()->SetString(CSavingDataDlg::kWordSaving, "Saving the job file, please wait...");
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the settings still exist.
    ~SavingDataDlgTest() override { SetAppSettings(nullptr); }
};

}

TEST_F(SavingDataDlgTest, ShowsWhatHappensToTheFileForAsLongAsItLasts)
{
    const QString path = folder.filePath("job.twd");
    struct Case {
        bool writing;
        const char* text;
    } cases[] = {{true, "Saving the job file, please wait..."}, {false, "Reading the job file, please wait..."}};
    // The order matters: the writing case leaves the file that the reading case opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared outside the inner block because a QPointer turns null when its widget is
        // deleted, which is checked after that block.
        QPointer<QWidget> window;
        {
            CSavingDataDlg file(c.writing);
            window = file.Window();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            const auto* text = window->findChild<QLabel*>(QString::number(CSavingDataDlg::kTextId));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), c.text);
            if (c.writing) {
                tw::test::SavePicture(*window, QStringLiteral("notepad-saving"));
                // It is the file as well.
                ASSERT_TRUE(file.Open(path));
                ASSERT_TRUE(file.WriteChunk(6, 0, QByteArray(8, '\0')));
                ASSERT_TRUE(file.Close());
            } else {
                ASSERT_TRUE(file.Open(path));
                FileChunk chunk;
                EXPECT_TRUE(file.ReadNextChunk(chunk));
            }
        }
        EXPECT_EQ(window, nullptr) << "the window goes with the file";
    }
}
