#pragma once

// The complete body of one HTTP answer. A reply to a POST is small and held
// in memory; a GET (a file download) is written as it arrives into a fresh
// temporary file, its digest taken on the way, so a large archive never sits
// in memory and a transfer that breaks off leaves nothing behind: the file is
// removed with the body unless it was placed at its destination first.

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryFile;

class VellServerBody
{
public:
    explicit VellServerBody(QByteArray bytes);
    // md5: the file's digest as md5() gives it, taken while it was written.
    VellServerBody(std::unique_ptr<QTemporaryFile> file, QString md5);
    ~VellServerBody();
    VellServerBody(const VellServerBody&) = delete;
    VellServerBody& operator=(const VellServerBody&) = delete;

    qint64 size() const;
    bool isEmpty() const { return size() == 0; }
    // The whole body; empty when its file cannot be read. Only replies,
    // which the transport holds to a few MiB, are read whole.
    QByteArray readAll() const;
    // MD5 of the bytes as 32 lower-case hexadecimal digits.
    QString md5() const;

    // Puts the body at destPath, replacing what is there only once the whole
    // body is in place (a rename of the temporary file, or a write beside the
    // destination and a rename); on failure the destination is untouched.
    bool placeAt(const QString& destPath, QString* error);
    // Where the body lies after placeAt; empty before.
    QString placedPath() const { return m_placedPath; }

private:
    QByteArray m_bytes;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_md5;
    QString m_placedPath;
};

using VellServerBodyPtr = std::shared_ptr<VellServerBody>;
