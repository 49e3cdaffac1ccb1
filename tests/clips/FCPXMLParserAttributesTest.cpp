// An element's attributes as the reader keeps them must store the very text
// the dictionary of them would, whatever order and names they come in.

#include "FCPXMLParserAttributes.h"

#include "VellUtilsText.h"

#include <gtest/gtest.h>

#include "TestPrinters.h"

namespace {

QVariantMap mapOf(const XMLEventParserDelegate::Attributes& attributes)
{
    QVariantMap map;
    for (const auto& [name, text] : attributes)
        map.insert(name, text);
    return map;
}

} // namespace

TEST(ElementAttributes, StoreTheTextOfTheirDictionaryAndChangeOneAsItWould)
{
    const struct {
        const char* name;
        XMLEventParserDelegate::Attributes attributes;
    } rows[] = {
        {"none", {}},
        {"in document order", {{"start", "0s"}, {"duration", "4s"}, {"src", "file:///x/a%20b.mov"}, {"id", "r1"}}},
        {"already sorted", {{"a", "1"}, {"b", "2"}}},
        {"a name twice keeps the last", {{"name", "first"}, {"id", "r2"}, {"name", "last"}}},
        {"escapes", {{"name", "say \"hi\"\\\t\x01"}, {"note", ""}}},
        {"a name beyond ASCII", {{QStringLiteral("Zeit"), "1"}, {QStringLiteral("\u00c4hre"), "2"}, {"a", "3"}}},
        {"a text with a surrogate pair", {{"name", QStringLiteral("take \U0001F3AC")}, {"id", "r3"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ElementAttributes attributes(row.attributes);
        const QVariantMap map = mapOf(row.attributes);
        EXPECT_EQ(attributes.toMap(), map);
        EXPECT_EQ(attributes.storedText(), VellUtils::jsonStringForDict(map));
        EXPECT_EQ(attributes.storedText().isNull(), VellUtils::jsonStringForDict(map).isNull());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            EXPECT_EQ(attributes.value(QLatin1StringView(it.key().toLatin1())), it.value().toString());
        EXPECT_EQ(attributes.value(QLatin1StringView("absent")), QString());

        for (const QString& changed : {QStringLiteral("src"), QStringLiteral("aa"), QStringLiteral("zz")}) {
            QVariantMap expected = map;
            expected.insert(changed, QStringLiteral("/Volumes/Media/\u00e9t\u00e9.mov"));
            EXPECT_EQ(attributes.with(changed, QStringLiteral("/Volumes/Media/\u00e9t\u00e9.mov")).storedText(),
                      VellUtils::jsonStringForDict(expected));
        }
    }
}
