#include "document/LoggerAddressTable.h"
#include "document/LoggerJob.h"
#include "document/LoggerRequest.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using tw::test::ScopedModelSettings;
using tw::test::WithSensorType;

TEST(LoggerRequest, ConstructorsFillTypeFlagsAndTexts)
{
    const CLoggerRequest empty;
    EXPECT_EQ(empty.requestType, 0);
    EXPECT_EQ(empty.position, 1);
    EXPECT_EQ(empty.suitcase, 1);
    EXPECT_TRUE(empty.parameters.isEmpty());

    struct Row { int sensorType; qint16 suitcase; };
    for (const Row& row : {Row {0, 0}, Row {2, 1}, Row {3, 1}}) {
        // The constructors look at the sensor type when they run, so the settings must be in place
        // before a request is built.
        ScopedModelSettings settings(WithSensorType(row.sensorType));
        const CLoggerRequest fromType(4);
        EXPECT_EQ(fromType.requestType, 4);
        EXPECT_EQ(fromType.position, 1);
        EXPECT_EQ(fromType.suitcase, row.suitcase) << row.sensorType;
        const CLoggerRequest withParameters(7, QList<qint16> {3, 5});
        EXPECT_EQ(withParameters.suitcase, row.suitcase);
        EXPECT_EQ(withParameters.parameters, (QList<qint16> {3, 5}));
    }

    const CLoggerRequest explicitFlags(9, 4, 2, 1234);
    EXPECT_EQ(explicitFlags.position, 4);
    EXPECT_EQ(explicitFlags.suitcase, 2);
    EXPECT_EQ(explicitFlags.valueB, 1234);

    // The two texts of the entry go into text1 and text3, and text2 stays empty.
    const CLoggerRequest fromEntry(LoggerParamsEntry {5, 3, 0, "1234", "Main St"});
    EXPECT_EQ(fromEntry.requestType, 5);
    EXPECT_EQ(fromEntry.position, 3);
    EXPECT_EQ(fromEntry.suitcase, 0);
    EXPECT_EQ(fromEntry.text1, "1234");
    EXPECT_EQ(fromEntry.text3, "Main St");
    EXPECT_TRUE(fromEntry.text2.isEmpty());
}

TEST(LoggerRequest, HeaderImageIsReadInTheLoggersOwnLayout)
{
    CLoggerHeader header;
    header.loggerId = "777";
    header.siteText = "Valve 3";
    header.headerLongE = 42;
    header.t0Code = 7;
    header.alphaCode = 9;
    QByteArray device;
    header.PackDeviceHeader(device);
    // The whole image with its directory, as the logger job reads it.
    const QByteArray image = header.BuildDeviceImage();

    // A bare header and one followed by its directory must read alike, so the extra length must
    // not make the image pass for a stored layout. The 42 in headerLongE comes back as 0 because
    // the device layout has no place for it.
    for (const QByteArray& bytes : {device, image}) {
        const CLoggerRequest request(2, {}, bytes);
        EXPECT_EQ(request.header.loggerId, "777") << bytes.size();
        EXPECT_EQ(request.header.siteText, "Valve 3") << bytes.size();
        EXPECT_EQ(request.header.t0Code, 7) << bytes.size();
        EXPECT_EQ(request.header.alphaCode, 9) << bytes.size();
        EXPECT_EQ(request.header.headerLongE, 0u) << bytes.size();
    }

    const CLoggerRequest fromImage(2, {}, image);
    CLoggerRequest copy;
    copy = fromImage;
    EXPECT_EQ(copy.header.siteText, "Valve 3");
    EXPECT_EQ(copy.header.t0Code, 7);
    EXPECT_EQ(copy.requestType, 2);
}

TEST(LoggerAddressTable, SlotsByBusAddress)
{
    CLoggerAddressTable table;
    qint16 index = 0;
    EXPECT_FALSE(table.FindFirstUsed(index));
    EXPECT_EQ(table.CountNamed(), 0);

    table.SetName("12", 3);
    // Address 254 is the last slot. Names for 255 and -1 are dropped, so the count at the end is
    // 2.
    table.SetName("34", 254);
    table.SetName("99", 255);  // outside the table
    table.SetName("98", -1);
    EXPECT_TRUE(table.IsUsed(3));
    EXPECT_FALSE(table.IsUsed(4));
    ASSERT_TRUE(table.FindFirstUsed(index));
    EXPECT_EQ(index, 3);
    // The index is both input and output: the search starts behind the slot it holds, going from 3
    // to 254, and fails when none is left.
    ASSERT_TRUE(table.FindNextUsed(index));
    EXPECT_EQ(index, 254);
    EXPECT_FALSE(table.FindNextUsed(index));

    QByteArray id;
    EXPECT_TRUE(table.GetUsedName(id, 254));
    EXPECT_EQ(id, "34");
    EXPECT_FALSE(table.GetUsedName(id, 5));

    // Clearing drops the used marks but keeps the names. GetUsedName then fails for slot 3, while
    // GetName still returns 12.
    table.ClearUsed();
    EXPECT_FALSE(table.FindFirstUsed(index));
    EXPECT_FALSE(table.GetUsedName(id, 3));
    EXPECT_EQ(table.GetName(3), "12");
    EXPECT_EQ(table.CountNamed(), 2);
}

namespace {

// Stands in for a real job: the port counts as open, a run ends at once, and each accepted request
// leaves its type in the list.
class QueueOnlyJob : public CLoggerJob
{
public:
    bool IsPortOpen() const override { return true; }
    bool AddRequest(const CLoggerRequest& request) override
    {
        // A small capacity imitates a full queue, so a test can see how a refused request is
        // passed on.
        if (queued.size() >= capacity)
            return false;
        queued.append(request.requestType);
        return true;
    }
    int RunJob(int) override { return kJobDone; }
    // These jobs program no schedules.
    void SetStartTime(qint64) override {}

    QList<int> queued;
    qsizetype capacity = 10;
};

}

TEST(LoggerJob, StandardRequestsPerSensorType)
{
    struct Row { int sensorType; QList<int> types; };
    const Row rows[] = {{0, {1}}, {1, {11, 12, 1}}, {2, {11, 12, 1}}, {3, {11, 12}}};
    for (const Row& row : rows) {
        ScopedModelSettings settings(WithSensorType(row.sensorType));
        QueueOnlyJob job;
        EXPECT_TRUE(job.QueueModeRequests());
        EXPECT_EQ(job.queued, row.types) << row.sensorType;
    }
    QueueOnlyJob full;
    // With room for one request the second is refused, and QueueModeRequests has to report that.
    // This relies on the default settings asking for more than one request, which sensor type 0
    // would not.
    full.capacity = 1;
    EXPECT_FALSE(full.QueueModeRequests());
    EXPECT_EQ(MakeLoggerJob(nullptr, 0, 0, 0), nullptr);
}
