/*
 * Copies font face names between byte arrays and GraphFont's fixed buffer.
 */
#include "common/GraphStyle.h"

#include <algorithm>

QByteArray GraphFont::FaceName() const
{
    return QByteArray(faceName.data(), qsizetype(qstrnlen(faceName.data(), faceName.size())));
}

void GraphFont::SetFaceName(const QByteArray& face)
{
    // Zeros behind a shorter name keep old bytes from upsetting operator==.
    faceName.fill('\0');
    std::copy_n(face.constData(), std::min<qsizetype>(face.size(), faceName.size() - 1), faceName.begin());
}
