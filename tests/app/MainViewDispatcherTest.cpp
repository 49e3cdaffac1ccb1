// The main view's tables of work by name.

#include "MainViewDispatcher.h"

#include "LocalizedStrings.h"

#include <gtest/gtest.h>

namespace {

TEST(MainViewDispatcher, ExactNamesFirstThenPrefixRowsInOrder)
{
    MainViewDispatcher dispatcher;
    QStringList ran;
    dispatcher.onActionPrefix(QStringLiteral("fcpxmlParseComplete"),
                              [&](const QVariant& object) { ran << QStringLiteral("complete ") + object.toString(); });
    dispatcher.onActionPrefix(QStringLiteral("fcpxml"), [&](const QVariant&) { ran << QStringLiteral("any"); });
    dispatcher.onAction(QStringLiteral("fcpxmlParseError"), [&](const QVariant&) { ran << QStringLiteral("error"); });

    EXPECT_TRUE(dispatcher.dispatchAction(QStringLiteral("fcpxmlParseCompleteDidAutoImport"), QStringLiteral("/a")));
    EXPECT_TRUE(dispatcher.dispatchAction(QStringLiteral("fcpxmlParseComplete"), QStringLiteral("/b")));
    EXPECT_TRUE(dispatcher.dispatchAction(QStringLiteral("fcpxmlParseError"), QString()));
    EXPECT_TRUE(dispatcher.dispatchAction(QStringLiteral("fcpxmlOther"), QString()));
    EXPECT_FALSE(dispatcher.dispatchAction(QStringLiteral("noSuchAction"), QString()));
    EXPECT_FALSE(dispatcher.dispatchAction(QString(), QString()));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("complete /a"), QStringLiteral("complete /b"), QStringLiteral("error"),
                                QStringLiteral("any")}));
}

TEST(MainViewDispatcher, ChoicesByTheirLocalizedContext)
{
    MainViewDispatcher dispatcher;
    QStringList ran;
    dispatcher.onChoice(QStringLiteral("ChooseProjectsToImport"),
                        [&](const QVariantList& choices, const QString&) { ran << QString::number(choices.size()); });
    dispatcher.onChoicePrefix(QStringLiteral("MergeProjects"), [&](const QVariantList&, const QString& context) {
        ran << context.mid(NSLocalizedString(QStringLiteral("MergeProjects")).size());
    });

    EXPECT_TRUE(dispatcher.dispatchChoice({QStringLiteral("A"), QStringLiteral("B")},
                                          NSLocalizedString(QStringLiteral("ChooseProjectsToImport"))));
    EXPECT_TRUE(dispatcher.dispatchChoice({}, NSLocalizedString(QStringLiteral("MergeProjects")) + QStringLiteral(" Show")));
    // The key itself is not the context.
    EXPECT_EQ(NSLocalizedString(QStringLiteral("ChooseProjectsToImport")) == QLatin1String("ChooseProjectsToImport"),
              dispatcher.dispatchChoice({}, QStringLiteral("ChooseProjectsToImport")));
    EXPECT_FALSE(dispatcher.dispatchChoice({}, QStringLiteral("Something else")));
    EXPECT_EQ(ran.mid(0, 2), (QStringList{QStringLiteral("2"), QStringLiteral(" Show")}));
}

TEST(MainViewDispatcher, CommandsAndTheirOwnRules)
{
    MainViewDispatcher dispatcher;
    int runs = 0;
    bool allowed = false;
    dispatcher.onCommand(QStringLiteral("plain"), [&] { ++runs; });
    dispatcher.onCommand(QStringLiteral("ruled"), [&] { ++runs; }, [&] { return allowed; });

    EXPECT_TRUE(dispatcher.runCommand(QStringLiteral("plain")));
    EXPECT_FALSE(dispatcher.runCommand(QStringLiteral("missing")));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(dispatcher.hasOwnValidator(QStringLiteral("plain")));
    EXPECT_TRUE(dispatcher.hasOwnValidator(QStringLiteral("ruled")));
    EXPECT_FALSE(dispatcher.ownValidatorAllows(QStringLiteral("ruled")));
    allowed = true;
    EXPECT_TRUE(dispatcher.ownValidatorAllows(QStringLiteral("ruled")));
    EXPECT_EQ(dispatcher.commandNames(), (QStringList{QStringLiteral("plain"), QStringLiteral("ruled")}));
}

} // namespace
