// The velocity wizard's correlations: reading page 1, the pipe-materials
// ranges and bands, running each pair and the questions of the calculation.

#include "correlation/ui/VelocityWizardFrame.h"

#include "common/AppSettings.h"
#include "common/WordSentence.h"
#include "common/WordTable.h"
#include "correlation/ui/CorrelationInputs.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/PairRefusalBox.h"
#include "correlation/ui/PairSampleRates.h"
#include "correlation/ui/VelocityWizardChart.h"
#include "correlation/ui/VelocityWizardView.h"
#include "document/BandPassFilterTbl.h"
#include "document/PipeDatabase.h"
#include "document/PipeVelocityTbl.h"
#include "document/SoundVelocityLookupTbl.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

using Calculation = CVelocityWizardCalculation;
using tw::ui::MessageButtons;
using tw::ui::MessageIcon;

namespace {

// Keys into the word table, read through RawWord or tw::words::ProgramWord. Each value must stay
// the number of its table entry, and several entries are formats whose arguments are passed in a
// fixed order by the code that uses them.
enum Words : int {
    kWordNoResult = 118,
    kWordError = 229,
    kWordVelocityCaption = 374,
    kWordNoDistance = 376,
    kWordCorrelationFailed = 377,
    kWordNoRecording = 378,
    kWordNoLogger = 379,
    kWordSameLoggers = 380,
    kWordMaterial = 491,
    kWordRange = 681,
    kWordVelocity = 682,
    kWordUseVelocity = 683,
    kWordVelocityOutsideCaption = 684,
    kWordLoggersDiffer = 692,
    kWordNoPeak = 702,
    kWordPeakOutside = 704,
    kWordBothOutside = 705,
    kWordPairPeakOutside = 706,
    kWordNoVelocityUsed = 707,
    kWordVelocitiesRefused = 894,
    kWordAnyVelocitiesRefused = 895,
    kWordBandsRefused = 896,
    kWordAnyBandsRefused = 897,
};

// A material of the pipe-materials tables whose bands serve a pipe of no
// known material.
constexpr int kDefaultBandMaterial = 2;

// Looks the word up afresh on each call and gives the table's missing-text marker when no table is
// loaded, so callers can format or show the result without a check. The result is single-byte text
// that still has to be decoded for display.
QByteArray RawWord(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetString(number) : QByteArray(CWordTable::kMissingText);
}

// Turns FormatLength's output parameter into a return value, so a length can stand directly in an
// argument list.
QByteArray LengthText(float length)
{
    QByteArray text;
    CDataConvert::FormatLength(length, text);
    return text;
}

QByteArray VelocityText(float velocity)
{
    QByteArray text;
    CDataConvert::FormatVelocity(velocity, text);
    return text;
}

// Shows the box and returns the id of the button pressed, which the question methods compare with
// IDYES. This overload takes the text as QString, for messages holding names that Windows-1252
// can't represent; only the caption is decoded here.
int Answer(const QByteArray& caption, const QString& text, MessageButtons buttons, MessageIcon icon, QWidget* owner)
{
    return tw::ui::messageService().showMessage(tw::text::decodeCp1252(caption), text, buttons, icon, owner);
}

// For text put together from table words alone: decodes it from Windows-1252 and forwards to the
// overload above.
int Answer(const QByteArray& caption, const QByteArray& text, MessageButtons buttons, MessageIcon icon,
           QWidget* owner)
{
    return Answer(caption, tw::text::decodeCp1252(text), buttons, icon, owner);
}

}

// Const so that const methods can report too; the const_cast is there only because the message
// service takes its owner window as non-const. The icon travels as an int and is turned back into
// a MessageIcon here.
void CVelocityWizardFrame::ShowMessage(const QByteArray& text, int icon) const
{
    Answer(QCoreApplication::applicationName().toLatin1(), text, MessageButtons::Ok, MessageIcon(icon),
           const_cast<CVelocityWizardFrame*>(this));
}

