#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// What opening a file that must be a plain file gave.
struct TFileOpen
{
    enum class TStatus : quint8
    {
        Opened,     // File is open for reading, at its start
        Absent,     // no file there
        NotRegular, // a folder, a named pipe, a device... stands in its place
        Failed,     // it could not be opened: Reason says why
    };

    TStatus Status = TStatus::Absent;
    std::unique_ptr<QFile> File;
    QString Reason; // the system's reason, when Failed
};

// Opens the file at path for reading (with `flags` added, such as Unbuffered), but only when it
// is a regular file (a symbolic link to one counts): a named pipe or a device in its place is
// never waited on, a folder never opened. What was looked at is what is opened, so a file swapped
// for a pipe in between cannot hold the caller up. Every file a user names is opened this way.
TFileOpen OpenRegularFile(const QString& path, QIODevice::OpenMode flags = {});

// What reading a file that must be a plain file gave.
struct TFileRead
{
    enum class TStatus : quint8
    {
        Read,       // Bytes holds the file's start
        Absent,     // no file there
        NotRegular, // a folder, a named pipe, a device... stands in its place
        Failed,     // it could not be opened or read: Reason says why
    };

    TStatus Status = TStatus::Absent;
    QByteArray Bytes;       // at most the number of bytes asked for
    bool Truncated = false; // the file holds more than that
    QString Reason;         // the system's reason, when Failed
};

// Reads at most maxBytes of the file at path, opened as OpenRegularFile opens it.
TFileRead ReadRegularFile(const QString& path, qint64 maxBytes);

// The system's text for an error number, in the user's language when the system has it.
QString SystemErrorText(int error);
