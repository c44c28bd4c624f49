#pragma once

#include "fixtures/TempFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class CWordTable;

namespace tw::test {

// The pipe-materials data source registered, for the life of a test, in a
// user data-source file of a temporary folder (never the real home), pointing
// at the default database the build made, or at another file. Where the test
// has no word table, the English word file the build made is the program's
// for as long, so that the database's reasons read as the program gives them
// (add a dependency on tw_word_files).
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
    std::unique_ptr<CWordTable> m_words;
    QByteArray m_previousOdbcIni;
    bool m_hadOdbcIni = false;
};

// A small database of our own, written through the SQLite ODBC driver
// without any data source, for rules the default data cannot show.
void MakeDatabase(const QString& file, const QStringList& statements);

// The six tables, empty.
extern const QStringList kEmptyPipeTables;
// The six tables with materials named in scripts a single-byte text cannot
// hold, and two named alike, each with a velocity at range 1 '100 mm':
// 1 'Steel' 1500 m/s, 2 'PVC' 400, 4 'Чугун' 900, 6 'PVC' 350, 7 'Сталь'
// 1200 (1150 at range 2 '150 мм'), 8 '钢管' 1250.
extern const QStringList kMaterialsInOtherScripts;

}
