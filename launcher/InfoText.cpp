/*
 * Reads a text file piece by piece, replaces each piece's line ending with CR LF and stops once
 * the capacity is reached.
 */
#include "launcher/InfoText.h"

#include "common/TextFile.h"

#include <array>

namespace tw::launcher {

QByteArray LoadInfoText(const QString& path)
{
    CTextFile file;
    if (!file.Open(path, CTextFile::modeRead | CTextFile::shareDenyNone | CTextFile::typeText))
        return {};
    QByteArray text;
    std::array<char, kInfoPieceLength + 1> piece{};
    while (text.size() < kInfoTextCapacity && file.ReadString(piece.data(), piece.size())) {
        const QByteArrayView line(piece.data());
        qsizetype lineEnd = 0;
        while (lineEnd < line.size() && line[lineEnd] != '\r' && line[lineEnd] != '\n')
            ++lineEnd;
        text += line.first(lineEnd);
        text += "\r\n";
    }
    file.Close();
    // Cut where the box would, but never between a CR and its LF.
    text.truncate(kInfoTextCapacity);
    // If 1998 characters precede the last CR LF, the cut at 1999 leaves a lone CR; dropping it
    // gives 1998.
    if (text.endsWith('\r'))
        text.chop(1);
    return text;
}

}