// Compares only the loggers that the mode correlates: with only A-B in use, C may equal A or B and
// the check still passes. It works on the m_logger members, so these must have been read from page
// 1 before the call.
bool CVelocityWizardFrame::CheckLoggersDiffer() const
{
    bool same = false;
    switch (m_mode) {
    case Calculation::kModeOnlyAB:
        same = m_loggerA == m_loggerB;
        break;
    case Calculation::kModeOnlyBC:
        same = m_loggerB == m_loggerC;
        break;
    default:
        // The other modes may correlate all three pairs, A-C included, so no two of the loggers
        // may be equal.
        same = m_loggerA == m_loggerB || m_loggerA == m_loggerC || m_loggerB == m_loggerC;
        break;
    }
    if (same)
        Answer(RawWord(kWordError), RawWord(kWordLoggersDiffer), MessageButtons::Ok, MessageIcon::Error,
               const_cast<CVelocityWizardFrame*>(this));
    return !same;
}

// Takes the lowest and highest velocity over the material's rows in one pass. -1 in both outputs
// means that nothing was found yet. The three refusal members are cleared first, so they describe
// the latest call only; Calculate reads them to choose its message.
bool CVelocityWizardFrame::GetVelocityRange(int materialId, float& minimum, float& maximum)
{
    minimum = -1.0f;
    maximum = -1.0f;
    m_velocityTablesUnreadable = false;
    m_tablesRefusal = {};
    m_rowRefusal.clear();
    CPipeVelocityTbl velocities;
    CSoundVelocityLookupTbl lookup;
    try {
        velocities.Open();
        lookup.Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        m_velocityTablesUnreadable = true;
        // The reason is kept only when the database's own box did not appear. Otherwise it stays
        // empty, and TellTablesRefusal then says nothing, so the user is not told twice.
        if (!tw::document::ShowDatabaseException(exception, MessageIcon::None, this))
            m_tablesRefusal = PairRefusalBox::OfDatabase(exception);
        return false;
    }
    // A velocity of the material left out, or a key the lookup table holds
    // no row of, would narrow the range the pairs are searched in.
    QString refused = velocities.UnplacedRowFault();
    // The loop ends at the first refusal: each continue below still runs MoveNext, then the
    // condition finds `refused` filled. A fault from UnplacedRowFault keeps the loop from starting
    // at all.
    for (velocities.MoveFirst(); refused.isEmpty() && !velocities.IsEOF(); velocities.MoveNext()) {
        // Rows of other materials are skipped before their faults are looked at, so a bad row
        // there does not refuse this material. With -1 no row is skipped and a fault in any of
        // them counts.
        if (materialId != -1 && velocities.m_id != materialId)
            continue;
        float velocity = 0.0f;
        // Asked before m_soundVelocity is used as a lookup key, so a faulty row never reaches the
        // lookup.
        refused = velocities.CurrentRowFault();
        if (!refused.isEmpty())
            continue;
        // The lookup fails in two ways: it fills `refused` with the fault of a row, or leaves it
        // empty when there is no row for the key. The second case gets its text here, since an
        // empty `refused` would let the loop go on and drop the velocity unnoticed.
        if (!lookup.LookupVelocity(velocities.m_soundVelocity, velocity, &refused)) {
            if (refused.isEmpty())
                refused = lookup.AbsentRowFault(QStringLiteral("[ID] %1").arg(velocities.m_soundVelocity));
            continue;
        }
        // For velocities 1300, 1200 and 1400 the maximum goes 1300, 1300, 1400 and the minimum
        // 1300, 1200, 1200. The minimum needs the extra test for -1, because no real velocity is
        // below that start value.
        if (velocity > maximum)
            maximum = velocity;
        if (velocity < minimum || minimum == -1.0f)
            minimum = velocity;
    }
    // One refused row voids the whole range. The outputs go back to -1 so that a range built from
    // the rows before it can't be taken for a complete one.
    if (!refused.isEmpty()) {
        m_velocityTablesUnreadable = true;
        m_rowRefusal = refused;
        minimum = -1.0f;
        maximum = -1.0f;
        return false;
    }
    // False without a refusal when no row matched (-1) or the lowest velocity is 0.
    // m_velocityTablesUnreadable is still false then, which is how Calculate tells this case from
    // unreadable tables.
    return minimum > 0.0f;
}

