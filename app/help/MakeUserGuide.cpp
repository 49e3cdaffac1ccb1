// Build-time tool: turns the user guide's Markdown text into the PDF that
// the program opens from its Help menu.
//
//     vividodi_make_user_guide <guide.md> <output.pdf> <version>
//
// Qt lays the text out (QTextDocument) and writes the PDF (QPdfWriter), so
// the guide needs no tool beyond the ones the program is built with. Runs
// on the offscreen platform; needs a font the system's font configuration
// finds.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

// Headings a little apart from the text above them; paragraphs evenly spaced.
void spaceBlocks(QTextDocument& document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() > 0) {
            format.setTopMargin(format.headingLevel() == 1 ? 0 : 14);
            format.setBottomMargin(6);
        } else {
            format.setBottomMargin(5);
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt asks for a runtime folder even offscreen, and warns in the build's
    // output where the build runs outside a session: a private one serves.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: vividodi_make_user_guide <guide.md> <output.pdf> <version>\n", stderr);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString version = QString::fromLocal8Bit(argv[3]);
    QString text = QString::fromUtf8(source.readAll());
    // The version under the title.
    const qsizetype titleEnd = text.indexOf(QLatin1Char('\n'));
    if (titleEnd > 0)
        text.insert(titleEnd + 1, QStringLiteral("\n*Version %1*\n").arg(version));

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    spaceBlocks(document);

    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    {
        QPdfWriter writer(&output);
        writer.setTitle(QStringLiteral("Corvantide Vividodi User Guide"));
        writer.setCreator(QStringLiteral("Corvantide Vividodi %1").arg(version));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        document.print(&writer);
    }
    if (!output.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
