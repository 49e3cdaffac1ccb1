#pragma once

// A reply of the test service, built element by element and signed the way
// the service signs: the SHA-1 of the reply's texts (its markup, line feeds
// and key element taken out) followed by the API key. Switches spoil the
// signature in the ways a client must refuse.

#include <QList>
#include <QString>

#include <utility>

class CloudTestReply
{
public:
    enum class Signature {
        Valid,
        AlteredText,   // a text changed after signing
        Missing,       // no cvcKey element
        EmptyKey,      // an empty cvcKey element
        OtherText,     // the valid key of another reply's texts
        UpperCaseHex,  // the right digest in upper-case letters
    };

    static CloudTestReply success(const QString& method);
    static CloudTestReply failure(const QString& method, qint64 errorNumber, const QString& message = QString());
    // A reply whose status is neither of the two the protocol knows.
    static CloudTestReply withStatus(const QString& method, const QString& status);

    // Appends an element; value is XML as it stands in the reply (escape
    // texts with escaped()).
    CloudTestReply& element(const QString& tag, const QString& value);
    CloudTestReply& signature(Signature kind);

    QString method() const { return m_method; }

    // The whole reply document.
    QString text(const QString& apiKey) const;
    // The inner text of its "cvc" element, as the client reads it.
    QString innerText(const QString& apiKey) const;

    static QString escaped(const QString& text);
    // The signature of an inner text without its key element, computed
    // apart from the client: tags removed by a plain scan.
    static QString signatureOfInnerText(const QString& innerWithoutKey, const QString& apiKey);

private:
    QString m_method;
    QList<std::pair<QString, QString>> m_elements;
    Signature m_signature = Signature::Valid;
};
