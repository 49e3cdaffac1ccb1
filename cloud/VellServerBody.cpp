#include "VellServerBody.h"

#include "FileReplacement.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

VellServerBody::VellServerBody(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
}

VellServerBody::VellServerBody(std::unique_ptr<QTemporaryFile> file, QString md5)
    : m_file(std::move(file))
    , m_md5(std::move(md5))
{
}

VellServerBody::~VellServerBody() = default;

qint64 VellServerBody::size() const
{
    if (!m_placedPath.isEmpty())
        return QFileInfo(m_placedPath).size();
    return m_file ? m_file->size() : m_bytes.size();
}

QByteArray VellServerBody::readAll() const
{
    const QString path = !m_placedPath.isEmpty() ? m_placedPath : (m_file ? m_file->fileName() : QString());
    if (path.isEmpty())
        return m_bytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString VellServerBody::md5() const
{
    if (m_md5.isEmpty())
        return QString::fromLatin1(QCryptographicHash::hash(m_bytes, QCryptographicHash::Md5).toHex());
    return m_md5;
}

bool VellServerBody::placeAt(const QString& destPath, QString* error)
{
    QString ignored;
    QString& message = error ? *error : ignored;
    if (!m_placedPath.isEmpty()) {
        message = QStringLiteral("the body was placed already");
        return false;
    }
    if (m_file) {
        m_file->close();
        if (!FileReplacement::moveReplacing(m_file->fileName(), destPath, &message))
            return false;
        // The file now lives at its destination; the temporary object must
        // not remove anything on its way out.
        m_file->setAutoRemove(false);
        m_file.reset();
    } else {
        QSaveFile out(destPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(m_bytes) != m_bytes.size() || !out.commit()) {
            message = out.errorString();
            return false;
        }
        m_md5 = md5();
        m_bytes.clear();
    }
    m_placedPath = destPath;
    return true;
}
