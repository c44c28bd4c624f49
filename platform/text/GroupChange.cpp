/*
 * Keeps one callback for the whole process and turns group numbers into names.
 */
#include "platform/text/GroupChange.h"

#include <grp.h>
#include <utility>

namespace tw::text {

namespace {

// Made at first use, so it exists even when set during static initialisation.
GroupChangeNotice& notice()
{
    static GroupChangeNotice installed;
    return installed;
}

}

void SetGroupChangeNotice(GroupChangeNotice given)
{
    notice() = std::move(given);
}

void NoteGroupChange(const GroupChange& change)
{
    if (notice())
        notice()(change);
}

QByteArray GroupName(gid_t group)
{
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    // An entry too long for the buffer fails too and yields the number.
    if (::getgrgid_r(group, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return QByteArray::number(group);
    return QByteArray(found->gr_name);
}

}
