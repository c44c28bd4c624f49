#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace tw::text {

// A save of the user's own file whose group they are not in (one that
// `sudo cp` left with root's group and then gave to the user): the new file
// cannot be given that group and keeps the one it was made with, its
// rights narrowed so that nobody may do more with it than before (see
// AccessRights). The user is told, since members of the old group lose
// what that group could do with it.
struct GroupChange
{
    // The file saved, as its save named it.
    QString path;
    gid_t oldGroup = 0;
    gid_t newGroup = 0;
};

// Who is told of each save that changed its file's group, on the thread
// that saved; nobody while none is set. A program sets it before its first
// save.
using GroupChangeNotice = std::function<void(const GroupChange&)>;
void SetGroupChangeNotice(GroupChangeNotice notice);
void NoteGroupChange(const GroupChange& change);

// The group's name as the system knows it, else its number.
QByteArray GroupName(gid_t group);

}
