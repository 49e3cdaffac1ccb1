#pragma once

// The one client of the cloud service. Each operation of the account, group,
// backup and sharing features becomes a signed XML envelope posted to the
// service's endpoint for that operation; the service's signed XML reply is
// proved, its token expiry recorded, and the reply dispatched by method and
// status: to the handler registered for the owning operation on success, and
// through one error table on failure. File downloads, their routing by URL,
// the progress display and the transfer-failure alert live here too.
//
// Reporting: results go to the actionsDelegate by action name; alerts and
// the progress sheet go through myApp(). Every request and every reply is
// handled on the main thread.
//
// Secrets: the session token and password live only in the keychain (the
// settings object diverts them there); the API key is built in, and none of
// them, nor an envelope or a reply text, is ever written to a log.
//
// Reply handlers and download continuations are registered by name, so each
// operation adds its own without the dispatcher knowing it; a reply that
// fails its signature never reaches one.

#include "ActionsDelegateHandle.h"
#include "CloudReply.h"
#include "CloudServiceSettings.h"
#include "HistoryUtilsZip.h"
#include "VellServerSessionDelegate.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <utility>
#include <optional>

class ActionsDelegate;
class AppServices;
class QDateTime;
class QThread;
class QTimer;
class VellServerSession;
class VividodiPrefs;

