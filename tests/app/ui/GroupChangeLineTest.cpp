#include "ShellFixture.h"

#include "app/ui/GroupChangeLine.h"
#include "platform/text/GroupChange.h"

#include "fixtures/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

using GroupChangeBoxTest = tw::test::ShellTest;

// A save in a window session that could not keep its file's group (see
// ReplacementFile): one box, in the word file's words, names the file, with
// its characters as they are, and the group it had and has now.
TEST_F(GroupChangeBoxTest, NamesTheFileAndBothGroups)
{
    ASSERT_TRUE(Start());
    ShowGroupChanges();
    const QString path = m_folder.filePath(QStringLiteral("насос;1.twt"));
    const QString text = path + QStringLiteral(" was saved, but its group could not be kept: it was root and is now ")
                       + QString::fromLocal8Bit(tw::text::GroupName(65534));
    tw::test::ScriptedMessages boxes;
    boxes.expectMessage(text);
    tw::text::NoteGroupChange({path, 0, 65534});
    ASSERT_TRUE(boxes.allShown());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().first().text.startsWith(text + QStringLiteral(", whose members")))
        << boxes.shown().first().text.toStdString();
    tw::text::SetGroupChangeNotice({});
}

}
