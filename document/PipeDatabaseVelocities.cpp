/*
 * Finds a pipe's sound velocity in two steps: the velocity table turns material and diameter range
 * into a key, and the lookup table turns that key into the velocity. Both tables have to be opened
 * together before a velocity is asked for. When opening fails, both are closed and the reason is
 * kept for later callers.
 */
#include "document/PipeDatabaseVelocities.h"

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
        // The lookup table may already be open when the velocity table throws, so both are closed.
        Close();
        // Kept apart from the error text, which is empty once the cause has been reported.
        m_failureReason = tw::document::DatabaseFailureReason(exception);
        if (error)
            *error = tw::document::DatabaseExceptionText(exception);
        return false;
    }
}

std::optional<float> CPipeDatabaseVelocities::Velocity(qint32 materialId, qint32 diameterRangeId, QString* why)
{
    return TableVelocity(*m_velocities, *m_lookup, materialId, diameterRangeId, why);
}

std::optional<float> CPipeDatabaseVelocities::TableVelocity(CPipeVelocityTbl& velocities,
                                                            CSoundVelocityLookupTbl& lookup, qint32 materialId,
                                                            qint32 diameterRangeId, QString* why)
{
    // Why there is no velocity: the refused row in the way, or none.
    const auto noRow = [why](const CPipeDatabaseTable& table, const QString& refused, const QString& keys) {
        // No refusal means the row is simply absent, so the text names the keys that were searched
        // for.
        if (why)
            *why = refused.isEmpty() ? table.AbsentRowFault(keys) : refused;
        return std::nullopt;
    };
    int key = 0;
    float velocity = 0;
    QString refused;
    // Material 3 with range 5 is sought as [ID] 3, [Diameter] 5; if that row gives key 12, the
    // velocity comes from the lookup row with [ID] 12.
    if (!velocities.FindVelocityKey(materialId, diameterRangeId, key, &refused))
        return noRow(velocities, refused,
                     QStringLiteral("[ID] %1, [Diameter] %2").arg(materialId).arg(diameterRangeId));
    if (!lookup.LookupVelocity(key, velocity, &refused))
        return noRow(lookup, refused, QStringLiteral("[ID] %1").arg(key));
    return velocity;
}

void CPipeDatabaseVelocities::Close()
{
    m_velocities->Close();
    m_lookup->Close();
}
