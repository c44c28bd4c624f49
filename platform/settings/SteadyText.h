#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tw::settings {

class FileLock;

// Why a text read is not one its file may hold (a damaged settings text);
// empty when it may.
using TextDamage = std::function<QString(const QByteArray& text)>;
// The text a save puts in the file, made from the text the file holds.
using TextMerge = std::function<QByteArray(const QByteArray& text)>;

// The text of the file `path` (a missing file: empty), at most `maxSize`
// bytes, taken only once the file holds still for it. Many programs rewrite
// a settings file in place, truncating it first, and a reader in that
// instant finds it empty or cut short. So a text is taken when the file had
// the same identity, size and times before and after it was read. A text
// that looks like a rewrite under way (shorter than `lastSize`, the size its
// reader last found, empty where a file is, not ending with a line end,
// damaged) is one only while the file changed within the last moments, as
// long as such a writer takes to finish: it is then taken once the file has
// held still that long. A file that has held still longer is taken at once,
// a damaged one with its reason. A file that does not hold still within a
// few seconds, or holds still damaged, gives nothing, with the reason in
// `error`, as does one that cannot be read.
std::optional<QByteArray> readSteadyText(const QString& path, qint64 maxSize, qint64 lastSize,
                                         const TextDamage& damage, QString* error);

// Saves into the file `path`, locked by `lock`, what `merge` makes of the
// text it holds, read as readSteadyText reads it, and gives the text it
// holds then. A program that rewrites the file in place takes no lock: just
// before the new file takes the name, the save looks at the file again, and
// when it changed, merges again from its new text. Nothing is written when
// the merge changes nothing; nothing, with the reason in `error`, when the
// file cannot be read or written, is damaged, keeps changing, or would grow
// past `maxSize`.
std::optional<QByteArray> saveMergedText(const QString& path, const FileLock& lock, qint64 maxSize,
                                         qint64 lastSize, const TextDamage& damage, const TextMerge& merge,
                                         QString* error);

}
