#pragma once

#include "document/PipeRecord.h"

#include <QList>

#include <utility>

// The pipes of a network, as a list that knows when it changed: every
// access that may change it (any access through a non-const list, a read
// included) gives it a new change count. A path search kept with the count
// it was made at stays good while the count is the same, without a copy of
// the pipes to compare with: a kept copy would share the list, and the
// network's next change would then copy all of it.
//
// A change made later through a reference or an iterator taken before is
// not seen: an edit takes them anew.
class CPipeList
{
public:
    using List = QList<PipeRecord>;
    using value_type = PipeRecord;
    using iterator = List::iterator;
    using const_iterator = List::const_iterator;

    CPipeList() : m_changeCount(NextChangeCount()) {}
    CPipeList(const CPipeList& other) : m_pipes(other.m_pipes), m_changeCount(NextChangeCount()) {}
    CPipeList& operator=(const CPipeList& other) { return *this = other.m_pipes; }
    CPipeList& operator=(List pipes)
    {
        Changed();
        m_pipes = std::move(pipes);
        return *this;
    }

    // A number no other state of any pipe list in the program had, so that
    // a count kept for one network is never taken for another's.
    quint64 ChangeCount() const { return m_changeCount; }

    operator const List&() const { return m_pipes; }
    const List& All() const { return m_pipes; }

    qsizetype size() const { return m_pipes.size(); }
    qsizetype count() const { return m_pipes.size(); }
    bool isEmpty() const { return m_pipes.isEmpty(); }
    bool empty() const { return m_pipes.isEmpty(); }
    const PipeRecord& operator[](qsizetype index) const { return m_pipes[index]; }
    const PipeRecord& at(qsizetype index) const { return m_pipes.at(index); }
    PipeRecord value(qsizetype index) const { return m_pipes.value(index); }
    const PipeRecord* constData() const { return m_pipes.constData(); }
    const_iterator begin() const { return m_pipes.begin(); }
    const_iterator end() const { return m_pipes.end(); }
    const_iterator cbegin() const { return m_pipes.cbegin(); }
    const_iterator cend() const { return m_pipes.cend(); }
    const PipeRecord& front() const { return m_pipes.front(); }
    const PipeRecord& first() const { return m_pipes.first(); }
    const PipeRecord& back() const { return m_pipes.back(); }
    const PipeRecord& last() const { return m_pipes.last(); }

    PipeRecord& operator[](qsizetype index) { return Changed()[index]; }
    iterator begin() { return Changed().begin(); }
    iterator end() { return Changed().end(); }
    PipeRecord& front() { return Changed().front(); }
    PipeRecord& first() { return Changed().first(); }
    PipeRecord& back() { return Changed().back(); }
    PipeRecord& last() { return Changed().last(); }
    void append(PipeRecord pipe) { Changed().append(std::move(pipe)); }
    void push_back(PipeRecord pipe) { Changed().push_back(std::move(pipe)); }
    void prepend(PipeRecord pipe) { Changed().prepend(std::move(pipe)); }
    void removeAt(qsizetype index) { Changed().removeAt(index); }
    iterator erase(const_iterator first, const_iterator last) { return Changed().erase(first, last); }
    iterator erase(const_iterator position) { return Changed().erase(position); }
    template <typename Predicate>
    qsizetype removeIf(Predicate predicate)
    {
        return Changed().removeIf(predicate);
    }
    void clear() { Changed().clear(); }
    void reserve(qsizetype size) { m_pipes.reserve(size); }

private:
    static quint64 NextChangeCount();
    List& Changed()
    {
        m_changeCount = NextChangeCount();
        return m_pipes;
    }

    List m_pipes;
    quint64 m_changeCount;
};
