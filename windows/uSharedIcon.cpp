#include "uSharedIcon.h"

#include <QPixmap>

QIcon SharedIcon(const QString& normal, const QString& disabled)
{
    // QPixmap's file constructor goes through the pixmap cache: one picture per file, and the
    // icon's drawn sizes and looks are cached under that one picture.
    QIcon icon{QPixmap(normal)};
    if (!disabled.isEmpty())
        icon.addPixmap(QPixmap(disabled), QIcon::Disabled);
    return icon;
}
