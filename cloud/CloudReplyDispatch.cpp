#include "CloudReplyDispatch.h"

#include "LocalizedStrings.h"

QString CloudReplyStep::description() const
{
    switch (kind) {
    case Kind::Handler: return QStringLiteral("handler ") + name;
    case Kind::CloseProgress: return QStringLiteral("closeProgress");
    case Kind::Alert: return QStringLiteral("alert %1: %2").arg(name, message);
    case Kind::LocalizedAlert: return QStringLiteral("localizedAlert %1 / %2").arg(name, message);
    case Kind::GroupsAlert: return QStringLiteral("groupsAlert %1 / %2").arg(name, message);
    case Kind::Unanswered: return QStringLiteral("unanswered");
    }
    return QString();
}

namespace CloudReplyDispatch {

namespace {

using Step = CloudReplyStep;

// Methods compared exactly, each with the handler of the Part that owns it.
const struct {
    const char* method;
    const char* handler;
} kSuccessHandlers[] = {
    {"SignUp/", "signupResponse"},
    {"SignUp/SendActivation/", "signupActivationMailResponse"},
    {"AccountManagement/requestresetpw/", "requestNewPasswordResponse"},
    {"AccountManagement/resetpw/", "sendPasswordSecurityAnswerResponse"},
    {"SignIn/", "loginResponse"},
    {"AccountManagement/url/", "gotoURLstr"},
    {"AccountManagement/reset/url/", "gotoURLstr"},
    {"Workspaces/cloudshare/", "fetchShareCodeForWorkspaceResponse"},
    {"Workspaces/list/", "downloadAllWorkspacesResponse"},
    {"Workspaces/upload/file/", "uploadWorkspaceFileResponse"},
    {"Workspaces/cloudshare/get/", "downloadWorkspaceResponse"},
    {"Workspaces/delete/", "deleteWorkspacesResponse"},
    {"createGroup/", "createUserGroupResponse"},
    {"editGroup/", "editUserGroupResponse"},
    {"deleteGroup/", "deleteUserGroupResponse"},
    {"listGroups/", "userGroupsListResponse"},
    {"detailGroup/", "getMembersOfGroupResponse"},
    {"addToGroup/", "addMemberEmailsToGroupResponse"},
    {"joinGroupByCode/", "redeemGroupInviteCodeResponse"},
    {"joinGroupByCodeResend/", "resendGroupInviteCodeResponse"},
    {"editGroupRole/", "changeRoleForMemberInGroupResponse"},
    {"removeFromGroup/", "removeMemberFromGroupResponse"},
    {"UserDataBackup/txrequest/", "uploadUserDataBackupBOMresponse"},
    {"UserDataBackup/archive/", "uploadUserDataBackupResponse"},
    {"UserDataRestore/list/", "userDataBackupsListResponse"},
    {"Utility/RepairDatabase/", "uploadUserDataForRepairResponse"},
    {"MemberShare/Upload/", "sendSharedDataResponse"},
    {"MemberShare/get/", "downloadSharedDataResponse"},
    {"MemberShare/url/", "downloadSharedDataResponse"},
    {"SyncUp/file/", "upsyncQueryLogResponse"},
};

bool isOneOf(qint64 value, std::initializer_list<qint64> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Rows 8a to 8r: after the progress display has closed, by method.
QList<Step> otherFailureSteps(const CloudReply& reply, const QString& method, qint64 number)
{
    const QString message = reply.errorMessage();
    if (method == QLatin1String("AccountManagement/requestresetpw/"))
        return number == 1116 ? QList<Step>{Step::handler(QStringLiteral("showAccountActivationAlert"))} : QList<Step>{};
    if (method == QLatin1String("AccountManagement/resetpw/")) {
        if (number == 1116)
            return {Step::handler(QStringLiteral("showAccountActivationAlert"))};
        if (number == 1118)
            return {Step::handler(QStringLiteral("promptForPasswordReset"))};
        return {};
    }
    if (method == QLatin1String("AccountManagement/url/") || method == QLatin1String("AccountManagement/reset/url/"))
        return {Step::alert(QStringLiteral("UnknownError"), message)};
    if (method == QLatin1String("UserDataRestore/list/"))
        return {Step::alert(QStringLiteral("DownloadingError"), message)};
    if (isOneOf(number, {1109, 1102}))
        return {Step::localizedAlert(QStringLiteral("DownloadingError"), QStringLiteral("DownloadedUserDataBackupErrorMsg"))};
    if (method == QLatin1String("UserDataBackup/archive/")) {
        QList<Step> steps{Step::handler(QStringLiteral("uploadUserDataBackupResponse"))};
        if (number == 1107)
            steps << Step::localizedAlert(QStringLiteral("UploadErrorTitle"), QStringLiteral("UploadErrorTryAgainMsg"));
        else if (number == 1111)
            steps << Step::localizedAlert(QStringLiteral("UploadErrorTitle"), QStringLiteral("UploadErrorMsg"));
        return steps;
    }
    if (method == QLatin1String("Utility/RepairDatabase/"))
        return {Step::handler(QStringLiteral("upsyncQueryLog")), Step::handler(QStringLiteral("uploadUserDataForRepairResponse"))};
    if (method == QLatin1String("MemberShare/Upload/"))
        return {Step::handler(QStringLiteral("sendSharedDataResponse"))};
    if (method == QLatin1String("MemberShare/get/"))
        return {Step::handler(QStringLiteral("downloadSharedDataResponse"))};
    if (method == QLatin1String("SyncUp/file/"))
        return {Step::handler(QStringLiteral("upsyncQueryLogResponse"))};
    if (method == QLatin1String("createGroup/"))
        return number == 1511 ? QList<Step>{Step::groupsAlert(QStringLiteral("RERizivGroupErrorTitle"),
                                                              QStringLiteral("RERizivGroupCouldNotBeCreated"))}
                              : QList<Step>{};
    if (method == QLatin1String("joinGroupByCode/")) {
        QList<Step> steps{Step::handler(QStringLiteral("saveGroupInvitesFromDataStr"))};
        if (number == 1502)
            steps << Step::groupsAlert(QStringLiteral("RERizivGroupInviteErrorTitle"), QStringLiteral("RERizivGroupNoLongerExists"));
        else if (number == 1501)
            steps << Step::groupsAlert(QStringLiteral("RERizivGroupInviteErrorTitle"), QStringLiteral("RERizivGroupInvalidInviteCode"));
        return steps;
    }
    if (method == QLatin1String("joinGroupByCodeResend/")) {
        if (number == 1500)
            return {Step::groupsAlert(QStringLiteral("RERizivGroupInviteErrorTitle"), QStringLiteral("RERizivGroupNoLongerExists"))};
        if (number == 1515)
            return {Step::groupsAlert(QStringLiteral("RERizivGroupInviteErrorTitle"), QStringLiteral("RERizivGroupMemberNotFound"))};
        return {};
    }
    if (method == QLatin1String("Workspaces/cloudshare/"))
        return {Step::handler(QStringLiteral("fetchShareCodeForWorkspaceResponse"))};
    if (method == QLatin1String("Workspaces/list/"))
        return {Step::handler(QStringLiteral("downloadAllWorkspacesResponse"))};
    if (method == QLatin1String("Workspaces/upload/file/"))
        return number == 1111 ? QList<Step>{Step::localizedAlert(QStringLiteral("UploadErrorTitle"), QStringLiteral("UploadErrorMsg"))}
                              : QList<Step>{};
    if (method == QLatin1String("Workspaces/cloudshare/get/") || method == QLatin1String("Workspaces/url/get/")) {
        QList<Step> steps{Step::handler(QStringLiteral("clearWorkspaceDownloadMetaData"))};
        if (isOneOf(number, {1115, 1303})) {
            steps << Step::localizedAlert(QStringLiteral("DownloadingError"), QStringLiteral("TryDownloadingLaterMsg"));
        } else if (isOneOf(number, {1200, 1201, 1301})) {
            const QString text = NSLocalizedString(QStringLiteral("DownloadedWorkspaceErrorMsg"));
            const QString code = reply.element(QStringLiteral("code"));
            steps << Step::alert(QStringLiteral("DownloadingError"),
                                 code.isEmpty() ? QStringLiteral("%1.").arg(text) : QStringLiteral("%1: %2").arg(text, code));
        }
        return steps;
    }
    return {};
}

} // namespace

QList<CloudReplyStep> successSteps(const CloudReply& reply)
{
    if (reply.method.startsWith(QLatin1String("SignOut/")))
        return {Step::handler(QStringLiteral("logoutDoneWithRef"))};
    for (const auto& row : kSuccessHandlers) {
        if (reply.method == QLatin1String(row.method))
            return {Step::handler(QString::fromLatin1(row.handler))};
    }
    return {};
}

QList<CloudReplyStep> failureSteps(const CloudReply& reply)
{
    const qint64 number = reply.errorNumber();
    const QString& method = reply.method;
    if (isOneOf(number, {1101, 1106}))
        return {Step::closeProgress(),
                Step::localizedAlert(QStringLiteral("CommunicationError"), QStringLiteral("CommunicationErrorMsg"))};
    // No row of the table takes this error; its request must still end.
    if (number == 1117)
        return {Step::unanswered()};
    if (method == QLatin1String("SignUp/SendActivation/"))
        return {Step::alert(QStringLiteral("AccountActivationTitle"), reply.errorMessage())};
    if (method == QLatin1String("SignOut/"))
        return {Step::handler(QStringLiteral("logoutDoneWithRef"))};
    if (method == QLatin1String("SignUp/"))
        return {Step::handler(QStringLiteral("signupResponse"))};
    if (method == QLatin1String("SignIn/") && isOneOf(number, {1401, 1116}))
        return {Step::handler(QStringLiteral("showAccountActivationAlert"))};
    if (isOneOf(number, {1100, 1103, 1104, 1105, 1112}))
        return {Step::handler(QStringLiteral("loginTokenError"))};
    return QList<Step>{Step::closeProgress()} + otherFailureSteps(reply, method, number);
}

QList<CloudReplyStep> stepsForReply(const CloudReply& reply)
{
    if (reply.isSuccess())
        return successSteps(reply);
    if (reply.isFailure())
        return failureSteps(reply);
    return {Step::unanswered()};
}

} // namespace CloudReplyDispatch
