// The small controls: the text field that announces its focus and lets its
// delegate veto edits, the button title colour, the check box cell, the
// spinner's colour.

#include "CheckboxTableCellView.h"
#include "NotificationCenter.h"
#include "VellButton.h"
#include "VellNSTextField.h"
#include "VellSpinnerView.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Counts the field's announcements while it lives.
class Announcements
{
public:
    Announcements()
    {
        // The callback captures `this`, so it must not outlive this object; the token kept here is
        // what the destructor uses to remove it.
        m_token = NotificationCenter::defaultCenter().addObjectObserver(
            VellNSTextField::kBecameFirstResponderNotification, [this](QObject* object) { objects << object; });
    }
    ~Announcements() { NotificationCenter::defaultCenter().removeObserver(m_token); }

    QList<QObject*> objects;

private:
    quint64 m_token = 0;
};

// A shown, active window holding one field.
struct FieldWindow {
    FieldWindow()
    {
        // The layout, the field and the button all belong to the window, which deletes them when
        // the struct goes; the two raw pointers are for access and own nothing.
        auto* layout = new QVBoxLayout(&window);
        field = new VellNSTextField(&window);
        other = new QPushButton(QStringLiteral("Other"), &window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        // Parks the focus on the button. A field that already held the focus would get no focus-in
        // event when asked to take it, and the tests would have nothing to count.
        other->setFocus();
    }

    QWidget window;
    VellNSTextField* field = nullptr;
    QPushButton* other = nullptr;
};

} // namespace

TEST(VellNSTextField, AnnouncesGainingTheFocusOnceWithItselfAsTheObject)
{
    // The window comes first so that focus changes during its set-up are not counted. Destruction
    // runs in reverse, so the observer is gone before the field is.
    FieldWindow w;
    Announcements heard;
    EXPECT_TRUE(w.field->acceptsFirstResponder());
    EXPECT_TRUE(w.field->becomeFirstResponder());
    EXPECT_TRUE(w.field->hasFocus());
    // One entry, although the call both moves the focus and announces: the focus-in that it causes
    // must not be counted a second time.
    EXPECT_EQ(heard.objects, QList<QObject*>{w.field});

    // Focus that arrives any other way (a click, Tab) is announced too.
    w.other->setFocus();
    w.field->setFocus(Qt::TabFocusReason);
    // Two in all: one from becomeFirstResponder() above, one from this Tab focus. The button's
    // gaining the focus in between adds none.
    EXPECT_EQ(heard.objects.size(), 2);
}

TEST(VellNSTextField, AFieldThatCannotTakeTheFocusStillAnnouncesAndSaysNo)
{
    FieldWindow w;
    // A disabled widget gets no focus-in event, so the announcement expected below has to come
    // from becomeFirstResponder() itself.
    w.field->setEnabled(false);
    Announcements heard;
    EXPECT_FALSE(w.field->becomeFirstResponder());
    EXPECT_FALSE(w.field->hasFocus());
    EXPECT_EQ(heard.objects, QList<QObject*>{w.field});
}

TEST(VellNSTextField, DelegateVetoesTheUsersEditsAndWithoutOneAllIsAllowed)
{
    FieldWindow w;
    w.field->setFocus();
    QTest::keyClicks(w.field, QStringLiteral("12a"));
    EXPECT_EQ(w.field->text(), QStringLiteral("12a"));

    QStringList asked;
    // The arguments are the range to be replaced in the old text and what goes in its place. An
    // empty replacement is a deletion; it is let through before at(0), which needs at least one
    // character.
    w.field->setShouldChangeText([&](int start, int length, const QString& replacement) {
        asked << QStringLiteral("%1,%2,%3").arg(start).arg(length).arg(replacement);
        return replacement.isEmpty() || replacement.at(0).isDigit();
    });
    w.field->setText(QStringLiteral("10"));
    w.field->setCursorPosition(2);
    // Drops anything recorded while the text was being set, leaving just the two keystrokes to
    // compare.
    asked.clear();
    QTest::keyClicks(w.field, QStringLiteral("5x"));
    EXPECT_EQ(w.field->text(), QStringLiteral("105"));
    // The "5" goes in at the end of "10", position 2, and is allowed. The "x" is then asked about
    // at position 3 of "105" and refused, so the text stays "105".
    EXPECT_EQ(asked, (QStringList{"2,0,5", "3,0,x"}));
    QTest::keyClick(w.field, Qt::Key_Backspace);
    EXPECT_EQ(w.field->text(), QStringLiteral("10"));
}

