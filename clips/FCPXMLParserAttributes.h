#pragma once

// One element's attributes as the reader keeps them: sorted by name, as the
// stored dictionary orders them, with the text its rows store made once
// however many rows and records take it, and without a dictionary.

#include "XMLEventParser.h"

#include <QLatin1StringView>
#include <QString>
#include <QVariantMap>

#include <optional>

class ElementAttributes
{
public:
    ElementAttributes() = default;
    // A name given twice keeps its last text, as a dictionary would.
    explicit ElementAttributes(const XMLEventParserDelegate::Attributes& attributes);

    bool isEmpty() const { return m_pairs.isEmpty(); }
    // The text of an attribute; empty when there is none of that name.
    QString value(QLatin1StringView name) const;
    QVariantMap toMap() const;
    // What VellUtils::jsonStringForDict(toMap()) gives, made on first use.
    const QString& storedText() const;
    // The same attributes with one of them given this text, added when
    // absent.
    ElementAttributes with(const QString& name, const QString& text) const;

private:
    XMLEventParserDelegate::Attributes m_pairs;
    mutable std::optional<QString> m_storedText;
};
