/*
 * Edits four names with their durations in seconds, and the notch and low-pass filters, on one
 * page of options. The constructor copies the application settings into members and controls,
 * Validate brings the user's input back into the members, and OnOK writes the members to the
 * settings and the word table. OnOK looks at no control, so Validate has to run first and return
 * true. Until OnOK runs, the settings keep their old values.
 */
#include "app/ui/RecordingDurationsPage.h"

#include "app/LowPassChoice.h"
#include "app/ui/AppWords.h"
#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DataExchange.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

constexpr int kWordGroup = 430;
constexpr int kWordSeconds = 234;
constexpr int kWordNotch = 276;
constexpr int kWordLowPass = 277;
constexpr int kFirstLowPassWord = 443;
constexpr std::array<int, 4> kSecondsLabels = {1234, 1235, 1237, 1238};
constexpr std::array<int, 2> kNotchChoices = {50, 60};

// Gives the four separate fields as an array so that the rows can be handled in a loop. The
// constructor and OnOK both go through it, which keeps row 0 tied to periodTime1 and row 3 to
// periodTime4. The pointers lead into the settings object itself, so writing through them changes
// the settings.
std::array<qint32*, 4> Periods(CAppSettings& s)
{
    return {&s.periodTime1, &s.periodTime2, &s.periodTime3, &s.periodTime4};
}

}

CRecordingDurationsPage::CRecordingDurationsPage(QWidget* parent)
    : COptionsPage(kDialogId, parent), m_notch(Numbered(kNotchList, new QComboBox(this))),
      m_lowPass(Numbered(kLowPassList, new QComboBox(this)))
{
    CAppSettings& s = *GetAppSettings();
    auto* group = AddGroup(1263, kWordGroup);
    auto* grid = new QGridLayout(group);
    const std::array<qint32*, 4> periods = Periods(s);
    // The pattern keeps out signs and letters but lets through an empty field and a number of any
    // length. The range is a matter for Validate: 0 can be typed here although the shortest
    // duration is 1.
    auto* digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int row = 0; row < 4; ++row) {
        m_names[row] = AppWord(CAppSettings::kFirstMaterialWord + row);
        m_periods[row] = *periods[row];
        grid->addWidget(AddEdit(kNameEdits[row], m_names[row]), row, 0);
        QLineEdit* period = AddEdit(kPeriodEdits[row], QString::number(m_periods[row]));
        period->setValidator(digitsOnly);
        grid->addWidget(period, row, 1);
        grid->addWidget(AddLabel(kSecondsLabels[row], kWordSeconds), row, 2);
    }
    grid->setColumnStretch(0, 1);

    m_notchFilter = s.notchFilter;
    for (int hertz : kNotchChoices)
        m_notch->addItem(QStringLiteral("%1Hz").arg(hertz), hertz);
    // findData gives -1 for a stored value that is neither 50 nor 60, and the box then shows no
    // choice. Validate relies on that to leave such a value alone.
    m_notch->setCurrentIndex(m_notch->findData(m_notchFilter));
    for (int i = 0; i < int(kLowPassChoices.size()); ++i)
        m_lowPass->addItem(AppWord(kFirstLowPassWord + i), kLowPassChoices[i]);
    // A stored value between the choices shows as the nearest, and is
    // stored as that when the sheet is confirmed.
    const int lowPassIndex = LowPassChoiceIndex(s.lowPassFilter);
    // The index is set before the signal is connected, so the handler does not run for it and the
    // member is set by hand on the next line.
    m_lowPass->setCurrentIndex(lowPassIndex);
    m_lowPassFilter = kLowPassChoices[lowPassIndex];
    connect(m_lowPass, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_lowPassFilter = kLowPassChoices[index];
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(group, 0, 0, 1, 2);
    layout->addWidget(AddLabel(1141, kWordNotch), 1, 0);
    layout->addWidget(m_notch, 1, 1);
    layout->addWidget(AddLabel(1140, kWordLowPass), 2, 0);
    layout->addWidget(m_lowPass, 2, 1);
    layout->setRowStretch(3, 1);
}

bool CRecordingDurationsPage::Validate()
{
    // With true, values go from the controls to the members. The loop does not stop at a bad row;
    // the outcome is asked for once at the end, so members may have changed even when the result
    // is false.
    tw::ui::DataExchange exchange(true);
    for (int row = 0; row < 4; ++row) {
        exchange.text(FindControl<QLineEdit>(kNameEdits[row]), m_names[row]);
        exchange.text(FindControl<QLineEdit>(kPeriodEdits[row]), m_periods[row]);
        exchange.minMaxInt(m_periods[row], kShortestPeriod, kLongestPeriod);
    }
    // A notch that matches neither choice stays as stored.
    if (m_notch->currentIndex() >= 0)
        m_notchFilter = m_notch->currentData().toInt();
    return !exchange.failed();
}

void CRecordingDurationsPage::OnOK()
{
    CAppSettings& s = *GetAppSettings();
    const std::array<qint32*, 4> periods = Periods(s);
    for (int row = 0; row < 4; ++row) {
        // The name is kept in two places, the word table and materialNames, and both get the same
        // bytes so that they agree. Row 2, for example, goes to word 49 and materialNames[2].
        const QByteArray name = tw::text::encodeCp1252(m_names[row]);
        s.GetWordTable()->SetString(CAppSettings::kFirstMaterialWord + row, name);
        s.materialNames[size_t(row)] = name;
        *periods[row] = m_periods[row];
    }
    s.notchFilter = m_notchFilter;
    s.lowPassFilter = m_lowPassFilter;
}
