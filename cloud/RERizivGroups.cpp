// Groups of the cloud account: the list the import sheet offers backups of,
// the invitations a sign-in reply carries, and the requests that manage
// groups and their members (no window of the application offers those; the
// client keeps them complete against the service).
//
// The group list is throttled: one request in 15 seconds at most, counted
// from the moment the request goes out, so a reply that never comes keeps
// the throttle closed for those 15 seconds only.

#include "RERiziv.h"

#include "Log.h"
#include "VellServerSession.h"
#include "VellUtilsText.h"
#include "VividodiPrefs.h"

namespace {

QString tagged(const QString& tag, const QString& text)
{
    return VellServerSession::taggedDataFromStr(tag, text);
}

QString orSpace(const QString& text)
{
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

const QString kGroupListService = QStringLiteral("listGroups/");

} // namespace

void RERiziv::registerGroupReplyHandlers()
{
    setOperation(QStringLiteral("userGroupsList"), [this](const QVariant&) { userGroupsList(); });
    setReplyHandler(QStringLiteral("userGroupsListResponse"), [this](const CloudReply& reply) { userGroupsListResponse(reply); });
    setReplyHandler(QStringLiteral("saveGroupInvitesFromDataStr"),
                    [this](const CloudReply& reply) { saveGroupInvitesFromDataStr(reply.inner); });
    setReplyHandler(QStringLiteral("createUserGroupResponse"), [this](const CloudReply& reply) { createUserGroupResponse(reply); });
    setReplyHandler(QStringLiteral("redeemGroupInviteCodeResponse"),
                    [this](const CloudReply& reply) { redeemGroupInviteCodeResponse(reply); });
    setReplyHandler(QStringLiteral("changeRoleForMemberInGroupResponse"),
                    [this](const CloudReply& reply) { changeRoleForMemberInGroupResponse(reply); });
    setReplyHandler(QStringLiteral("removeMemberFromGroupResponse"),
                    [this](const CloudReply& reply) { removeMemberFromGroupResponse(reply); });
    setReplyHandler(QStringLiteral("getMembersOfGroupResponse"),
                    [this](const CloudReply& reply) { getMembersOfGroupResponse(reply); });
    // Replies after which only the group list is fetched again.
    for (const char* name : {"addMemberEmailsToGroupResponse", "editUserGroupResponse"}) {
        setReplyHandler(QString::fromLatin1(name), [this](const CloudReply&) {
            resetGroupFetchTime();
            userGroupsList();
        });
    }
    for (const char* name : {"resendGroupInviteCodeResponse", "deleteUserGroupResponse"})
        setReplyHandler(QString::fromLatin1(name), [](const CloudReply&) {});
}

// ---- The group list ------------------------------------------------------------------

void RERiziv::userGroupsList()
{
    const QString token = prefs() ? prefs()->cvcToken() : QString();
    if (token.isEmpty()) {
        logIfEnabled(QStringLiteral("Fetch Groups - no valid token; not logged in yet"));
        return;
    }
    const double now = currentAbsoluteTime();
    if (!(now - m_lastGroupFetchTime > kGroupFetchInterval)) {
        logIfEnabled(QStringLiteral("Fetch Groups - too soon since last request"));
        return;
    }
    m_lastGroupFetchTime = now;
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(QString(), QString(), QString(), kGroupListService, QString());
}

QVariantList RERiziv::groupsFromReplyText(const QString& inner)
{
    static const char* const kKeys[] = {"groupName", "group_id", "mid", "type", "memberCount", "groupDescription", "cDate",
                                        "backup_count"};
    QVariantList groups;
    QStringList seenIDs;
    for (const QString& item : itemsOfReplyElement(tagged(QStringLiteral("groups"), inner))) {
        QVariantMap group;
        for (const char* key : kKeys)
            group.insert(QLatin1String(key), tagged(QLatin1String(key), item));
        const QString groupID = group.value(QStringLiteral("group_id")).toString();
        const QString name = group.value(QStringLiteral("groupName")).toString();
        if (VellUtils::integerValue(groupID) <= 0 || name.isEmpty() || name == QLatin1String("NONE") || seenIDs.contains(groupID))
            continue;
        seenIDs << groupID;
        if (group.value(QStringLiteral("backup_count")).toString().isEmpty())
            group.insert(QStringLiteral("backup_count"), QStringLiteral("?"));
        groups << group;
    }
    VellUtils::sortDictArrayByKeyAscending(groups, QStringLiteral("groupName"), true);
    return groups;
}

void RERiziv::userGroupsListResponse(const CloudReply& reply)
{
    m_groupsArray = groupsFromReplyText(reply.inner);
    sendAction(QStringLiteral("gotUserGroupsList"), m_groupsArray);
}

// ---- Invitations ---------------------------------------------------------------------

QVariantList RERiziv::groupInvitesFromReplyText(const QString& inner)
{
    const QString shares = tagged(QStringLiteral("cloudshares"), inner);
    if (shares.isEmpty())
        return {};
    QVariantList invites;
    for (const QString& item : itemsOfReplyElement(shares)) {
        const QString code = tagged(QStringLiteral("code"), item);
        if (item.isEmpty() || code.isEmpty())
            continue;
        const QString email = tagged(QStringLiteral("inviterEmail"), item);
        invites << QVariantMap{
            {QStringLiteral("code"), code},
            {QStringLiteral("origin"), orSpace(tagged(QStringLiteral("origin"), item))},
            {QStringLiteral("groupName"), orSpace(tagged(QStringLiteral("groupName"), item))},
            {QStringLiteral("groupDescription"), orSpace(tagged(QStringLiteral("groupDescription"), item))},
            {QStringLiteral("inviterName"),
             guiStringForUserNameFirstLastEmail(tagged(QStringLiteral("inviterName"), item),
                                                tagged(QStringLiteral("inviterNameFirst"), item),
                                                tagged(QStringLiteral("inviterNameLast"), item), email)},
            {QStringLiteral("inviterEmail"), orSpace(email)},
        };
    }
    return invites;
}

void RERiziv::saveGroupInvitesFromDataStr(const QString& text)
{
    m_groupInvitesArray = groupInvitesFromReplyText(text);
    sendAction(QStringLiteral("gotGroupInvitesCount"), QVariant());
}

// ---- Group management requests -----------------------------------------------------------

QString RERiziv::base64OfUTF16Text(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar unit : text) {
        const char16_t value = unit.unicode();
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>(value >> 8));
    }
    return QString::fromLatin1(bytes.toBase64());
}

