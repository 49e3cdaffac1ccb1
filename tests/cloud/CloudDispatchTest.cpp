// Replies: the signature test, the token expiry, and both dispatch tables
// run through the client's dispatcher with a handler recorded under every
// name the tables use.

#include "CloudClientFixture.h"

#include "CloudReplyDispatch.h"
#include "LocalizedStrings.h"
#include "LogCapture.h"
#include "VividodiPrefs.h"

#include <gtest/gtest.h>

namespace {

const QStringList kHandlerNames = {
    "logoutDoneWithRef", "signupResponse", "signupActivationMailResponse", "requestNewPasswordResponse",
    "sendPasswordSecurityAnswerResponse", "loginResponse", "gotoURLstr", "fetchShareCodeForWorkspaceResponse",
    "downloadAllWorkspacesResponse", "uploadWorkspaceFileResponse", "downloadWorkspaceResponse",
    "deleteWorkspacesResponse", "createUserGroupResponse", "editUserGroupResponse", "deleteUserGroupResponse",
    "userGroupsListResponse", "getMembersOfGroupResponse", "addMemberEmailsToGroupResponse",
    "redeemGroupInviteCodeResponse", "resendGroupInviteCodeResponse", "changeRoleForMemberInGroupResponse",
    "removeMemberFromGroupResponse", "uploadUserDataBackupBOMresponse", "uploadUserDataBackupResponse",
    "userDataBackupsListResponse", "uploadUserDataForRepairResponse", "sendSharedDataResponse",
    "downloadSharedDataResponse", "upsyncQueryLogResponse", "showAccountActivationAlert", "promptForPasswordReset",
    "loginTokenError", "upsyncQueryLog", "saveGroupInvitesFromDataStr", "clearWorkspaceDownloadMetaData",
};

QString signedFailure(const QString& method, qint64 number, const QString& message = QString(),
                      const QString& code = QString())
{
    CloudTestReply reply = CloudTestReply::failure(method, number, message);
    if (!code.isNull())
        reply.element(QStringLiteral("code"), code);
    return reply.text(kTestAPIKey);
}

} // namespace

