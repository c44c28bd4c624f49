/*
 * Carries the correlation settings between values and the bar's controls, the direction chosen by
 * one flag. Each exchange looks up its control by id when called, so a missing control leaves the
 * value alone; only ExchangeOverlap and AddComboString report it as false. ExchangeSettings runs
 * the single exchanges over the members. FillChoices has to come before values are written,
 * because an empty list has no entry to select.
 */
#include "correlation/ui/CorrelationSettingsBar.h"

#include "common/AppSettings.h"
#include "correlation/ui/CorrelationControls.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <array>
#include <cctype>
#include <cstdlib>

using namespace tw::correlation;

namespace {

constexpr int kNoneWord = 246;
constexpr int kLowResolutionWord = 244;
constexpr int kHighResolutionWord = 245;
// Kept in the order in which FillChoices inserts the percentages, since only the position links
// the two: entry 2 reads as 50, and writing 50 selects entry 2.
constexpr std::array<qint16, 4> kOverlaps = {0, 25, 50, 75};

// The "%hd" reading of a text: optional blanks and sign, then digits, the
// number kept to 16 bits; nothing when no digit follows.
bool ParseShort(const QByteArray& text, qint32& value)
{
    const char* begin = text.constData();
    // The casts matter where char is signed: a Latin-1 byte above 127 would be negative, which
    // isspace and isdigit do not accept.
    while (*begin != '\0' && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    const char* digits = begin + ((*begin == '-' || *begin == '+') ? 1 : 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return false;
    // begin still points at the sign, so strtoll applies it. Reading stops at the first character
    // that is no digit: "50 Hz" gives 50.
    const long long number = std::strtoll(begin, nullptr, 10);
    // Larger numbers wrap instead of failing: 70000 becomes 4464 and 40000 becomes -25536.
    value = static_cast<qint16>(static_cast<quint16>(number & 0xFFFF));
    return true;
}

}

CCorrelationSettingsBar::CCorrelationSettingsBar()
{
    // Without settings the graph type keeps its initial 0.
    if (const CAppSettings* settings = GetAppSettings())
        m_graphType = settings->defaultCorrelationGraphType;
}

CCorrelationSettingsBar::~CCorrelationSettingsBar() = default;

void CCorrelationSettingsBar::FillChoices()
{
    // Entries are inserted without clearing the list, so a second call would put a second set in
    // front of the first.
    auto fill = [this](int id, const QStringList& entries) {
        if (auto* list = FindControl<QComboBox>(m_settingsBar, id)) {
            for (int index = 0; index < entries.size(); ++index)
                list->insertItem(index, entries[index]);
        }
    };
    const QString none = WordText(kNoneWord);
    fill(kResolutionListId, {WordText(kLowResolutionWord), WordText(kHighResolutionWord)});
    fill(kWindowTypeListId, {none, "A", "B", "C"});
    fill(kActiveFilterListId, {none, "A", "B", "C", "D", "E"});
    fill(kOverlapListId, {"0%", "25%", "50%", "75%"});
}

bool CCorrelationSettingsBar::ExchangeOverlap(bool read, int controlId, qint16& percent)
{
    auto* list = FindControl<QComboBox>(m_settingsBar, controlId);
    if (list == nullptr)
        return false;
    if (read) {
        const int index = list->currentIndex();
        if (index < 0 || index >= int(kOverlaps.size()))
            return false;
        percent = kOverlaps[std::size_t(index)];
        return true;
    }
    for (std::size_t index = 0; index < kOverlaps.size(); ++index) {
        if (kOverlaps[index] == percent) {
            list->setCurrentIndex(int(index));
            return true;
        }
    }
    return false;
}

bool CCorrelationSettingsBar::ExchangeGraphType(bool read, int& graphType)
{
    // Auto Spectrum (the sixth button) is neither read nor written here.
    constexpr int kExchangedButtons = kGraphTypeCount - 1;
    for (int type = 0; type < kExchangedButtons; ++type) {
        auto* button = FindControl<QAbstractButton>(m_settingsBar, kGraphTypeButtons[type]);
        if (button == nullptr)
            continue;
        // The loop does not stop at a match, so if several buttons were checked the last one would
        // count. Writing a type beyond these buttons presses none of them.
        if (read && button->isChecked())
            graphType = type;
        else if (!read && graphType == type)
            button->setChecked(true);
    }
    return true;
}

bool CCorrelationSettingsBar::ExchangeSelection(bool read, int controlId, int& index)
{
    if (auto* list = FindControl<QComboBox>(m_settingsBar, controlId)) {
        if (read)
            index = list->currentIndex();
        else
            list->setCurrentIndex(index);
    }
    return true;
}

bool CCorrelationSettingsBar::ExchangeComboText(bool read, int controlId, QByteArray& text)
{
    auto* list = FindControl<QComboBox>(m_settingsBar, controlId);
    if (list == nullptr)
        return true;
    if (read) {
        text = tw::text::encodeCp1252(list->currentText());
        return true;
    }
    const QString wanted = tw::text::decodeCp1252(text);
    for (int index = 0; index < list->count(); ++index) {
        // The case must match, and the order of the list decides: "Pipe 1" selects "Pipe 10" if
        // that comes first. Without a match the selection stays as it was.
        if (list->itemText(index).startsWith(wanted)) {
            list->setCurrentIndex(index);
            break;
        }
    }
    return true;
}

bool CCorrelationSettingsBar::AddComboString(int controlId, const QByteArray& text)
{
    auto* list = FindControl<QComboBox>(m_settingsBar, controlId);
    if (list == nullptr)
        return false;
    list->addItem(tw::text::decodeCp1252(text));
    return true;
}

bool CCorrelationSettingsBar::ExchangeEditNumber(bool read, int controlId, qint32& value)
{
    auto* edit = FindControl<QLineEdit>(m_settingsBar, controlId);
    if (edit == nullptr)
        return true;
    if (read)
        ParseShort(edit->text().toLatin1(), value);
    else
        edit->setText(QString::number(static_cast<qint16>(value)));
    return true;
}

// The graph type is not part of this set; it is exchanged separately through ExchangeGraphType.
bool CCorrelationSettingsBar::ExchangeSettings(bool read)
{
    const bool overlapExchanged = ExchangeOverlap(read, kOverlapListId, m_overlap);
    ExchangeSelection(read, kWindowTypeListId, m_windowType);
    ExchangeSelection(read, kActiveFilterListId, m_activeFilter);
    ExchangeSelection(read, kResolutionListId, m_resolution);
    ExchangeEditNumber(read, kLowerEditId, m_band.low);
    ExchangeEditNumber(read, kUpperEditId, m_band.high);
    return overlapExchanged;
}
