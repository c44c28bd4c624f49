// Change Logger Identities on demo jobs, through the layout window's command
// and its dialog: a logger renamed and renamed back leaves the job as it was.
#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/Picture.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "layout/LayoutCommands.h"
#include "layout/ui/LoggerIdentitiesDlg.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/PipeLayoutView.h"
#include "platform/grid/GridCtrl.h"
#include "platform/settings/MemoryRegistry.h"
#include "tools/demojob/DemoJobMaker.h"

#include "../document/PipeDatabaseFixture.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct DemoJob
{
    const char* name;
    CDemoJobMaker::Options options;
};

CDemoJobMaker::Options ShortRecordings(CDemoJobMaker::Options options)
{
    options.recordingCount = 1;
    options.seconds = 0.5;
    return options;
}

QList<DemoJob> DemoJobs()
{
    QList<DemoJob> jobs {{"T", ShortRecordings({})}};
    CDemoJobMaker::Options chain = ShortRecordings({});
    chain.chainLoggers = 4;
    jobs.append({"--chain 4", chain});
    CDemoJobMaker::Options meshed = chain;
    meshed.chainLoggers = 3;
    meshed.meshJoins = 3;
    jobs.append({"--chain 3, mesh of 3 joins", meshed});
    CDemoJobMaker::Options unplaced = ShortRecordings({});
    unplaced.withLayout = false;
    jobs.append({"--no-layout", unplaced});
    CDemoJobMaker::Options empty = ShortRecordings({});
    empty.withRecordings = false;
    jobs.append({"--no-recordings", empty});
    static const QList<QByteArray> shapeNames = [] {
        QList<QByteArray> names;
        for (const QString& name : CMeshShape::Names())
            names.append("--chain 2 --shape " + name.toLatin1() + " --shape-pipes 60");
        return names;
    }();
    for (int i = 0; i < shapeNames.size(); ++i) {
        CDemoJobMaker::Options shaped = ShortRecordings({});
        shaped.chainLoggers = 2;
        shaped.leakPipe = 0;
        shaped.shape = CMeshShape::FromName(CMeshShape::Names()[i]);
        shaped.shapePipes = 60;
        jobs.append({shapeNames[i].constData(), shaped});
    }
    return jobs;
}

class LoggerIdentitiesJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.LoadDefaultsAndConfig();
        // The dialog and the question in the user's words, for the pictures.
        CWordTable& words = *m_settings.GetWordTable();
        ASSERT_EQ(words.ReadWordFile(QStringLiteral(TW_PROGRAM_DIR), QStringLiteral("twhlword"), 0, words.GetCount()),
                  CWordTable::kNoLanguageSelected);
        SetAppSettings(&m_settings);
    }

    void TearDown() override
    {
        Close();
        SetAppSettings(nullptr);
    }

    void Open(const DemoJob& demo, int units)
    {
        m_settings.jobMeasurementUnits = units;
        m_path = m_folder.filePath(QStringLiteral("demo.twd"));
        QString error;
        ASSERT_TRUE(CDemoJobMaker(demo.options).Write(m_path, &error)) << error.toStdString();
        m_job = new CBellvaneDoc;
        ASSERT_TRUE(m_job->OnOpenDocument(m_path));
        m_layout = CPipeLayoutFrame::Open(*m_job, nullptr);
        m_layout->resize(700, 500);
    }

    void Close()
    {
        if (m_job)
            m_job->OnCloseDocument();
    }

    // What Save Topography and Save write now.
    std::pair<QByteArray, QByteArray> Saved(const QString& name)
    {
        const QString topography = m_folder.filePath(name + QStringLiteral(".twt"));
        const QString job = m_folder.filePath(name + QStringLiteral(".twd"));
        EXPECT_TRUE(m_job->WriteTopographyFile(topography));
        EXPECT_TRUE(m_job->OnSaveDocument(job));
        return {ReadAll(topography), ReadAll(job)};
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The layout window's Logger Identities command, with the new identities
    // typed into the dialog's rows of the old ones; false when the dialog
    // refused them (it is then cancelled).
    bool Rename(const QList<std::pair<QString, QString>>& renames, const QString& picture = {})
    {
        bool accepted = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CLoggerIdentitiesDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            tw::grid::GridCtrl& grid = *dialog->Grid();
            for (const auto& [from, to] : renames) {
                int row = 0;
                while (row < grid.getRowCount() && grid.getItemText(row, 0) != from)
                    ++row;
                if (row == grid.getRowCount()) {
                    ADD_FAILURE() << "no row of " << from.toStdString();
                    dialog->reject();
                    return;
                }
                grid.setItemText(row, 1, to);
            }
            if (!picture.isEmpty()) {
                EXPECT_TRUE(tw::test::SavePicture(*dialog, picture));
            }
            dialog->accept();
            accepted = dialog->result() == QDialog::Accepted;
            if (!accepted)
                dialog->reject();
        });
        CPipeLayoutView* view = m_layout->GetView();
        view->SetMenuPoint({0, 0});
        view->OnLayoutCommand(kCommandLoggerIdentities);
        return accepted;
    }

    // Whether to delete a logger left with nothing, as the box asks it.
    void ExpectDeleteQuestion(const QString& id, int answer)
    {
        m_messages.expectMessage(id + QString::fromLatin1(m_settings.GetWordTable()->GetString(339)), answer);
    }

    // The logger renamed to `other` and back; asked, the job keeps the
    // logger under its old identity and deletes the one the first rename
    // made. The topography and the job then save byte for byte as the
    // saves before the renames.
    // Returns the outcome as a table cell.
    QByteArray RenamedAndBack(const QByteArray& id, const QByteArray& other, const QString& picture)
    {
        const auto before = Saved(QStringLiteral("before"));
        const QString oldId = QString::fromLatin1(id);
        const QString newId = QString::fromLatin1(other);
        const CLoggerData& logger = *m_job->GetLoggerMap().FindLogger(id);
        const int placed = logger.onLayout;
        if (logger.GetRecordingCount() == 0)
            ExpectDeleteQuestion(oldId, tw::ui::IDNO);
        if (!Rename({{oldId, newId}}))
            return "rename refused";
        const CLoggerData* renamed = m_job->GetLoggerMap().FindLogger(other);
        EXPECT_TRUE(renamed && renamed->onLayout == placed) << other.toStdString();
        ExpectDeleteQuestion(newId, tw::ui::IDYES);
        if (!Rename({{newId, oldId}}, picture))
            return "rename back refused";
        EXPECT_EQ(m_job->GetLoggerMap().FindLogger(other), nullptr);
        const auto after = Saved(QStringLiteral("after"));
        EXPECT_EQ(after.first.toStdString(), before.first.toStdString()) << "the topography";
        EXPECT_TRUE(after.second == before.second) << "the job file";
        return QByteArray(".twt ") + (after.first == before.first ? "same" : "CHANGED") + ", .twd "
            + (after.second == before.second ? "same" : "CHANGED");
    }

    tw::test::TempFolder m_folder{true};
    tw::settings::MemoryRegistry m_registry;
    CAppSettings m_settings{m_registry};
    tw::test::ScopedPipeDatabase m_database;
    tw::test::ScriptedMessages m_messages;
    QString m_path;
    QPointer<CBellvaneDoc> m_job;
    CPipeLayoutFrame* m_layout = nullptr;
};

TEST_F(LoggerIdentitiesJobTest, ALoggerRenamedAndBackLeavesTheJobAsItWas)
{
    std::printf("| job | units | 101 -> Z1 -> 101 | 103 (102 without one) -> 105 -> back |\n|---|---|---|---|\n");
    const QList<DemoJob> jobs = DemoJobs();
    for (const DemoJob& demo : jobs) {
        for (const int units : {CAppSettings::kUnitsMetric, CAppSettings::kUnitsImperial}) {
            SCOPED_TRACE(QStringLiteral("%1, units %2").arg(QString::fromLatin1(demo.name)).arg(units).toStdString());
            // The dialog pictured on the T.
            const QString picture =
                &demo == &jobs.front() ? QStringLiteral("dlg-logger-identities-back-units%1").arg(units) : QString();
            Open(demo, units);
            if (HasFatalFailure())
                return;
            const QByteArray first = RenamedAndBack("101", "Z1", picture);
            const QByteArray second = m_job->GetLoggerMap().FindLogger("103") ? "103" : "102";
            const QByteArray back = RenamedAndBack(second, "105", picture.isEmpty() ? picture : picture + "-105");
            std::printf("| %s | %s | %s | %s: %s |\n", demo.name,
                        units == CAppSettings::kUnitsImperial ? "imperial" : "metric", first.constData(),
                        second.constData(), back.constData());
            EXPECT_EQ(first.toStdString(), ".twt same, .twd same");
            EXPECT_EQ(back.toStdString(), ".twt same, .twd same");
            Close();
        }
    }
}

