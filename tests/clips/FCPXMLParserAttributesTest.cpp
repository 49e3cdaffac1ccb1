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

void expectStoresTheTextOf(const ElementAttributes& attributes, const QVariantMap& map)
{
    EXPECT_EQ(attributes.toMap(), map);
    EXPECT_EQ(attributes.storedText(), VellUtils::jsonStringForDict(map));
    EXPECT_EQ(attributes.storedText().isNull(), VellUtils::jsonStringForDict(map).isNull());
    if (const QByteArray* stored = attributes.plainStoredUtf8()) {
        EXPECT_EQ(*stored, attributes.storedText().toUtf8());
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QByteArray key = it.key().toLatin1();
        const QLatin1StringView name(key);
        EXPECT_EQ(attributes.value(name), it.value().toString());
        if (const std::optional<QByteArrayView> utf8 = attributes.plainUtf8Value(name)) {
            EXPECT_EQ(*utf8, it.value().toString().toUtf8());
        }
    }
    EXPECT_EQ(attributes.value(QLatin1StringView("absent")), QString());

    for (const QString& changed : {QStringLiteral("src"), QStringLiteral("aa"), QStringLiteral("m"), QStringLiteral("zz")}) {
        for (const QString& text : {QStringLiteral("/Volumes/Media/\u00e9t\u00e9.mov"), QStringLiteral("file:///B/c%20d.mov")}) {
            QVariantMap expected = map;
            expected.insert(changed, text);
            const ElementAttributes with = attributes.with(changed, text);
            EXPECT_EQ(with.storedText(), VellUtils::jsonStringForDict(expected));
            EXPECT_EQ(with.toMap(), expected);
            EXPECT_EQ(with.value(QLatin1StringView(changed.toLatin1())), text);
            if (const QByteArray* stored = with.plainStoredUtf8()) {
                EXPECT_EQ(*stored, with.storedText().toUtf8());
            }
            const std::optional<QByteArray> spliced = attributes.plainStoredUtf8With(changed, text);
            EXPECT_EQ(spliced.has_value(), with.plainStoredUtf8() != nullptr);
            if (spliced) {
                EXPECT_EQ(*spliced, VellUtils::jsonStringForDict(expected).toUtf8());
            }
        }
    }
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
        {"plain but for a control character", {{"name", "a\x7f"}, {"id", "r4"}}},
        {"an empty text and a reference", {{"note", ""}, {"src", "a&b"}, {"id", "r5"}}},
        {"long plain texts", {{"src", "file:///Volumes/Media/Harbour%20Lights/A001C001.mov"}, {"id", "r6"}}},
        {"a quote late in a long text", {{"name", "a long name with a \"quote\""}, {"id", "r7"}}},
        {"a backslash late in a long text", {{"name", "C:\\Media\\Harbour Lights\\A001.mov"}}},
        {"a control character late in a long text", {{"name", "sixteen bytes...\x7f"}, {"note", "tab in\tthe middle"}}},
        {"a letter beyond ASCII late in a long text", {{"src", QStringLiteral("file:///Volumes/M\u00e9dia/A001C001.mov")}}},
        {"a quote after eight plain bytes", {{"name", "12345678\""}, {"id", "r8"}}},
        {"a backslash closing eight bytes", {{"name", "1234567\\"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QVariantMap map = mapOf(row.attributes);
        {
            SCOPED_TRACE("from texts");
            expectStoresTheTextOf(ElementAttributes(row.attributes), map);
        }
        // The same values as the parser delivers them, in UTF-8.
        QList<QByteArray> values;
        for (const auto& pair : row.attributes)
            values.append(pair.second.toUtf8());
        XMLEventParserDelegate::Utf8Attributes utf8;
        for (qsizetype at = 0; at < row.attributes.size(); ++at)
            utf8.append({row.attributes[at].first, values[at]});
        {
            SCOPED_TRACE("from UTF-8");
            expectStoresTheTextOf(ElementAttributes(utf8), map);
        }
        // Met again, the shape kept from the first time serves.
        ElementAttributes::Shapes shapes;
        for (const char* time : {"first time", "second time"}) {
            SCOPED_TRACE(time);
            expectStoresTheTextOf(ElementAttributes(utf8, shapes), map);
        }
    }
}

TEST(ElementAttributes, KeepTheShapeOfTheirNamesOnlyForTheSameNamesInTheSameOrder)
{
    // The very same name texts, as the parser hands them over, in other orders
    // and numbers.
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const QString c = QStringLiteral("c");
    const QByteArray one = "1";
    const QByteArray two = "2";
    const QByteArray three = "3";
    const struct {
        const char* name;
        XMLEventParserDelegate::Utf8Attributes attributes;
        const char* storedText;
    } rows[] = {
        {"in order", {{a, one}, {b, two}}, "{\"a\":\"1\",\"b\":\"2\"}"},
        {"the other way", {{b, one}, {a, two}}, "{\"a\":\"2\",\"b\":\"1\"}"},
        {"one more", {{b, one}, {a, two}, {c, three}}, "{\"a\":\"2\",\"b\":\"1\",\"c\":\"3\"}"},
        {"one twice", {{b, one}, {b, two}}, "{\"b\":\"2\"}"},
        {"in order again", {{a, one}, {b, two}}, "{\"a\":\"1\",\"b\":\"2\"}"},
    };
    ElementAttributes::Shapes shapes;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ElementAttributes(row.attributes, shapes).storedText(), QString::fromLatin1(row.storedText));
    }
}
