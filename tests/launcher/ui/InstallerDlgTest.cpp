/*
 * Opens the installer window on a copy of the fixture package tree and works it through its own
 * widgets: captions, enabled state, information text, logo, clicks and the About action. Tests
 * that need other files change the tree before open(), because the window takes its content from
 * the folder while it is made. A click runs a real setup script, whose start is read back with
 * waitForStarts, while a failed start arrives as a message that ScriptedMessages catches.
 */
#include "launcher/ui/InstallerDlg.h"

#include "common/ResourceIcon.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "launcher/PackageFolders.h"
#include "launcher/ui/InstallerAboutDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tw::test::TempFolder;

namespace {

// The window on a copy of the fixture package tree, on a clock that moves
// ten seconds at each reading so that the launch guard never holds.
class InstallerDlgTest : public ::testing::Test
{
protected:
    // Copied before any window exists, which leaves a test free to change the files before it
    // calls open().
    InstallerDlgTest() { tw::test::copyPackageTree(root.path()); }

    std::unique_ptr<CInstallerDlg> open()
    {
        // The clock refers to this fixture, so the window must not outlive it. Held by a local of
        // the test body, it is gone before the fixture is. The first reading gives 10 s, the
        // second 20 s.
        return std::make_unique<CInstallerDlg>(root.path(), nullptr, [this] { return now += 10s; });
    }

    TempFolder root;
    std::chrono::milliseconds now = 0ms;
};

}

TEST_F(InstallerDlgTest, ShowsOneButtonPerPackageInPriorityOrder)
{
    const auto dialog = open();
    struct Row
    {
        // As set on the button: Qt reads a single '&' as a shortcut mark, so the name "Layout
        // Viewer & Printer" has it doubled.
        const char* caption;
        bool enabled;
    };
    // Manuals names a program outside its folder and USB Drivers a missing
    // one: their buttons show but cannot be clicked.
    const Row rows[] = {{"Manuals", false},
                        {"Tidewhirl Correlator", true},
                        {"Layout Viewer && Printer", true},
                        {"Survey Tools", true},
                        {"USB Drivers", false}};
    // Buttons count from 1 and rows from 0. The buttons past the five packages exist as well,
    // hidden and disabled.
    for (int button = 1; button <= CInstallerDlg::kButtonCount; ++button) {
        QPushButton* shown = dialog->PackageButton(button);
        ASSERT_NE(shown, nullptr);
        if (button <= int(std::size(rows))) {
            EXPECT_EQ(shown->text(), rows[button - 1].caption);
            EXPECT_EQ(shown->isEnabled(), rows[button - 1].enabled) << button;
            EXPECT_FALSE(shown->isHidden()) << button;
        } else {
            EXPECT_TRUE(shown->isHidden()) << button;
            EXPECT_FALSE(shown->isEnabled()) << button;
        }
    }
    EXPECT_EQ(dialog->PackageButton(0), nullptr);
    EXPECT_EQ(dialog->PackageButton(17), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Tarvek Software Installer");
}

TEST_F(InstallerDlgTest, ShowsTheInformationTextAndTheLogo)
{
    QImage logo(240, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // Saved before open(), as the window is never told of later changes.
    ASSERT_TRUE(logo.save(QDir(root.path()).filePath("MainLogo1.BMP"), "BMP"));
    const auto dialog = open();
    const QStringList lines = dialog->InfoTextBox()->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], "Tarvek Technologies software installation");
    EXPECT_EQ(lines[1], "");
    // The pieces are lines of the text itself, not wrapping by the box. One long line fills
    // lines[3] and ends in lines[4], which moves the line after it to index 5.
    EXPECT_EQ(lines[3].size(), 253) << "a long line is shown in pieces";
    EXPECT_TRUE(lines[4].endsWith("the suite."));
    EXPECT_EQ(lines[5], QString::fromUtf8("Café staff: read the manuals first."));
    EXPECT_TRUE(dialog->InfoTextBox()->isReadOnly());
    EXPECT_EQ(dialog->Logo()->pixmap().size(), QSize(240, 60));
    EXPECT_FALSE(dialog->Logo()->isHidden());
}

