#include "XMLEventParser.h"

#include <QFile>
#include <QHash>
#include <QStringLiteral>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <array>
#include <cstring>

namespace {

// A chunk small enough to keep memory flat, large enough that the per-call
// overhead does not matter.
constexpr qint64 kChunkSize = 64 * 1024;

// Without entity substitution libxml2 hands over a '&' of an attribute value
// as the character reference "&#38;" (every other reference is already
// resolved). A raw '&' cannot occur in well-formed text, so every '&' in the
// value starts exactly this reference. A value with one is spelled anew in
// the scratch bytes given, which must outlive its use.
QByteArrayView attributeValue(const xmlChar* begin, const xmlChar* end, QByteArray& scratch)
{
    const QByteArrayView value(reinterpret_cast<const char*>(begin), end - begin);
    if (std::memchr(begin, '&', size_t(end - begin)) == nullptr)
        return value;
    scratch = value.toByteArray().replace("&#38;", "&");
    return scratch;
}

// A document spells a few dozen names over and over: each is made a text
// once and shared after. Only so many are kept, so a document of endless
// names costs no more memory than one of a few.
class NameTexts
{
public:
    QString qualifiedName(const xmlChar* localName, const xmlChar* prefix)
    {
        const char* local = reinterpret_cast<const char*>(localName);
        if (prefix != nullptr)
            return QString::fromUtf8(reinterpret_cast<const char*>(prefix)) + QLatin1Char(':') + QString::fromUtf8(local);
        // libxml2 hands over each name from its dictionary, so the same name
        // mostly comes at the same address: that is looked at first.
        Recent& recent = m_recent[(quint64(reinterpret_cast<quintptr>(local)) * 0x9E3779B97F4A7C15ull) >> 56];
        if (recent.address == local && std::strcmp(local, recent.bytes.constData()) == 0)
            return recent.text;
        const QByteArray key = QByteArray::fromRawData(local, qsizetype(std::strlen(local)));
        auto found = m_texts.constFind(key);
        if (found == m_texts.cend()) {
            if (m_texts.size() >= kMostNames)
                return QString::fromUtf8(key);
            found = m_texts.insert(QByteArray(key.constData(), key.size()), QString::fromUtf8(key));
        }
        recent = Recent{local, found.key(), found.value()};
        return recent.text;
    }

private:
    static constexpr qsizetype kMostNames = 4096;
    QHash<QByteArray, QString> m_texts;
    struct Recent {
        const char* address = nullptr;
        QByteArray bytes;
        QString text;
    };
    // 256 places, one for each value of the address's hash's top byte.
    std::array<Recent, 256> m_recent;
};

struct ParserContextDeleter {
    void operator()(xmlParserCtxtPtr context) const
    {
        // libxml2 may make a document of its own while reading declarations;
        // the context does not free it.
        if (context->myDoc != nullptr)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};

} // namespace

struct XMLEventParser::Context {
    QFile file;
    NameTexts names;
    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> parser;
    xmlSAXHandler handler{};
};

// The C callbacks of libxml2, handing each event to the parser object.
struct XMLEventParserCallbacks {
    static XMLEventParser* self(void* userData) { return static_cast<XMLEventParser*>(userData); }

    static void startDocument(void* userData)
    {
        XMLEventParser* parser = self(userData);
        if (parser->delivers())
            parser->m_delegate->parserDidStartDocument(parser);
    }

    static void endDocument(void* userData)
    {
        XMLEventParser* parser = self(userData);
        // libxml2 also ends a document it gave up on; only a complete one counts.
        if (parser->delivers() && !parser->m_failed && parser->m_context->parser->wellFormed)
            parser->m_delegate->parserDidEndDocument(parser);
    }

