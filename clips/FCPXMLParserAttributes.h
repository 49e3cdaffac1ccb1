#pragma once

// One element's attributes as the reader keeps them: sorted by name, as the
// stored dictionary orders them, with the text its rows store made once
// however many rows and records take it, and without a dictionary.
//
// Implementation note: attributes of printable ASCII that JSON writes as
// they stand, the usual case, are kept as the UTF-8 of their stored text
// alone, each value found in it by place; a value becomes a text only when
// asked for. Any others are kept as name and text pairs.

#include "XMLEventParser.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <QVariantMap>

#include <array>
#include <optional>

class ElementAttributes
{
public:
    ElementAttributes() = default;
    // A name given twice keeps its last text, as a dictionary would.
    explicit ElementAttributes(const XMLEventParserDelegate::Attributes& attributes);
    // The same from the values' UTF-8 as the parser delivers them.
    explicit ElementAttributes(const XMLEventParserDelegate::Utf8Attributes& attributes);
    class Shapes;
    // The same for a reader of many elements, which keeps their shapes.
    ElementAttributes(const XMLEventParserDelegate::Utf8Attributes& attributes, Shapes& shapes);

    bool isEmpty() const { return m_plain ? m_places.isEmpty() : m_pairs.isEmpty(); }
    // The text of an attribute; empty when there is none of that name.
    QString value(QLatin1StringView name) const;
    // The same as the UTF-8 it is kept as, for attributes kept as plain
    // UTF-8; nothing for others.
    std::optional<QByteArrayView> plainUtf8Value(QLatin1StringView name) const;
    QVariantMap toMap() const;
    // What VellUtils::jsonStringForDict(toMap()) gives, made on first use.
    const QString& storedText() const;
    // The UTF-8 of storedText(), for attributes kept as it; null for others.
    const QByteArray* plainStoredUtf8() const { return m_plain ? &m_plainJson : nullptr; }
    // The same attributes with one of them given this text, added when
    // absent.
    ElementAttributes with(const QString& name, const QString& text) const;
    // The same as plainStoredUtf8() of with(name, text), made in one piece
    // without the attributes around it; nothing when that would not be
    // kept as plain UTF-8.
    std::optional<QByteArray> plainStoredUtf8With(const QString& name, const QString& text) const;

    // What the names of an element's attributes are, in the order given:
    // whether all are plain, and the places of those kept (the last of each
    // name) in name order.
    struct Shape {
        // The names as given, held so that none of their texts is freed and
        // its address given to another name while the shape is kept.
        QList<QString> names;
        bool made = false;
        bool plainNames = false;
        QVarLengthArray<qsizetype, 16> order;
        // Of plain names, the stored text's key of each kept one in turn,
        // from its comma to the quote that opens its value, one after the
        // other, and where each ends.
        QByteArray keys;
        QVarLengthArray<qsizetype, 16> keyEnds;

        static Shape of(const XMLEventParserDelegate::Utf8Attributes& attributes);
        // Whether these are its names, in its order, as the same texts.
        bool fits(const XMLEventParserDelegate::Utf8Attributes& attributes) const;
    };

private:
    void initFromUtf8(const XMLEventParserDelegate::Utf8Attributes& attributes, const Shape& shape);
    void sortPairs();
    bool keepAsPlainJson(const XMLEventParserDelegate::Utf8Attributes& attributes, const Shape& shape);
    const XMLEventParserDelegate::Attributes& pairs() const;
    ElementAttributes withPlain(const QString& name, const QByteArray& text) const;
    // Where with(name, text) changes a plain stored text: the place of the
    // name, the bytes cut out, and where the value then starts. Unless it
    // replaces the value there, the quoted pair goes in with a comma or the
    // braces around it.
    struct Splice {
        qsizetype at = 0;
        bool replaces = false;
        qsizetype cut = 0;
        qsizetype cutLength = 0;
        qsizetype valueOffset = 0;
        const char* lead = "";
        const char* trail = "";
        // The bytes put in for a name and a text of these sizes.
        qsizetype inSize(qsizetype nameSize, qsizetype textSize) const;
    };
    Splice spliceOf(const QString& name) const;
    QByteArray splicedUtf8(const Splice& splice, QByteArrayView name, QByteArrayView text) const;
    struct Place;
    QByteArrayView plainValue(const Place& place) const;

    // Of kept pairs: sorted by name, one per name.
    mutable XMLEventParserDelegate::Attributes m_pairs;
    // Of attributes kept as their stored text: that text, and the name and
    // place of each value in it, in name order.
    bool m_plain = false;
    QByteArray m_plainJson;
    struct Place {
        QString name;
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    QList<Place> m_places;
    mutable std::optional<QString> m_storedText;
};

// The shapes met last: the elements of a document come in a few, the names
// of each given in the same order every time, so sorting and checking them
// is done once a shape.
class ElementAttributes::Shapes
{
public:
    const Shape& shapeOf(const XMLEventParserDelegate::Utf8Attributes& attributes);

private:
    static constexpr size_t kSlots = 64;
    static constexpr size_t kProbes = 4;
    std::array<Shape, kSlots> m_slots;
    size_t m_replaced = 0;
};
