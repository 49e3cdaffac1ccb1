// Help and mail: the maker's pages, the user guide, the support mails and
// their links, the problem report with its data, and the About and release
// notes windows.

#include "AppHarness.h"

#include "AboutViewController.h"
#include "AboutWindowController.h"
#include "AppBuildSettings.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "MainMenu.h"
#include "ReleaseNotesViewController.h"
#include "ReleaseNotesWindowController.h"
#include "SupportMail.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

#include <qpdf/QPDF.hh>

#include <gtest/gtest.h>

namespace {

// Finds a menu item by its outlet name and fires it as a click would. The assertion returns from
// this helper only: a missing item fails the test, but the caller carries on.
void trigger(AppHarness& h, const char* outlet)
{
    QAction* item = h.app().mainMenu()->item(QString::fromLatin1(outlet));
    ASSERT_NE(item, nullptr) << outlet;
    item->trigger();
}

// The folder handed to the backup writer. The attachment is expected beside it, at the same path
// with .zip added.
QString problemReportFolder()
{
    return QDir(HistoryUtils::dataFolderPath()).filePath(QStringLiteral("VividodiUserData.qzbak"));
}

// The query value of a mail link, decoded as a mail program decodes it.
QString linkValue(const QString& link, const QString& name)
{
    // Strict parsing turns a malformed link into an empty URL instead of mending it, so the value
    // comes back empty and the comparison fails. Names are matched by case, which is why callers
    // ask for SUBJECT and BODY in capitals.
    const QUrl url = QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// Runs each pair of subject and body through mailLink() and checks it from both sides: the exact
// encoded text going out, and the decoded values coming back.
TEST(MailLink, EachPartIsPercentEncodedSoNothingEndsItEarly)
{
    // Only the subject has its encoding written out by hand; the body is checked by counting
    // separators and by decoding it again.
    struct Case {
        const char* name;
        QString subject;
        QString body;
        const char* encodedSubject;
    };
    // Each case holds characters that would change the meaning of a link if left raw. With A&B=C
    // unescaped, the subject would end at the ampersand and read back as A. The body "%20 stays
    // %20" must return as those same characters, not as spaces, so the percent sign itself has to
    // be escaped.
    const Case cases[] = {
        {"spaces", QStringLiteral("Corvantide Vividodi - Feedback"), QStringLiteral("a b"),
         "Corvantide%20Vividodi%20-%20Feedback"},
        {"ampersand and equals", QStringLiteral("A&B=C"), QStringLiteral("x=1&BODY=2"), "A%26B%3DC"},
        {"question mark and hash", QStringLiteral("Why? #1"), QStringLiteral("?&?"), "Why%3F%20%231"},
        {"plus and percent", QStringLiteral("1+1 = 100%"), QStringLiteral("%20 stays %20"), "1%2B1%20%3D%20100%25"},
        {"non-ASCII", QStringLiteral("Caf\u00e9 \u65e5\u672c \U0001F3AC"), QStringLiteral("Gr\u00fc\u00dfe"),
         "Caf%C3%A9%20%E6%97%A5%E6%9C%AC%20%F0%9F%8E%AC"},
        {"new lines", QStringLiteral("one\ntwo"), QStringLiteral("Hi,\n\n--\r\nVersion: 1\n"), "one%0Atwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = SupportMail::mailLink(QStringLiteral("support@example.invalid"), c.subject, c.body);
        EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:support%40example.invalid?SUBJECT=")
                                    + QString::fromLatin1(c.encodedSubject) + QStringLiteral("&BODY=")))
            << link.toStdString();
        // Two separators only; nothing unescaped that a mail program reads.
        EXPECT_EQ(link.count(QLatin1Char('&')), 1);
        EXPECT_EQ(link.count(QLatin1Char('?')), 1);
        // One equals sign follows SUBJECT and one follows BODY; a raw one left in either value
        // would raise the count.
        EXPECT_EQ(link.count(QLatin1Char('=')), 2);
        // The range takes in printable ASCII without the space. Other text has to travel as
        // escaped UTF-8 bytes, such as %C3%A9 for the accented e.
        for (QChar ch : link)
            EXPECT_TRUE(ch.unicode() > 0x20 && ch.unicode() < 0x7f) << link.toStdString();
        // What the desktop receives reads back as written.
        const QUrl url = QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
        // Parsing and writing the link again must not change a character, or the mail program
        // could receive something other than what was built.
        EXPECT_EQ(QString::fromLatin1(url.toEncoded()), link);
        // The address is checked in both forms: with %40 in the link above, and with the plain
        // sign once the path is decoded.
        EXPECT_EQ(url.path(), QStringLiteral("support@example.invalid"));
        EXPECT_EQ(linkValue(link, QStringLiteral("SUBJECT")), c.subject);
        EXPECT_EQ(linkValue(link, QStringLiteral("BODY")), c.body);
    }
}

TEST(SupportMails, FeedbackGoesByLinkWithTheSystemFactsBelowTheRule)
{
    AppHarness h;
    h.launchAndSettle();
    const struct {
        const char* outlet;
        const char* topic;
    } mails[] = {
        {"feedbackMenuItem", "Feedback"},
        {"featureRequestMenuItem", "Feature Request"},
        {"bugReportMenuItem", "Problem Report"},
    };
    // All three are fired before anything is read, so the links arrive in table order and
    // links.at(i) belongs to mails[i].
    for (const auto& mail : mails)
        trigger(h, mail.outlet);
    const QStringList links = h.desktop().mailLinks;
    ASSERT_EQ(links.size(), 3);
    // Mails without an attachment go out as links; the list of composed mails is for those that
    // carry a file.
    EXPECT_TRUE(h.desktop().composedMails.isEmpty());
    const QString rule(80, QLatin1Char('-'));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(mails[i].outlet);
        const QUrl url = QUrl::fromEncoded(links.at(i).toLatin1(), QUrl::StrictMode);
        EXPECT_EQ(url.path(), QString::fromLatin1(AppBuildSettings::supportMailAddress));
        EXPECT_EQ(linkValue(links.at(i), QStringLiteral("SUBJECT")),
                  QStringLiteral("Corvantide Vividodi - ") + QString::fromLatin1(mails[i].topic));
        const QString body = linkValue(links.at(i), QStringLiteral("BODY"));
        // Four line breaks after the greeting leave three empty lines for the user's own text
        // above the rule. Only the start is compared, since what follows "OS: " depends on the
        // machine. The version is fixed here and in the release notes test, so raising it means
        // editing both.
        EXPECT_TRUE(body.startsWith(QStringLiteral("Hi Vellstrom,\n\n\n\n") + rule + QStringLiteral("\nCorvantide Vividodi\nVersion: 1.0.0\nOS: ")))
            << body.toStdString();
        for (const char* line : {"\nDevice: ", "\nLocale: "})
            EXPECT_TRUE(body.contains(QLatin1String(line))) << line;
        // A second rule closes the system facts, so whatever the user adds below stays apart from
        // them.
        EXPECT_TRUE(body.endsWith(QLatin1Char('\n') + rule + QStringLiteral("\n\n")));
    }
}

