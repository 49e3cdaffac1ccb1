#pragma once

// A headless application delegate holding the clip store's objects, made on
// the main database of the test's temporary home, as start-up makes them.

#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipTags.h"
#include "Clips.h"
#include "VellDAO.h"

#include <gtest/gtest.h>

#include <memory>

class ClipStoreApp : public AppServices
{
public:
    Clips* myClips() override { return clips.get(); }
    ClipFormats* myClipFormats() override { return formats.get(); }
    ClipTags* myClipTags() override { return tags.get(); }

    std::unique_ptr<Clips> clips;
    std::unique_ptr<ClipFormats> formats;
    std::unique_ptr<ClipTags> tags;
};

class ClipStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMyApp(&app);
        app.clips = VellActiveRecord::make<Clips>();
        app.formats = VellActiveRecord::make<ClipFormats>();
        app.tags = VellActiveRecord::make<ClipTags>();
    }

    void TearDown() override
    {
        setMyApp(nullptr);
    }

    // Runs a statement on the clip object's connection and answers its rows.
    QVariantList rows(const QString& sql, qint64 shape = ResultRowsAsArrays)
    {
        EXPECT_TRUE(app.clips->doQueryAndFetchResultsAs(sql, shape)) << sql.toStdString();
        return app.clips->myDao()->theResults();
    }

    ClipStoreApp app;
};
