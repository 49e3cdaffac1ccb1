#include "FCPXMLParserAttributes.h"

#include "VellUtilsText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

bool nameBefore(const QPair<QString, QString>& first, const QPair<QString, QString>& second)
{
    return first.first < second.first;
}

// Whether JSON writes a character as it stands and it is the UTF-8 of the
// same text in every reading: printable ASCII other than a quote or a
// backslash.
template <class Unit>
bool isPlainJsonUnit(Unit unit)
{
    const auto u = static_cast<std::make_unsigned_t<Unit>>(unit);
    return u >= 0x20 && u < 0x7F && u != '"' && u != '\\';
}

bool isPlainJsonAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isPlainJsonUnit(c.unicode()); });
}

// The same for bytes, eight at a time: a value's bytes are most of a
// document's.
bool isPlainJsonAscii(QByteArrayView bytes)
{
    constexpr quint64 kOnes = 0x0101010101010101ull;
    constexpr quint64 kHighs = 0x8080808080808080ull;
    // Exact for words without a high bit, which are the only ones asked.
    const auto hasLess = [](quint64 word, quint64 limit) { return (word - kOnes * limit) & ~word & kHighs; };
    const auto hasByte = [](quint64 word, quint64 value) {
        const quint64 zeroAt = word ^ (kOnes * value);
        return (zeroAt - kOnes) & ~zeroAt & kHighs;
    };
    const auto specialIn = [&](quint64 word) {
        return (word & kHighs) | hasLess(word, 0x20) | hasByte(word, 0x7F) | hasByte(word, '"') | hasByte(word, '\\');
    };
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    quint64 word = kOnes * 'a';
    if (size < 8) {
        // Filled up with a plain byte.
        if (size > 0)
            std::memcpy(&word, data, size_t(size));
        return specialIn(word) == 0;
    }
    quint64 special = 0;
    for (qsizetype at = 0; at + 8 <= size; at += 8) {
        std::memcpy(&word, data + at, sizeof word);
        special |= specialIn(word);
    }
    // The last bytes as the end of a word that overlaps the one before.
    if (size % 8 != 0) {
        std::memcpy(&word, data + size - 8, sizeof word);
        special |= specialIn(word);
    }
    return special == 0;
}

// Whether a name is the Latin-1 one asked for, inline: names are short and
// looked for a few times an element.
bool isNamed(const QString& name, QLatin1StringView asked)
{
    if (name.size() != asked.size())
        return false;
    const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
    const uchar* bytes = reinterpret_cast<const uchar*>(asked.data());
    for (qsizetype at = 0; at < asked.size(); ++at) {
        if (units[at] != bytes[at])
            return false;
    }
    return true;
}

// QString's order of names (by UTF-16 unit), inline: an element's few names
// are compared a dozen times each.
bool nameLess(const QString& first, const QString& second)
{
    const char16_t* a = reinterpret_cast<const char16_t*>(first.constData());
    const char16_t* b = reinterpret_cast<const char16_t*>(second.constData());
    const qsizetype common = std::min(first.size(), second.size());
    for (qsizetype at = 0; at < common; ++at) {
        if (a[at] != b[at])
            return a[at] < b[at];
    }
    return first.size() < second.size();
}

// The places of the items in name order, those of one name in the order
// given: an element has a handful of attributes.
template <class Items>
QVarLengthArray<qsizetype, 32> nameOrder(const Items& items)
{
    QVarLengthArray<qsizetype, 32> order(items.size());
    for (qsizetype at = 0; at < items.size(); ++at) {
        qsizetype before = at;
        for (; before > 0 && nameLess(items[at].name(), items[order[before - 1]].name()); --before)
            order[before] = order[before - 1];
        order[before] = at;
    }
    return order;
}

struct PairName {
    const QPair<QString, QString>& pair;
    const QString& name() const { return pair.first; }
};

struct Utf8Name {
    const XMLEventParserDelegate::Utf8Attribute& attribute;
    const QString& name() const { return attribute.name; }
};

} // namespace

ElementAttributes::ElementAttributes(const XMLEventParserDelegate::Attributes& attributes)
    : m_pairs(attributes)
{
    sortPairs();
}

