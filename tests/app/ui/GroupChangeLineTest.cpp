#include "ShellFixture.h"

#include "app/ui/GroupChangeLine.h"
#include "platform/text/GroupChange.h"
#include "platform/ui/QtMessageService.h"

#include "fixtures/Picture.h"

#include <QApplication>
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
            tw::test::SavePicture(*box, QStringLiteral("group-change-box"));
            box->button(QMessageBox::Ok)->click();
        });
        return QtMessageService::message(message, owner);
    }

    QStringList texts;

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
                  + QStringLiteral(", whose members may use it only as every other user may."));
}

}
