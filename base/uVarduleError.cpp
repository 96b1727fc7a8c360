#include "uVarduleError.h"

// FUtf8 is built from FMessage, not from the moved-out parameter, so FMessage must stay declared
// first.
EVarduleError::EVarduleError(QString message)
    : FMessage(std::move(message)), FUtf8(FMessage.toUtf8())
{}
