#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error type of Vardule: carries the French text shown to the user in an error box.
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
