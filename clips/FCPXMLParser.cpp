#include "FCPXMLParser.h"

#include "ActionsDelegateHandle.h"
#include "AppServices.h"
#include "ClipImportStore.h"
#include "ClipTags.h"
#include "Clips.h"
#include "HistoryUtils.h"
#include "KeptImportCopy.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "VellUtilsDates.h"
#include "WebStrings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

// The bundle form keeps the document under this fixed name.
const QString kBundleExtension = QStringLiteral("fcpxmld");
const QString kBundleDocumentName = QStringLiteral("Info.fcpxml");
const QString kLibraryBundleMarker = QStringLiteral(".fcpbundle/");
const QString kFileScheme = QStringLiteral("file://");
const QString kErrorTitleKey = QStringLiteral("ImportClipsError");

// A problem the reader reports itself reaches the user this long after the
// error action, once the main window has settled.
constexpr int kAlertDelayMs = 250;

// Runs on the main thread's event queue, after the current call returns.
void queueOnMainThread(int delayMs, std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        VELL_LOG(QStringLiteral("no event loop to deliver to"));
        return;
    }
    QTimer::singleShot(delayMs, app, std::move(work));
}

// The document of a bundle is read only when it is a plain file of the
// bundle itself: a link could lead anywhere, and what it leads to would then
// be imported, exported and kept as if it were the bundle's.
bool isDocumentInsideBundle(const QString& documentPath, const QString& bundlePath)
{
    const QFileInfo document(documentPath);
    if (document.isSymLink())
        return false;
    if (!document.exists())
        return true; // reported as missing
    const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
    return !bundle.isEmpty() && document.canonicalFilePath().startsWith(bundle + QLatin1Char('/'));
}

} // namespace

FCPXMLParser::FCPXMLParser()
{
    m_clipTagIDsArray.reserve(64);
}

FCPXMLParser::~FCPXMLParser()
{
    stopParsing();
}

AppServices* FCPXMLParser::myApp()
{
    return ::myApp();
}

// ---- Entry ------------------------------------------------------------------

void FCPXMLParser::parseDocumentAtPathForDelegateDidAutoImport(const QString& path, ActionsDelegate* delegate,
                                                                bool didAutoImport)
{
    m_actionsDelegate = delegate;
    m_xmlFilePathStr = path;
    m_fcpxFilePathStr = path;
    m_didAutoImport = didAutoImport;
    m_fcpxLibraryStr.clear();
    m_undatedNotes.clear();
    m_undatedAt.clear();
    m_writtenRows.clear();
    m_lastDay.reset();

    // A bundle chosen as a folder may come with a trailing slash.
    const QString itemPath = QDir::cleanPath(path);
    if (QFileInfo(itemPath).suffix().compare(kBundleExtension, Qt::CaseInsensitive) == 0) {
        m_xmlFilePathStr = QDir(itemPath).filePath(kBundleDocumentName);
        if (!isDocumentInsideBundle(m_xmlFilePathStr, itemPath)) {
            VELL_LOG(QStringLiteral("refused %1: the document leaves its bundle").arg(m_xmlFilePathStr));
            exitWithLocalizedAlert(QStringLiteral("BundleDocumentOutside"));
            return;
        }
    }

    if (!QFileInfo::exists(m_xmlFilePathStr)) {
        exitWithLocalizedAlert(QStringLiteral("FileNotFound"));
        return;
    }

    // Owned here for the whole parse: a callback may stop the parser, but it
    // must not be destroyed while its own parse() is still running.
    const auto parser = std::make_unique<XMLEventParser>(m_xmlFilePathStr);
    if (!parser->isValid()) {
        exitWithLocalizedAlert(QStringLiteral("UnknownErrorMsg"));
        return;
    }

    m_clipTagIDsArray.clear();
    m_openElements.clear();
    m_currentElementStr.clear();
    m_currentEventStr.clear();
    m_currentClipTagLevel = 0;
    m_versionIsOK = false;
    m_isInProjectTag = m_isInSequenceTag = m_isInAssetTag = m_isInMediaTag = false;
    m_ignoreChildTags = m_isInFormatTag = m_isInMultiCamTag = false;
    m_myParser = parser.get();
    m_myParser->setDelegate(this);

    const bool parsed = parser->parse();
    if (!parsed && m_myParser) {
        VELL_LOG(QStringLiteral("FCPXMLParser: parse failed with no callback: %1")
                     .arg(m_myParser->parserError().localizedDescription()));
        exitWithLocalizedAlert(QStringLiteral("FileNotReadable"));
    }
}

