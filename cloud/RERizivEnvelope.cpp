#include "RERiziv.h"

#include "HistoryUtilsEncoders.h"
#include "VellServerSession.h"
#include "VividodiPrefs.h"

#include <QUrl>

// The request envelope. Its exact bytes matter: the service recomputes the
// signature over the same texts, so every format below is kept as the
// service reads it, line feeds included.

namespace {

bool isUnsignedTokenService(const QString& serviceName)
{
    return serviceName == QLatin1String("AccountManagement/reset/url/")
        || serviceName == QLatin1String("AccountManagement/requestresetpw/");
}

} // namespace

void RERiziv::sendElementsRequest(const QString& serviceName, std::initializer_list<RequestElement> elements,
                                  const QString& filePath, const QString& ref)
{
    QString keyData;
    QString elementsText;
    for (const auto& [tag, value] : elements) {
        keyData += value;
        elementsText += QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QStringLiteral(">\n");
    }
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(keyData, elementsText, filePath, serviceName, ref);
}

void RERiziv::sendOneElementRequest(const QString& serviceName, const QString& tag, const QString& value,
                                    const QString& ref)
{
    sendElementsRequest(serviceName, {{tag, xmlEscapedString(value)}}, QString(), ref);
}

QString RERiziv::requestTimeText(double absoluteTime)
{
    return QString::number(absoluteTime, 'f', 4);
}

QString RERiziv::xmlEscapedString(const QString& text)
{
    return HistoryUtils::xmlEscapedString(text, HistoryUtils::OutsideBMP::Drop);
}

QString RERiziv::percentEncodedEnvelope(const QString& envelope)
{
    // Letters, digits and "-._~" stay by default; the query characters less
    // "&", "=" and "+", which would split or change the form field.
    return QString::fromLatin1(QUrl::toPercentEncoding(envelope, QByteArrayLiteral("!$'()*,;:@/?")));
}

RERiziv::Envelope RERiziv::envelopeForRequest(const QString& keyData, const QString& elements, const QString& ref,
                                              const QString& serviceName, const QString& token,
                                              const QString& requestTime, const QString& apiKey, bool withFile)
{
    const QString escapedRef = xmlEscapedString(ref);
    Envelope result;
    QString body;
    if (token.isEmpty() || isUnsignedTokenService(serviceName)) {
        result.keyInput = keyData + requestTime + apiKey;
        body = elements;
    } else {
        result.keyInput = keyData + escapedRef + token + requestTime + apiKey;
        if (elements.isEmpty() && escapedRef.isEmpty()) {
            body = QStringLiteral("<session_token>%1</session_token>\n").arg(token);
        } else {
            body = elements;
            if (!escapedRef.isEmpty())
                body = QStringLiteral("%1\n<ref>%2</ref>\n").arg(body, escapedRef);
            body = QStringLiteral("%1\n<session_token>%2</session_token>\n").arg(body, token);
        }
    }
    // Concatenation, not arg(): the texts may hold "%1" themselves.
    result.envelope = QStringLiteral("<cvc>\n") + body + QStringLiteral("<request_time>") + requestTime
        + QStringLiteral("</request_time>\n") + QStringLiteral("<cvcKey>") + hash(result.keyInput)
        + QStringLiteral("</cvcKey>\n</cvc>");
    result.formText = QStringLiteral("cvcAPIData=") + (withFile ? result.envelope : percentEncodedEnvelope(result.envelope));
    return result;
}

void RERiziv::sendDataStrElementsStrFileAtPathServiceNameStrRefStr(const QString& keyData, const QString& elements,
                                                                   const QString& filePath, const QString& serviceName,
                                                                   const QString& ref)
{
    if (!startComms())
        return;
    const QString requestTime = requestTimeText(currentAbsoluteTime());
    if (serviceName != QLatin1String("SignIn/") && serviceName != QLatin1String("SignOut/")) {
        m_currentServiceStr = serviceName;
        m_currentServiceFilePathStr = filePath;
    }
    VividodiPrefs* settings = prefs();
    const QString token = settings ? settings->cvcToken() : QString();
    const Envelope request = envelopeForRequest(keyData, elements, ref, serviceName, token, requestTime, apikey(),
                                                !filePath.isEmpty());
    const QString url = endPointStrForServiceNamed(serviceName);
    logIfEnabled(QStringLiteral("request %1 at %2 to %3").arg(serviceName, requestTime, url));
    showNetworkActivity();
    m_vellServer->postRERizivDataFileAtPathToURLstr(request.formText, filePath, url);
}
