#include "FCPXMLParserAttributes.h"

#include "VellUtilsText.h"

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
    if (std::is_sorted(m_pairs.cbegin(), m_pairs.cend(), nameBefore)
        && std::adjacent_find(m_pairs.cbegin(), m_pairs.cend(), [](const auto& first, const auto& second) {
               return first.first == second.first;
           }) == m_pairs.cend())
        return;
    std::stable_sort(m_pairs.begin(), m_pairs.end(), nameBefore);
    // Of a run of one name, the last given stays.
    XMLEventParserDelegate::Attributes unique;
    unique.reserve(m_pairs.size());
    for (qsizetype at = 0; at < m_pairs.size(); ++at) {
        if (at + 1 < m_pairs.size() && m_pairs[at + 1].first == m_pairs[at].first)
            continue;
        unique.append(m_pairs[at]);
    }
    m_pairs = std::move(unique);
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