// ---- Parser callbacks ---------------------------------------------------------

void FCPXMLParser::parserDidStartDocument(XMLEventParser* parser)
{
    Q_UNUSED(parser);
}

void FCPXMLParser::parserFoundCharacters(XMLEventParser* parser, const QString& text)
{
    Q_UNUSED(parser);
    // Pieces are kept as delivered: an entity such as "&amp;" arrives as a
    // piece of its own, and trimming pieces would eat the blanks around it.
    if (!m_versionIsOK)
        return;
    if (m_currentElementStr.size() + text.size() > kMaxElementText) {
        VELL_LOG(QStringLiteral("%1 holds a text longer than %2 characters").arg(m_xmlFilePathStr).arg(kMaxElementText));
        exitWithLocalizedAlert(QStringLiteral("ElementTextTooLong"));
        return;
    }
    m_currentElementStr += text;
}

// Element names are nearly always in lower case already: those are kept as
// they are instead of being lowered into a copy.
QString FCPXMLParser::lowerName(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 || (c.unicode() >= u'A' && c.unicode() <= u'Z'))
            return name.toLower();
    }
    return name;
}

// The blanks that open an element's text are trimmed off at its end: a
// piece of nothing else, such as the indentation between elements, is not
// kept at all while no text has come before it.
void FCPXMLParser::parserFoundCharactersUtf8(XMLEventParser* parser, QByteArrayView text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    if (m_versionIsOK && (!m_currentElementStr.isEmpty() || !std::all_of(text.begin(), text.end(), isBlank)))
        parserFoundCharacters(parser, QString::fromUtf8(text));
}

void FCPXMLParser::parserDidEndElement(XMLEventParser* parser, const QString& elementName)
{
    Q_UNUSED(parser);
    m_currentElementStr = m_currentElementStr.trimmed();
    const QString name = lowerName(elementName);
    if (name == QLatin1String("event")) {
        m_currentEventStr.clear();
    } else if (name == QLatin1String("project")) {
        m_isInProjectTag = false;
    } else if (name == QLatin1String("sequence")) {
        m_isInSequenceTag = false;
    } else if (name == QLatin1String("format")) {
        m_isInFormatTag = false;
    } else if (name == QLatin1String("asset")) {
        m_isInAssetTag = false;
    } else if (name == QLatin1String("media") || name == QLatin1String("media-rep")) {
        m_isInMediaTag = false;
        m_ignoreChildTags = false;
    } else if (name == QLatin1String("multicam")) {
        m_isInMultiCamTag = false;
    }

    if (!m_openElements.isEmpty()) {
        const OpenElement open = m_openElements.takeLast();
        if (open.topClip)
            linkTopLevelClipWhileWaiting(topClipTagID());
        if (open.pushedRow)
            endClipTagRecord();
        if (open.raisedLevel)
            --m_currentClipTagLevel;
    }
    m_currentElementStr.clear();
    exitWhenImportStoreFailed();
}

void FCPXMLParser::parserDidEndDocument(XMLEventParser* parser)
{
    Q_UNUSED(parser);
    if (!m_versionIsOK) {
        exitForError();
        return;
    }
    writeClipTag(QStringLiteral("version"), QStringLiteral("v"), 0, m_fcpxmlVersionStr);
    exit();
}

void FCPXMLParser::parserParseErrorOccurred(XMLEventParser* parser, const XMLParseError& error)
{
    Q_UNUSED(parser);
    VELL_LOG(QStringLiteral("aParseError = '%1'").arg(error.localizedDescription()));
    exitWithErrorAlert(error.localizedDescription());
}

void FCPXMLParser::parserValidationErrorOccurred(XMLEventParser* parser, const XMLParseError& error)
{
    Q_UNUSED(parser);
    VELL_LOG(QStringLiteral("aValidError = '%1'").arg(error.localizedDescription()));
    exitWithErrorAlert(error.localizedDescription());
}

void FCPXMLParser::endClipTagRecord()
{
    if (m_clipTagIDsArray.isEmpty())
        return;
    const qint64 tagID = m_clipTagIDsArray.takeLast();
    if (tagID > 0 && !m_currentElementStr.isEmpty() && m_importStore) {
        m_importStore->tags().saveStringToTableFieldForRecordWithID(m_currentElementStr, QStringLiteral("contents"),
                                                                    tagID);
        m_writtenRows.endContents.insert(tagID, VellActiveRecord::sqlLiteralText(m_currentElementStr));
    }
}

