#include "platform/text/AccessRights.h"

#include <QtEndian>

#include <cstddef>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace tw::text {

namespace {

constexpr qsizetype kEntrySize = sizeof(posix_acl_xattr_entry);
constexpr quint16 kEveryRight = S_IRWXO;

quint16 tagAt(const QByteArray& list, qsizetype at)
{
    return qFromLittleEndian<quint16>(list.constData() + at + offsetof(posix_acl_xattr_entry, e_tag));
}

quint16 rightsAt(const QByteArray& list, qsizetype at)
{
    return qFromLittleEndian<quint16>(list.constData() + at + offsetof(posix_acl_xattr_entry, e_perm)) & kEveryRight;
}

quint32 idAt(const QByteArray& list, qsizetype at)
{
    return qFromLittleEndian<quint32>(list.constData() + at + offsetof(posix_acl_xattr_entry, e_id));
}

// Each entry's place in `list`, handed to `visit` with its tag.
template <typename Visit> void forEachEntry(const QByteArray& list, Visit visit)
{
    for (qsizetype at = sizeof(posix_acl_xattr_header); at + kEntrySize <= list.size(); at += kEntrySize)
        visit(tagAt(list, at), at);
}

void setRights(QByteArray& list, quint16 tag, quint16 rights)
{
    forEachEntry(list, [&](quint16 found, qsizetype at) {
        if (found == tag)
            qToLittleEndian<quint16>(rights, list.data() + at + offsetof(posix_acl_xattr_entry, e_perm));
    });
}

}

AccessRights AccessRights::AfterGroupChange(gid_t oldGroup, gid_t newGroup) const
{
    std::optional<quint16> mask;
    quint16 group = (m_mode >> 3) & kEveryRight;
    quint16 others = m_mode & kEveryRight;
    std::optional<quint16> oldGroupNamed;
    std::optional<quint16> newGroupNamed;
    // What a member of each group the list names, bar the old group and the
    // new one, may do at least.
    quint16 otherNamedGroups = kEveryRight;
    // The kernel asks the list only while the mode's group bits (its mask)
    // grant something: else the mode alone decides, the users and groups
    // the list names counted among the others.
    const QByteArray consulted = (m_mode & S_IRWXG) != 0 ? m_list : QByteArray();
    forEachEntry(consulted, [&](quint16 tag, qsizetype at) {
        const quint16 rights = rightsAt(consulted, at);
        if (tag == ACL_MASK)
            mask = rights;
        else if (tag == ACL_GROUP_OBJ)
            group = rights;
        else if (tag == ACL_OTHER)
            others = rights;
        else if (tag == ACL_GROUP && idAt(consulted, at) == oldGroup)
            oldGroupNamed = rights;
        else if (tag == ACL_GROUP && idAt(consulted, at) == newGroup)
            newGroupNamed = rights;
        else if (tag == ACL_GROUP)
            otherNamedGroups &= rights;
    });
    const quint16 masked = mask.value_or(kEveryRight);
    const quint16 oldGroupRights = group & masked;
    // A member of the old group whom no entry the list names matches is one
    // of the others now.
    const quint16 newOthers = oldGroupNamed ? others : others & oldGroupRights;
    // A member of the new group had what its own entry gave, where the list
    // names it. Else they were one of the others, or matched the old group
    // or another group the list names, which they may be in too: the new
    // group's entry grants no more than the least of those.
    const quint16 newGroupRights = newGroupNamed ? *newGroupNamed & masked
                                                 : others & oldGroupRights & (otherNamedGroups & masked);
    QByteArray list = m_list;
    setRights(list, ACL_GROUP_OBJ, newGroupRights);
    setRights(list, ACL_OTHER, newOthers);
    // With a mask the mode's group bits are the mask's, which stays: the
    // users and groups the list names keep their entries.
    const mode_t groupBits = mask ? (m_mode & S_IRWXG) : mode_t(newGroupRights) << 3;
    // A program that ran as the old group, or as its owner for the old
    // group's members, must not run so for the new one: the set-user-ID and
    // set-group-ID bits go, as the kernel drops them on a change of group.
    const mode_t mode = (m_mode & ~mode_t(S_ISUID | S_ISGID | S_IRWXG | S_IRWXO)) | groupBits | newOthers;
    return AccessRights(mode, std::move(list));
}

}