TEST_F(CloudClientTest, ReplySignatureTest)
{
    // Written out by hand: the key is the SHA-1 of the texts without markup
    // or line feeds ("listGroups/SUCCESS3600Tom &amp; Jerry") and the API key.
    const QString handWritten = QStringLiteral(
        "\n<method>listGroups/</method>\n<status>SUCCESS</status>\n<exp>3600</exp>\n<name>Tom &amp; Jerry</name>\n"
        "<cvcKey>f3baab9bcf8d3c799ad3d4f78ad630a2e9544f55</cvcKey>\n");
    EXPECT_TRUE(m_client->isValidCloudResponse(handWritten));
    QString otherKey = handWritten;
    otherKey.replace(QStringLiteral("3600"), QStringLiteral("3601"));
    EXPECT_FALSE(m_client->isValidCloudResponse(otherKey)) << "a text changed after signing";

    using Signature = CloudTestReply::Signature;
    const struct {
        const char* name;
        Signature signature;
        bool valid;
    } cases[] = {
        {"valid", Signature::Valid, true},
        {"altered text", Signature::AlteredText, false},
        {"missing key", Signature::Missing, false},
        {"empty key", Signature::EmptyKey, false},
        {"key of another text", Signature::OtherText, false},
        {"right digest in upper-case hex", Signature::UpperCaseHex, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const CloudTestReply reply = CloudTestReply::success(QStringLiteral("listGroups/"))
                                         .element(QStringLiteral("groups"), QStringLiteral("<group><id>7</id></group>"))
                                         .signature(row.signature);
        EXPECT_EQ(m_client->isValidCloudResponse(reply.innerText(kTestAPIKey)), row.valid);
    }
    const CloudTestReply otherService = CloudTestReply::success(QStringLiteral("listGroups/"));
    EXPECT_FALSE(m_client->isValidCloudResponse(otherService.innerText(QString(128, QLatin1Char('k')))))
        << "signed with another key";
}

// Nothing of a reply that fails its signature is used, but its request has
// ended: the user is told once per reply, as of a failed transfer.
TEST_F(CloudClientTest, FailingSignatureReachesNoHandlerAndEndsItsRequest)
{
    recordHandlers(kHandlerNames);
    m_app->prefs()->setCvcTokenExpirationTime(100);
    using Signature = CloudTestReply::Signature;
    for (const Signature signature :
         {Signature::AlteredText, Signature::Missing, Signature::EmptyKey, Signature::OtherText, Signature::UpperCaseHex}) {
        LogCapture log;
        m_client->connectionReturnedStr(CloudTestReply::success(QStringLiteral("SignIn/"))
                                            .element(QStringLiteral("exp"), QStringLiteral("3600"))
                                            .signature(signature)
                                            .text(kTestAPIKey));
        EXPECT_TRUE(log.contains(QStringLiteral("isValidCloudResponse returned NO for 'SignIn/'")));
    }
    EXPECT_TRUE(m_events.isEmpty());
    EXPECT_EQ(m_app->alerts, QStringList(5, QStringLiteral("Error: The cloud service's reply could not be verified.")));
    EXPECT_EQ(m_app->progressClosed, 5);
    EXPECT_EQ(m_app->prefs()->cvcTokenExpirationTime(), 100) << "an invalid reply moves nothing";
}

TEST_F(CloudClientTest, EveryValidReplyMovesTheTokenExpiryWhateverItsStatus)
{
    recordHandlers(kHandlerNames);
    for (const char* status : {"SUCCESS", "FAIL", "PENDING"}) {
        SCOPED_TRACE(status);
        m_events.clear();
        m_app->prefs()->setCvcTokenExpirationTime(0);
        const QString inner = QStringLiteral("\n<method>listGroups/</method>\n<status>%1</status>\n"
                                             "<error_no>1117</error_no>\n<exp>1800</exp>\n")
                                  .arg(QLatin1String(status));
        m_client->connectionReturnedStr(QStringLiteral("<cvc>%1<cvcKey>%2</cvcKey>\n</cvc>")
                                            .arg(inner, CloudTestReply::signatureOfInnerText(inner, kTestAPIKey)));
        EXPECT_DOUBLE_EQ(m_app->prefs()->cvcTokenExpirationTime(), kTestRequestTime + 1800);
        // Only a success goes on to a handler (the others end their request
        // unanswered).
        EXPECT_EQ(m_events.size(), QLatin1String(status) == QLatin1String("SUCCESS") ? 1 : 0);
    }
}

TEST_F(CloudClientTest, SuccessTableByMethod)
{
    recordHandlers(kHandlerNames);
    const struct {
        QString method;
        QString handler; // empty: nothing happens
    } cases[] = {
        {"SignOut/", "logoutDoneWithRef"},
        {"SignOut/all/", "logoutDoneWithRef"},
        {"SignUp/", "signupResponse"},
        {"SignUp/SendActivation/", "signupActivationMailResponse"},
        {"AccountManagement/requestresetpw/", "requestNewPasswordResponse"},
        {"AccountManagement/resetpw/", "sendPasswordSecurityAnswerResponse"},
        {"SignIn/", "loginResponse"},
        {"AccountManagement/url/", "gotoURLstr"},
        {"AccountManagement/reset/url/", "gotoURLstr"},
        {"Workspaces/cloudshare/", "fetchShareCodeForWorkspaceResponse"},
        {"Workspaces/cloudshare/get/", "downloadWorkspaceResponse"},
        {"listGroups/", "userGroupsListResponse"},
        {"joinGroupByCodeResend/", "resendGroupInviteCodeResponse"},
        {"UserDataBackup/txrequest/", "uploadUserDataBackupBOMresponse"},
        {"UserDataRestore/list/", "userDataBackupsListResponse"},
        {"MemberShare/get/", "downloadSharedDataResponse"},
        {"MemberShare/url/", "downloadSharedDataResponse"},
        {"SyncUp/file/", "upsyncQueryLogResponse"},
        {"editGroupBackup/", ""},
        {"SignIn", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.method.toStdString());
        m_events.clear();
        m_client->connectionReturnedStr(CloudTestReply::success(row.method).text(kTestAPIKey));
        EXPECT_EQ(m_events, row.handler.isEmpty() ? QStringList() : QStringList{QStringLiteral("handler ") + row.handler});
    }
    EXPECT_EQ(m_replies.first().method, QStringLiteral("SignOut/")) << "handlers receive the reply itself";
    EXPECT_TRUE(m_app->alerts.isEmpty());
    EXPECT_EQ(m_app->progressClosed, 0);
}

// Each row of the error table, through the dispatcher, to what the user and
// the handlers see.
TEST_F(CloudClientTest, ErrorTableThroughTheDispatcher)
{
    recordHandlers(kHandlerNames);
    const QString workspaceError = NSLocalizedString(QStringLiteral("DownloadedWorkspaceErrorMsg"));
    const struct {
        const char* row;
        QString method;
        qint64 number;
        QString code;
        bool closesProgress;
        QStringList handlers;
        QStringList alerts;
        QStringList groupsAlert; // title and message keys
    } cases[] = {
        {"1: communication", "SignUp/", 1101, {}, true, {}, {"CommunicationError / CommunicationErrorMsg"}, {}},
        {"1: communication, any method", "listGroups/", 1106, {}, true, {}, {"CommunicationError / CommunicationErrorMsg"}, {}},
        {"2: no row takes it, so the request ends unanswered", "SignIn/", 1117, {}, true, {},
         {"Error: The cloud service did not complete the request."}, {}},
        {"3: activation mail", "SignUp/SendActivation/", 1000, {}, false, {}, {"AccountActivationTitle: Mail & more"}, {}},
        {"4: sign-out", "SignOut/", 1000, {}, false, {"logoutDoneWithRef"}, {}, {}},
        {"5: sign-up", "SignUp/", 1401, {}, false, {"signupResponse"}, {}, {}},
        {"6: activation at sign-in", "SignIn/", 1401, {}, false, {"showAccountActivationAlert"}, {}, {}},
        {"6: activation at sign-in", "SignIn/", 1116, {}, false, {"showAccountActivationAlert"}, {}, {}},
        {"7: token error before download error", "UserDataRestore/list/", 1104, {}, false, {"loginTokenError"}, {}, {}},
        {"7: token error", "listGroups/", 1100, {}, false, {"loginTokenError"}, {}, {}},
        {"7: token error", "listGroups/", 1103, {}, false, {"loginTokenError"}, {}, {}},
        {"7: token error", "SignIn/", 1105, {}, false, {"loginTokenError"}, {}, {}},
        {"7: token error", "MemberShare/get/", 1112, {}, false, {"loginTokenError"}, {}, {}},
        {"8a", "AccountManagement/requestresetpw/", 1116, {}, true, {"showAccountActivationAlert"}, {}, {}},
        {"8a other", "AccountManagement/requestresetpw/", 1000, {}, true, {}, {}, {}},
        {"8b", "AccountManagement/resetpw/", 1116, {}, true, {"showAccountActivationAlert"}, {}, {}},
        {"8b", "AccountManagement/resetpw/", 1118, {}, true, {"promptForPasswordReset"}, {}, {}},
        {"8c", "AccountManagement/url/", 1000, {}, true, {}, {"UnknownError: Mail & more"}, {}},
        {"8d", "UserDataRestore/list/", 1000, {}, true, {}, {"DownloadingError: Mail & more"}, {}},
        {"8e", "MemberShare/get/", 1109, {}, true, {}, {"DownloadingError / DownloadedUserDataBackupErrorMsg"}, {}},
        {"8e", "listGroups/", 1102, {}, true, {}, {"DownloadingError / DownloadedUserDataBackupErrorMsg"}, {}},
        {"8f", "UserDataBackup/archive/", 1107, {}, true, {"uploadUserDataBackupResponse"}, {"UploadErrorTitle / UploadErrorTryAgainMsg"}, {}},
        {"8f", "UserDataBackup/archive/", 1111, {}, true, {"uploadUserDataBackupResponse"}, {"UploadErrorTitle / UploadErrorMsg"}, {}},
        {"8f other", "UserDataBackup/archive/", 1000, {}, true, {"uploadUserDataBackupResponse"}, {}, {}},
        {"8g", "Utility/RepairDatabase/", 1000, {}, true, {"upsyncQueryLog", "uploadUserDataForRepairResponse"}, {}, {}},
        {"8h", "MemberShare/Upload/", 1000, {}, true, {"sendSharedDataResponse"}, {}, {}},
        {"8i", "MemberShare/get/", 1300, {}, true, {"downloadSharedDataResponse"}, {}, {}},
        {"8j", "SyncUp/file/", 1000, {}, true, {"upsyncQueryLogResponse"}, {}, {}},
        {"8k", "createGroup/", 1511, {}, true, {}, {}, {"RERizivGroupErrorTitle", "RERizivGroupCouldNotBeCreated"}},
        {"8k other", "createGroup/", 1000, {}, true, {}, {}, {}},
        {"8l", "joinGroupByCode/", 1502, {}, true, {"saveGroupInvitesFromDataStr"}, {}, {"RERizivGroupInviteErrorTitle", "RERizivGroupNoLongerExists"}},
        {"8l", "joinGroupByCode/", 1501, {}, true, {"saveGroupInvitesFromDataStr"}, {}, {"RERizivGroupInviteErrorTitle", "RERizivGroupInvalidInviteCode"}},
        {"8m", "joinGroupByCodeResend/", 1500, {}, true, {}, {}, {"RERizivGroupInviteErrorTitle", "RERizivGroupNoLongerExists"}},
        {"8m", "joinGroupByCodeResend/", 1515, {}, true, {}, {}, {"RERizivGroupInviteErrorTitle", "RERizivGroupMemberNotFound"}},
        {"8n", "Workspaces/cloudshare/", 1000, {}, true, {"fetchShareCodeForWorkspaceResponse"}, {}, {}},
        {"8o", "Workspaces/list/", 1000, {}, true, {"downloadAllWorkspacesResponse"}, {}, {}},
        {"8p", "Workspaces/upload/file/", 1111, {}, true, {}, {"UploadErrorTitle / UploadErrorMsg"}, {}},
        {"8q", "Workspaces/cloudshare/get/", 1115, {}, true, {"clearWorkspaceDownloadMetaData"}, {"DownloadingError / TryDownloadingLaterMsg"}, {}},
        {"8q", "Workspaces/url/get/", 1303, {}, true, {"clearWorkspaceDownloadMetaData"}, {"DownloadingError / TryDownloadingLaterMsg"}, {}},
        {"8q with code", "Workspaces/url/get/", 1201, "X9", true, {"clearWorkspaceDownloadMetaData"}, {"DownloadingError: " + workspaceError + ": X9"}, {}},
        {"8q without code", "Workspaces/cloudshare/get/", 1301, "", true, {"clearWorkspaceDownloadMetaData"}, {"DownloadingError: " + workspaceError + "."}, {}},
        {"8r", "editGroupBackup/", 1000, {}, true, {}, {}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(row.row), row.method).arg(row.number).toStdString());
        m_events.clear();
        m_app->alerts.clear();
        m_app->progressClosed = 0;
        m_actions.actions.clear();
        m_client->connectionReturnedStr(signedFailure(row.method, row.number, QStringLiteral("Mail &amp; more"), row.code));
        QStringList handlers;
        for (const QString& name : row.handlers)
            handlers.append(QStringLiteral("handler ") + name);
        EXPECT_EQ(m_events, handlers);
        EXPECT_EQ(m_app->alerts, row.alerts);
        EXPECT_EQ(m_app->progressClosed, row.closesProgress ? 1 : 0);
        if (row.groupsAlert.isEmpty()) {
            EXPECT_TRUE(m_actions.actions.isEmpty());
        } else {
            ASSERT_EQ(m_actions.names(), QStringList{QStringLiteral("showGroupsAlert")});
            const QVariantMap shown = m_actions.actions.first().second.toMap();
            EXPECT_EQ(shown.value(QStringLiteral("title")).toString(), NSLocalizedString(row.groupsAlert.at(0)));
            EXPECT_EQ(shown.value(QStringLiteral("message")).toString(), NSLocalizedString(row.groupsAlert.at(1)));
        }
    }
}

