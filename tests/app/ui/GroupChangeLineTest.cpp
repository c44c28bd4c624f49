#include "ShellFixture.h"

#include "app/ui/GroupChangeLine.h"
#include "document/ui/SavingDataDlg.h"
#include "platform/text/GroupChange.h"
#include "platform/ui/QtMessageService.h"

#include "fixtures/Picture.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using GroupChangeBoxTest = tw::test::ShellTest;

// The toolkit's own boxes, as the user sees them: each one's text noted and
// its picture saved when it shows, then answered OK.
class ShownBoxes : public tw::ui::QtMessageService
{
public:
    ShownBoxes() : m_previous(tw::ui::setMessageService(this)) {}
    ~ShownBoxes() override { tw::ui::setMessageService(m_previous); }

    int message(const tw::ui::Message& message, QWidget* owner) override
    {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            for (const QWidget* window : QApplication::topLevelWidgets())
                savingWindowsShown += window->objectName() == QStringLiteral("CSavingDataDlg") && window->isVisible();
            tw::test::SavePicture(*box, QStringLiteral("group-change-box"));
            box->button(QMessageBox::Ok)->click();
        });
        return QtMessageService::message(message, owner);
    }

    QStringList texts;
    // "Saving the job file, please wait..." windows on screen behind a box.
    int savingWindowsShown = 0;

private:
    tw::ui::MessageService* m_previous;
};

// A save in a window session that could not keep its file's group (see
// ReplacementFile): one box, in the word file's words, names the file, with
// its characters as they are, and the group it had and has now.
TEST_F(GroupChangeBoxTest, NamesTheFileAndBothGroups)
{
    ASSERT_TRUE(Start());
    ShowGroupChanges();
    const QString path = m_folder.filePath(QStringLiteral("насос;1.twt"));
    ShownBoxes boxes;
    tw::text::NoteGroupChange({path, 0, 65534});
    tw::text::SetGroupChangeNotice({});
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(),
              path + QStringLiteral(" was saved, but its group could not be kept: it was root and is now ")
                  + QString::fromLocal8Bit(tw::text::GroupName(65534))
                  + QStringLiteral(", whose members may do with it no more than every other user may."));
}

// A job saved in a window session that changed the file's group: the box
// comes once the save is over, not behind the window that says the job
// file is being saved, which would stay on screen until its OK.
TEST_F(GroupChangeBoxTest, ComesAfterTheSavingWindowIsGone)
{
    ASSERT_TRUE(Start());
    ShowGroupChanges();
    ShownBoxes boxes;
    QEventLoop session;
    QTimer::singleShot(0, [&] {
        {
            CSavingDataDlg file(true);
            EXPECT_TRUE(file.Window() && file.Window()->isVisible());
            tw::text::NoteGroupChange({m_folder.filePath(QStringLiteral("job.twt")), 0, 65534});
        }
        QMetaObject::invokeMethod(&session, &QEventLoop::quit, Qt::QueuedConnection);
    });
    session.exec();
    tw::text::SetGroupChangeNotice({});
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.savingWindowsShown, 0);
}

}
