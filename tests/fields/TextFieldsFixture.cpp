/*
 * Opens a TextFields object on a temporary copy of the bundled database and gives the tests raw
 * SQL access through that same object. SetUp asserts that the database was found and copied before
 * it opens the table. TearDown drops the object and resets two preferences.
 */
#include "TextFieldsFixture.h"

#include "TestEnvironment.h"
#include "VellDAO.h"

#include <QFile>

void TextFieldsFixture::SetUp()
{
    m_prefs.setLocalizeFieldLabels(0);
    m_prefs.setMultiCamShotID(0);
    m_path = TestEnvironment::makeTempFolder(QStringLiteral("fields")) + QStringLiteral("/fields.zud");
    const QString defaults = VellDAO::fullyQualifiedPathForDatabaseInBundle(QStringLiteral("divorore_zuza.zud"));
    ASSERT_FALSE(defaults.isEmpty());
    ASSERT_TRUE(QFile::copy(defaults, m_path));
    // QFile::copy carries the source's permissions over, and a read-only copy would refuse the
    // tests' updates.
    QFile(m_path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    m_fields = VellActiveRecord::makeWithDatabasePath<TextFields>(m_path);
}

void TextFieldsFixture::TearDown()
{
    m_fields.reset();
    m_prefs.setLocalizeFieldLabels(0);
    m_prefs.setMultiCamShotID(0);
}

void TextFieldsFixture::sql(const QString& statement)
{
    ASSERT_TRUE(m_fields->doQuery(statement)) << statement.toStdString();
}

QVariantList TextFieldsFixture::values(const QString& query)
{
    m_fields->doQueryAndFetchResultsAs(query, ResultSingleColumnValues);
    return m_fields->myDao()->theResults();
}

QString TextFieldsFixture::value(const QString& query)
{
    const QVariantList rows = values(query);
    // The marker keeps a query without rows apart from a row whose value is empty.
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().toString();
}

QString TextFieldsFixture::stored(const QString& column, const QString& fieldName)
{
    return value(QStringLiteral("SELECT `%1` FROM textfields WHERE name = '%2'").arg(column, fieldName));
}
