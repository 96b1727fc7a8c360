#pragma once

class QCoreApplication;

namespace vavedav {

// Installs Qt's own French texts (the edit menus, the standard buttons) in the application,
// whatever the desktop's language, as the program speaks French. False, and Qt's texts stay
// English, when the translations are not installed. Vardule does the same in TVarduleApp's
// constructor (windows/uVarduleApp.cpp).
bool InstallQtTranslation(QCoreApplication& application);

} // namespace vavedav
