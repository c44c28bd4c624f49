#pragma once

#include <QtGlobal>
#include <type_traits>

// One entry of a list that says what to store in, or fetch from, a tagged
// record file: the record's type and subtype and the caller's own memory that
// is written out or filled in. The list is singly linked; the nodes never own
// the memory they point at.
struct TaggedField
{
    quint8 type = 0;
    quint8 subtype = 0;
    void* data = nullptr;
    qint32 elementSize = 0;
    qint32 elementCount = 0;
    // Payload bytes copied in by the last read; 0 when no record fitted.
    qint32 bytesRead = 0;
    TaggedField* next = nullptr;

    // Bytes written out, and the most a read may copy in.
    qint64 capacity() const { return qint64(elementSize) * elementCount; }
};

// Allocates a node and links it behind `previous` when one is given; the
// caller keeps the first node as the head and frees the list with
// FreeTaggedFields.
TaggedField* AddTaggedField(TaggedField* previous, quint8 type, quint8 subtype, void* data, int elementSize,
                            int elementCount);

// Deletes every node of the list (never the memory the nodes point at).
void FreeTaggedFields(TaggedField* head);

// Owns a field list, so that callers never pair the allocation and the
// release by hand.
class TaggedFieldList
{
public:
    TaggedFieldList() = default;
    ~TaggedFieldList();

    TaggedFieldList(const TaggedFieldList&) = delete;
    TaggedFieldList& operator=(const TaggedFieldList&) = delete;

    TaggedField& add(quint8 type, quint8 subtype, void* data, int elementSize, int elementCount);

    // One record over a plain value or array of the caller's.
    template <typename T>
    TaggedField& add(quint8 type, quint8 subtype, T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "records hold raw bytes");
        return add(type, subtype, &value, int(sizeof(T)), 1);
    }

    TaggedField* head() const { return m_head; }

private:
    TaggedField* m_head = nullptr;
    TaggedField* m_tail = nullptr;
};
