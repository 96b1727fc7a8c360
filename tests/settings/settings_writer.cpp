// Writes whole settings again and again until it is killed: the registry tests kill it at
// random moments and check that the file is never left half written.
#include "uRegistry.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString key = app.arguments().value(1);
    TRegistry reg;
    if (!reg.OpenKey(key, true))
        return 1;
    for (int round = 0;; ++round) {
        const QString value(20000, QChar(u'a' + round % 26));
        for (int i = 0; i < 9; ++i)
            reg.WriteString(QStringLiteral("Value%1").arg(i), value);
    }
}