TEST(SupportMails, AProblemReportAttachesAFreshBackupZippedToOneFile)
{
    AppHarness h;
    h.launchAndSettle();
    // A backup left from an earlier report must not travel along.
    QDir().mkpath(problemReportFolder());
    HistoryUtils::writeStrToFileAtPath(QStringLiteral("old"), QDir(problemReportFolder()).filePath(QStringLiteral("stale.txt")));
    QStringList writtenTo;
    // Replaces the backup writer with one that makes a single known file, so the contents of the
    // zip can be checked exactly.
    h.app().setProblemReportBackupWriter([&writtenTo](const QString& path) {
        writtenTo << path;
        // The folder with stale.txt must be gone before the writer is called, which is why the
        // writer makes the folder itself.
        EXPECT_FALSE(QFileInfo::exists(path));
        QDir().mkpath(path);
        HistoryUtils::writeStrToFileAtPath(QStringLiteral("settings"), QDir(path).filePath(QStringLiteral("Vividodi.plist")));
    });
    trigger(h, "bugReportWithDataMenuItem");
    // Comparing the whole list also shows that the writer ran exactly once.
    EXPECT_EQ(writtenTo, QStringList{problemReportFolder()});
    ASSERT_EQ(h.desktop().composedMails.size(), 1);
    EXPECT_TRUE(h.desktop().mailLinks.isEmpty());
    const MailMessage mail = h.desktop().composedMails.constFirst();
    EXPECT_EQ(mail.recipient, QString::fromLatin1(AppBuildSettings::supportMailAddress));
    EXPECT_EQ(mail.subject, QStringLiteral("Corvantide Vividodi - Problem Report with Data"));
    EXPECT_EQ(mail.attachmentPath, problemReportFolder() + QStringLiteral(".zip"));
    // The entry is looked up by its bare file name. Comparing against an optional lets a missing
    // entry fail the check without reading an empty value.
    EXPECT_EQ(HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("Vividodi.plist"), mail.attachmentPath),
              std::optional<QByteArray>("settings"));
    EXPECT_FALSE(HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("stale.txt"), mail.attachmentPath));
}

