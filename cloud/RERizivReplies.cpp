#include "RERiziv.h"

#include "AppServices.h"
#include "CloudReplyDispatch.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "VellServerSession.h"
#include "VellUtilsText.h"
#include "VividodiPrefs.h"
#include "WebStrings.h"

#include <QStringDecoder>

// The handlers this client owns itself; every other operation registers its
// own under the name the dispatch tables give it.
void RERiziv::registerReplyHandlers()
{
    setReplyHandler(QStringLiteral("gotoURLstr"),
                    [this](const CloudReply& reply) { gotoURLstr(reply.element(QStringLiteral("url"))); });
    setReplyHandler(QStringLiteral("clearWorkspaceDownloadMetaData"),
                    [this](const CloudReply&) { clearWorkspaceDownloadMetaData(); });
    // The up-sync of the query log and the sending of shared data have no
    // effect in this application; their replies end here.
    for (const char* name : {"upsyncQueryLog", "upsyncQueryLogResponse", "sendSharedDataResponse"})
        setReplyHandler(QString::fromLatin1(name), [](const CloudReply&) {});
    registerAccountReplyHandlers();
    registerGroupReplyHandlers();
    registerWorkspaceReplyHandlers();
    registerBackupReplyHandlers();
    registerBackupUploadReplyHandlers();
    registerShareCodeHandlers();
}

void RERiziv::setReplyHandler(const QString& name, ReplyHandler handler)
{
    if (handler)
        m_replyHandlers.insert(name, std::move(handler));
    else
        m_replyHandlers.remove(name);
}

void RERiziv::sessionTaskReturnedData(VellServerSession* session, const VellServerTask& task,
                                      const VellServerBodyPtr& body)
{
    Q_UNUSED(session);
    if (task.mimeType == QLatin1String("application/xml")) {
        handleXMLBody(body);
    } else if (task.method == QLatin1String("GET")) {
        routeDownloadedBody(task, body);
    } else {
        // A request's answer that is not a reply (an error page of a proxy,
        // say) cannot be read; the user learns of it instead of waiting.
        endRequestWithoutAnswer(tr("The cloud service's answer could not be read (%1).")
                                .arg(task.mimeType.isEmpty() ? tr("no type") : task.mimeType));
    }
}

void RERiziv::handleXMLBody(const VellServerBodyPtr& body)
{
    // A download's body handled as a reply is read whole only when a reply
    // may be that large.
    if (body->size() > VellServerSession::kMaxReplyBytes) {
        endRequestWithoutAnswer(tr("The cloud service's reply is too large to be read."));
        return;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(body->readAll());
    if (utf8.hasError() || text.isEmpty()) {
        endRequestWithoutAnswer(tr("The cloud service's reply could not be read."));
        return;
    }
    connectionReturnedStr(text);
}

void RERiziv::endRequestWithoutAnswer(const QString& reason)
{
    VELL_LOG(QStringLiteral("unreadable reply: %1").arg(reason));
    sessionFailedWithError(m_vellServer, {reason});
}

void RERiziv::connectionReturnedStr(const QString& replyText)
{
    const QString inner = VellServerSession::taggedDataFromStr(QStringLiteral("cvc"), replyText);
    if (inner.isEmpty()) {
        endRequestWithoutAnswer(tr("The cloud service's reply could not be read."));
        return;
    }
    if (!isValidCloudResponse(inner)) {
        VELL_LOG(QStringLiteral("isValidCloudResponse returned NO for '%1'")
                     .arg(VellServerSession::taggedDataFromStr(QStringLiteral("method"), inner)));
        // Nothing of it is used, but its request has ended all the same.
        endRequestWithoutAnswer(tr("The cloud service's reply could not be verified."));
        return;
    }
    const CloudReply reply = CloudReply::fromInnerText(inner);
    logIfEnabled(QStringLiteral("reply %1 %2 of %3").arg(reply.method, reply.status, reply.requestTime));
    recordTokenExpiration(reply);
    noteRecoveredRequest(reply);
    runReplySteps(reply);
}

// The signature covers the reply's texts without its markup: the key
// element, the line feeds and every tag are taken out, the API key appended,
// and the SHA-1 of that must equal the key exactly (lower-case hex).
bool RERiziv::isValidCloudResponse(const QString& inner) const
{
    const QString key = VellServerSession::taggedDataFromStr(QStringLiteral("cvcKey"), inner);
    if (key.isEmpty())
        return false;
    QString signedText = inner;
    signedText.remove(QStringLiteral("<cvcKey>") + key + QStringLiteral("</cvcKey>"));
    signedText.remove(QLatin1Char('\n'));
    signedText = WebStrings::stringByStrippingHTMLFromString(signedText);
    return hash(signedText + apikey()) == key;
}

void RERiziv::recordTokenExpiration(const CloudReply& reply)
{
    if (reply.exp.isEmpty())
        return;
    if (VividodiPrefs* settings = prefs())
        settings->setCvcTokenExpirationTime(currentAbsoluteTime() + VellUtils::doubleValue(reply.exp));
}

void RERiziv::runReplySteps(const CloudReply& reply)
{
    for (const CloudReplyStep& step : CloudReplyDispatch::stepsForReply(reply)) {
        switch (step.kind) {
        case CloudReplyStep::Kind::Handler: runReplyHandler(step.name, reply); break;
        case CloudReplyStep::Kind::CloseProgress: stopHUD(); break;
        case CloudReplyStep::Kind::Alert: myApp()->doAlertWithTitleMessage(step.name, step.message); break;
        case CloudReplyStep::Kind::LocalizedAlert:
            myApp()->doAlertWithLocalizedTitleLocalizedMessage(step.name, step.message);
            break;
        case CloudReplyStep::Kind::GroupsAlert:
            showGroupsAlertWithTitleMessage(NSLocalizedString(step.name), NSLocalizedString(step.message));
            break;
        case CloudReplyStep::Kind::Unanswered:
            endRequestWithoutAnswer(tr("The cloud service did not complete the request."));
            break;
        }
    }
    // A failure answering a page ends the list; its own steps told the user.
    if (reply.isFailure() && reply.method == QLatin1String("UserDataRestore/list/"))
        endBackupsListIfLoading();
}

void RERiziv::runReplyHandler(const QString& name, const CloudReply& reply)
{
    const auto it = m_replyHandlers.constFind(name);
    if (it == m_replyHandlers.constEnd()) {
        VELL_LOG(QStringLiteral("no handler for '%1' (%2 %3)").arg(name, reply.method, reply.status));
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const ReplyHandler handler = *it;
    handler(reply);
}
