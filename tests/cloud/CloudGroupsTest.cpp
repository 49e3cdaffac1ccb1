// Groups against the test service: the throttled group list on a virtual
// clock, the list and invitation rules, and the group-management requests
// with the requests their replies lead to.

#include "CloudClientFixture.h"

#include "LocalizedStrings.h"
// Also shows QString values readably in failure messages.
#include "ScopedZoneAndLocale.h"
#include "VividodiPrefs.h"

#include <gtest/gtest.h>

namespace {

QString item(const QList<std::pair<QString, QString>>& elements)
{
    QString text = QStringLiteral("<item>");
    for (const auto& [tag, value] : elements)
        text += QStringLiteral("<%1>%2</%1>").arg(tag, value);
    return text + QStringLiteral("</item>");
}

QString group(const QString& id, const QString& name, const QString& backups = QStringLiteral("2"))
{
    return item({{"groupName", name}, {"group_id", id}, {"mid", "m" + id}, {"type", "team"}, {"memberCount", "3"},
                 {"groupDescription", "d"}, {"cDate", "2026-01-02"}, {"backup_count", backups}});
}

QStringList valuesOf(const QVariantList& dictionaries, const QString& key)
{
    QStringList values;
    for (const QVariant& entry : dictionaries)
        values << entry.toMap().value(key).toString();
    return values;
}

} // namespace

class CloudGroupsTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        // The client's clock follows the virtual clock.
        m_client->setAbsoluteTimeSource([this] { return kTestRequestTime + m_app->clock().now(); });
        m_client->saveCVCtoken(m_service->issueToken(QStringLiteral("user@example.com")));
    }

    // Answers every service with a success echoing nothing, unless a test
    // gives its own answer.
    void answerSuccess(const QString& service, const QList<std::pair<QString, QString>>& elements = {})
    {
        CloudTestReply reply = CloudTestReply::success(service);
        for (const auto& [tag, value] : elements)
            reply.element(tag, value);
        m_service->setReply(service, reply);
    }

    QStringList services() const
    {
        QStringList names;
        for (const CloudTestRequest& request : m_service->requests())
            names << request.service;
        return names;
    }

    // Waits until the action arrives; its object.
    QVariant waitForAction(const QString& name)
    {
        QVariant object;
        const bool arrived = waitFor([&] {
            for (const auto& [action, value] : m_actions.actions) {
                if (action == name) {
                    object = value;
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(arrived) << name.toStdString();
        return object;
    }
};

TEST_F(CloudGroupsTest, GroupListIsThrottledToOneRequestIn15Seconds)
{
    answerSuccess(QStringLiteral("listGroups/"));
    m_client->userGroupsList();
    ASSERT_TRUE(m_service->waitForRequestCount(1));
    const CloudTestRequest first = m_service->requests().first();
    EXPECT_EQ(first.service, QStringLiteral("listGroups/"));
    EXPECT_TRUE(first.signatureValid);
    EXPECT_TRUE(first.elements.size() >= 1 && first.elements.first().first == QLatin1String("session_token"));
    EXPECT_DOUBLE_EQ(m_client->lastGroupFetchTime(), kTestRequestTime);

    const struct {
        const char* name;
        double advance;
        bool reset;
        int expectedRequests;
    } steps[] = {
        {"10 s later: refused", 10, false, 1},
        {"exactly 15.0 s after the request: still refused", 5, false, 1},
        {"just over 15 s: sent", 0.25, false, 2},
        {"at once after a reset: sent", 0, true, 3},
        {"at once again: refused", 0, false, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        m_app->clock().advance(step.advance);
        if (step.reset)
            m_client->resetGroupFetchTime();
        m_client->userGroupsList();
        ASSERT_TRUE(m_service->waitForRequestCount(step.expectedRequests));
        QTest::qWait(30);
        EXPECT_EQ(m_service->requests().size(), step.expectedRequests);
    }
}

TEST_F(CloudGroupsTest, WithoutATokenNothingIsSentAndTheThrottleStays)
{
    m_client->setLastGroupFetchTime(12.5);
    m_client->saveCVCtoken(QString());
    m_client->userGroupsList();
    QTest::qWait(50);
    EXPECT_TRUE(m_service->requests().isEmpty());
    EXPECT_DOUBLE_EQ(m_client->lastGroupFetchTime(), 12.5);
}

TEST_F(CloudGroupsTest, GroupListKeepsValidGroupsOnceSortedByNumber)
{
    const QString groups = group("7", "Team 10") + group("0", "Zero") + group("-3", "Negative") + group("abc", "Not a number")
        + group("8", "NONE") + group("9", "") + group("7", "Team 10 again") + group("12", "Team 9", "")
        + group("3", "Crew &amp; Cast");
    answerSuccess(QStringLiteral("listGroups/"), {{"groups", groups}});
    m_client->userGroupsList();
    const QVariantList list = waitForAction(QStringLiteral("gotUserGroupsList")).toList();
    EXPECT_EQ(valuesOf(list, QStringLiteral("groupName")),
              (QStringList{"Crew &amp; Cast", "Team 9", "Team 10"}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("group_id")), (QStringList{"3", "12", "7"}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("backup_count")), (QStringList{"2", "?", "2"}));
    EXPECT_EQ(list.value(2).toMap().value(QStringLiteral("mid")).toString(), QStringLiteral("m7"));
    EXPECT_EQ(m_client->groupsArray(), list);

    // A failure keeps the list it had.
    m_service->failNext(QStringLiteral("listGroups/"), 1000, QStringLiteral("busy"));
    m_client->resetGroupFetchTime();
    m_client->userGroupsList();
    ASSERT_TRUE(waitFor([this] { return m_service->requests().size() == 2 && m_app->progressClosed > 0; }));
    EXPECT_EQ(m_client->groupsArray(), list);
}

// A redeemed invitation code answers the invitations still waiting; the
// group list follows at once.
TEST_F(CloudGroupsTest, RedeemedCodeStoresInvitationsAndFetchesTheGroups)
{
    const QString shares = item({{"code", "ABC"}, {"origin", ""}, {"groupName", "Unit"}, {"groupDescription", ""},
                                 {"inviterName", "Lund, Maja"}, {"inviterEmail", "maja@example.com"}})
        + item({{"code", ""}, {"groupName", "skipped"}})
        + item({{"code", "DEF"}, {"origin", "web"}, {"groupName", "Second"}, {"groupDescription", "More"},
                {"inviterNameFirst", "Unknown"}, {"inviterEmail", "ola@example.com"}})
        + item({{"code", "GHI"}, {"inviterName", "No Comma"}, {"inviterEmail", ""}});
    answerSuccess(QStringLiteral("joinGroupByCode/"), {{"cloudshares", shares}});
    answerSuccess(QStringLiteral("listGroups/"));
    m_client->setLastGroupFetchTime(kTestRequestTime);
    m_client->redeemGroupInviteCode(QStringLiteral("A&B"));
    ASSERT_TRUE(m_service->waitForRequestCount(2));
    EXPECT_EQ(services(), (QStringList{"joinGroupByCode/", "listGroups/"}));
    const CloudTestRequest request = m_service->requests().first();
    EXPECT_EQ(request.element(QStringLiteral("code")), QStringLiteral("A&amp;B"));
    EXPECT_TRUE(request.signatureValid);
    EXPECT_TRUE(m_actions.names().contains(QStringLiteral("gotGroupInvitesCount")));

    const QVariantList invites = m_client->groupInvitesArray();
    ASSERT_EQ(invites.size(), 3);
    EXPECT_EQ(valuesOf(invites, QStringLiteral("code")), (QStringList{"ABC", "DEF", "GHI"}));
    EXPECT_EQ(valuesOf(invites, QStringLiteral("origin")), (QStringList{" ", "web", " "}));
    EXPECT_EQ(valuesOf(invites, QStringLiteral("groupDescription")), (QStringList{" ", "More", " "}));
    EXPECT_EQ(valuesOf(invites, QStringLiteral("inviterName")), (QStringList{"Maja Lund", "ola@example.com", ""}));
    EXPECT_EQ(valuesOf(invites, QStringLiteral("inviterEmail")), (QStringList{"maja@example.com", "ola@example.com", " "}));
}

TEST_F(CloudGroupsTest, RefusedInvitationCodeStillReadsTheInvitationsAndTellsTheReceiver)
{
    m_service->failNext(QStringLiteral("joinGroupByCode/"), 1502, QStringLiteral("gone"));
    answerSuccess(QStringLiteral("joinGroupByCode/"));
    m_client->redeemGroupInviteCode(QStringLiteral("OLD"));
    const QVariantMap alert = waitForAction(QStringLiteral("showGroupsAlert")).toMap();
    EXPECT_EQ(alert.value(QStringLiteral("message")).toString(), NSLocalizedString(QStringLiteral("RERizivGroupNoLongerExists")));
    EXPECT_EQ(m_actions.names(), (QStringList{"gotGroupInvitesCount", "showGroupsAlert"}));
    EXPECT_TRUE(m_client->groupInvitesArray().isEmpty());
    EXPECT_EQ(services(), QStringList{"joinGroupByCode/"});
}

// The member e-mails travel as the reference of the creation and come back
// with its reply; then they are added to the new group in Base64 of UTF-16.
TEST_F(CloudGroupsTest, GroupCreatedWithMembersIsFollowedByTheirInvitation)
{
    m_service->addOperation({QStringLiteral("createGroup/"), CloudTestService::TokenRule::Required,
                             [](const CloudTestRequest& request, CloudTestService&) {
                                 return CloudTestReply::success(QStringLiteral("createGroup/"))
                                     .element(QStringLiteral("groupID"), QStringLiteral("42"))
                                     .element(QStringLiteral("ref"), request.element(QStringLiteral("ref")));
                             }});
    answerSuccess(QStringLiteral("addToGroup/"));
    answerSuccess(QStringLiteral("listGroups/"));
    const QString emails = QStringLiteral("ana@example.com, bo@example.com");
    m_client->createUserGroupWithNameDescriptionMemberEmails(QStringLiteral("Grip & Electric"), QStringLiteral("Day <2>"), emails);
    ASSERT_TRUE(m_service->waitForRequestCount(3));
    // The list is fetched again once the reply of the addition comes too.
    ASSERT_TRUE(waitFor([this] { return m_service->requests().size() == 4; }));
    // The list and the addition go out together and may arrive in either order.
    QStringList sent = services();
    EXPECT_EQ(sent.takeFirst(), QStringLiteral("createGroup/"));
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"addToGroup/", "listGroups/", "listGroups/"}));

    const CloudTestRequest create = m_service->requests().at(0);
    EXPECT_TRUE(create.signatureValid);
    EXPECT_EQ(create.element(QStringLiteral("groupName")), QStringLiteral("Grip &amp; Electric"));
    EXPECT_EQ(create.element(QStringLiteral("groupDescription")), QStringLiteral("Day &lt;2&gt;"));
    EXPECT_EQ(create.element(QStringLiteral("ref")), emails);

    const QList<CloudTestRequest> adds = m_service->requestsFor(QStringLiteral("addToGroup/"));
    ASSERT_EQ(adds.size(), 1);
    const CloudTestRequest add = adds.first();
    EXPECT_TRUE(add.signatureValid);
    EXPECT_EQ(add.element(QStringLiteral("gid")), QStringLiteral("42"));
    const QByteArray decoded = QByteArray::fromBase64(add.element(QStringLiteral("emails")).toLatin1());
    ASSERT_GE(decoded.size(), 2);
    EXPECT_EQ(decoded.left(2), QByteArray("\xFF\xFE"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(decoded.constData() + 2), (decoded.size() - 2) / 2), emails);
}

TEST_F(CloudGroupsTest, MemberListAndTheRequestsThatRefreshIt)
{
    const QString members = item({{"Name", "Berg, Ana"}, {"Email", "ana@example.com"}, {"JoinDate", "2026-02-01"},
                                  {"Role", "admin"}, {"uid", "u1"}, {"mid", "11"}})
        + item({{"NameFirst", "Bo"}, {"Email", "bo@example.com"}, {"Role", "invitation"}, {"mid", "12"}})
        + item({{"mid", "13"}});
    answerSuccess(QStringLiteral("detailGroup/"), {{"group", "<group_id>5</group_id>"}, {"members", members}});
    answerSuccess(QStringLiteral("editGroupRole/"), {{"gid", "5"}});
    answerSuccess(QStringLiteral("removeFromGroup/"), {{"gid", "5"}});

    m_client->changeRoleToForMemberMapIDInGroupWithID(QStringLiteral("admin"), QStringLiteral("12"), QStringLiteral("5"));
    const QVariantList list = waitForAction(QStringLiteral("gotGroupMembersList")).toList();
    EXPECT_EQ(services(), (QStringList{"editGroupRole/", "detailGroup/"}));
    const CloudTestRequest change = m_service->requests().first();
    EXPECT_EQ(change.dataValues(), (QStringList{"5", "12", "admin"}));
    EXPECT_TRUE(change.signatureValid);
    EXPECT_EQ(m_service->requests().at(1).element(QStringLiteral("gid")), QStringLiteral("5"));

    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(valuesOf(list, QStringLiteral("Name")), (QStringList{"Ana Berg", "Bo", " "}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("Email")), (QStringList{"ana@example.com", "bo@example.com", " "}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("Role")), (QStringList{"admin", "invited", "member"}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("JoinDate")), (QStringList{"2026-02-01", " ", " "}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("uid")), (QStringList{"u1", " ", " "}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("mid")), (QStringList{"11", "12", "13"}));
    EXPECT_EQ(valuesOf(list, QStringLiteral("group_id")), (QStringList{"5", "5", "5"}));

    m_actions.actions.clear();
    m_client->removeMemberWithMapIDFromGroupWithID(QStringLiteral("13"), QStringLiteral("5"));
    waitForAction(QStringLiteral("gotGroupMembersList"));
    EXPECT_EQ(services(), (QStringList{"editGroupRole/", "detailGroup/", "removeFromGroup/", "detailGroup/"}));
    EXPECT_EQ(m_service->requests().at(2).dataValues(), (QStringList{"5", "13"}));
}

// Each remaining request: its elements in order, signed; nothing goes out
// without the values it needs.
TEST_F(CloudGroupsTest, ManagementRequestsAndTheirRequiredValues)
{
    for (const char* service : {"joinGroupByCodeResend/", "editGroup/", "deleteGroup/"})
        answerSuccess(QLatin1String(service));
    answerSuccess(QStringLiteral("listGroups/"));
    m_client->resendGroupInviteCodeForMapID(QString());
    m_client->editUserGroupWithIDNameDescription(QString(), QStringLiteral("n"), QStringLiteral("d"));
    m_client->deleteUserGroupWithID(QString());
    m_client->getMembersOfGroupWithID(QString());
    m_client->addMemberEmailsToGroupWithID(QStringLiteral("a@b.c"), QString());
    m_client->createUserGroupWithNameDescriptionMemberEmails(QString(), QStringLiteral("d"), QString());
    m_client->changeRoleToForMemberMapIDInGroupWithID(QString(), QStringLiteral("1"), QStringLiteral("2"));
    m_client->removeMemberWithMapIDFromGroupWithID(QStringLiteral("1"), QString());
    m_client->redeemGroupInviteCode(QString());
    QTest::qWait(50);
    ASSERT_TRUE(m_service->requests().isEmpty());

    m_client->resendGroupInviteCodeForMapID(QStringLiteral("77"));
    ASSERT_TRUE(m_service->waitForRequestCount(1));
    m_client->editUserGroupWithIDNameDescription(QStringLiteral("5"), QStringLiteral("A & B"), QString());
    ASSERT_TRUE(m_service->waitForRequestCount(3)); // the edit, then the group list
    m_client->deleteUserGroupWithID(QStringLiteral("5"));
    ASSERT_TRUE(m_service->waitForRequestCount(4));
    const QList<CloudTestRequest> requests = m_service->requests();
    EXPECT_EQ(services(), (QStringList{"joinGroupByCodeResend/", "editGroup/", "listGroups/", "deleteGroup/"}));
    EXPECT_EQ(requests.at(0).elements.first(), std::make_pair(QStringLiteral("mid"), QStringLiteral("77")));
    EXPECT_EQ(requests.at(1).dataValues(), (QStringList{"5", "A &amp; B", ""}));
    EXPECT_EQ(requests.at(3).dataValues(), QStringList{"5"});
    for (const CloudTestRequest& request : requests)
        EXPECT_TRUE(request.signatureValid) << request.service.toStdString();
}
