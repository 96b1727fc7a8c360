#pragma once

#include <QIcon>
#include <QString>

// A button's icon from picture files (the disabled look optional), built on the pictures Qt keeps
// once per file: every window built again gets the same pictures. An icon read from its files
// anew, as a form's setup does, is a new picture each time, and Qt's pixmap cache keeps each one
// it has drawn, long after its window is gone: about 20 KB every time the run bar opened.
QIcon SharedIcon(const QString& normal, const QString& disabled = {});
