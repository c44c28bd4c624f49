/*
 * Swaps texts for short markers and back again. A marker carries its text's position in the list,
 * so the object that handed it out must also do the filling, and the list only grows.
 */
#include "common/DisplayTextArguments.h"

#include "platform/text/Cp1252.h"

namespace {

// Control characters that no word text holds: a marker is the first, the
// text's index in decimal digits and the second.
constexpr char kMarkerStart = '\x01';
constexpr char kMarkerEnd = '\x02';

}

QByteArray DisplayTextArguments::Add(const QString& text)
{
    m_texts.append(text);
    return kMarkerStart + QByteArray::number(m_texts.size() - 1) + kMarkerEnd;
}

QString DisplayTextArguments::Fill(const QByteArray& filledWord) const
{
    const QString filled = tw::text::decodeCp1252(filledWord);
    QString shown;
    qsizetype at = 0;
    while (at < filled.size()) {
        if (filled[at] != QLatin1Char(kMarkerStart)) {
            shown += filled[at++];
            continue;
        }
        qsizetype end = at + 1;
        while (end < filled.size() && filled[end].isDigit())
            ++end;
        const bool closed = end < filled.size() && filled[end] == QLatin1Char(kMarkerEnd);
        bool isNumber = false;
        const qsizetype index = filled.mid(at + 1, end - at - 1).toLongLong(&isNumber);
        // A cut marker shows nothing: with index 12 cut to 1, the missing end mark keeps text 1
        // from appearing instead.
        if (closed && isNumber && index < m_texts.size())
            shown += m_texts[index];
        at = closed ? end + 1 : end;
    }
    return shown;
}