// ---- Media paths and dates ------------------------------------------------------

QString FCPXMLParser::mediaPathFromString(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A malformed escape leaves the text as written.
    const QString decoded = WebStrings::urlDecodeUsingEncoding(text).value_or(text);
    if (!decoded.startsWith(kFileScheme))
        return decoded;
    if (m_fcpxLibraryStr.isEmpty()) {
        const qsizetype marker = decoded.indexOf(kLibraryBundleMarker);
        if (marker >= 0) {
            const QString library = decoded.left(marker + kLibraryBundleMarker.size());
            m_fcpxLibraryStr = QString::fromLatin1(QUrl::toPercentEncoding(library, "!$&'()*+,;=:@/?~-._"));
        }
    }
    return decoded.mid(kFileScheme.size());
}

double FCPXMLParser::secondsForCreateDateOfFileAtPath(const QString& path)
{
    QString filePath = path;
    if (filePath.startsWith(kFileScheme))
        filePath = filePath.mid(kFileScheme.size());
    if (filePath.isEmpty() || !QFileInfo::exists(filePath))
        return 0;
    const QDateTime created = HistoryUtils::createDateForForItemAtPath(filePath);
    if (!created.isValid())
        return 0;
    return static_cast<double>(created.toMSecsSinceEpoch()) / 1000.0;
}

double FCPXMLParser::secondsForCreateDateOfFileAtPathBookmarkStr(const QString& path, const QString& bookmark)
{
    // A bookmark only helps the platform that wrote it; the path decides.
    Q_UNUSED(bookmark);
    return secondsForCreateDateOfFileAtPath(path);
}

double FCPXMLParser::morningSecondsFromSeconds(double seconds)
{
    AppServices* app = ::myApp();
    return app->morningSecondsForDateStr(app->stringFromDateDouble(seconds));
}

double FCPXMLParser::morningOfMoment(double seconds)
{
    if (m_lastDay && seconds >= m_lastDay->start && seconds < m_lastDay->end)
        return m_lastDay->morning;
    const double morning = morningSecondsFromSeconds(seconds);
    const double start = VellUtils::localMidnightForDateDouble(seconds);
    const double end = VellUtils::nextLocalMidnightForDateDouble(seconds);
    if (start != 0 && end > start && seconds >= start && seconds < end)
        m_lastDay = LocalDay{start, end, morning};
    else
        m_lastDay.reset();
    return morning;
}

FCPXMLParser::ClipDay FCPXMLParser::clipDayOfMoment(double seconds)
{
    if (seconds == 0)
        return {};
    const double morning = morningOfMoment(seconds);
    return {morning, seconds - morning};
}

void FCPXMLParser::noteClipIDUsedToday(qint64 clipID, bool usedToday)
{
    if (clipID <= 0)
        return;
    if (usedToday) {
        if (!m_undatedAt.contains(clipID)) {
            m_undatedAt.insert(clipID, m_undatedNotes.size());
            m_undatedNotes.append(clipID);
        }
    } else {
        m_undatedAt.remove(clipID);
    }
}

QList<qint64> FCPXMLParser::undatedClipIDs() const
{
    QList<qint64> clipIDs;
    clipIDs.reserve(m_undatedAt.size());
    for (qsizetype at = 0; at < m_undatedNotes.size(); ++at) {
        if (m_undatedAt.value(m_undatedNotes[at], -1) == at)
            clipIDs.append(m_undatedNotes[at]);
    }
    return clipIDs;
}

// ---- Ends of the import -----------------------------------------------------------

void FCPXMLParser::stopParsing()
{
    if (!m_myParser)
        return;
    m_myParser->abortParsing();
    m_myParser->setDelegate(nullptr);
    m_myParser = nullptr;
}

