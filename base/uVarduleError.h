#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Vardule's error type for what the user is told: carries the French text shown in an error
// box. The settings file's reader has its own, EIniFormat, turned into this one with the file's
// name before it reaches a window.
class EVarduleError : public std::exception
{
public:
    explicit EVarduleError(QString message);

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