TEST_F(CloudClientTest, ErrorNumberAndMessageAreReadLeniently)
{
    const struct {
        QString number;
        qint64 expected;
    } cases[] = {{"1104", 1104}, {" 1101abc", 1101}, {"", 0}, {"none", 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.number.toStdString());
        const QString inner = QStringLiteral("<error_no>%1</error_no>").arg(row.number);
        EXPECT_EQ(CloudReply::fromInnerText(inner).errorNumber(), row.expected);
    }
    EXPECT_EQ(CloudReply::fromInnerText(QStringLiteral("<method>x</method>")).errorNumber(), 0);
    EXPECT_EQ(CloudReply::fromInnerText(QStringLiteral("<error_msg>Caf&amp;eacute; &amp;amp; bar &lt;3</error_msg>"))
                  .errorMessage(),
              QStringLiteral("Café & bar <3"));
}

TEST_F(CloudClientTest, UnregisteredHandlerIsLoggedAndNothingElseHappens)
{
    LogCapture log;
    m_client->setReplyHandler(QStringLiteral("getMembersOfGroupResponse"), nullptr);
    m_client->connectionReturnedStr(CloudTestReply::success(QStringLiteral("detailGroup/")).text(kTestAPIKey));
    EXPECT_TRUE(log.contains(QStringLiteral("no handler for 'getMembersOfGroupResponse'")));
    EXPECT_TRUE(m_app->alerts.isEmpty());
}

TEST_F(CloudClientTest, AccountPageRepliesOpenTheirURL)
{
    m_client->connectionReturnedStr(CloudTestReply::success(QStringLiteral("AccountManagement/url/"))
                                        .element(QStringLiteral("url"), QStringLiteral("https://account.example/me"))
                                        .text(kTestAPIKey));
    EXPECT_EQ(m_app->openedURLs, QStringList{QStringLiteral("https://account.example/me")});
}