// A plain property: a getter of its name and a setter that does nothing else.
#define RERIZIV_PROPERTY(Type, name, Name)                  \
public:                                                     \
    const Type& name() const { return m_##name; }           \
    void set##Name(const Type& value) { m_##name = value; } \
                                                            \
private:                                                    \
    Type m_##name{};

class RERiziv : public QObject, public VellServerSessionDelegate
{
    Q_OBJECT

public:
    static constexpr const char* kProtocolVersion = "1.0";
    // Seconds between a download's progress sheet and its GET, and between
    // an accepted download and its continuation; all on myApp()'s scheduler.
    static constexpr double kDownloadStartDelay = 0.35;
    static constexpr double kBackupRestoreDelay = 1.0;
    static constexpr double kSharedDataSaveDelay = 0.25;

    using ReplyHandler = std::function<void(const CloudReply&)>;
    // A download that passed its tests, already placed at placedPath; record
    // is the one the download was asked for (empty when it has none).
    using DownloadHandler = std::function<void(const QString& placedPath, const QVariantMap& record)>;

    explicit RERiziv(QObject* parent = nullptr);
    ~RERiziv() override;

    // ---- Service, clock and identity ---------------------------------------
    const CloudServiceSettings& serviceSettings() const { return m_serviceSettings; }
    void setServiceSettings(const CloudServiceSettings& settings) { m_serviceSettings = settings; }
    // Seconds since 2001-01-01 00:00:00 UTC; the system clock unless replaced.
    double currentAbsoluteTime() const;
    void setAbsoluteTimeSource(std::function<double()> source) { m_absoluteTimeSource = std::move(source); }

    AppServices* myApp() const;
    // The application's settings object; null when none is installed.
    VividodiPrefs* prefs() const;

    QString apikey() const { return m_serviceSettings.apiKey; }
    QString cvcUserAgentString() const;
    // A digest of the machine's id, never the id itself; empty when the
    // system has none.
    QString vendorIDstr() const;
    QString deviceNameStr() const;
    QString sha1(const QString& text) const { return hash(text); }
    // SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits.
    static QString hash(const QString& text);
    void saveCVCtoken(const QString& token);

    // ---- Communication -----------------------------------------------------
    qint64 networkStatus() const;
    bool startComms();
    void endComms();
    QString serverAddress() const;
    QString endPointStrForServiceNamed(const QString& serviceName) const;
    void useDevServer(bool on);
    static bool canShowRERizivDevUI() { return false; }

    // Builds, signs and posts one request; nothing happens without network.
    void sendDataStrElementsStrFileAtPathServiceNameStrRefStr(const QString& keyData, const QString& elements,
                                                              const QString& filePath, const QString& serviceName,
                                                              const QString& ref);

    // The envelope of one request, apart from sending it.
    struct Envelope {
        QString keyInput; // what the signature digests (contains the API key)
        QString envelope; // "<cvc>...</cvc>"
        QString formText; // "cvcAPIData=" and the envelope, percent-encoded without a file
    };
    static Envelope envelopeForRequest(const QString& keyData, const QString& elements, const QString& ref,
                                       const QString& serviceName, const QString& token, const QString& requestTime,
                                       const QString& apiKey, bool withFile);
    // The request time as sent: seconds since 2001 with four decimals.
    static QString requestTimeText(double absoluteTime);
    // "&", "<", ">", '"' and "'" as entities; characters XML 1.0 does not
    // allow dropped, and with them every character outside the BMP.
    static QString xmlEscapedString(const QString& text);
    // Every UTF-8 byte as %XX except ASCII letters, digits and -._~!$'()*,;:@/?
    static QString percentEncodedEnvelope(const QString& envelope);

    // ---- Replies -------------------------------------------------------------
    void connectionReturnedStr(const QString& replyText);
    bool isValidCloudResponse(const QString& inner) const;
    void setReplyHandler(const QString& name, ReplyHandler handler);
    void setDownloadHandler(const QString& name, DownloadHandler handler);

    // ---- Downloads and progress -----------------------------------------------
    void downloadFileWithURLMessageStr(const QString& urlString, const QString& message);
    void showHudWithMessageSpinnerProgressPercent(const QString& message, bool spinner, bool progress, double percent);
    void stopHUD();
    void showNetworkActivity() {}
    void hideNetworkActivity() {}
    void gotoURLstr(const QString& urlString);
    void showGroupsAlertWithTitleMessage(const QString& title, const QString& message);
    void cancel();
    static void stopDownloadQueue(QVariantList& queue);
    void showComingSoonAlert();
    double cvcTimerInterval() const { return 999999; }
    void resetCvcTimerFireDate();
    void killCvcTimer() {}
    void cvcTimerAction() {}
    // The data folder's "RERiziv" folder, where downloads arrive and are placed.
    static QString cloudDataFolderPath();
    // The text of the progress sheet for a transfer of urlString at fraction;
    // empty when it shows none.
    QString progressTextForURLFraction(const QString& urlString, double fraction) const;

    // Steps of neighbouring operations that downloads and failures take.
    void resetGroupFetchTime() { m_lastGroupFetchTime = 0; }
    void clearWorkspaceDownloadMetaData();
    void downloadNextWorkspace();
    void preventSleepIfNeeded() {}
    void allowSleepIfNeeded() {}

    // ---- Text utilities --------------------------------------------------------
    static QString stringByDecodingHTMLEntitiesInString(const QString& text);
    static QString stringByFixingMojibake(const QString& text);
    static QString guiStringForUserNameFirstLastEmail(const QString& userName, const QString& first,
                                                      const QString& last, const QString& email);
    static bool isPlainFileName(const QString& text);
    // The texts of the "item" elements inside a reply's element; none when
    // it has no such element.
    static QStringList itemsOfReplyElement(const QString& elementText);
    static void addPathToArray(const QString& path, QStringList& list);

    // ---- Transport callbacks ---------------------------------------------------
    void sessionFailedWithError(VellServerSession* session, const VellServerError& error) override;
    void sessionTaskSentBytesOfTotal(VellServerSession* session, const VellServerTask& task, qint64 bytes,
                                     qint64 total) override;
    void sessionTaskReturnedData(VellServerSession* session, const VellServerTask& task,
                                 const VellServerBodyPtr& body) override;

    VellServerSession* vellServer() const { return m_vellServer; }
    // Not owned; a receiver that is a QObject is forgotten once destroyed.
    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate.get(); }
    void setActionsDelegate(ActionsDelegate* delegate) { m_actionsDelegate = ActionsDelegateHandle(delegate); }

    // ---- Account (RERizivAccount.cpp) -------------------------------------------
    // The password lives only in the keychain, as the item of this service
    // for the account's e-mail address, and only while it is to be remembered.
    static QString passwordKeychainService() { return QStringLiteral("reriziv"); }
    // Seconds: the expiry a sign-in sets before its reply; the wait before a
    // re-login after a dropped or stale token; the wait before the group
    // list follows a sign-in.
    static constexpr double kSignInExpiryLead = 300;
    static constexpr double kReloginDelay = 1.0;
    static constexpr double kGroupsListAfterSignInDelay = 0.25;
    // Token errors in a row after which the client stops signing in again.
    static constexpr qint64 kMaxFailedLogins = 3;

    void signupWithUsernamePassword(const QString& username, const QString& password);
    void signupResponse(const CloudReply& reply);
    void sendSignupActivationEmail();
    void showAccountActivationAlert();
    // Always moves the token expiry 300 s ahead; sends nothing without an
    // account or a password. Only the password's digest is sent.
    void loginWithPassword(const QString& password);
    // True when a sign-in request was sent with the remembered password.
    bool loginSilentlyWithSavedCredentials();
    bool loginSilentlyWithSimulatorCredentials() const { return false; }
    void logout();
    void logoutWithRef(const QString& ref);
    void logoutDoneWithRef(const QString& ref);
    // The remembered password of the account; empty when there is none.
    QString password() const;
    // Stored only while remembering is on; keychain errors are ignored.
    void savePassword(const QString& password);
    void forgetPassword();
    void loginForCurrentServiceAndFilePath();
    void loginForServiceFilePath(const QString& service, const QString& filePath);
    void promptForLogin();
    // Drops the token and opens the account sheet; the texts are not shown.
    void showUsernamePasswordAlertWithTitleMessageBtnTitle(const QString& title, const QString& message,
                                                           const QString& buttonTitle);
    void promptForPasswordRecovery();
    // Operations that no command of the application reaches.
    void manageAccount();
    void resetAccount();
    void requestNewPassword();
    void sendPasswordSecurityAnswer(const QString& answer);
    void promptForPasswordReset();
    void registerNewAccount();
    void resetForNewAccount();
    void promptForNewAccountUsername();
    void createNewAccount() {}
    static bool isAdminUserAccount(const QString& text);

    // Operations of the group, workspace, backup and repair features that the
    // account operations and the account sheet start (a sign-in resumes the
    // request a token error interrupted, then fetches the group list). Each
    // feature registers its own by name; an unknown name is logged.
    using Operation = std::function<void(const QVariant& argument)>;
    void setOperation(const QString& name, Operation operation);
    void runOperation(const QString& name, const QVariant& argument = QVariant());

    // ---- Groups and invitations (RERizivGroups.cpp) ---------------------------------
    // At most one group-list request in this many seconds.
    static constexpr double kGroupFetchInterval = 15.0;
    // Sends "listGroups/" when signed in and the throttle is open; closes it.
    void userGroupsList();
    void userGroupsListResponse(const CloudReply& reply);
    void saveGroupInvitesFromDataStr(const QString& text);
    // The groups, invitations and members of a reply's inner text, each a
    // dictionary of texts; the rules of which items count live here.
    static QVariantList groupsFromReplyText(const QString& inner);
    // Empty (null) when the reply has no "cloudshares" element.
    static QVariantList groupInvitesFromReplyText(const QString& inner);
    static QVariantList groupMembersFromReplyText(const QString& inner);
    // Base64 of the text's UTF-16 little-endian bytes after a byte-order mark.
    static QString base64OfUTF16Text(const QString& text);

    // Group management: no window of the application offers these.
    void createUserGroupWithNameDescriptionMemberEmails(const QString& name, const QString& description,
                                                        const QString& memberEmails);
    void addMemberEmailsToGroupWithID(const QString& emails, const QString& groupID);
    void redeemGroupInviteCode(const QString& code);
    void resendGroupInviteCodeForMapID(const QString& mapID);
    void changeRoleToForMemberMapIDInGroupWithID(const QString& role, const QString& mapID, const QString& groupID);
    void removeMemberWithMapIDFromGroupWithID(const QString& mapID, const QString& groupID);
    void editUserGroupWithIDNameDescription(const QString& groupID, const QString& name, const QString& description);
    void deleteUserGroupWithID(const QString& groupID);
    void getMembersOfGroupWithID(const QString& groupID);
    void createUserGroupResponse(const CloudReply& reply);
    void redeemGroupInviteCodeResponse(const CloudReply& reply);
    void changeRoleForMemberInGroupResponse(const CloudReply& reply);
    void removeMemberFromGroupResponse(const CloudReply& reply);
    void getMembersOfGroupResponse(const CloudReply& reply);

    // ---- Workspace sharing and database repair (RERizivWorkspaces.cpp) ---------------
    // No command of the application starts these; file names from replies
    // are used only as one workspace file name ("ws-cv-" + UUID + ".sql")
    // in the data folder.
    void fetchShareCodeForWorkspaceFilenameRefStr(const QString& fileName, const QString& ref);
    void uploadWorkspaceFileAtPath(const QString& path);
    void downloadAllWorkspaces();
    void downloadWorkspaceWithShareCode(const QString& code);
    void deleteWorkspacesWithFilenames(const QString& fileNames);
    void fetchShareCodeForWorkspaceResponse(const CloudReply& reply);
    void uploadWorkspaceFileResponse(const CloudReply& reply);
    void downloadAllWorkspacesResponse(const CloudReply& reply);
    void downloadWorkspaceResponse(const CloudReply& reply);
    void deleteWorkspacesResponse(const CloudReply& reply);
    // The download continuation: the placed file moves into the data folder
    // under its name and is registered; the queue goes on.
    void saveWorkspaceFromDownloadedDataWithDataDict(const QString& placedPath, const QVariantMap& record);
    // True when a registry row was added; the code and creator are stored
    // for the file either way.
    bool saveWorkspaceShareCodeFileNameWorkspaceNameCreateDateStrOwnerAccountOwnerName(
        const QString& code, const QString& fileName, const QString& workspaceName, const QString& createDateText,
        const QString& ownerAccount, const QString& ownerName);
    // The queue entry whose value for the key equals the text; empty when none.
    QVariantMap workspaceDownloadDictForDataInKey(const QString& text, const QString& key) const;
    // "userdata.sql" of the data folder, zipped into Documents and sent.
    void uploadUserDataForRepair();
    void uploadUserDataForRepairResponse(const CloudReply& reply);
    static QString repairUploadArchivePath();

    // ---- Cloud backups: the list and the restore (RERizivBackups.cpp) -------------------
    // The most a downloaded log database (a backup's "userdata.sql", shared
    // data's "sharedData.sql") may unpack to; a larger one is refused before
    // the import. A log holds text rows only (takes, notes and fields of well
    // under a kilobyte each; images and voice notes are files beside it), so
    // even a production of a hundred thousand takes with their notes stays
    // in the low hundreds of megabytes.
    static constexpr quint64 kMaxLogDatabaseBytes = quint64(1) << 30;
    // type: "" for all backups, "owner" for the account's own, else a group id.
    void userDataBackupsListOfType(const QString& type);
    void loadNextBackupsPage();
    void userDataBackupsListForNextPage();
    void userDataBackupsListResponse(const QString& inner);
    void userDataBackupsListFetchCompleted();
    // A page request that ended without its page (a failure, a reply that
    // could not be used): the list ends with what it has, so the sheet
    // leaves its loading state.
    void endBackupsListIfLoading();
    void deleteUserDataBackupsWithSessions(const QString& sessions);
    // Downloads the backup's archive; an empty record forgets the last one.
    void restoreUserDataFromBackupDict(const QVariantMap& record);
    // Continuations of an accepted download placed at archivePath: unpack
    // its "userdata.sql" into the cloud data folder's "CVC_Backup" and hand
    // the database on (to the import, or for a repair to its receiver).
    void restoreUserDataFromDownloadedData(const QString& archivePath);
    void restoreUserDataFromDownloadedDataForRepair(const QString& archivePath, bool forRepair);
    // Sends "importCloudDataFromFileAtPath" with the path to the receiver.
    void restoreUserDataFinishedForDataPath(const QString& path);
    // One backup record of a list reply's item; its "display_date" is empty
    // when "backup_date" is not "yyyy-MM-dd HH:mm:ss".
    static QVariantMap cloudBackupDictFromItem(const QString& item);
    // The records of a page: items without "url" dropped, for one group
    // only that group's, newest first.
    static QVariantList cloudBackupDictsFromItemsOfType(const QStringList& items, const QString& type);
    static QString displayDateForBackupDate(const QString& backupDate);
    // The alert message key for an unpacking that did not succeed.
    static QString restoreErrorKeyForUnzipStatus(HistoryUtils::StrictUnzipStatus status);

    // ---- Cloud backups: the upload and archive making (RERizivBackupUpload.cpp) -------
    // The bill of materials of the user's data files ("<item><name>…</name>
    // <size>…</size><date>…</date></item>" per existing file).
    QString userDataBillOfMaterials();
    static QString dataStrToHashForBOMstr(const QString& bom);
    void sendBOMForUserDataBackupNamed(const QString& bom, const QString& name);
    void uploadUserDataBackupBOMresponse(const QString& inner);
    void uploadUserDataBackupResponse(const QString& inner);
    void shareBackupSessionIDWithGroupIDs(const QString& backupID, const QString& groupIDs);
    // The files to archive for a needed list: the database, undo files and
    // settings first, then each needed name that is one plain file name.
    static QStringList pathsForNeededBOM(const QString& neededBOM);
    // Where a needed file of that name lives; empty for a name that is not
    // one plain file name.
    static QString pathForNeededBackupFileNamed(const QString& name);
    static QString applicationDescriptionForBackup();
    // Makes the archive of the existing paths on a worker thread, then runs
    // onZipFilesCompleted on this thread; with nothing to archive it only
    // closes the progress sheet.
    void createZipFileAtPathWithPasswordForPathsInArray(const QString& archivePath, const QString& password,
                                                        const QStringList& paths);
    void zipFilesUsingDict(const QVariantMap& dict);
    // Blocks until a running archive worker has ended (its queued progress
    // and completion still arrive through the event loop).
    void waitForZipWorker();
    void runZipCompletionBlock();
    void updateZipFileProgress(double fraction);
    const std::function<void()>& onZipFilesCompleted() const { return m_onZipFilesCompleted; }
    void setOnZipFilesCompleted(std::function<void()> completion) { m_onZipFilesCompleted = std::move(completion); }
    QString defaultTitleForBackup();
    static QString defaultTitleForBackupAt(const QDateTime& now, const QStringList& projectTitles);
    void uploadUserDataBackup();
    static qint64 totalSizeOfFilesAtPaths(const QStringList& paths);
    QString currentProjectScriptBaseName();
    std::optional<QSet<QString>> selectedScriptBaseNames();
    static QSet<QString> projectAssociatedPDFPathsForInventorySharedTitles(const QVariantList& inventory,
                                                                         const std::optional<QStringList>& titles);
    static bool isFileAtPathInDictsArrayBOM(const QString& path, const QVariantList& bom);
    static void addMessageStrToErrorMessageArray(const QString& message, QStringList& messages);
    static qint64 unprefixAllScriptPDFs();
    static void prefixScriptPDFs(bool prefix);
    // Operations of the backup family that no part of this application uses.
    void uploadUserDataBackupNamed(const QString& name) { Q_UNUSED(name); }
    void uploadUserDataBackupForUpSyncNamed(bool upSync, const QString& name) { Q_UNUSED(upSync); Q_UNUSED(name); }
    void doUploadUserDataBackupForUpSyncNamed(bool upSync, const QString& name) { Q_UNUSED(upSync); Q_UNUSED(name); }
    QVariantMap estimatedBackupSizesByGroupForUpSync(bool upSync) { Q_UNUSED(upSync); return {}; }
    QVariantList scriptPDFInventoryForBackup() { return {}; }
    QString buildUserDataSnapshotWithLabel(const QString& label) { Q_UNUSED(label); return QString(); }
    bool restoreUserDataFromSnapshotFileAtPath(const QString& path) { Q_UNUSED(path); return false; }
    bool hasLocalUserDataBackups() const { return false; }
    QVariantList localUserDataBackupDicts() const { return {}; }
    static QString creatorNameFromCVHFileAtPath(const QString& path) { Q_UNUSED(path); return QString(); }

    // ---- Shared data by share code (RERizivShareCode.cpp) ---------------------------
    // Seconds between the saved archive and its unpacking, and between the
    // unpacked database and its hand-over to the action receiver.
    static constexpr double kSharedDataUnzipDelay = 0.25;
    static constexpr double kSharedDataHandOverDelay = 0.1;
    // Letters, digits and inner hyphens, 1 to 31 characters; anything else
    // is refused before a request is made.
    static bool isWellFormedShareCode(const QString& code);
    // Asks the service for the data shared under the code; the code is
    // signed as given and sent in capitals. An empty code sends nothing; a
    // code of another form is refused with an alert.
    void downloadSharedDataForCode(const QString& code);
    void downloadSharedDataResponse(const CloudReply& reply);
    // The record of one shared data set from a reply's "membershare" element.
    static QVariantMap sharedDataDictFromReplyElement(const QString& membershare);
    // The download continuation: the accepted archive is placed at
    // archivePath; it is unpacked a moment later.
    void saveSharedDataFromDownloadedData(const QString& archivePath);
    // Unpacks only "sharedData.sql" into a fresh "SharedData" folder and
    // hands its path on with "importCloudDataFromFileAtPath".
    void unzipSharedDataFromZipFileAtPath(const QString& archivePath);
    static QString sharedDataUnpackFolderPath();

    // ---- Shared data and the shared-projects merge (RERizivSharedData.cpp) -----------
    void sendSharedDataForProjectTitlesForAirDropSender(const QStringList& titles, bool airDropSender);
    // Imports the productions of the data folder's shared data file (one
    // transaction on the main database), then copies the chosen kinds of
    // their files from the shared data folder. The result holds the import
    // counts, "file_count", "script_pdfs_replaced", "script_pdfs_sidecar"
    // and "imported" (false when the import changed nothing and the
    // downloaded files were kept for another try).
    QVariantMap importSharedProjectsFileKindsSettingsCategories(const QStringList& titles, const QStringList& fileKinds,
                                                                const QStringList& settingsCategories);
    // A copy of the source stored beside the destination as "<name> (shared)…"
    // with the same contents; empty when there is none.
    static QString cv_existingSharedCopyOfScriptPDFAtPathForDestPath(const QString& sourcePath, const QString& destPath);
    static QString sharedScriptPDFNoteFromResultsDict(const QVariantMap& results);
    // The cloud data folder and everything downloaded into it.
    void deleteDownloadedFiles();
    // Where the merge takes the shared productions' files from.
    static QString sharedDataFilesFolderPath();
    // Steps of the sharing and up-sync features that have no effect in this
    // application.
    void promptForShareDataEmailRecipients() {}
    void sendSharedDataToRecipients(const QString& recipients) { Q_UNUSED(recipients); }
    void buildSharedProjectDataForAirDropSender(bool airDropSender) { Q_UNUSED(airDropSender); }
    void buildFullLocalBackup() {}
    void promptForSharedDataCode() {}
    void refreshTabbarAfterSharedDataImport() {}
    void upsyncQueryLog() {}
    void showUpSyncNotification() {}
    void updateUpSyncLogFilename(const QString& fileName) { Q_UNUSED(fileName); }
    void deleteQueryLog() {}

    RERIZIV_PROPERTY(QString, currentServiceStr, CurrentServiceStr)
    RERIZIV_PROPERTY(QString, currentServiceFilePathStr, CurrentServiceFilePathStr)
    RERIZIV_PROPERTY(QString, tempFirstname, TempFirstname)
    RERIZIV_PROPERTY(QString, tempLastname, TempLastname)
    RERIZIV_PROPERTY(QString, tempUsername, TempUsername)
    RERIZIV_PROPERTY(QString, tempPassword, TempPassword)
    RERIZIV_PROPERTY(QString, securityQuestionsURL, SecurityQuestionsURL)
    RERIZIV_PROPERTY(QStringList, sharedProjectNamesArray, SharedProjectNamesArray)
    RERIZIV_PROPERTY(QVariantMap, shareDataDownloadDict, ShareDataDownloadDict)
    RERIZIV_PROPERTY(QString, shareDataDownloadURL, ShareDataDownloadURL)
    RERIZIV_PROPERTY(QString, passwordQuestionStr, PasswordQuestionStr)
    RERIZIV_PROPERTY(QString, passwordQuestionID, PasswordQuestionID)
    RERIZIV_PROPERTY(QString, userDataUploadGroupsStr, UserDataUploadGroupsStr)
    RERIZIV_PROPERTY(QVariantMap, userDataRestoreDict, UserDataRestoreDict)
    RERIZIV_PROPERTY(QString, userDataBackupURLstr, UserDataBackupURLstr)
    RERIZIV_PROPERTY(QString, userDataBackupGUIname, UserDataBackupGUIname)
    RERIZIV_PROPERTY(QString, repairedUserDataURLstr, RepairedUserDataURLstr)
    RERIZIV_PROPERTY(QString, workspaceURLstr, WorkspaceURLstr)
    RERIZIV_PROPERTY(QString, workspaceGUIname, WorkspaceGUIname)
    RERIZIV_PROPERTY(QVariantList, workspacesDownloadQueue, WorkspacesDownloadQueue)
    RERIZIV_PROPERTY(QVariantList, groupsArray, GroupsArray)
    RERIZIV_PROPERTY(QVariantList, groupInvitesArray, GroupInvitesArray)
    RERIZIV_PROPERTY(QString, backupListType, BackupListType)
    RERIZIV_PROPERTY(qint64, backupListPage, BackupListPage)
    RERIZIV_PROPERTY(qint64, totalBackupsCount, TotalBackupsCount)
    RERIZIV_PROPERTY(bool, moreBackupsAvailable, MoreBackupsAvailable)
    RERIZIV_PROPERTY(bool, isLoadingBackupsPage, IsLoadingBackupsPage)
    RERIZIV_PROPERTY(qint64, sizeOfLastUploadedZip, SizeOfLastUploadedZip)
    RERIZIV_PROPERTY(bool, localDeviceBackup, LocalDeviceBackup)
    RERIZIV_PROPERTY(QStringList, backupSelectedPDFPaths, BackupSelectedPDFPaths)
    RERIZIV_PROPERTY(qint64, failedLoginCount, FailedLoginCount)
    RERIZIV_PROPERTY(double, lastGroupFetchTime, LastGroupFetchTime)
    RERIZIV_PROPERTY(bool, useDevCloudServer, UseDevCloudServer)
    RERIZIV_PROPERTY(bool, loggingEnabled, LoggingEnabled)
    RERIZIV_PROPERTY(bool, hasSecurityQuestions, HasSecurityQuestions)
    RERIZIV_PROPERTY(QVariantMap, matchResolutionMap, MatchResolutionMap)
    RERIZIV_PROPERTY(bool, replaceSharedScriptPDFs, ReplaceSharedScriptPDFs)

private:
    void registerReplyHandlers();
    void registerAccountReplyHandlers();
    void registerGroupReplyHandlers();
    void registerWorkspaceReplyHandlers();
    void registerShareCodeHandlers();
    // One element of a request: its tag and its value as it goes out (user
    // text escaped by the caller).
    using RequestElement = std::pair<QString, QString>;
    // Sends the elements in their order, each as "<tag>value</tag>" and a
    // line feed; their values joined in the same order are the signed data.
    void sendElementsRequest(const QString& serviceName, std::initializer_list<RequestElement> elements,
                             const QString& filePath = QString(), const QString& ref = QString());
    void registerBackupReplyHandlers();
    void registerBackupUploadReplyHandlers();
    void sendUserDataBackupArchiveAtPathNamedBackupID(const QString& archivePath, const QString& name,
                                                      const QString& backupID);
    void zipFileProgressEntryTotal(qint64 entry, qint64 total);
    // Sends a request of one element whose escaped value is also the signed data.
    void sendOneElementRequest(const QString& serviceName, const QString& tag, const QString& value,
                               const QString& ref = QString());
    void loginResponse(const CloudReply& reply);
    void loginTokenError(const CloudReply& reply);
    void signupActivationMailResponse(const CloudReply& reply);
    void requestNewPasswordResponse(const CloudReply& reply);
    void sendPasswordSecurityAnswerResponse(const CloudReply& reply);
    // False when the remembered service is not one a sign-in resumes.
    bool resumeServiceAfterSignIn();
    // The signed-in state this machine keeps, cleared.
    void clearSignedInState();
    // A reply of the request whose token error started the re-logins: once
    // it succeeds, the count of failed logins starts again.
    void noteRecoveredRequest(const CloudReply& reply);
    void runReplySteps(const CloudReply& reply);
    void runReplyHandler(const QString& name, const CloudReply& reply);
    // Moves the token expiry by a valid reply's exp element.
    void recordTokenExpiration(const CloudReply& reply);
    // A request whose answer cannot be read, verified or used: ended as a
    // transfer failure is (progress closed, the failure alert once).
    void endRequestWithoutAnswer(const QString& reason);
    void handleXMLBody(const VellServerBodyPtr& body);
    void routeDownloadedBody(const VellServerTask& task, const VellServerBodyPtr& body);
    void routeWorkspaceDownload(const VellServerTask& task, const VellServerBodyPtr& body);
    void routeRepairedUserDataDownload(const VellServerTask& task, const VellServerBodyPtr& body);
    void routeUserDataBackupDownload(const VellServerTask& task, const VellServerBodyPtr& body);
    void routeSharedDataDownload(const VellServerTask& task, const VellServerBodyPtr& body);
    // Places an accepted body in the cloud data folder under fileName and
    // runs the named continuation `delay` seconds later; false (logged) when the
    // name or the placement is refused.
    bool placeDownloadAndContinue(const VellServerBodyPtr& body, const QString& fileName, const QString& handlerName,
                                  const QVariantMap& record, double delay);
    void runDownloadHandler(const QString& name, const QString& placedPath, const QVariantMap& record);
    void sendAction(const QString& actionName, const QVariant& object);
    void logIfEnabled(const QString& line) const;

    CloudServiceSettings m_serviceSettings;
    std::function<double()> m_absoluteTimeSource;
    VellServerSession* m_vellServer = nullptr;
    ActionsDelegateHandle m_actionsDelegate;
    QTimer* m_cvcTimer = nullptr;
    QHash<QString, ReplyHandler> m_replyHandlers;
    QHash<QString, DownloadHandler> m_downloadHandlers;
    QHash<QString, Operation> m_operations;
    // A sign-in sent to resume an interrupted request: its success does not
    // count as the end of the token errors, so a service that keeps refusing
    // the resumed request cannot make the client sign in forever.
    bool m_reloginPending = false;
    QString m_tokenErrorMethod;
    // The reference of the sign-out under way.
    QString m_signOutRef;
    std::function<void()> m_onZipFilesCompleted;
    QThread* m_zipThread = nullptr;
};

#undef RERIZIV_PROPERTY