    static void startElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                             const xmlChar** attributes)
    {
        Q_UNUSED(uri);
        Q_UNUSED(namespaceCount);
        Q_UNUSED(namespaces);
        Q_UNUSED(defaulted);
        XMLEventParser* parser = self(userData);
        parser->m_elementStarted = true;
        if (!parser->delivers())
            return;
        XMLEventParserDelegate::Utf8Attributes list;
        list.reserve(attributeCount);
        QVarLengthArray<QByteArray, 16> scratch(attributeCount);
        // Five pointers per attribute: local name, prefix, URI, value begin, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** attribute = attributes + 5 * i;
            list.append({parser->m_context->names.qualifiedName(attribute[0], attribute[1]),
                         attributeValue(attribute[3], attribute[4], scratch[i])});
        }
        parser->m_delegate->parserDidStartElementWithUtf8(parser, parser->m_context->names.qualifiedName(localName, prefix),
                                                          list);
    }

    static void endElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
    {
        Q_UNUSED(uri);
        XMLEventParser* parser = self(userData);
        if (parser->delivers())
            parser->m_delegate->parserDidEndElement(parser, parser->m_context->names.qualifiedName(localName, prefix));
    }

    static void characters(void* userData, const xmlChar* text, int length)
    {
        XMLEventParser* parser = self(userData);
        if (parser->delivers())
            parser->m_delegate->parserFoundCharactersUtf8(
                parser, QByteArrayView(reinterpret_cast<const char*>(text), length));
    }

    static void entityDecl(void* userData, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
    {
        self(userData)->refuseEntities();
    }

    static void unparsedEntityDecl(void* userData, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        self(userData)->refuseEntities();
    }

    // Only the five predefined entities exist for this parser.
    static xmlEntityPtr getEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }
    static xmlEntityPtr getParameterEntity(void*, const xmlChar*) { return nullptr; }
    static xmlParserInputPtr resolveEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
    static void subset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

    static void structuredError(void* userData, xmlErrorPtr error)
    {
        if (error == nullptr || error->level == XML_ERR_WARNING || error->level == XML_ERR_NONE)
            return;
        XMLParseError parseError;
        parseError.code = error->code;
        parseError.line = error->line;
        parseError.column = error->int2;
        parseError.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        self(userData)->noteError(parseError, error->domain == XML_FROM_VALID);
    }
};

void XMLEventParserDelegate::parserFoundCharactersUtf8(XMLEventParser* parser, QByteArrayView text)
{
    parserFoundCharacters(parser, QString::fromUtf8(text));
}

void XMLEventParserDelegate::parserDidStartElementWithUtf8(XMLEventParser* parser, const QString& elementName,
                                                           const Utf8Attributes& attributes)
{
    Attributes list;
    list.reserve(attributes.size());
    for (const Utf8Attribute& attribute : attributes)
        list.append({attribute.name, QString::fromUtf8(attribute.value)});
    parserDidStartElement(parser, elementName, list);
}

QString XMLParseError::localizedDescription() const
{
    if (line > 0)
        return QStringLiteral("The document could not be read (line %1, column %2): %3")
            .arg(QString::number(line), QString::number(column), message);
    return QStringLiteral("The document could not be read: %1").arg(message);
}

XMLEventParser::XMLEventParser(const QString& filePath)
    : m_context(std::make_unique<Context>())
{
    m_context->file.setFileName(filePath);
    if (!m_context->file.open(QIODevice::ReadOnly))
        return;

    xmlSAXHandler& handler = m_context->handler;
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = &XMLEventParserCallbacks::startDocument;
    handler.endDocument = &XMLEventParserCallbacks::endDocument;
    handler.startElementNs = &XMLEventParserCallbacks::startElement;
    handler.endElementNs = &XMLEventParserCallbacks::endElement;
    handler.characters = &XMLEventParserCallbacks::characters;
    handler.ignorableWhitespace = &XMLEventParserCallbacks::characters;
    handler.entityDecl = &XMLEventParserCallbacks::entityDecl;
    handler.unparsedEntityDecl = &XMLEventParserCallbacks::unparsedEntityDecl;
    handler.getEntity = &XMLEventParserCallbacks::getEntity;
    handler.getParameterEntity = &XMLEventParserCallbacks::getParameterEntity;
    handler.resolveEntity = &XMLEventParserCallbacks::resolveEntity;
    handler.internalSubset = &XMLEventParserCallbacks::subset;
    handler.externalSubset = &XMLEventParserCallbacks::subset;
    handler.serror = &XMLEventParserCallbacks::structuredError;

    const QByteArray name = filePath.toUtf8();
    m_context->parser.reset(xmlCreatePushParserCtxt(&handler, this, nullptr, 0, name.constData()));
    if (!m_context->parser) {
        m_context->file.close();
        return;
    }
    // No entity substitution, no DTD loading, no network; never more than
    // libxml2's default limits.
    xmlCtxtUseOptions(m_context->parser.get(), XML_PARSE_NONET | XML_PARSE_NOCDATA);
}