TEST(SupportMails, AProblemReportWithoutItsBackupOrMailProgramStillOpensAMessage)
{
    AppHarness h;
    h.launchAndSettle();
    // No backup writer: nothing to attach, so the link without attachment.
    h.app().setProblemReportBackupWriter({});
    trigger(h, "bugReportWithDataMenuItem");
    // Asserted, not just expected, because the later checks index into this list as it grows.
    ASSERT_EQ(h.desktop().mailLinks.size(), 1);
    EXPECT_TRUE(h.desktop().composedMails.isEmpty());

    // A backup, but no mail program takes an attachment: the link says
    // where the file lies.
    h.app().setProblemReportBackupWriter([](const QString& path) {
        QDir().mkpath(path);
        HistoryUtils::writeStrToFileAtPath(QStringLiteral("db"), QDir(path).filePath(QStringLiteral("x.sql")));
    });
    // Makes the desktop refuse mails with attachments from here on, so the report has to fall back
    // to a link although its zip was made.
    h.desktop().mailProgramAvailable = false;
    trigger(h, "bugReportWithDataMenuItem");
    ASSERT_EQ(h.desktop().mailLinks.size(), 2);
    // A mail link cannot carry a file, so the body must give the full path for the user to attach
    // it by hand. Index 1 is this second report; index 0 came from the one without a backup.
    const QString body = linkValue(h.desktop().mailLinks.at(1), QStringLiteral("BODY"));
    EXPECT_TRUE(body.contains(problemReportFolder() + QStringLiteral(".zip"))) << body.toStdString();
}

TEST(Help, WebPagesOpenInTheBrowserAndTheGuideWithItsApplication)
{
    AppHarness h;
    h.launchAndSettle();
    trigger(h, "visitOurWebsiteMenuItem");
    trigger(h, "privacyPolicyMenuItem");
    trigger(h, "howToVideosMenuItem");
    // The desktop records pages in the order they were opened, so this also proves that each menu
    // item leads to its own page.
    EXPECT_EQ(h.desktop().webPages,
              (QStringList{QString::fromLatin1(AppBuildSettings::productWebPageURL),
                           QString::fromLatin1(AppBuildSettings::privacyPolicyURL),
                           QString::fromLatin1(AppBuildSettings::howToVideosURL)}));

    trigger(h, "vividodiHelpMenuItem");
    ASSERT_EQ(h.desktop().documents.size(), 1);
    const QString guide = h.desktop().documents.constFirst();
    // Only the end of the path is compared, since the folder in front of it depends on where the
    // application keeps the guide.
    EXPECT_TRUE(guide.endsWith(QStringLiteral("/Corvantide Vividodi User Guide.pdf"))) << guide.toStdString();
    // A real document of several pages, made from the guide's text.
    QPDF pdf;
    // processFile() throws when the file cannot be read as a PDF, and the framework reports that
    // as a failure, so it needs no check of its own.
    pdf.processFile(guide.toLocal8Bit().constData());
    // A lower bound, so the guide's text can grow without breaking the test.
    EXPECT_GE(pdf.getAllPages().size(), 3u);
    // getUTF8Value() decodes the title whichever string encoding the PDF stores it in.
    EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Corvantide Vividodi User Guide");
}

