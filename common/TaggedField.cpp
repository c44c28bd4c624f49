/*
 * Builds and frees the linked list of field descriptions; nodes join at the tail, so list order is
 * the order of the calls.
 */
#include "common/TaggedField.h"

TaggedField* AddTaggedField(TaggedField* previous, quint8 type, quint8 subtype, void* data, int elementSize,
                            int elementCount)
{
    auto* field = new TaggedField;
    field->type = type;
    field->subtype = subtype;
    field->data = data;
    field->elementSize = elementSize;
    field->elementCount = elementCount;
    // The link is overwritten, so `previous` must be the last node or those behind it are lost.
    if (previous)
        previous->next = field;
    return field;
}

void FreeTaggedFields(TaggedField* head)
{
    while (head) {
        // The link is read first because the delete ends the node's life.
        TaggedField* next = head->next;
        delete head;
        head = next;
    }
}

TaggedFieldList::~TaggedFieldList()
{
    FreeTaggedFields(m_head);
}

TaggedField& TaggedFieldList::add(quint8 type, quint8 subtype, void* data, int elementSize, int elementCount)
{
    m_tail = AddTaggedField(m_tail, type, subtype, data, elementSize, elementCount);
    if (!m_head)
        m_head = m_tail;
    return *m_tail;
}
