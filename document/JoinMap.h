#pragma once

#include "document/LayoutPoint.h"

#include <map>

// The joins of a pipe network by their 16-bit id. Kept in ascending id order,
// which is the order the job file lists them in.
class CJoinMap
{
public:
    using Map = std::map<qint16, CLayoutPoint>;

    bool Lookup(qint16 id, CLayoutPoint& point) const
    {
        const auto found = m_joins.find(id);
        if (found == m_joins.end())
            return false;
        point = found->second;
        return true;
    }
    // The join's point, inserted when missing.
    CLayoutPoint& operator[](qint16 id) { return m_joins[id]; }
    bool RemoveKey(qint16 id) { return m_joins.erase(id) > 0; }
    void RemoveAll() { m_joins.clear(); }
    bool IsEmpty() const { return m_joins.empty(); }
    int GetCount() const { return int(m_joins.size()); }

    Map::const_iterator begin() const { return m_joins.begin(); }
    Map::const_iterator end() const { return m_joins.end(); }

private:
    Map m_joins;
};
