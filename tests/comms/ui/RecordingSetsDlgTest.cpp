#include "LoggerJobFixture.h"
#include "fixtures/Picture.h"

#include "comms/ui/ConfigureRecordingSetDnldDlg.h"
#include "comms/ui/DownloadRecordingSetsDlg.h"
#include "comms/ui/RecordingSetRow.h"

#include "common/AppSettings.h"
#include "platform/settings/MemoryRegistry.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct SetStart
{
    int record;
    int second, minute, hour, day, month, year;
};

// A directory of recording sets; with names, each set's first logger is
// named after its record.
QByteArray directoryOf(bool withNames, const QList<SetStart>& sets)
{
    const int size = RecordingDirectory::RecordSize(withNames);
    QByteArray bytes(RecordingDirectory::Records(withNames) * size, '\0');
    for (const SetStart& set : sets) {
        char* record = bytes.data() + set.record * size;
        record[0] = 1;
        const int fields[6] = {set.second, set.minute, set.hour, set.day, set.month, set.year};
        for (int i = 0; i < 6; ++i)
            record[4 + i] = char(fields[i]);
        if (!withNames)
            continue;
        std::fill(record + 10, record + 74, '\xFF');
        const QByteArray name = "L" + QByteArray::number(set.record);
        std::copy(name.begin(), name.end(), record + 10);
    }
    return bytes;
}

class RecordingSetsDialog : public ::testing::Test
{
protected:
    tw::test::TempFolder m_folder {true};
    tw::test::EnglishWordsInUse m_words;
    tw::test::ScriptedMessages m_boxes;
    RecordingSetTable m_table;
};

// Two sets a day apart.
QByteArray twoSets()
{
    return directoryOf(false, {{0, 0, 0, 1, 2, 3, 126}, {1, 0, 0, 1, 3, 3, 126}});
}

}

TEST_F(RecordingSetsDialog, SetsAreNamedAfterTheirStartAndAllMarkedAtFirst)
{
    CDownloadRecordingSetsDlg dialog(directoryOf(false, {{0, 8, 30, 14, 21, 5, 104}, {199, 0, 0, 6, 1, 12, 126}}),
                                     false, m_table);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
    const QTreeWidgetItem* first = dialog.List()->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("1"));
    EXPECT_EQ(first->text(1), QStringLiteral("21/05/04 14:30:08"));
    EXPECT_TRUE(first->text(2).endsWith(QLatin1String("/04_05_21_14_30_08.twd"))) << first->text(2).toStdString();
    // A list of 255 sets reaches far past the 32 a named directory holds.
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(0), QStringLiteral("200"));
    EXPECT_TRUE(dialog.Rows()[0].download && dialog.Rows()[199].download);

    dialog.show();
    EXPECT_TRUE(tw::test::SavePicture(dialog, QStringLiteral("download-recording-sets")));
}

TEST_F(RecordingSetsDialog, OkFillsTheTableWithTheMarkedSetsInOrder)
{
    const QByteArray named = directoryOf(true, {{0, 0, 0, 1, 2, 3, 126}, {4, 0, 0, 1, 2, 4, 126}, {9, 0, 0, 1, 2, 5, 126}});
    CDownloadRecordingSetsDlg dialog(named, true, m_table);
    dialog.Row(4).download = false;
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_table.entries[0].setNumber, 1);
    EXPECT_EQ(m_table.entries[1].setNumber, 10);
    EXPECT_EQ(m_table.entries[2].setNumber, -1);
    EXPECT_TRUE(m_table.entries[1].namesPresent);
    EXPECT_EQ(m_table.entries[1].names[0], QByteArray("L9"));
    EXPECT_TRUE(m_table.entries[1].names[1].isEmpty());
    EXPECT_EQ(m_table.entries[1].path, dialog.Rows()[9].path);

    // Every set unmarked: nothing is left to download.
    for (int row : {0, 9})
        dialog.Row(row).download = false;
    dialog.OnOK();
    for (const RecordingSetEntry& entry : m_table.entries)
        EXPECT_EQ(entry.setNumber, -1);
}

TEST_F(RecordingSetsDialog, CancelLeavesTheTableAsItWas)
{
    m_table.entries[0].setNumber = 1;
    CDownloadRecordingSetsDlg dialog(directoryOf(false, {{0, 0, 0, 1, 2, 3, 126}, {1, 0, 0, 1, 2, 4, 126}}), false,
                                     m_table);
    dialog.reject();
    EXPECT_EQ(m_table.entries[0].setNumber, 1);
    EXPECT_EQ(m_table.entries[1].setNumber, -1);
}

