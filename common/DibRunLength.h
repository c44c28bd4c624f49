#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// The run-length coding of 4 and 8-bit DIB pixels. A stream is a series of
// byte pairs, the bottom line first: a count and a value give a run of that
// many pixels (at 4 bits the value's two halves alternate), and a zero count
// escapes: 0 ends the line, 1 ends the picture, 2 moves right and up by the
// next two bytes, 3 and above give that many pixels literally, padded to a
// 2-byte boundary.

// Codes the colour indexes of an 8-bit indexed picture (top line first) with
// `bits` (4 or 8) a pixel.
QByteArray EncodeDibRunLength(const QImage& indexes, int bits);

// Decodes into `indexes`, an 8-bit indexed picture of the DIB's size whose
// pixels the stream leaves out keep their index. False when the stream would
// put a pixel outside the picture, or ends within a pair, within literal
// pixels or before the picture is complete (a picture is complete at its
// end mark or after its last line).
bool DecodeDibRunLength(QByteArrayView stream, int bits, QImage& indexes);
