#pragma once

// A slate-field table on a private copy of the default database, so every
// test starts from the factory rows, with the label setting back at 0.

#include "TextFields.h"
#include "VividodiPrefs.h"

#include <QString>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

class TextFieldsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs SQL on the table's own connection.
    void sql(const QString& statement);
    QVariantList values(const QString& query);
    QString value(const QString& query);
    // One stored column of one field, read without any of the class's rules.
    QString stored(const QString& column, const QString& fieldName);

    QString m_path;
    VividodiPrefs m_prefs;
    std::unique_ptr<TextFields> m_fields;
};
