#pragma once

// A headless application delegate holding the clip store's objects, made on
// the main database of the test's temporary home, as start-up makes them.

#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipTags.h"
#include "Clips.h"
#include "VellDAO.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

// A list of keys as the list queries answer them.
inline QVariantList keys(std::initializer_list<qint64> values)
{
    QVariantList list;
    for (const qint64 value : values)
        list << QVariant(value);
    return list;
}

// Stores a new element row and answers its key (0 when it was not stored).
inline qint64 addTag(ClipTags& tags, const char* tagName, const char* role, qint64 parent = 0,
                     const QString& contents = QString(), const QVariantMap& attribs = QVariantMap())
{
    tags.nuInstance();
    tags.setTag_name(QString::fromLatin1(tagName));
    tags.setParent_type(QString::fromLatin1(role));
    tags.setParent_id(parent);
    tags.setContents(contents);
    tags.setAttribsDict(attribs);
    tags.save();
    return tags.pk();
}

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

    ClipStoreApp app;
};
