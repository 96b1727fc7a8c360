#pragma once

#include <QApplication>

// Vardule's application object: an error that escapes an event handler is shown to the user in
// an error box and the program goes on.
class TVarduleApp : public QApplication
{
    Q_OBJECT

public:
    TVarduleApp(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The error box: the application's title, a stop icon, the text and OK.
    static void ShowError(const QString& text);
};