// Fills m_bands for the material in m_materialId, which must be set first. It clears and reuses
// the refusal members of GetVelocityRange, so a refusal from there has to be told before this
// runs.
bool CVelocityWizardFrame::ReadMaterialBands()
{
    m_bands.RemoveAll();
    m_tablesRefusal = {};
    m_rowRefusal.clear();
    CBandPassFilterTbl filters;
    try {
        filters.Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        if (!tw::document::ShowDatabaseException(exception))
            m_tablesRefusal = PairRefusalBox::OfDatabase(exception);
        return false;
    }
    // BandMaterial gives the material to read, which differs from the chosen one when that is -1.
    if (!filters.AddMaterialBands(BandMaterial(), m_bands, &m_rowRefusal))
        return false;
    // Without a band every pair would fail alike: the material is refused as
    // the exhaustive run refuses a path of it.
    if (m_bands.GetSize() == 0)
        m_rowRefusal = filters.AbsentRowFault(QStringLiteral("[Material] %1").arg(BandMaterial()));
    // False also when the table was read without trouble but held no band, because the absent row
    // was just noted as the refusal.
    return m_rowRefusal.isEmpty();
}

// -1 stands for every material when velocities are read, but bands have to come from one: -1 gives
// material 2, while 5 gives 5.
int CVelocityWizardFrame::BandMaterial() const
{
    return m_materialId == -1 ? kDefaultBandMaterial : m_materialId;
}

// Searches the list by the id stored with each entry, not by its text or place. Material 2 missing
// from the list comes back as "2", so a message always has something to name.
QString CVelocityWizardFrame::MaterialName(int materialId) const
{
    const auto* materials = qobject_cast<QComboBox*>(GetControl(kMaterial));
    const int index = materials->findData(materialId);
    return index >= 0 ? materials->itemText(index) : QString::number(materialId);
}

// At most one of the two reasons is set, since a database that can't be opened ends the reading
// before any row is examined. With neither set the method stays silent: the database's own box has
// already told the user.
void CVelocityWizardFrame::TellTablesRefusal(const CLoggerPair& first, bool bands)
{
    if (!m_tablesRefusal.isEmpty()) {
        PairRefusalBox::Show(first, m_tablesRefusal, this);
        return;
    }
    if (m_rowRefusal.isEmpty())
        return;
    // What the chosen material takes from the tables, not any pair's pipes,
    // is what they cannot give.
    const QString database = tw::document::PipeMaterialsDatabaseFile();
    QString text;
    // A chosen material is named alone. For -1 the bands sentence also names the material that
    // lends its bands, as the refused row belongs to that one; the velocities sentence has no such
    // second name, because there every material is read.
    if (m_materialId != -1)
        text = tw::words::WordSentence(tw::words::ProgramWord(bands ? kWordBandsRefused : kWordVelocitiesRefused),
                                       m_materialName, database, m_rowRefusal);
    else if (bands)
        text = tw::words::WordSentence(tw::words::ProgramWord(kWordAnyBandsRefused), m_materialName,
                                       MaterialName(BandMaterial()), database, m_rowRefusal);
    else
        text = tw::words::WordSentence(tw::words::ProgramWord(kWordAnyVelocitiesRefused), m_materialName, database,
                                       m_rowRefusal);
    tw::ui::messageService().showMessage(QCoreApplication::applicationName(), text, MessageButtons::Ok,
                                         MessageIcon::Error, this);
}

