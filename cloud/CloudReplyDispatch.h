#pragma once

// Where a valid reply goes: the success table by method, the error table by
// error number and method. The decision is a list of steps, taken apart from
// carrying them out so each row of both tables can be read and tested as
// data. A handler step names the operation that owns the reply; the client
// runs the handler registered under that name.

#include "CloudReply.h"

#include <QList>
#include <QString>

struct CloudReplyStep {
    enum class Kind {
        Handler,        // name: the handler
        CloseProgress,  // the progress display closes
        Alert,          // name: title key; message: shown as it is
        LocalizedAlert, // name: title key; message: message key
        GroupsAlert,    // name: title key; message: message key; to the action receiver
        // The request ends without an answer its owner can use: it fails as
        // a transfer does (progress closed, the failure alert once).
        Unanswered,
    };

    Kind kind = Kind::Handler;
    QString name;
    QString message;

    static CloudReplyStep handler(const QString& name) { return {Kind::Handler, name, {}}; }
    static CloudReplyStep closeProgress() { return {Kind::CloseProgress, {}, {}}; }
    static CloudReplyStep alert(const QString& titleKey, const QString& message) { return {Kind::Alert, titleKey, message}; }
    static CloudReplyStep localizedAlert(const QString& titleKey, const QString& messageKey)
    {
        return {Kind::LocalizedAlert, titleKey, messageKey};
    }
    static CloudReplyStep unanswered() { return {Kind::Unanswered, {}, {}}; }
    static CloudReplyStep groupsAlert(const QString& titleKey, const QString& messageKey)
    {
        return {Kind::GroupsAlert, titleKey, messageKey};
    }

    // "handler signupResponse", "closeProgress", "alert Title: message",
    // "localizedAlert Title / MessageKey", "groupsAlert Title / MessageKey",
    // "unanswered".
    QString description() const;
    bool operator==(const CloudReplyStep& other) const = default;
};

namespace CloudReplyDispatch {

// Steps of a valid reply: the success table for "SUCCESS", the error table
// for "FAIL"; any other status leaves the request unanswered.
QList<CloudReplyStep> stepsForReply(const CloudReply& reply);
QList<CloudReplyStep> successSteps(const CloudReply& reply);
QList<CloudReplyStep> failureSteps(const CloudReply& reply);

} // namespace CloudReplyDispatch
