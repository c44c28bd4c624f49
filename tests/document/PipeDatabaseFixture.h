#pragma once

#include "fixtures/TempFolder.h"

#include <QByteArray>
#include <QString>

namespace tw::test {

// The pipe-materials data source registered, for the life of a test, in a
// user data-source file of a temporary folder (never the real home), pointing
// at the default database the build made, or at another file.
class ScopedPipeDatabase
{
public:
    explicit ScopedPipeDatabase(const QString& databaseFile = DefaultDatabaseFile());
    ~ScopedPipeDatabase();

    ScopedPipeDatabase(const ScopedPipeDatabase&) = delete;
    ScopedPipeDatabase& operator=(const ScopedPipeDatabase&) = delete;

    static QString DefaultDatabaseFile();
    QString DataSourceFile() const { return m_folder.filePath(QStringLiteral("odbc.ini")); }

private:
    TempFolder m_folder;
    QByteArray m_previousOdbcIni;
    bool m_hadOdbcIni = false;
};

}