// A delegate that rewrites the text while an edit is announced (keeping the
// last digits) still has the next edit measured against the rewritten text.
TEST(VellNSTextField, EditsAfterARewriteAreMeasuredAgainstTheNewText)
{
    FieldWindow w;
    w.field->setFocus();
    w.field->setShouldChangeText(
        [](int, int, const QString& replacement) { return replacement.isEmpty() || replacement.at(0).isDigit(); });
    // After "123" the handler leaves "23", so the "x" must be seen as an insertion of "x" at 2 and
    // be refused. Measured against the stale "123", the change to "23x" would be a replacement of
    // all three characters by "23x"; that begins with a digit and would pass. setText() does not
    // emit textEdited, so the handler does not call itself.
    QObject::connect(w.field, &QLineEdit::textEdited, w.field, [&w](const QString& text) {
        if (text.size() > 2)
            w.field->setText(text.right(2));
    });
    QTest::keyClicks(w.field, QStringLiteral("123x"));
    EXPECT_EQ(w.field->text(), QStringLiteral("23"));
}

TEST(VellNSTextField, ChangeBetweenTwoTexts)
{
    struct Case {
        const char* before;
        const char* after;
        int start;
        int length;
        const char* replacement;
    };
    // The common start is matched first, then the common end of what remains. "abc" to "abXc"
    // shares "ab" and "c", so nothing is replaced and "X" goes in at 2. For "aaa" to "aaaa" any
    // position would do, and start-first gives 3. Equal texts give an empty change at their end.
    const Case cases[] = {
        {"", "a", 0, 0, "a"},         {"abc", "abXc", 2, 0, "X"}, {"abc", "ac", 1, 1, ""},
        {"abc", "aXYc", 1, 1, "XY"}, {"aaa", "aaaa", 3, 0, "a"}, {"same", "same", 4, 0, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.before + std::string(" -> ") + row.after);
        const VellNSTextField::Change change =
            VellNSTextField::changeBetween(QString::fromUtf8(row.before), QString::fromUtf8(row.after));
        EXPECT_EQ(change.start, row.start);
        EXPECT_EQ(change.length, row.length);
        EXPECT_EQ(change.replacement, QString::fromUtf8(row.replacement));
    }
}

TEST(VellButton, TitleColourChangesOnlyTheColour)
{
    QPushButton button(QStringLiteral("Export"));
    QFont bold = button.font();
    bold.setBold(true);
    button.setFont(bold);
    // Until a colour is set the getter returns an invalid QColor, not the palette's own text
    // colour.
    EXPECT_FALSE(VellButton::titleTextColor(&button).isValid());
    VellButton::setTitleTextColor(&button, QColor(Qt::red));
    EXPECT_EQ(VellButton::titleTextColor(&button), QColor(Qt::red));
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(button.text(), QStringLiteral("Export"));
    EXPECT_TRUE(button.font().bold());

    // With no title, what counts is that no text appears and that the getter agrees with the
    // palette.
    QCheckBox empty;
    VellButton::setTitleTextColor(&empty, QColor(Qt::green));
    EXPECT_TRUE(empty.text().isEmpty());
    EXPECT_EQ(VellButton::titleTextColor(&empty), empty.palette().color(QPalette::ButtonText));
}

TEST(CheckboxTableCellView, HoldsOneCheckBoxThatCanBeReplaced)
{
    CheckboxTableCellView cell;
    ASSERT_NE(cell.checkBtn(), nullptr);
    EXPECT_EQ(cell.findChildren<QCheckBox*>().size(), 1);
    auto* replacement = new QCheckBox(QStringLiteral("Scene"));
    cell.setCheckBtn(replacement);
    EXPECT_EQ(cell.checkBtn(), replacement);
    // Read without running the event loop, so the first box must have left the cell's children at
    // once; one merely waiting for deleteLater() would still be listed. The new box was made
    // without a parent and belongs to the cell from here on.
    EXPECT_EQ(cell.findChildren<QCheckBox*>(), QList<QCheckBox*>{replacement});
}

TEST(VellSpinnerView, DrawsInItsPalettesTextColourUnlessGivenOne)
{
    struct Case {
        const char* name;
        QColor background;
        QColor text;
    };
    const Case cases[] = {
        {"light", QColor(236, 236, 236), QColor(Qt::black)},
        {"dark", QColor(50, 50, 50), QColor(Qt::white)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QWidget host;
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, row.background);
        palette.setColor(QPalette::WindowText, row.text);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        host.resize(40, 40);
        auto* spinner = new VellSpinnerView(&host);
        spinner->setGeometry(6, 6, 28, 28);
        // The spinner has no palette of its own set; it inherits the host's, so the colour must
        // follow the host's WindowText.
        EXPECT_EQ(spinner->color(), row.text);

        // Some of the ring stands out from the background it is drawn on.
        const QImage image = host.grab().toImage();
        // The largest lightness difference, on a scale of 0 to 255, over the whole image.
        // Full-strength text would give 236 in the light case and 205 in the dark one, so 60
        // leaves room for thin, faded or antialiased strokes.
        int contrast = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                contrast = qMax(contrast, qAbs(QColor(image.pixel(x, y)).lightness() - row.background.lightness()));
        }
        EXPECT_GT(contrast, 60);

        spinner->setColor(Qt::red);
        EXPECT_EQ(spinner->color(), QColor(Qt::red));
    }
}
