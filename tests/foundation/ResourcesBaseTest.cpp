#include "ResourcesBase.h"

#include <gtest/gtest.h>

namespace {

class Catalogue : public ResourcesBase
{
public:
    void wakeFromInit() override
    {
        ResourcesBase::wakeFromInit();
        wakeTable(QStringLiteral("named_resources"),
                  QStringLiteral("CREATE TABLE IF NOT EXISTS named_resources (pk integer PRIMARY KEY AUTOINCREMENT, "
                                 "filename varchar(255), guiname varchar(255))"));
    }
};

} // namespace

TEST(ResourcesBase, LooksUpBetweenInternalAndShownNames)
{
    auto catalogue = VellActiveRecord::make<Catalogue>();
    ASSERT_TRUE(catalogue->doQuery("INSERT INTO named_resources (pk, filename, guiname) VALUES "
                                   "(1, 'a.png', 'Alpha'), (2, 'b.png', 'Alpha'), (3, 'c''s.png', 'Bravo')"));

    EXPECT_EQ(catalogue->fileNameForGuiName("Alpha"), "a.png");
    EXPECT_EQ(catalogue->fileNameForGuiName("Nobody"), "");
    EXPECT_EQ(catalogue->guiNameForFileName("c's.png"), "Bravo");
    EXPECT_EQ(catalogue->guiNamesArray(), QVariantList({"Alpha", "Alpha", "Bravo"}));
    EXPECT_EQ(catalogue->arrayForFieldSortBy("filename", "pk").value(2), "c's.png");

    EXPECT_TRUE(catalogue->openWithFilename("b.png"));
    EXPECT_EQ(catalogue->pk(), 2);
    EXPECT_EQ(catalogue->filename(), "b.png");
    EXPECT_EQ(catalogue->guiname(), "Alpha");
    EXPECT_FALSE(catalogue->openWithFilename("missing.png"));
    EXPECT_EQ(catalogue->pk(), 2) << "the loaded row stays";

    catalogue->nuInstance();
    EXPECT_EQ(catalogue->pk(), 0);
    EXPECT_EQ(catalogue->userSort(), 0);
    EXPECT_EQ(catalogue->filename(), "");
    EXPECT_EQ(catalogue->guiname(), "");
    EXPECT_EQ(ResourcesBase::indexOfImageNamedInArray("Alpha", {"Alpha"}), -1);
}