void RERiziv::createUserGroupWithNameDescriptionMemberEmails(const QString& name, const QString& description,
                                                             const QString& memberEmails)
{
    if (name.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("createGroup/"),
                        {{QStringLiteral("groupName"), xmlEscapedString(name)},
                         {QStringLiteral("groupDescription"), xmlEscapedString(description)}},
                        QString(), memberEmails);
}

void RERiziv::addMemberEmailsToGroupWithID(const QString& emails, const QString& groupID)
{
    if (groupID.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("addToGroup/"), {{QStringLiteral("gid"), xmlEscapedString(groupID)},
                                                        {QStringLiteral("emails"), base64OfUTF16Text(emails)}});
}

void RERiziv::redeemGroupInviteCode(const QString& code)
{
    if (code.isEmpty())
        return;
    sendOneElementRequest(QStringLiteral("joinGroupByCode/"), QStringLiteral("code"), code);
}

void RERiziv::resendGroupInviteCodeForMapID(const QString& mapID)
{
    if (mapID.isEmpty())
        return;
    sendOneElementRequest(QStringLiteral("joinGroupByCodeResend/"), QStringLiteral("mid"), mapID);
}

void RERiziv::changeRoleToForMemberMapIDInGroupWithID(const QString& role, const QString& mapID, const QString& groupID)
{
    if (role.isEmpty() || mapID.isEmpty() || groupID.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("editGroupRole/"), {{QStringLiteral("gid"), xmlEscapedString(groupID)},
                                                           {QStringLiteral("mid"), xmlEscapedString(mapID)},
                                                           {QStringLiteral("role"), xmlEscapedString(role)}});
}