void FCPXMLParser::exit()
{
    bringAppToFront();
    stopParsing();
    // A store that failed says so below, whatever the count it answered.
    if (!postProcessImportedData() && m_importStore && !m_importStore->hasFailed()) {
        // Nothing to list or match: the clips of the last import stay.
        VELL_LOG(QStringLiteral("%1 yields no clip; the clip store keeps its earlier import").arg(m_xmlFilePathStr));
        exitForError();
        doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoClipsImportedTitle"),
                                                  QStringLiteral("NoClipsImportedMsg"));
        return;
    }
    if (!replaceClipStoreWithImport())
        return;
    sendActionDelegateActionWithObject(QStringLiteral("reloadClipDataAndTable"), QString());
    const QString notKept = copyImportedItemIntoImportFolder();
    sendActionDelegateActionWithObject(m_didAutoImport ? QStringLiteral("fcpxmlParseCompleteDidAutoImport")
                                                       : QStringLiteral("fcpxmlParseComplete"),
                                       m_fcpxFilePathStr);
    // The clips are in; the user still learns that the kept copy is missing.
    if (!notKept.isEmpty()) {
        doAlertWithTitleMessageDict({
            {QStringLiteral("title"), NSLocalizedString(QStringLiteral("ImportCopyNotKept"))},
            {QStringLiteral("message"), NSLocalizedString(QStringLiteral("ImportCopyNotKeptMsg"))
                                            .arg(QFileInfo(QDir::cleanPath(m_fcpxFilePathStr)).fileName(), notKept)},
        });
    }
}

// The one moment the clip store changes: the whole import replaces it, or,
// when any row of it could not be stored or the store refuses it, nothing.
bool FCPXMLParser::replaceClipStoreWithImport()
{
    QString error;
    Clips* store = myApp()->myClips();
    const bool replaced = store && m_importStore && m_importStore->replaceClipStore(&error);
    m_importStore.reset();
    if (!replaced) {
        VELL_LOG(QStringLiteral("the clip store keeps its earlier import: %1").arg(error));
        exitWithErrorAlert(QStringLiteral("The clips could not be stored: %1").arg(error));
    }
    return replaced;
}

void FCPXMLParser::exitForError()
{
    stopParsing();
    m_importStore.reset();
    m_keptCopy.reset();
    sendActionDelegateActionWithObject(QStringLiteral("fcpxmlParseError"), QString());
}

void FCPXMLParser::exitWithErrorAlert(const QString& description)
{
    exitForError();
    queueOnMainThread(kAlertDelayMs, [description] { ::myApp()->doAlertWithError(description); });
    bringAppToFront();
}

void FCPXMLParser::exitWithLocalizedAlert(const QString& messageKey)
{
    exitForError();
    doAlertWithLocalizedTitleLocalizedMessage(kErrorTitleKey, messageKey);
}

void FCPXMLParser::exitWhenImportStoreFailed()
{
    if (!m_myParser || !m_importStore || !m_importStore->hasFailed())
        return;
    const QString failure = m_importStore->failureMessage();
    VELL_LOG(QStringLiteral("a row of the import could not be stored: %1").arg(failure));
    exitWithErrorAlert(QStringLiteral("The clips could not be stored: %1").arg(failure));
}

// The copy was begun with the import, so it is most likely written by now.
QString FCPXMLParser::copyImportedItemIntoImportFolder()
{
    if (!m_keptCopy)
        m_keptCopy = std::make_unique<KeptImportCopy>(m_fcpxFilePathStr);
    const QString notKept = m_keptCopy->keep();
    m_keptCopy.reset();
    return notKept;
}

// ---- Delivery ------------------------------------------------------------------------

void FCPXMLParser::sendActionDelegateActionWithObject(const QString& actionName, const QVariant& object)
{
    if (m_actionsDelegate == nullptr)
        return;
    const ActionsDelegateHandle delegate(m_actionsDelegate);
    queueOnMainThread(0, [delegate, actionName, object] {
        if (ActionsDelegate* receiver = delegate.get())
            receiver->doActionNamedWithObject(actionName, object);
    });
}

void FCPXMLParser::doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey)
{
    const QVariantMap titleAndMessage{
        {QStringLiteral("title"), NSLocalizedString(titleKey)},
        {QStringLiteral("message"), NSLocalizedString(messageKey)},
    };
    doAlertWithTitleMessageDict(titleAndMessage);
    bringAppToFront();
}

// The reader may be gone by the time the alert is due, so the delayed send
// carries the delegate itself rather than the reader.
void FCPXMLParser::doAlertWithTitleMessageDict(const QVariantMap& titleAndMessage)
{
    if (m_actionsDelegate == nullptr)
        return;
    const ActionsDelegateHandle delegate(m_actionsDelegate);
    queueOnMainThread(kAlertDelayMs, [delegate, titleAndMessage] {
        if (ActionsDelegate* receiver = delegate.get())
            receiver->doActionNamedWithObject(QStringLiteral("doAlertForMessageDict"), titleAndMessage);
    });
}

void FCPXMLParser::bringAppToFront()
{
    myApp()->bringAppToFront();
}
