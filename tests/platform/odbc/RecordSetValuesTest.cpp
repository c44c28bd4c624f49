// What record sets read from columns of every declared type, through the
// real SQLite ODBC driver and a data source of the test's own.

#include "platform/odbc/DataSourceInstaller.h"
#include "platform/odbc/RecordSet.h"

#include "fixtures/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace {

const QString kName = QStringLiteral("Tidewhirl Value Test");

// One column "[Value]" of the declared type in table "[Values]", holding the
// values given as SQL literals, one row each, made by SQLite itself; the
// data source registered for it in the temporary folder's data-source file.
class ValueDatabase
{
public:
    ValueDatabase(const QByteArray& declaredType, const QList<QByteArray>& literals)
        : m_previousOdbcIni(qgetenv("ODBCINI")), m_hadOdbcIni(qEnvironmentVariableIsSet("ODBCINI"))
    {
        const QString file = m_folder.filePath(QStringLiteral("values.db"));
        sqlite3* database = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &database,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        QByteArray statements = "CREATE TABLE [Values] ([Value] " + declaredType + ");";
        for (const QByteArray& literal : literals)
            statements += "INSERT INTO [Values] VALUES (" + literal + ");";
        EXPECT_EQ(sqlite3_exec(database, statements.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << statements.toStdString();
        sqlite3_close(database);
        qputenv("ODBCINI", QFile::encodeName(m_folder.filePath(QStringLiteral("odbc.ini"))));
        QString error;
        EXPECT_TRUE(tw::odbc::RegisterUserDataSource(kName, QStringLiteral("SQLite3"),
                                                     {{QStringLiteral("Database"), file},
                                                      {QStringLiteral("NoCreat"), QStringLiteral("1")}},
                                                     &error))
            << error.toStdString();
    }
    ~ValueDatabase()
    {
        if (m_hadOdbcIni)
            qputenv("ODBCINI", m_previousOdbcIni);
        else
            qunsetenv("ODBCINI");
    }
    ValueDatabase(const ValueDatabase&) = delete;
    ValueDatabase& operator=(const ValueDatabase&) = delete;

private:
    tw::test::TempFolder m_folder;
    QByteArray m_previousOdbcIni;
    bool m_hadOdbcIni = false;
};

// The column as a long field or as text, every row's value.
class ValueSet : public tw::odbc::RecordSet
{
public:
    explicit ValueSet(bool isLong) : m_long(isLong) {}
    QString GetDefaultConnect() const override { return "ODBC;DSN=" + kName; }
    QString GetDefaultSQL() const override { return QStringLiteral("[Values]"); }

    QVariantList ReadAll()
    {
        QVariantList values;
        for (Open(); !IsEOF(); MoveNext())
            values.append(m_value);
        return values;
    }

protected:
    QStringList BoundColumns() const override { return {QStringLiteral("[Value]")}; }
    bool IsLongField(int) const override { return m_long; }
    void DoFieldExchange(const QVariantList& row) override { m_value = row.at(0); }

private:
    bool m_long;
    QVariant m_value;
};

struct DeclaredCase
{
    const char* type;
    const char* literal;
    qint32 number;
};

class LongFieldsOfAnyDeclaredType : public ::testing::TestWithParam<DeclaredCase>
{
};

// A long field is the number its column holds, as integer, floating-point,
// decimal or text; a fraction goes to the nearest whole number.
TEST_P(LongFieldsOfAnyDeclaredType, AreTheNumberTheColumnHolds)
{
    const DeclaredCase& row = GetParam();
    const ValueDatabase database(row.type, {row.literal});
    const QVariantList values = ValueSet(true).ReadAll();
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].typeId(), QMetaType::Int);
    EXPECT_EQ(values[0].toInt(), row.number);
}

INSTANTIATE_TEST_SUITE_P(
    Types, LongFieldsOfAnyDeclaredType,
    ::testing::Values(DeclaredCase {"INTEGER", "1480", 1480}, DeclaredCase {"INTEGER", "-2147483648", -2147483647 - 1},
                      DeclaredCase {"REAL", "1480", 1480}, DeclaredCase {"REAL", "1480.5", 1481},
                      DeclaredCase {"REAL", "2147483647", 2147483647}, DeclaredCase {"DOUBLE", "1480.0", 1480},
                      DeclaredCase {"DOUBLE PRECISION", "-1480.5", -1481}, DeclaredCase {"FLOAT", "1480.49", 1480},
                      DeclaredCase {"NUMERIC", "1480.0", 1480}, DeclaredCase {"NUMERIC", "'1480.50'", 1481},
                      DeclaredCase {"DECIMAL(10,2)", "1480.25", 1480}, DeclaredCase {"TEXT", "'1480'", 1480},
                      DeclaredCase {"TEXT", "'1.48e3'", 1480}, DeclaredCase {"TEXT", "' 1480 '", 1480},
                      DeclaredCase {"VARCHAR(20)", "1480.0", 1480}, DeclaredCase {"", "'1480.0'", 1480}),
    [](const ::testing::TestParamInfo<DeclaredCase>& info) { return "Case" + std::to_string(info.index); });

