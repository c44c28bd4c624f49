#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tw::settings {

// Why a text read is not one its file may hold (a damaged settings text);
// empty when it may.
using TextDamage = std::function<QString(const QByteArray& text)>;

// The text of the file `path` (a missing file: empty), at most `maxSize`
// bytes, taken only once the file holds still for it. Many programs rewrite
// a settings file in place, truncating it first, and a reader in that
// instant finds it empty or cut short. So a text is taken when the file had
// the same identity, size and times before and after it was read, and,
// when the text looks like a rewrite under way (shorter than `lastSize`,
// the size its reader last found, empty where a file is, not ending with a
// line end, damaged), only when the file has not changed over a pause long
// enough for such a writer to finish. A file that does not hold still
// within a few seconds, or holds still damaged, gives nothing, with the
// reason in `error`, as does one that cannot be read.
std::optional<QByteArray> readSteadyText(const QString& path, qint64 maxSize, qint64 lastSize,
                                         const TextDamage& damage, QString* error);

}
