#pragma once

#include <QByteArray>

#include <sys/types.h>
#include <utility>

namespace tw::text {

// What a file lets each user do: its mode and its access control list, as
// the kernel keeps the list ("system.posix_acl_access"; empty for a file
// that has none).
//
// The kernel decides for a user who is neither the owner nor named by a
// user entry by the group entries (the file's group and each group the
// list names) that match one of the user's groups: the request is granted
// when one matching entry, masked, grants all of it, and refused when some
// entry matched but none does. Only a user whom no group entry matches
// gets the rights for others. The list counts only while the mode's group
// bits (its mask) grant something: else the mode alone decides, as for a
// file without a list.
class AccessRights
{
public:
    AccessRights(mode_t mode, QByteArray list) : m_mode(mode), m_list(std::move(list)) {}

    mode_t Mode() const { return m_mode; }
    const QByteArray& List() const { return m_list; }

    // The rights for the same file once its group is `newGroup` in place of
    // `oldGroup`, narrowed so that no user, whatever groups they are in, may
    // do more with it than now: the members of the old group become others,
    // the members of the new one gain its entry. The owner's rights and
    // every named entry and the mask stay as they are; the set-user-ID and
    // set-group-ID bits go.
    AccessRights AfterGroupChange(gid_t oldGroup, gid_t newGroup) const;

private:
    mode_t m_mode;
    QByteArray m_list;
};

}