TEST_F(InstallerDlgTest, WithoutLogoAndInformationTheirPlacesStayEmpty)
{
    QFile::remove(QDir(root.path()).filePath("information.txt"));
    // Opening for writing creates the file with no content, and the temporary QFile closes it at
    // the end of the statement.
    QFile(QDir(root.path()).filePath("mainlogo1.bmp")).open(QIODevice::WriteOnly);
    const auto dialog = open();
    EXPECT_TRUE(dialog->InfoTextBox()->toPlainText().isEmpty());
    EXPECT_TRUE(dialog->Logo()->pixmap().isNull()) << "an empty file is no picture";
    EXPECT_TRUE(dialog->Logo()->isHidden());
    EXPECT_FALSE(dialog->PackageButton(1)->isHidden());
}

TEST_F(InstallerDlgTest, AClickStartsThePackageOfItsOwnSlot)
{
    const auto dialog = open();
    // A style that marks shortcuts may change the caption; the click still
    // starts the package the button was made for.
    dialog->PackageButton(2)->setText("&Tidewhirl Correlator");
    QTest::mouseClick(dialog->PackageButton(2), Qt::LeftButton);
    QTest::mouseClick(dialog->PackageButton(3), Qt::LeftButton);
    // The two setup programs run as processes of their own and may report in either order, so the
    // test waits for both and sorts the names before comparing.
    QStringList started = tw::test::waitForStarts(root.path(), 2);
    started.sort();
    EXPECT_EQ(started, (QStringList{"Correlator", "Viewer"}));
}

TEST_F(InstallerDlgTest, ASetupProgramThatCannotStartIsReported)
{
    // The file stays in place but loses its execute permission. The button is therefore still
    // enabled, and the failure comes at the start itself.
    QFile::setPermissions(QDir(root.path()).filePath("Correlator/setup.sh"), QFileDevice::ReadOwner);
    const auto dialog = open();
    tw::test::ScriptedMessages messages;
    // Set before the click, because the message appears while the click is handled. The path need
    // only be part of the text, which begins with other words.
    messages.expectMessage("Correlator/setup.sh");
    QTest::mouseClick(dialog->PackageButton(2), Qt::LeftButton);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].caption, "Tarvek Software Installer");
    EXPECT_EQ(messages.shown()[0].icon, tw::ui::MessageIcon::Error);
    EXPECT_TRUE(messages.shown()[0].text.startsWith("The setup program could not be started"));
}

TEST_F(InstallerDlgTest, ExitEndsTheWindow)
{
    const auto dialog = open();
    // Shown first, so that isVisible() turning false is the work of the click.
    dialog->show();
    auto* exitButton = dialog->findChild<QPushButton*>("exit");
    ASSERT_NE(exitButton, nullptr);
    EXPECT_EQ(exitButton->text(), "Exit");
    QTest::mouseClick(exitButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(InstallerDlgTest, OffersTheAboutBox)
{
    const auto dialog = open();
    ASSERT_NE(dialog->AboutAction(), nullptr);
    EXPECT_EQ(dialog->AboutAction()->text(), "&About installer...");
    // With ActionsContextMenu Qt builds the right-click menu from the widget's actions, so the
    // About action has to be among them to be offered.
    EXPECT_TRUE(dialog->actions().contains(dialog->AboutAction()));
    EXPECT_EQ(dialog->contextMenuPolicy(), Qt::ActionsContextMenu);

    // The window carries the launcher's own icon, and the About box shows it.
    const QImage icon = ResourceIcon(QStringLiteral("launcher"), 128).pixmap(32, 32).toImage();
    // Two null images compare equal, so without this check the next one would also pass with no
    // icon at all.
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(dialog->windowIcon().pixmap(32, 32).toImage(), icon);

    CInstallerAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About installer");
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("installer Version 1.0"));
    EXPECT_TRUE(texts.contains(CInstallerAboutDlg::CopyrightText()));
}
