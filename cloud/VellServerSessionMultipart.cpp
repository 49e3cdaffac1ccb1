#include "VellServerSession.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QUuid>

// The multipart body of an upload. Its framing is what the service parses,
// byte for byte: a line break before the first boundary, the envelope part
// with its own disposition type, the file part, and the closing boundary.

namespace {

QByteArray boundaryLine()
{
    return QByteArrayLiteral("\r\n--") + VellServerSession::kMultipartBoundary + QByteArrayLiteral("\r\n");
}

QByteArray fileDisposition(const QString& fieldName, const QString& fileName)
{
    return QByteArrayLiteral("Content-Disposition: form-data; name=\"") + fieldName.toUtf8()
        + QByteArrayLiteral("\"; filename=\"") + fileName.toUtf8() + QByteArrayLiteral("\"\r\n");
}

} // namespace

QList<QByteArray> VellServerSession::multipartPrefixParts(const QString& envelope, const QString& fieldName,
                                                          const QString& fileName, const QString& mimeType)
{
    const QByteArray contentType = QByteArrayLiteral("Content-Type: ") + mimeType.toUtf8() + QByteArrayLiteral("\r\n\r\n");
    if (envelope.isNull())
        return {boundaryLine(), fileDisposition(fieldName, fileName), contentType};
    return {boundaryLine(),
            QByteArrayLiteral("Content-Disposition: application/x-www-form-urlencoded; name=\"cvcAPIData\"\r\n\r\n")
                + envelope.toUtf8(),
            boundaryLine(), fileDisposition(fieldName, fileName), contentType};
}

QByteArray VellServerSession::multipartSuffix()
{
    return QByteArrayLiteral("\r\n--") + kMultipartBoundary + QByteArrayLiteral("--\r\n");
}

bool VellServerSession::CV_writeAllBytesLengthToStream(const char* bytes, qint64 length, QIODevice* stream)
{
    qint64 offset = 0;
    while (offset < length) {
        const qint64 written = stream->write(bytes + offset, length - offset);
        if (written <= 0) {
            VELL_LOG(QStringLiteral("VellServerSession::writeAllBytes - stream write failed: %1").arg(stream->errorString()));
            return false;
        }
        offset += written;
    }
    return true;
}

// The body is streamed into the file so an upload never holds the whole
// archive in memory; every failure removes what was written.
QString VellServerSession::CV_writeMultipartBodyToTempFileWithPrefixPartsSourceFilePathSuffix(
    const QList<QByteArray>& prefixParts, const QString& sourceFilePath, const QByteArray& suffix)
{
    const QString path = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        VELL_LOG(QStringLiteral("VellServerSession::writeMultipartBodyToTempFile - failed to open output stream at '%1'").arg(path));
        return QString();
    }
    const auto fail = [&output, &path] {
        output.close();
        QFile::remove(path);
        return QString();
    };
    for (const QByteArray& part : prefixParts) {
        if (!CV_writeAllBytesLengthToStream(part.constData(), part.size(), &output))
            return fail();
    }
    QFile input(sourceFilePath);
    if (!input.open(QIODevice::ReadOnly)) {
        VELL_LOG(QStringLiteral("VellServerSession::writeMultipartBodyToTempFile - failed to open input stream at '%1'").arg(sourceFilePath));
        return fail();
    }
    QByteArray chunk(kMultipartChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = input.read(chunk.data(), chunk.size());
        if (read < 0) {
            VELL_LOG(QStringLiteral("VellServerSession::writeMultipartBodyToTempFile - read error on '%1': %2")
                         .arg(sourceFilePath, input.errorString()));
            return fail();
        }
        if (read == 0)
            break;
        if (!CV_writeAllBytesLengthToStream(chunk.constData(), read, &output))
            return fail();
    }
    if (!CV_writeAllBytesLengthToStream(suffix.constData(), suffix.size(), &output) || !output.flush())
        return fail();
    output.close();
    return path;
}
