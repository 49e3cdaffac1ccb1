#pragma once

// Reads an XML file as a stream of element events (libxml2's SAX2 parser),
// so a document of any size is never held whole.
//
// Built for documents from outside: it resolves no external entity, loads no
// DTD, touches no network, and refuses any document that declares an entity
// (general or parameter). The refusal stops the parse without an error event;
// parse() then answers false and refusedEntities() true. So neither a local
// file nor an entity expansion can reach the delegate.
//
// Events arrive synchronously inside parse(). After abortParsing() no event
// reaches the delegate, not even one the current chunk would still deliver.

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QVarLengthArray>

#include <memory>

class XMLEventParser;

// One reading problem, with where it was found.
struct XMLParseError {
    int code = 0;
    int line = 0;
    int column = 0;
    QString message;

    // The text shown to the user.
    QString localizedDescription() const;
};

class XMLEventParserDelegate
{
public:
    using Attributes = QList<QPair<QString, QString>>;

    virtual ~XMLEventParserDelegate() = default;

    virtual void parserDidStartDocument(XMLEventParser* parser) { Q_UNUSED(parser); }
    // The element's qualified name as spelled and its attributes in
    // document order, with character and entity references resolved.
    virtual void parserDidStartElement(XMLEventParser* parser, const QString& elementName,
                                       const Attributes& attributes) = 0;
    // An attribute as the document spells it: its qualified name, and its
    // value's UTF-8 with character and entity references resolved.
    struct Utf8Attribute {
        QString name;
        QByteArrayView value;
    };
    using Utf8Attributes = QVarLengthArray<Utf8Attribute, 16>;
    // The start of an element as the parser delivers it, the values valid
    // only during the call. By default they are made texts and handed on to
    // parserDidStartElement; a delegate that keeps most values as they are
    // takes them here instead.
    virtual void parserDidStartElementWithUtf8(XMLEventParser* parser, const QString& elementName,
                                               const Utf8Attributes& attributes);
    // Text as the parser delivers it: one run of text may come in pieces.
    virtual void parserFoundCharacters(XMLEventParser* parser, const QString& text) = 0;
    // The same piece as its UTF-8, valid only during the call. By default it
    // is made a text and handed on to parserFoundCharacters.
    virtual void parserFoundCharactersUtf8(XMLEventParser* parser, QByteArrayView text);
    virtual void parserDidEndElement(XMLEventParser* parser, const QString& elementName) = 0;
    virtual void parserDidEndDocument(XMLEventParser* parser) { Q_UNUSED(parser); }
    virtual void parserParseErrorOccurred(XMLEventParser* parser, const XMLParseError& error) = 0;
    virtual void parserValidationErrorOccurred(XMLEventParser* parser, const XMLParseError& error)
    {
        Q_UNUSED(parser);
        Q_UNUSED(error);
    }
};

class XMLEventParser
{
public:
    // Opens the file; isValid() is false when it cannot be read.
    explicit XMLEventParser(const QString& filePath);
    ~XMLEventParser();
    XMLEventParser(const XMLEventParser&) = delete;
    XMLEventParser& operator=(const XMLEventParser&) = delete;

    bool isValid() const;
    void setDelegate(XMLEventParserDelegate* delegate) { m_delegate = delegate; }
    XMLEventParserDelegate* delegate() const { return m_delegate; }

    // Runs the whole parse; true when the document was read to its end
    // without error and without being aborted.
    bool parse();
    void abortParsing();

    bool wasAborted() const { return m_aborted; }
    bool refusedEntities() const { return m_refusedEntities; }
    // The first problem met (empty message when there was none).
    XMLParseError parserError() const { return m_error; }

private:
    struct Context;
    friend struct XMLEventParserCallbacks;

    bool delivers() const { return m_delegate != nullptr && !m_aborted; }
    void refuseEntities();
    void noteError(const XMLParseError& error, bool validation);
    // What libxml2 says about a file that holds nothing, or something that
    // is no XML at all, names another fault; the first bytes tell.
    void noteFirstBytes(const char* data, qint64 count);
    XMLParseError withPlainCause(const XMLParseError& error) const;

    std::unique_ptr<Context> m_context;
    XMLEventParserDelegate* m_delegate = nullptr;
    bool m_aborted = false;
    bool m_refusedEntities = false;
    bool m_failed = false;
    bool m_elementStarted = false;
    // The first byte after blanks and a UTF-8 byte order mark; 0 until seen.
    char m_firstContentByte = 0;
    bool m_unicodeMarked = false;
    qint64 m_bytesSeen = 0;
    XMLParseError m_error;
};