ElementAttributes::ElementAttributes(const XMLEventParserDelegate::Utf8Attributes& attributes)
{
    initFromUtf8(attributes, Shape::of(attributes));
}

ElementAttributes::ElementAttributes(const XMLEventParserDelegate::Utf8Attributes& attributes, Shapes& shapes)
{
    initFromUtf8(attributes, shapes.shapeOf(attributes));
}

ElementAttributes::Shape ElementAttributes::Shape::of(const XMLEventParserDelegate::Utf8Attributes& attributes)
{
    Shape shape;
    shape.made = true;
    shape.plainNames = true;
    QVarLengthArray<Utf8Name, 32> names;
    for (const XMLEventParserDelegate::Utf8Attribute& attribute : attributes) {
        shape.names.append(attribute.name);
        shape.plainNames = shape.plainNames && isPlainJsonAscii(attribute.name);
        names.append(Utf8Name{attribute});
    }
    const QVarLengthArray<qsizetype, 32> order = nameOrder(names);
    // Of a run of one name, the last given stays.
    for (qsizetype at = 0; at < order.size(); ++at) {
        if (at + 1 < order.size() && attributes[order[at + 1]].name == attributes[order[at]].name)
            continue;
        shape.order.append(order[at]);
        if (shape.plainNames) {
            if (shape.order.size() > 1)
                shape.keys.append(',');
            shape.keys.append('"').append(attributes[order[at]].name.toLatin1()).append("\":\"");
            shape.keyEnds.append(shape.keys.size());
        }
    }
    return shape;
}

bool ElementAttributes::Shape::fits(const XMLEventParserDelegate::Utf8Attributes& attributes) const
{
    if (!made || names.size() != attributes.size())
        return false;
    for (qsizetype at = 0; at < names.size(); ++at) {
        if (names[at].constData() != attributes[at].name.constData() || names[at].size() != attributes[at].name.size())
            return false;
    }
    return true;
}

const ElementAttributes::Shape& ElementAttributes::Shapes::shapeOf(const XMLEventParserDelegate::Utf8Attributes& attributes)
{
    quint64 hash = quint64(attributes.size());
    for (const XMLEventParserDelegate::Utf8Attribute& attribute : attributes)
        hash = (hash ^ quint64(reinterpret_cast<quintptr>(attribute.name.constData()))) * 0x9E3779B97F4A7C15ull;
    // A few places for each hash, so that two shapes met in turn never
    // push each other out.
    const size_t base = size_t(hash >> 32) % kSlots;
    for (size_t probe = 0; probe < kProbes; ++probe) {
        Shape& shape = m_slots[(base + probe) % kSlots];
        if (shape.fits(attributes))
            return shape;
        if (!shape.made) {
            shape = Shape::of(attributes);
            return shape;
        }
    }
    Shape& shape = m_slots[(base + m_replaced++ % kProbes) % kSlots];
    shape = Shape::of(attributes);
    return shape;
}

void ElementAttributes::initFromUtf8(const XMLEventParserDelegate::Utf8Attributes& attributes, const Shape& shape)
{
    if (keepAsPlainJson(attributes, shape))
        return;
    m_pairs.reserve(attributes.size());
    for (const XMLEventParserDelegate::Utf8Attribute& attribute : attributes)
        m_pairs.append({attribute.name, QString::fromUtf8(attribute.value)});
    sortPairs();
}

void ElementAttributes::sortPairs()
{
    const auto sameName = [](const auto& first, const auto& second) { return first.first == second.first; };
    if (std::is_sorted(m_pairs.cbegin(), m_pairs.cend(), nameBefore)
        && std::adjacent_find(m_pairs.cbegin(), m_pairs.cend(), sameName) == m_pairs.cend())
        return;
    QVarLengthArray<PairName, 32> names;
    for (const auto& pair : std::as_const(m_pairs))
        names.append(PairName{pair});
    const QVarLengthArray<qsizetype, 32> order = nameOrder(names);
    // Of a run of one name, the last given stays.
    XMLEventParserDelegate::Attributes sorted;
    sorted.reserve(m_pairs.size());
    for (qsizetype at = 0; at < order.size(); ++at) {
        if (at + 1 < order.size() && m_pairs[order[at + 1]].first == m_pairs[order[at]].first)
            continue;
        sorted.append(m_pairs[order[at]]);
    }
    m_pairs = std::move(sorted);
}