// A distance that is no number would leave the one read before in place,
// unseen by the user: the wizard stops at the edit instead.
bool CVelocityWizardFrame::ReadDistances()
{
    // Both edits are parsed in every mode, so even a distance the mode does not use must be a
    // number. Values go straight into the members: if A-B parses and B-C does not, the new A-B
    // distance stays.
    const std::pair<int, float*> distances[] = {{kDistanceAB, &m_distanceAB}, {kDistanceBC, &m_distanceBC}};
    for (const auto& [control, distance] : distances) {
        auto* edit = qobject_cast<QLineEdit*>(GetControl(control));
        if (!CDataConvert::ParseLength(edit->text().toLatin1(), *distance)) {
            const QByteArray text = tw::text::encodeCp1252(tw::ui::DataExchange::notANumberText());
            Answer(RawWord(kWordVelocityCaption), text, MessageButtons::Ok, MessageIcon::Warning, this);
            // Done after the box has closed, leaving the faulty text selected so that typing
            // replaces it.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

// Reads and checks everything the pairs share before the first correlation starts, then lets the
// calculation call back through the Host methods. Each false leaves the wizard on page 1. The
// order matters: the logger check needs the loggers read, and the pair methods need the material,
// bands and recording key.
bool CVelocityWizardFrame::Calculate()
{
    // Drops the former run's results at once, so that GetFirstPeakPosition and GetMeasuredVelocity
    // can't answer from them even if this run stops at an early check.
    for (auto& dialog : m_dialogs)
        dialog.reset();
    if (!ReadDistances())
        return false;
    ReadChosenLoggers();
    // Built from the ids just read, so it has to follow ReadChosenLoggers.
    m_pairs[Calculation::kPairAC] = CLoggerPair{m_loggerA, m_loggerC, {}};
    if (!CheckLoggersDiffer())
        return false;

    auto* materials = qobject_cast<QComboBox*>(GetControl(kMaterial));
    // No current entry counts as -1, which widens the velocity range to every material.
    m_materialId = materials->currentIndex() >= 0 ? materials->currentData().toInt() : -1;
    // Kept as a member because the refusal texts and ConfirmVelocityOutsideRange name the material
    // later, while the calculation is running.
    m_materialName = materials->currentText();
    float minimum = -1.0f;
    float maximum = -1.0f;
    // Finds the pair the messages below are about: A-B for the two modes that start from it, B-C
    // for the rest.
    const bool fromAB = m_mode == Calculation::kModeFromAB || m_mode == Calculation::kModeOnlyAB;
    const CLoggerPair& first = m_pairs[std::size_t(fromAB ? Calculation::kPairAB : Calculation::kPairBC)];
    if (!GetVelocityRange(m_materialId, minimum, maximum)) {
        // Without a velocity of the material the first pair would be run
        // with none, which is what the user is told; without the tables,
        // why they could not be read, where the database's box did not
        // just tell it.
        if (!m_velocityTablesUnreadable)
            Answer(RawWord(kWordVelocityCaption),
                   tw::text::formatChecked(RawWord(kWordNoDistance), {first.loggerA, first.loggerB}),
                   MessageButtons::Ok, MessageIcon::None, this);
        else
            TellTablesRefusal(first, false);
        return false;
    }
    // Read once here and copied for each pair, so all pairs are correlated with the same bands.
    if (!ReadMaterialBands()) {
        TellTablesRefusal(first, true);
        return false;
    }
    // Both loggers of every pair are looked up with this one key. Without a chosen entry it is
    // empty, and nothing is run.
    m_recordingKey = qobject_cast<QComboBox*>(GetControl(kRecording))->currentData().toByteArray();
    if (m_recordingKey.isEmpty())
        return false;

    Calculation::Inputs inputs;
    inputs.mode = m_mode;
    inputs.distanceAB = m_distanceAB;
    inputs.distanceBC = m_distanceBC;
    // Without application settings the end zones are 0 percent of the distance.
    inputs.endZonePercent = GetAppSettings() ? float(GetAppSettings()->outOfBracketsPercent) : 0.0f;
    inputs.minimumVelocity = minimum;
    inputs.maximumVelocity = maximum;
    // The calculation holds no correlation code of its own here: it gets this frame as its Host
    // and calls CorrelatePair, the peak getters and the questions from within Calculate.
    Calculation calculation(inputs, *this);
    const bool done = calculation.Calculate();
    // Taken over whether or not the run succeeded, whereas m_velocity is replaced only when there
    // is a new one and otherwise keeps its earlier value.
    m_velocityFromBC = calculation.IsVelocityFromBC();
    if (calculation.HasVelocity())
        m_velocity = calculation.GetVelocity();
    return done;
}

// ---- CVelocityWizardCalculation::Host -------------------------------------

bool CVelocityWizardFrame::CorrelatePair(Calculation::Pair pair, float distance, float velocity)
{
    // Mode 1 keeps every segment: a wizard's pairs are few and each result
    // decides what follows.
    auto& dialog = m_dialogs[std::size_t(pair)];
    // A fresh dialog replaces the pair's earlier one together with its result. It is kept in
    // m_dialogs after the run because the peak, the velocity and the graph are read from its
    // worker later.
    dialog = std::make_unique<CCorrelationProgressDlg>(1, 0, 0, 3);
    return CorrelatePair(*dialog, m_pairs[std::size_t(pair)], distance, velocity);
}

// Checks the inputs from cheap to costly and runs the correlation last. Failures show their own
// message, except a document that is gone and a run the user cancelled, which return false
// silently.
bool CVelocityWizardFrame::CorrelatePair(CCorrelationProgressDlg& dialog, const CLoggerPair& pair, float distance,
                                         float velocity)
{
    if (pair.loggerA == pair.loggerB) {
        ShowMessage(RawWord(kWordSameLoggers), int(MessageIcon::None));
        return false;
    }
    // The document is held by a QPointer, which turns null when the document is destroyed while
    // the wizard is still open.
    if (!m_document)
        return false;
    // Shared pointers keep both recordings alive for the whole call, including the run.
    std::shared_ptr<const CRecording> recordings[2];
    const QByteArray* ids[2] = {&pair.loggerA, &pair.loggerB};
    for (int index = 0; index < 2; ++index) {
        const CLoggerData* logger = m_document->GetLoggerMap().FindLogger(*ids[index]);
        if (!logger) {
            ShowMessage(tw::text::formatChecked(RawWord(kWordNoLogger), {*ids[index]}), int(MessageIcon::None));
            return false;
        }
        recordings[index] = logger->GetRecording(m_recordingKey);
        if (!recordings[index]) {
            ShowMessage(tw::text::formatChecked(RawWord(kWordNoRecording), {*ids[index]}), int(MessageIcon::None));
            return false;
        }
    }

    // The worker is given a single sample rate, taken from the first recording. Two different
    // rates would make the delay between the loggers meaningless, so the pair is refused.
    const QString mixedRates = MixedSampleRatesText(pair.loggerA, *recordings[0], pair.loggerB, *recordings[1]);
    if (!mixedRates.isEmpty()) {
        ShowMessage(tw::text::encodeCp1252(mixedRates), int(MessageIcon::Error));
        return false;
    }

    CCorrelationWorker& worker = dialog.GetWorker();
    const CAppSettings* settings = GetAppSettings();
    worker.SetMidPeakSuppression(settings && settings->midPeakSuppression != 0);
    worker.SetAttenuationCount(0);
    worker.SetRecordings(AlignedSamples(recordings[0]), AlignedSamples(recordings[1]),
                         int(recordings[0]->commonUsableLength),
                         float(recordings[0]->params.sampleFrequency));
    // Tested after the loggers and recordings, so a missing one of those is reported first, and
    // before SetPipe, so the worker is never run with a zero distance or velocity.
    if (distance == 0.0f || velocity == 0.0f) {
        Answer(RawWord(kWordVelocityCaption), tw::text::formatChecked(RawWord(kWordNoDistance), {pair.loggerA, pair.loggerB}),
               MessageButtons::Ok, MessageIcon::None, this);
        return false;
    }
    worker.SetPipe(distance, velocity, false, m_materialId);
    // A copy per pair, so m_bands stays as read for the next pair whatever SetBands does with its
    // argument.
    CFrequencyBandArray bands = m_bands;
    worker.SetBands(bands);
    switch (dialog.RunCorrelation()) {
    case kCorrelationDone: {
        // Posted for every finished run, before the result is judged, so it also happens when the
        // result turns out to be empty.
        m_document->PostLayoutRedraw();
        const auto result = worker.GetResult();
        // A finished run counts only with all three curves present. PlotCorrelation later draws
        // from the cross-spectrum, which would otherwise be empty.
        if (result && !result->GetCorrelationCurve().empty() && !result->GetCoherence().empty() &&
            !result->GetCrossSpectrum().empty())
            return true;
        ShowMessage(RawWord(kWordNoResult), int(MessageIcon::Warning));
        return false;
    }
    case kCorrelationCancelled:
        return false;
    default:
        ShowMessage(RawWord(kWordCorrelationFailed), int(MessageIcon::None));
        return false;
    }
}

// Takes the first entry of the peak list as the worker left it, without sorting. `position` is
// left untouched on false, so the caller must test the return value.
bool CVelocityWizardFrame::GetFirstPeakPosition(Calculation::Pair pair, float& position) const
{
    const auto& dialog = m_dialogs[std::size_t(pair)];
    const auto result = dialog ? dialog->GetWorker().GetResult() : nullptr;
    if (!result || result->GetPeaks().empty())
        return false;
    position = result->GetPeaks().front().position;
    return true;
}

// From here on the pair counts as not run: it has no peak, and its measured velocity is 0.
void CVelocityWizardFrame::DiscardPair(Calculation::Pair pair)
{
    m_dialogs[std::size_t(pair)].reset();
}

// Asks the worker, not the result, for the velocity; 0 means that the pair has no dialog.
float CVelocityWizardFrame::GetMeasuredVelocity(Calculation::Pair pair) const
{
    const auto& dialog = m_dialogs[std::size_t(pair)];
    return dialog ? dialog->GetWorker().GetVelocity() : 0.0f;
}

// Despite its name it passes on the real parts of the cross-spectrum, not the correlation curve. A
// pair without a result gives the graph an empty list and a rate of 0.
void CVelocityWizardFrame::PlotCorrelation(Calculation::Pair pair)
{
    const auto& dialog = m_dialogs[std::size_t(pair)];
    const auto result = dialog ? dialog->GetWorker().GetResult() : nullptr;
    CVelocityWizardChart* graph = m_graphs[std::size_t(pair)];
    // The graph receives a bare pointer while m_dialogs keeps ownership, so it is valid only until
    // the pair's slot is reset or refilled.
    graph->SetDialog(dialog.get());
    std::vector<float> realParts;
    if (result) {
        for (const CComplexValue& value : result->GetCrossSpectrum())
            realParts.push_back(value.re);
    }
    graph->PlotCorrelationFunction(realParts, result ? result->GetParameters().sampleRate : 0.0f,
                                   tw::text::decodeCp1252(m_recordingKey));
}

// Joins the general no-peak text and the details of this peak with a blank line. Only Yes gives
// true; any other way of closing the box counts as refusal.
bool CVelocityWizardFrame::ConfirmOutsidePeak(float position, char letter, float endZone)
{
    const QByteArray text = RawWord(kWordNoPeak) + "\n\n" +
                            tw::text::formatChecked(RawWord(kWordPeakOutside),
                                                    {LengthText(position), letter, LengthText(endZone)});
    return Answer(QCoreApplication::applicationName().toLatin1(), text, MessageButtons::YesNo, MessageIcon::Warning,
                  this) == tw::ui::IDYES;
}

void CVelocityWizardFrame::ReportBothPeaksOutside(float positionAB, char letterAB, float endZoneAB, float positionBC,
                                                  char letterBC, float endZoneBC)
{
    // One format serves both pairs, so its arguments keep the same order in both uses: position,
    // letter, the pair's two loggers, end zone.
    const QByteArray pairFormat = RawWord(kWordPairPeakOutside);
    const QByteArray text =
        RawWord(kWordBothOutside) + "\n\n" +
        tw::text::formatChecked(pairFormat, {LengthText(positionAB), letterAB, 'A', 'B', LengthText(endZoneAB)}) +
        "\n\n" +
        tw::text::formatChecked(pairFormat, {LengthText(positionBC), letterBC, 'B', 'C', LengthText(endZoneBC)}) +
        "\n\n" + RawWord(kWordNoVelocityUsed);
    // Only an OK box: with both peaks outside, the user has nothing to decide.
    ShowMessage(text, int(MessageIcon::Warning));
}

void CVelocityWizardFrame::ReportNoPeak()
{
    ShowMessage(RawWord(kWordNoPeak), int(MessageIcon::Warning));
}

// Lists the material, the range and the velocity on a line each, then the question after a blank
// line. The values are shown as passed in; the comparison itself was made by the caller.
bool CVelocityWizardFrame::ConfirmVelocityOutsideRange(float velocity, float minimum, float maximum)
{
    // The material's name in the database's own script, the rest single-byte
    // text.
    const QString text = tw::text::decodeCp1252(RawWord(kWordMaterial) + ' ') + m_materialName +
                         tw::text::decodeCp1252('\n' + RawWord(kWordRange) + ' ' + VelocityText(minimum) + " - " +
                                                VelocityText(maximum) + '\n' + RawWord(kWordVelocity) + ' ' +
                                                VelocityText(velocity) + "\n\n" + RawWord(kWordUseVelocity));
    return Answer(RawWord(kWordVelocityOutsideCaption), text, MessageButtons::YesNo, MessageIcon::Warning, this) ==
           tw::ui::IDYES;
}