void RERiziv::removeMemberWithMapIDFromGroupWithID(const QString& mapID, const QString& groupID)
{
    if (mapID.isEmpty() || groupID.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("removeFromGroup/"), {{QStringLiteral("gid"), xmlEscapedString(groupID)},
                                                             {QStringLiteral("mid"), xmlEscapedString(mapID)}});
}

void RERiziv::editUserGroupWithIDNameDescription(const QString& groupID, const QString& name, const QString& description)
{
    if (groupID.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("editGroup/"), {{QStringLiteral("gid"), xmlEscapedString(groupID)},
                                                       {QStringLiteral("groupName"), xmlEscapedString(name)},
                                                       {QStringLiteral("groupDescription"), xmlEscapedString(description)}});
}

void RERiziv::deleteUserGroupWithID(const QString& groupID)
{
    if (groupID.isEmpty())
        return;
    sendOneElementRequest(QStringLiteral("deleteGroup/"), QStringLiteral("gid"), groupID);
}

void RERiziv::getMembersOfGroupWithID(const QString& groupID)
{
    if (groupID.isEmpty())
        return;
    sendOneElementRequest(QStringLiteral("detailGroup/"), QStringLiteral("gid"), groupID);
}

// ---- Group management replies -------------------------------------------------------------

void RERiziv::createUserGroupResponse(const CloudReply& reply)
{
    const QString groupID = reply.element(QStringLiteral("groupID"));
    // The member e-mails went out as the request's reference and come back
    // escaped as every reply text does.
    const QString emails = stringByDecodingHTMLEntitiesInString(reply.ref);
    resetGroupFetchTime();
    userGroupsList();
    if (!emails.isEmpty())
        addMemberEmailsToGroupWithID(emails, groupID);
}

void RERiziv::redeemGroupInviteCodeResponse(const CloudReply& reply)
{
    saveGroupInvitesFromDataStr(reply.inner);
    resetGroupFetchTime();
    userGroupsList();
}

void RERiziv::changeRoleForMemberInGroupResponse(const CloudReply& reply)
{
    getMembersOfGroupWithID(reply.element(QStringLiteral("gid")));
}

void RERiziv::removeMemberFromGroupResponse(const CloudReply& reply)
{
    getMembersOfGroupWithID(reply.element(QStringLiteral("gid")));
}

QVariantList RERiziv::groupMembersFromReplyText(const QString& inner)
{
    const QString groupID = tagged(QStringLiteral("group_id"), tagged(QStringLiteral("group"), inner));
    QVariantList members;
    for (const QString& item : itemsOfReplyElement(tagged(QStringLiteral("members"), inner))) {
        const QString email = tagged(QStringLiteral("Email"), item);
        QString role = tagged(QStringLiteral("Role"), item);
        if (role.isEmpty())
            role = QStringLiteral("member");
        else if (role == QLatin1String("invitation"))
            role = QStringLiteral("invited");
        members << QVariantMap{
            {QStringLiteral("Name"),
             orSpace(guiStringForUserNameFirstLastEmail(tagged(QStringLiteral("Name"), item), tagged(QStringLiteral("NameFirst"), item),
                                                        tagged(QStringLiteral("NameLast"), item), email))},
            {QStringLiteral("Email"), orSpace(email)},
            {QStringLiteral("JoinDate"), orSpace(tagged(QStringLiteral("JoinDate"), item))},
            {QStringLiteral("Role"), role},
            {QStringLiteral("group_id"), groupID},
            {QStringLiteral("uid"), orSpace(tagged(QStringLiteral("uid"), item))},
            {QStringLiteral("mid"), tagged(QStringLiteral("mid"), item)},
        };
    }
    return members;
}

void RERiziv::getMembersOfGroupResponse(const CloudReply& reply)
{
    sendAction(QStringLiteral("gotGroupMembersList"), groupMembersFromReplyText(reply.inner));
}
