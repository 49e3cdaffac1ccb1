#include "FCPXMLParserAttributes.h"

#include "VellUtilsText.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

bool nameBefore(const QPair<QString, QString>& first, const QPair<QString, QString>& second)
{
    return first.first < second.first;
}

} // namespace

ElementAttributes::ElementAttributes(const XMLEventParserDelegate::Attributes& attributes)
    : m_pairs(attributes)
{
    const auto sameName = [](const auto& first, const auto& second) { return first.first == second.first; };
    if (std::is_sorted(m_pairs.cbegin(), m_pairs.cend(), nameBefore)
        && std::adjacent_find(m_pairs.cbegin(), m_pairs.cend(), sameName) == m_pairs.cend())
        return;
    // An element has a handful of attributes: their places are put in name
    // order, those of one name in the order given, and the pairs copied
    // once in that order.
    QVarLengthArray<qsizetype, 32> order(attributes.size());
    for (qsizetype at = 0; at < attributes.size(); ++at) {
        qsizetype before = at;
        for (; before > 0 && nameBefore(attributes[at], attributes[order[before - 1]]); --before)
            order[before] = order[before - 1];
        order[before] = at;
    }
    // Of a run of one name, the last given stays.
    XMLEventParserDelegate::Attributes sorted;
    sorted.reserve(attributes.size());
    for (qsizetype at = 0; at < order.size(); ++at) {
        if (at + 1 < order.size() && attributes[order[at + 1]].first == attributes[order[at]].first)
            continue;
        sorted.append(attributes[order[at]]);
    }
    m_pairs = std::move(sorted);
}

QString ElementAttributes::value(QLatin1StringView name) const
{
    for (const auto& [key, text] : m_pairs) {
        if (key == name)
            return text;
    }
    return QString();
}

QVariantMap ElementAttributes::toMap() const
{
    QVariantMap map;
    for (const auto& [key, text] : m_pairs)
        map.insert(key, text);
    return map;
}

const QString& ElementAttributes::storedText() const
{
    if (!m_storedText) {
        std::optional<QString> plain = VellUtils::plainJsonStringForTexts(m_pairs);
        m_storedText = plain ? *std::move(plain) : VellUtils::jsonStringForDict(toMap());
    }
    return *m_storedText;
}

ElementAttributes ElementAttributes::with(const QString& name, const QString& text) const
{
    ElementAttributes changed;
    changed.m_pairs = m_pairs;
    const QPair<QString, QString> pair{name, text};
    const auto at = std::lower_bound(changed.m_pairs.begin(), changed.m_pairs.end(), pair, nameBefore);
    if (at != changed.m_pairs.end() && at->first == name)
        at->second = text;
    else
        changed.m_pairs.insert(at, pair);
    return changed;
}