TEST_F(RecordingSetsDialog, ConfigureChangesTheMarkAndTheJobFile)
{
    RecordingSetRow row;
    row.holdsSet = true;
    row.download = true;
    row.dateTime = QStringLiteral("21/05/04 14:30:08");
    row.path = m_folder.filePath("04_05_21_14_30_08.twd");
    CConfigureRecordingSetDnldDlg configure(row);
    configure.show();
    EXPECT_FALSE(configure.BrowseButton()->isEnabled());
    EXPECT_EQ(configure.FileEdit()->text(), row.path);
    EXPECT_TRUE(tw::test::SavePicture(configure, QStringLiteral("configure-recording-set")));

    // An empty name keeps the dialog open and the path as it was.
    configure.DownloadBox()->setChecked(false);
    configure.FileEdit()->clear();
    configure.OnOK();
    EXPECT_TRUE(configure.isVisible());
    EXPECT_EQ(row.path, m_folder.filePath("04_05_21_14_30_08.twd"));

    configure.FileEdit()->setText(QStringLiteral("Site A"));
    configure.OnOK();
    EXPECT_FALSE(configure.isVisible());
    EXPECT_FALSE(row.download);
    EXPECT_EQ(row.path, m_folder.filePath("site a.twd"));
    EXPECT_EQ(configure.FileEdit()->text(), row.path);
}

// Two marked sets that would go to one job file are refused: the later one
// would be saved over the earlier. The table stays as it was.
TEST_F(RecordingSetsDialog, OkRefusesTwoMarkedSetsInOneJobFile)
{
    CDownloadRecordingSetsDlg dialog(twoSets(), false, m_table);
    dialog.show();
    dialog.Row(1).path = m_folder.filePath("site a.twd");
    // The same file, named another way.
    dialog.Row(0).path = m_folder.filePath("jobs/../site a.twd");
    m_boxes.expectMessage(QStringLiteral("same job file"));
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_table.entries[0].setNumber, -1);

    // Only one of them to be downloaded: nothing is shared.
    dialog.Row(0).download = false;
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_table.entries[0].setNumber, 2);
}

// A set's job file that exists already is replaced only when the user says so.
TEST_F(RecordingSetsDialog, AnExistingJobFileIsReplacedOnlyAfterAsking)
{
    CDownloadRecordingSetsDlg dialog(twoSets(), false, m_table);
    dialog.show();
    const QString existing = dialog.Rows()[1].path;
    m_folder.write(QFileInfo(existing).fileName(), "an earlier job");
    ASSERT_TRUE(QFileInfo::exists(existing));
    m_boxes.expectMessage(QStringLiteral("exists already"), tw::ui::IDNO);
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_table.entries[0].setNumber, -1);

    m_boxes.expectMessage(QStringLiteral("exists already"), tw::ui::IDYES);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_table.entries[1].path, existing);
}

// A bare name is a job file in "Default Open Path", whatever folder the set
// was offered in and whatever the current folder is.
TEST_F(RecordingSetsDialog, ABareNameLandsInTheDefaultOpenPath)
{
    tw::settings::MemoryRegistry registry;
    std::unique_ptr<CAppSettings> settings = CreateAppSettings(registry);
    settings->defaultOpenPath = QFile::encodeName(m_folder.filePath("jobs"));
    CAppSettings* before = GetAppSettings();
    SetAppSettings(settings.get());

    RecordingSetRow row;
    row.holdsSet = true;
    row.path = QStringLiteral("/elsewhere/04_05_21_14_30_08.twd");
    CConfigureRecordingSetDnldDlg configure(row);
    configure.FileEdit()->setText(QStringLiteral("North Main"));
    configure.OnOK();
    EXPECT_EQ(row.path, m_folder.filePath("jobs/north main.twd"));
    EXPECT_EQ(CDownloadRecordingSetsDlg(twoSets(), false, m_table).Rows()[0].path,
              m_folder.filePath("jobs/26_03_02_01_00_00.twd"));
    SetAppSettings(before);
}

TEST(RecordingSetFile, TypedNamesBecomeLowerCaseJobFiles)
{
    struct Case
    {
        QString typed;
        QString file;
    };
    const QList<Case> cases{
        {QStringLiteral("Site A"), QStringLiteral("/jobs/site a.twd")},
        {QStringLiteral("Site.TWD"), QStringLiteral("/jobs/site.twd")},
        // Folders keep their case: only the file's name is lowered.
        {QStringLiteral("/Data/Main Street/North.twd"), QStringLiteral("/Data/Main Street/north.twd")},
        // A folder without its root lies in the given folder too.
        {QStringLiteral("East/Site B"), QStringLiteral("/jobs/East/site b.twd")},
    };
    for (const Case& row : cases)
        EXPECT_EQ(CConfigureRecordingSetDnldDlg::JobFileFor(row.typed, QStringLiteral("/jobs")), row.file);
}
