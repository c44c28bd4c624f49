// What the layout view's hover pop-up shows.
#include "layout/ui/PipeLayoutView.h"

#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/PipeDiameterTbl.h"
#include "document/PipeMaterialTbl.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutCommands.h"
#include "layout/LayoutRenderer.h"
#include "layout/ui/HoverInfoWnd.h"
#include "layout/ui/LayoutWords.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"

namespace {

// Logger names, labels and formatter output arrive as Windows-1252 bytes; the pop-up takes
// QString, so they pass through here on the way.
QString Decode(const QByteArray& bytes)
{
    return tw::text::decodeCp1252(bytes);
}

QString Length(float length)
{
    QByteArray text;
    CDataConvert::FormatLengthAlt(length, text);
    return Decode(text);
}

// The pipe's material and diameter texts from the pipe-materials tables;
// the bare ids when the tables cannot be read.
std::pair<QString, QString> MaterialTexts(const PipeRecord& pipe, int unit)
{
    // The ids go in first, so an exception leaves each text as far as it got: when only the
    // diameter table fails to open, a material description already fetched is kept and the
    // diameter stays its bare id.
    QString material = QString::number(pipe.materialId);
    QString diameter = QString::number(pipe.diameterRangeId);
    try {
        CPipeMaterialTbl materials;
        materials.Open();
        materials.GetDescription(pipe.materialId, material);
        CPipeDiameterTbl diameters;
        diameters.Open();
        diameters.GetRangeText(pipe.diameterRangeId, unit, diameter);
    } catch (const tw::odbc::DatabaseException&) {
    }
    return {material, diameter};
}

}

// Tests the point for a leak mark, then a logger, then a pipe. The first hit fills the pop-up and
// returns, so where marks overlap the leak wins over the logger and the logger over the pipe.
void CPipeLayoutView::BuildHoverInfo(const QPoint& point)
{
    if (!m_document || !m_editor || !m_hover)
        return;
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    const LayoutStyle style = LayoutStyle::FromSettings(GetAppSettings());
    if (const int leak = tw::layout::HitLeakMark(network, m_document->GetLoggerMap(), style, point); leak >= 0) {
        const LeakResult& result = network.leakResults[leak];
        CHoverInfoWnd::LeakInfo info;
        info.pathLength = result.pathLength;
        info.distance = result.distanceFromA;
        info.label = Decode(result.label);
        info.loggerA = Decode(result.pair.loggerA);
        info.loggerB = Decode(result.pair.loggerB);
        info.pathLengthText = Length(result.pathLength);
        info.distanceFromAText = Length(result.distanceFromA);
        // The distance from B is the rest of the path: with a path of 100 and a leak 30 from A, B
        // is 70 away.
        info.distanceFromBText = Length(result.pathLength - result.distanceFromA);
        info.confidenceText = QString::asprintf("%.1f%%", double(result.confidence));
        if (result.curve)
            info.curve = *result.curve;
        // The margin is a percentage of the path length, applied at both ends and inclusive. With
        // a length of 200 and 5 percent it is 10, so a leak at 10 or at 190 counts as out of
        // brackets and one at 11 does not.
        const double margin = result.pathLength * style.outOfBracketsPercent * 0.01;
        const bool outOfBrackets = style.outOfBracketsEnable != 0
            && (result.distanceFromA <= margin || result.pathLength - result.distanceFromA <= margin);
        // A result that is not shown is grey even when it also lies out of brackets, because that
        // test comes first.
        info.markerColour = !result.shown ? QColor(192, 192, 192)
            : outOfBrackets               ? style.outOfBracketsColour
                                          : style.rangeColour;
        info.crossCheck = GetAppSettings() && GetAppSettings()->optimiseLeakMarkers != 0;
        info.firstAgreement = result.confirmingRecordings;
        info.secondAgreement = result.recordingCount;
        m_hover->SetLeakInfo(info);
        return;
    }
    const QByteArray logger = m_editor->HitLogger(point);
    // A name that is not in the logger map gives null and falls through to the pipe test.
    if (const CLoggerData* data = logger.isEmpty() ? nullptr : m_document->GetLoggerMap().FindLogger(logger)) {
        const int count = data->GetRecordingCount();
        const int sets = CLayoutRenderer::CountRecordingSets(m_document->GetLoggerMap());
        const QByteArray body = count != 0 || sets != 0
            ? tw::text::formatChecked(LayoutWordBytes(523), {count, sets})
            : LayoutWordBytes(522);
        // 0 is no recordings, 2 is a count equal to the number of sets, 1 is anything else. With 3
        // sets, counts of 0, 2 and 3 give 0, 1 and 2. Zero is tested first, so a logger without
        // recordings gets 0 even when there are no sets.
        const int state = count == 0 ? 0 : count == sets ? 2 : 1;
        // Only the low 16 bits are shown, padded to five digits: 123 gives 00123 and 65537 gives
        // 00001.
        const QString number = QString::asprintf("%05ld", long(quint16(CLoggerIterator::NumericValue(logger))));
        m_hover->SetLoggerInfo(Decode(logger), number, Decode(body + "\n\n" + data->header.siteText), state);
        return;
    }
    if (const int pipe = m_editor->HitPipe(point); pipe >= 0) {
        const PipeRecord& record = std::as_const(network.pipes)[pipe];
        const int unit = GetAppSettings() ? GetAppSettings()->jobMeasurementUnits : 0;
        const auto [material, diameter] = MaterialTexts(record, unit);
        QByteArray velocity;
        CDataConvert::FormatVelocity(record.soundVelocity, velocity);
        m_hover->SetPipeInfo(material, Length(record.length), diameter, Decode(velocity));
        return;
    }
    // A comment, or nothing: no pop-up.
    m_hover->SetText(QString(), QString());
}