XMLEventParser::~XMLEventParser() = default;

bool XMLEventParser::isValid() const
{
    return m_context->parser != nullptr;
}

bool XMLEventParser::parse()
{
    if (!isValid())
        return false;
    xmlParserCtxtPtr parser = m_context->parser.get();
    std::array<char, kChunkSize> buffer{};
    bool atEnd = false;
    while (!atEnd && !m_aborted && !m_failed) {
        const qint64 count = m_context->file.read(buffer.data(), kChunkSize);
        if (count < 0) {
            XMLParseError error;
            error.message = m_context->file.errorString();
            noteError(error, false);
            break;
        }
        atEnd = count < kChunkSize;
        noteFirstBytes(buffer.data(), count);
        if (xmlParseChunk(parser, buffer.data(), static_cast<int>(count), atEnd ? 1 : 0) != XML_ERR_OK
            && !m_aborted) {
            m_failed = true;
        }
    }
    m_context->file.close();
    return !m_aborted && !m_failed && parser->wellFormed != 0;
}

void XMLEventParser::abortParsing()
{
    if (m_aborted)
        return;
    m_aborted = true;
    if (m_context->parser)
        xmlStopParser(m_context->parser.get());
}

void XMLEventParser::refuseEntities()
{
    if (m_refusedEntities)
        return;
    m_refusedEntities = true;
    m_failed = true;
    if (m_error.message.isEmpty())
        m_error.message = QStringLiteral("The document declares entities, which are not accepted.");
    if (m_context->parser)
        xmlStopParser(m_context->parser.get());
}

void XMLEventParser::noteFirstBytes(const char* data, qint64 count)
{
    qint64 index = 0;
    if (m_bytesSeen == 0 && count >= 3 && QByteArray::fromRawData(data, 3) == QByteArrayLiteral("\xEF\xBB\xBF"))
        index = 3;
    if (m_bytesSeen == 0 && count >= 2
        && (QByteArray::fromRawData(data, 2) == QByteArrayLiteral("\xFE\xFF")
            || QByteArray::fromRawData(data, 2) == QByteArrayLiteral("\xFF\xFE")))
        m_unicodeMarked = true;
    m_bytesSeen += count;
    for (; m_firstContentByte == 0 && index < count; ++index) {
        const char c = data[index];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            m_firstContentByte = c;
    }
}

XMLParseError XMLEventParser::withPlainCause(const XMLParseError& error) const
{
    if (m_elementStarted || m_unicodeMarked)
        return error;
    XMLParseError plain = error;
    plain.line = 0;
    plain.column = 0;
    if (m_firstContentByte == 0)
        plain.message = QStringLiteral("the file is empty");
    else if (m_firstContentByte != '<')
        plain.message = QStringLiteral("the file is not an XML document");
    else
        return error;
    return plain;
}

void XMLEventParser::noteError(const XMLParseError& error, bool validation)
{
    // Only the first problem is reported: what follows it is mostly its echo,
    // and a refused document has already been stopped.
    if (m_aborted || m_failed)
        return;
    m_failed = true;
    m_error = withPlainCause(error);
    if (m_delegate == nullptr)
        return;
    if (validation)
        m_delegate->parserValidationErrorOccurred(this, m_error);
    else
        m_delegate->parserParseErrorOccurred(this, m_error);
}
