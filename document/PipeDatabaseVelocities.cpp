#include "document/PipeDatabaseVelocities.h"

#include "common/WordSentence.h"
#include "document/ModelServices.h"
#include "document/PipeDatabase.h"
#include "document/PipeVelocityTbl.h"
#include "document/SoundVelocityLookupTbl.h"
#include "platform/odbc/DatabaseException.h"

CPipeDatabaseVelocities::CPipeDatabaseVelocities()
    : m_velocities(std::make_unique<CPipeVelocityTbl>()), m_lookup(std::make_unique<CSoundVelocityLookupTbl>())
{
}

CPipeDatabaseVelocities::~CPipeDatabaseVelocities() = default;

bool CPipeDatabaseVelocities::Open(QString* error)
{
    m_failureReason.clear();
    try {
        // The velocity table follows the job's unit as it is opened.
        m_lookup->Open();
        m_velocities->Open();
        return true;
    } catch (const tw::odbc::DatabaseException& exception) {
        Close();
        m_failureReason = tw::document::DatabaseFailureReason(exception);
        if (error)
            *error = tw::document::DatabaseExceptionText(exception);
        return false;
    }
}

namespace {

constexpr int kWordNoRow = 869;

// Why a table gives no row for the keys: the row it left out, or none.
QString NoRow(const CPipeDatabaseTable& table, const QList<int>& keys, const QString& keysText)
{
    const QString refused = table.RefusedRowFault(keys);
    return refused.isEmpty()
               ? tw::words::WordSentence(tw::document::WordText(kWordNoRow), table.GetDefaultSQL(), keysText)
               : refused;
}

}

std::optional<float> CPipeDatabaseVelocities::Velocity(qint32 materialId, qint32 diameterRangeId, QString* why)
{
    int key = 0;
    float velocity = 0;
    if (!m_velocities->FindVelocityKey(materialId, diameterRangeId, key)) {
        if (why)
            *why = NoRow(*m_velocities, {materialId, diameterRangeId},
                         QStringLiteral("[ID] %1, [Diameter] %2").arg(materialId).arg(diameterRangeId));
        return std::nullopt;
    }
    if (!m_lookup->LookupVelocity(key, velocity)) {
        if (why)
            *why = NoRow(*m_lookup, {key}, QStringLiteral("[ID] %1").arg(key));
        return std::nullopt;
    }
    return velocity;
}

void CPipeDatabaseVelocities::Close()
{
    m_velocities->Close();
    m_lookup->Close();
}
