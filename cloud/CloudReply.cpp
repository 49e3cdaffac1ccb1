#include "CloudReply.h"

#include "RERiziv.h"
#include "VellServerSession.h"
#include "VellUtilsText.h"

CloudReply CloudReply::fromInnerText(const QString& inner)
{
    CloudReply reply;
    reply.inner = inner;
    reply.method = reply.element(QStringLiteral("method"));
    reply.status = reply.element(QStringLiteral("status"));
    reply.cvcKey = reply.element(QStringLiteral("cvcKey"));
    reply.requestTime = reply.element(QStringLiteral("request_time"));
    reply.exp = reply.element(QStringLiteral("exp"));
    reply.ref = reply.element(QStringLiteral("ref"));
    return reply;
}

QString CloudReply::element(const QString& tag) const
{
    return VellServerSession::taggedDataFromStr(tag, inner);
}

qint64 CloudReply::errorNumber() const
{
    return VellUtils::integerValue(element(QStringLiteral("error_no")));
}

QString CloudReply::errorMessage() const
{
    return RERiziv::stringByDecodingHTMLEntitiesInString(element(QStringLiteral("error_msg")));
}
