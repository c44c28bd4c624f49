#include "PipeDatabaseFixture.h"

#include "document/PipeDatabase.h"

#include <gtest/gtest.h>

namespace tw::test {

ScopedPipeDatabase::ScopedPipeDatabase(const QString& databaseFile)
    : m_previousOdbcIni(qgetenv("ODBCINI")), m_hadOdbcIni(qEnvironmentVariableIsSet("ODBCINI"))
{
    qputenv("ODBCINI", QFile::encodeName(DataSourceFile()));
    QString error;
    EXPECT_TRUE(tw::document::RegisterPipeMaterialsDataSource(databaseFile, &error)) << error.toStdString();
}

ScopedPipeDatabase::~ScopedPipeDatabase()
{
    if (m_hadOdbcIni)
        qputenv("ODBCINI", m_previousOdbcIni);
    else
        qunsetenv("ODBCINI");
}

QString ScopedPipeDatabase::DefaultDatabaseFile()
{
    return QStringLiteral(TW_PROGRAM_DIR "/PipeMaterials.db");
}

}