struct FaultCase
{
    const char* type;
    const char* literal;
    const char* message;
};

class LongFieldFaults : public ::testing::TestWithParam<FaultCase>
{
};

// A value that is no whole number a long holds costs its row alone: the set
// opens with the other rows, and the row left out is named with the table,
// the column, its place and the value.
TEST_P(LongFieldFaults, CostTheirRowAloneNamingTheTableTheColumnAndTheValue)
{
    const FaultCase& row = GetParam();
    const ValueDatabase database(row.type, {"1480", row.literal, "-7"});
    ValueSet set(true);
    const QVariantList values = set.ReadAll();
    EXPECT_TRUE(set.IsOpen());
    EXPECT_EQ(values, (QVariantList {1480, -7}));
    ASSERT_EQ(set.RefusedRows().size(), 1);
    const tw::odbc::RecordSet::RefusedRow& refused = set.RefusedRows().front();
    ASSERT_EQ(refused.cells.size(), 1);
    EXPECT_EQ(refused.Fault().toStdString(), row.message);
    EXPECT_EQ(refused.cells.front().column, QStringLiteral("[Value]"));
    EXPECT_EQ(refused.position, 2);
    EXPECT_EQ(refused.keys, QVariantList {QVariant()}) << "the key is the value that is no number";
}

INSTANTIATE_TEST_SUITE_P(
    Values, LongFieldFaults,
    ::testing::Values(
        FaultCase {"INTEGER", "'abc'", R"(table [Values] holds "abc" in column [Value] of row 2, which is not a number)"},
        FaultCase {"REAL", "'12abc'", R"(table [Values] holds "12abc" in column [Value] of row 2, which is not a number)"},
        FaultCase {"TEXT", "''", R"(table [Values] holds "" in column [Value] of row 2, which is not a number)"},
        FaultCase {"NUMERIC", "'100,5'", R"(table [Values] holds "100,5" in column [Value] of row 2, which is not a number)"},
        FaultCase {"TEXT", "'0x64'", R"(table [Values] holds "0x64" in column [Value] of row 2, which is not a number)"},
        FaultCase {"TEXT", "'nan'", R"(table [Values] holds "nan" in column [Value] of row 2, which is not a number)"},
        FaultCase {"INTEGER", "NULL", "table [Values] holds no value in column [Value] of row 2, which must hold a number"},
        FaultCase {"TEXT", "'1e10'",
                   R"(table [Values] holds "1e10" in column [Value] of row 2, which is not a whole number from )"
                   "-2147483648 to 2147483647"},
        FaultCase {"INTEGER", "2147483648",
                   R"(table [Values] holds "2147483648" in column [Value] of row 2, which is not a whole number )"
                   "from -2147483648 to 2147483647"},
        FaultCase {"REAL", "1e300",
                   R"(table [Values] holds "1.0e+300" in column [Value] of row 2, which is not a whole number from )"
                   "-2147483648 to 2147483647"},
        FaultCase {"INTEGER", "9223372036854775807",
                   R"(table [Values] holds "9223372036854775807" in column [Value] of row 2, which is not a whole )"
                   "number from -2147483648 to 2147483647"},
        // A long value is cut short, and a line break does not break the
        // line the failure is told on.
        FaultCase {"TEXT", "'first line' || char(10) || 'second line and a good deal more'",
                   R"(table [Values] holds "first line second line and a good deal m..." in column [Value] of row )"
                   "2, which is not a number"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return "Case" + std::to_string(info.index); });

class LongTexts : public ::testing::TestWithParam<int>
{
};

// A text is read whole, in pieces, whatever its length: at the edges of a
// piece (1,023 bytes and the terminator) and across several, a character of
// several bytes split between two pieces included.
TEST_P(LongTexts, AreReadWhole)
{
    const int length = GetParam();
    const QString plain(length, QLatin1Char('x'));
    QString cyrillic;
    for (int i = 0; cyrillic.toUtf8().size() < length; ++i)
        cyrillic += i % 2 ? QChar(0x0436) : QChar(u'a');
    const ValueDatabase database("TEXT", {"'" + plain.toUtf8() + "'", "'" + cyrillic.toUtf8() + "'", "'short'"});
    const QVariantList values = ValueSet(false).ReadAll();
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].toString().size(), length);
    EXPECT_EQ(values[0].toString(), plain);
    EXPECT_EQ(values[1].toString(), cyrillic);
    EXPECT_EQ(values[2].toString(), QStringLiteral("short"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongTexts, ::testing::Values(0, 1, 1022, 1023, 1024, 1025, 2045, 2046, 2047, 3000));

// NULL in a text column is no value, not an empty text.
TEST(RecordSetValues, ANullTextIsNoValue)
{
    const ValueDatabase database("TEXT", {"NULL", "''"});
    const QVariantList values = ValueSet(false).ReadAll();
    ASSERT_EQ(values.size(), 2);
    EXPECT_TRUE(values[0].isNull());
    EXPECT_FALSE(values[1].isNull());
    EXPECT_EQ(values[1].toString(), QString());
}

}
