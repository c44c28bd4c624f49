#pragma once

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <vector>

// A regular file read front to back through one buffer of a fixed size,
// which stays in the processor's cache: no byte is copied into memory the
// size of the file on its way to where the reader keeps it.
//
// The file is opened without blocking, so that a FIFO without a writer
// cannot hold the program, and anything but a regular file is refused
// before a byte is read: a device such as /dev/zero never ends. Reading
// stops at the size the file had when it was opened; a file that becomes
// shorter meanwhile fails the read that misses its bytes.
#include "platform/text/WriteTarget.h"

#include <optional>

class CFileInput
{
public:
    CFileInput();
    ~CFileInput();

    CFileInput(const CFileInput&) = delete;
    CFileInput& operator=(const CFileInput&) = delete;

    // False, with the reason in ErrorString, when the file cannot be opened
    // or is not a regular file.
    bool Open(const QString& path);
    // The same for the file found before (see tw::text::WriteTarget), read
    // from the folder found then.
    bool Open(const tw::text::WriteTarget& file);
    qint64 Size() const { return m_size; }
    // The file opened, as the system knows it.
    std::optional<tw::text::FileIdentity> Identity() const { return m_identity; }

    // Hands the next `count` bytes to `take` in the pieces the buffer holds
    // them in; false when the file ends before them or a read fails.
    template <typename Take>
    bool Read(qint64 count, Take take)
    {
        while (count > 0) {
            if (m_begin == m_end && !refill())
                return false;
            const qsizetype piece = qsizetype(std::min<qint64>(count, m_end - m_begin));
            take(QByteArrayView(m_buffer.data() + m_begin, piece));
            m_begin += piece;
            count -= piece;
        }
        return true;
    }
    // The next `count` bytes copied to `target`.
    bool ReadInto(void* target, qsizetype count);

    QString ErrorString() const { return m_error; }

private:
    static constexpr qsizetype kBufferSize = 256 * 1024;

    bool refill();
    // Takes the descriptor opened, or -1 with the reason set.
    bool opened(int descriptor);

    int m_descriptor = -1;
    std::optional<tw::text::FileIdentity> m_identity;
    qint64 m_size = 0;
    qint64 m_left = 0;
    std::vector<char> m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    QString m_error;
};
