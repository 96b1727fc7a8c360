/*
 * Scans every key, because the hash's own lookup would be case-sensitive.
 */
#include "uVersionData.h"

std::optional<QString> TVersionResource::Lookup(const QString& path) const
{
    for (auto it = Strings.cbegin(); it != Strings.cend(); ++it) {
        if (it.key().compare(path, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}