// Writes the stored text straight from the values' bytes when every name
// and value is plain; answers whether it did.
bool ElementAttributes::keepAsPlainJson(const XMLEventParserDelegate::Utf8Attributes& attributes, const Shape& shape)
{
    if (!shape.plainNames)
        return false;
    // "{", then per pair two quoted texts, a colon and a comma or "}".
    qsizetype size = 1;
    for (const XMLEventParserDelegate::Utf8Attribute& attribute : attributes) {
        if (!isPlainJsonAscii(attribute.value))
            return false;
        size += attribute.name.size() + attribute.value.size() + 6;
    }
    m_plain = true;
    if (attributes.isEmpty())
        return true;
    m_places.reserve(shape.order.size());
    m_plainJson.resize(size);
    char* const begin = m_plainJson.data();
    char* out = begin;
    *out++ = '{';
    qsizetype keyStart = 0;
    for (qsizetype kept = 0; kept < shape.order.size(); ++kept) {
        const XMLEventParserDelegate::Utf8Attribute& attribute = attributes[shape.order[kept]];
        const qsizetype keyEnd = shape.keyEnds[kept];
        std::memcpy(out, shape.keys.constData() + keyStart, size_t(keyEnd - keyStart));
        out += keyEnd - keyStart;
        keyStart = keyEnd;
        m_places.append(Place{attribute.name, out - begin, attribute.value.size()});
        if (!attribute.value.isEmpty())
            std::memcpy(out, attribute.value.data(), size_t(attribute.value.size()));
        out += attribute.value.size();
        *out++ = '"';
    }
    *out++ = '}';
    m_plainJson.truncate(out - begin);
    return true;
}

QByteArrayView ElementAttributes::plainValue(const Place& place) const
{
    return QByteArrayView(m_plainJson.constData() + place.offset, place.length);
}

const XMLEventParserDelegate::Attributes& ElementAttributes::pairs() const
{
    if (m_plain && m_pairs.size() != m_places.size()) {
        m_pairs.clear();
        for (const Place& place : m_places)
            m_pairs.append({place.name, QString::fromLatin1(plainValue(place))});
    }
    return m_pairs;
}

QString ElementAttributes::value(QLatin1StringView name) const
{
    if (m_plain) {
        for (const Place& place : m_places) {
            if (isNamed(place.name, name))
                return QString::fromLatin1(plainValue(place));
        }
        return QString();
    }
    for (const auto& [key, text] : m_pairs) {
        if (isNamed(key, name))
            return text;
    }
    return QString();
}

std::optional<QByteArrayView> ElementAttributes::plainUtf8Value(QLatin1StringView name) const
{
    if (!m_plain)
        return std::nullopt;
    for (const Place& place : m_places) {
        if (isNamed(place.name, name))
            return plainValue(place);
    }
    return QByteArrayView();
}

QVariantMap ElementAttributes::toMap() const
{
    QVariantMap map;
    for (const auto& [key, text] : pairs())
        map.insert(key, text);
    return map;
}

const QString& ElementAttributes::storedText() const
{
    if (!m_storedText) {
        if (m_plain) {
            m_storedText = m_places.isEmpty() ? QString() : QString::fromLatin1(m_plainJson);
        } else {
            std::optional<QString> plain = VellUtils::plainJsonStringForTexts(m_pairs);
            m_storedText = plain ? *std::move(plain) : VellUtils::jsonStringForDict(toMap());
        }
    }
    return *m_storedText;
}

ElementAttributes ElementAttributes::with(const QString& name, const QString& text) const
{
    if (m_plain && isPlainJsonAscii(text) && isPlainJsonAscii(name))
        return withPlain(name, text.toLatin1());
    ElementAttributes changed;
    changed.m_pairs = pairs();
    const QPair<QString, QString> pair{name, text};
    const auto at = std::lower_bound(changed.m_pairs.begin(), changed.m_pairs.end(), pair, nameBefore);
    if (at != changed.m_pairs.end() && at->first == name)
        at->second = text;
    else
        changed.m_pairs.insert(at, pair);
    return changed;
}

