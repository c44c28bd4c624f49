#include "platform/odbc/DataSourceInstaller.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kName = QStringLiteral("Tidewhirl Pipe Materials");
const QByteArray kSection = "[Tidewhirl Pipe Materials]\nDriver=SQLite3\nDatabase=/jobs/p.db\n";

bool registerDataSource(QString* error)
{
    return tw::odbc::RegisterUserDataSource(kName, QStringLiteral("SQLite3"),
                                            {{QStringLiteral("Database"), QStringLiteral("/jobs/p.db")}}, error);
}

}

// The data source's section takes the place of every old one of its name,
// whatever their case, or goes after everything else; every other line
// stays as it was. A file that holds the data source already is not written
// again.
TEST(DataSourceInstaller, ItsSectionReplacesTheOldOneAndTheRestStays)
{
    const struct
    {
        const char* what;
        std::optional<QByteArray> before;
        QByteArray after;
    } cases[] = {
        {"no file yet", std::nullopt, kSection},
        {"between other sections, and again further on",
         "[Before]\nDriver=Other\n; a comment\n\n[tidewhirl pipe materials]\nDriver=Old\nStale=1\n[After]\nDriver=Other\n"
         "[TIDEWHIRL PIPE MATERIALS]\nX=1\n",
         "[Before]\nDriver=Other\n; a comment\n\n" + kSection + "\n[After]\nDriver=Other\n"},
        {"not there, after a last line without its end", "[Before]\nDriver=Other",
         "[Before]\nDriver=Other\n\n" + kSection},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const QString file = folder.filePath("odbc.ini");
        if (row.before)
            folder.write("odbc.ini", *row.before);
        qputenv("ODBCINI", QFile::encodeName(file));
        QString error;
        EXPECT_TRUE(registerDataSource(&error)) << error.toStdString();
        EXPECT_EQ(folder.read("odbc.ini"), row.after);
        const std::optional<tw::test::FileStamp> written = tw::test::StampOf(file);
        EXPECT_TRUE(registerDataSource(&error)) << error.toStdString();
        EXPECT_EQ(tw::test::StampOf(file), written) << "written again";
        qunsetenv("ODBCINI");
    }
}