TEST(AboutWindow, AsAPanelItsButtonsShowAndOpenTheirPages)
{
    AppHarness h;
    // Launched without settling, so that the window is still in its splash state for the first
    // checks. The same view controller is used again below as the panel.
    h.launch();
    AboutViewController* about = h.app().aboutViewController();
    ASSERT_NE(about, nullptr);
    // The splash shows no button.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             about->close1Btn(), about->close2Btn(), about->corvantideLogoBtn(), about->vividodiIconBtn(),
             about->privacyPolicyBtn(), about->releaseNotesBtn()})
        EXPECT_TRUE(button->isHidden() && !button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(about->buttonStrip()->isHidden());
    // Moves the harness clock past the splash before the menu brings the window up as a panel.
    h.clock().advance(3);

    trigger(h, "aboutMenuItem");
    EXPECT_TRUE(h.app().aboutWindowController()->isMovableByWindowBackground());
    // isVisible() needs the parents to be shown as well, so a button in a container that stayed
    // hidden fails here. The isHidden() used above looks only at the button's own state. Being
    // enabled matters too, since click() does nothing on a disabled button.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             about->close1Btn(), about->close2Btn(), about->corvantideLogoBtn(), about->vividodiIconBtn(),
             about->privacyPolicyBtn(), about->websiteBtn(), about->releaseNotesBtn(), about->userGuideBtn()})
        EXPECT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();

    about->corvantideLogoBtn()->click();
    about->vividodiIconBtn()->click();
    about->websiteBtn()->click();
    about->privacyPolicyBtn()->click();
    // The product page appears twice because the icon and the website button both lead to it. The
    // order follows the clicks: logo, icon, website, privacy policy.
    EXPECT_EQ(h.desktop().webPages,
              (QStringList{QString::fromLatin1(AppBuildSettings::makerWebPageURL),
                           QString::fromLatin1(AppBuildSettings::productWebPageURL),
                           QString::fromLatin1(AppBuildSettings::productWebPageURL),
                           QString::fromLatin1(AppBuildSettings::privacyPolicyURL)}));
    about->userGuideBtn()->click();
    EXPECT_EQ(h.desktop().documents.size(), 1);
    about->releaseNotesBtn()->click();
    ASSERT_NE(h.app().releaseNotesWindowController(), nullptr);
    EXPECT_TRUE(h.app().releaseNotesWindowController()->window()->isVisible());
    // Closed last, after the release notes have opened, so the panel's other buttons are still
    // usable until then.
    about->close2Btn()->click();
    EXPECT_FALSE(h.app().aboutWindowController()->window()->isVisible());
}

TEST(ReleaseNotes, TheWindowIsMadeOnceShowsThePageAndSendsLinksToTheBrowser)
{
    AppHarness h;
    h.launchAndSettle();
    trigger(h, "releaseNotesMenuItem");
    // Both the controller and the page are kept, so that the second trigger can be shown to reuse
    // them and not build new ones.
    ReleaseNotesWindowController* windowController = h.app().releaseNotesWindowController();
    ASSERT_NE(windowController, nullptr);
    QWidget* window = windowController->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Release Notes \u2022 Corvantide Vividodi 1.0.0"));
    QTextBrowser* page = h.app().releaseNotesViewController()->webView();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), h.app().releaseNotesViewController()->webBkgdView());
    // Reads the rendered text, so a page that was made but never filled fails here.
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("Version 1.0.0")));

    trigger(h, "releaseNotesMenuItem");
    EXPECT_EQ(h.app().releaseNotesWindowController(), windowController);
    EXPECT_EQ(h.app().releaseNotesViewController()->webView(), page);

    // The signal is raised by hand in place of a click, so the test does not depend on which links
    // the notes contain.
    emit page->anchorClicked(QUrl(QStringLiteral("https://www.example.invalid/notes")));
    EXPECT_EQ(h.desktop().webPages, QStringList{QStringLiteral("https://www.example.invalid/notes")});
    // Closing must hide the window without deleting it at once, since the next line still reads it
    // through the pointer taken earlier.
    h.app().releaseNotesViewController()->closeBtn()->click();
    EXPECT_FALSE(window->isVisible());
}
