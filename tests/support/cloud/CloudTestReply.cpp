#include "CloudTestReply.h"

#include <QCryptographicHash>

CloudTestReply CloudTestReply::success(const QString& method)
{
    CloudTestReply reply;
    reply.m_method = method;
    reply.element(QStringLiteral("method"), method).element(QStringLiteral("status"), QStringLiteral("SUCCESS"));
    return reply;
}

CloudTestReply CloudTestReply::failure(const QString& method, qint64 errorNumber, const QString& message)
{
    CloudTestReply reply;
    reply.m_method = method;
    reply.element(QStringLiteral("method"), method)
        .element(QStringLiteral("status"), QStringLiteral("FAIL"))
        .element(QStringLiteral("error_no"), QString::number(errorNumber))
        .element(QStringLiteral("error_msg"), escaped(message));
    return reply;
}

CloudTestReply CloudTestReply::withStatus(const QString& method, const QString& status)
{
    CloudTestReply reply;
    reply.m_method = method;
    reply.element(QStringLiteral("method"), method).element(QStringLiteral("status"), status);
    return reply;
}

CloudTestReply& CloudTestReply::element(const QString& tag, const QString& value)
{
    m_elements.append({tag, value});
    return *this;
}

CloudTestReply& CloudTestReply::signature(Signature kind)
{
    m_signature = kind;
    return *this;
}

QString CloudTestReply::escaped(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

QString CloudTestReply::signatureOfInnerText(const QString& innerWithoutKey, const QString& apiKey)
{
    QString texts;
    for (qsizetype i = 0; i < innerWithoutKey.size(); ++i) {
        const QChar c = innerWithoutKey.at(i);
        if (c == u'\n')
            continue;
        if (c == u'<') {
            const qsizetype close = innerWithoutKey.indexOf(QLatin1Char('>'), i + 1);
            if (close > i + 1) {
                i = close;
                continue;
            }
        }
        texts += c;
    }
    return QString::fromLatin1(QCryptographicHash::hash((texts + apiKey).toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString CloudTestReply::innerText(const QString& apiKey) const
{
    QString inner = QStringLiteral("\n");
    for (const auto& [tag, value] : m_elements)
        inner += QStringLiteral("<%1>%2</%1>\n").arg(tag, value);
    QString key = signatureOfInnerText(inner, apiKey);
    switch (m_signature) {
    case Signature::Valid: break;
    case Signature::AlteredText: inner.replace(QStringLiteral("</status>"), QStringLiteral("x</status>")); break;
    case Signature::Missing: return inner;
    case Signature::EmptyKey: key.clear(); break;
    case Signature::OtherText: key = signatureOfInnerText(inner + QStringLiteral("<extra>1</extra>"), apiKey); break;
    case Signature::UpperCaseHex: key = key.toUpper(); break;
    }
    return inner + QStringLiteral("<cvcKey>%1</cvcKey>\n").arg(key);
}

QString CloudTestReply::text(const QString& apiKey) const
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cvc>") + innerText(apiKey)
        + QStringLiteral("</cvc>\n");
}