std::optional<QByteArray> ElementAttributes::plainStoredUtf8With(const QString& name, const QString& text) const
{
    if (!m_plain || !VellUtils::isPlainAsciiText(text) || !VellUtils::isPlainAsciiText(name))
        return std::nullopt;
    // ASCII's Latin-1 is itself, and is checked as bytes a word at a time.
    const QByteArray textBytes = text.toLatin1();
    const QByteArray nameBytes = name.toLatin1();
    if (!isPlainJsonAscii(QByteArrayView(textBytes)) || !isPlainJsonAscii(QByteArrayView(nameBytes)))
        return std::nullopt;
    return splicedUtf8(spliceOf(name), nameBytes, textBytes);
}

// The stored text with one value replaced, or one pair put in at its place
// in name order: the bytes before and after it stay as they are.
ElementAttributes::Splice ElementAttributes::spliceOf(const QString& name) const
{
    Splice splice;
    qsizetype& at = splice.at;
    while (at < m_places.size() && nameLess(m_places[at].name, name))
        ++at;
    splice.replaces = at < m_places.size() && m_places[at].name == name;
    // A pair's value starts after its quoted name, a colon and a quote.
    const qsizetype valueAfterName = name.size() + 4;
    if (splice.replaces) {
        splice.cut = m_places[at].offset;
        splice.cutLength = m_places[at].length;
        splice.valueOffset = splice.cut;
    } else if (m_places.isEmpty()) {
        splice.lead = "{";
        splice.trail = "}";
        splice.valueOffset = 1 + valueAfterName;
    } else if (at < m_places.size()) {
        // Before the key of the pair now at that place.
        splice.cut = m_places[at].offset - (m_places[at].name.size() + 4);
        splice.trail = ",";
        splice.valueOffset = splice.cut + valueAfterName;
    } else {
        // Before the closing brace.
        splice.cut = m_plainJson.size() - 1;
        splice.lead = ",";
        splice.valueOffset = splice.cut + 1 + valueAfterName;
    }
    return splice;
}

qsizetype ElementAttributes::Splice::inSize(qsizetype nameSize, qsizetype textSize) const
{
    if (replaces)
        return textSize;
    return qsizetype(std::strlen(lead)) + nameSize + textSize + 5 + qsizetype(std::strlen(trail));
}

QByteArray ElementAttributes::splicedUtf8(const Splice& splice, QByteArrayView name, QByteArrayView text) const
{
    const qsizetype after = splice.cut + splice.cutLength;
    QByteArray bytes(m_plainJson.size() - splice.cutLength + splice.inSize(name.size(), text.size()), Qt::Uninitialized);
    char* out = bytes.data();
    const auto put = [&out](QByteArrayView piece) {
        if (!piece.isEmpty())
            std::memcpy(out, piece.data(), size_t(piece.size()));
        out += piece.size();
    };
    put(QByteArrayView(m_plainJson.constData(), splice.cut));
    if (splice.replaces) {
        put(text);
    } else {
        put(QByteArrayView(splice.lead));
        put("\"");
        put(name);
        put("\":\"");
        put(text);
        put("\"");
        put(QByteArrayView(splice.trail));
    }
    put(QByteArrayView(m_plainJson.constData() + after, m_plainJson.size() - after));
    return bytes;
}

ElementAttributes ElementAttributes::withPlain(const QString& name, const QByteArray& text) const
{
    const Splice splice = spliceOf(name);
    const qsizetype at = splice.at;
    ElementAttributes changed;
    changed.m_plain = true;
    changed.m_plainJson = splicedUtf8(splice, name.toLatin1(), text);
    const qsizetype shift = splice.inSize(name.size(), text.size()) - splice.cutLength;
    changed.m_places.reserve(m_places.size() + (splice.replaces ? 0 : 1));
    for (qsizetype place = 0; place < m_places.size(); ++place) {
        if (place == at)
            changed.m_places.append(Place{name, splice.valueOffset, text.size()});
        if (place == at && splice.replaces)
            continue;
        changed.m_places.append(m_places[place]);
        if (place >= at)
            changed.m_places.last().offset += shift;
    }
    if (at == m_places.size())
        changed.m_places.append(Place{name, splice.valueOffset, text.size()});
    return changed;
}