// The side list of the layout window, open all the while, offers the
// unplaced loggers as the job holds them once each OK is done: the same as
// a layout window opened afresh.
TEST_F(LoggerIdentitiesJobTest, TheOpenLayoutsPaletteFollowsEachRenameAndBack)
{
    Open(DemoJobs().front(), CAppSettings::kUnitsMetric);
    // The loggers offered, after the pipe, the join and the text comment.
    const auto palette = [](const CPipeLayoutFrame& frame) {
        QStringList loggers;
        for (int row = 3; row < frame.GetSideList()->count(); ++row)
            loggers << frame.GetSideList()->item(row)->text();
        return loggers;
    };
    struct Step
    {
        QString from;
        QString to;
        // The logger a rename leaves with nothing, and whether it goes.
        QString asked;
        int answer;
        QStringList offered;
    };
    // A renamed logger with recordings keeps them under its old identity,
    // unplaced; renamed back, the placed one takes the identity back and
    // the other is deleted when the user says so.
    const Step steps[] = {
        {"101", "Z1", {}, 0, {"101"}},
        {"Z1", "101", "Z1", tw::ui::IDYES, {}},
        {"103", "105", {}, 0, {"103"}},
        {"105", "103", "105", tw::ui::IDYES, {}},
    };
    ASSERT_EQ(palette(*m_layout), QStringList()) << "every logger of the T is placed";
    for (const Step& step : steps) {
        SCOPED_TRACE((step.from + " -> " + step.to).toStdString());
        if (!step.asked.isEmpty())
            ExpectDeleteQuestion(step.asked, step.answer);
        ASSERT_TRUE(Rename({{step.from, step.to}}));
        EXPECT_EQ(palette(*m_layout), step.offered);
        EXPECT_TRUE(tw::test::SavePicture(*m_layout, "layout-palette-after-" + step.from + "-to-" + step.to));
        QPointer<CPipeLayoutFrame> afresh = CPipeLayoutFrame::Open(*m_job, nullptr);
        EXPECT_EQ(palette(*afresh), palette(*m_layout));
        // Closed and gone, with the folder its view plays sounds from.
        afresh->close();
        delete afresh.data();
    }
}

// Back from a rename, the logger that kept the old identity only for its
// recordings is in the list under it, unplaced; the dialog takes the
// identity back for the placed logger. Two placed loggers still may not
// share one.
TEST_F(LoggerIdentitiesJobTest, TheDialogGivesAnUnplacedLoggersIdentityBackButNeverTwice)
{
    Open(DemoJobs().front(), CAppSettings::kUnitsMetric);
    ASSERT_TRUE(Rename({{QStringLiteral("103"), QStringLiteral("105")}}));
    const CLoggerData* kept = m_job->GetLoggerMap().FindLogger("103");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->onLayout, 0);
    EXPECT_GT(kept->GetRecordingCount(), 0);

    m_messages.expectMessage(QStringLiteral("'103'"));
    EXPECT_FALSE(
        Rename({{QStringLiteral("105"), QStringLiteral("103")}, {QStringLiteral("104"), QStringLiteral("103")}}));
    m_messages.expectMessage(QStringLiteral("'104'"));
    EXPECT_FALSE(Rename({{QStringLiteral("105"), QStringLiteral("104")}})) << "104 is placed and keeps its identity";
    EXPECT_EQ(m_job->GetLoggerMap().FindLogger("105")->onLayout, 1);
}

}
