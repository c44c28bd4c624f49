/*
 * Both file functions first resolve the path to an existing file ignoring case, and take an empty
 * result as a missing file.
 */
#include "common/FileFunctions.h"

#include "platform/text/FileLookup.h"

#include <QFile>
#include <cstring>

bool RemoveFile(const QString& path, bool check)
{
    const QString existing = tw::text::resolvePathIgnoringCase(path);
    if (existing.isEmpty())
        return check;
    return QFile::remove(existing);
}

bool FileExists(const QString& path)
{
    return !tw::text::resolvePathIgnoringCase(path).isEmpty();
}

std::unique_ptr<char[]> DupString(const char* text)
{
    if (!text)
        return nullptr;
    // Counting the terminator here lets memcpy carry it along.
    const size_t size = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), text, size);
    return copy;
}
