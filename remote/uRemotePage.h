#pragma once

#include "uRemoteView.h"

#include <QByteArray>
#include <QByteArrayView>

// The phone's page, whole in one answer: its style and script inline (no outside file, font or
// picture), the view as it stands written into it, so that without script its plain buttons
// (a form sent to "cmd") and a reload still work. `token` goes into the form's address.
QByteArray RemotePage(const TRemoteView& view, QByteArrayView token);

// The page's Content-Security-Policy: nothing but its own inline style and script (named by
// their hashes), its live channel and its form on the same address.
QByteArray RemotePagePolicy();

// Text made safe inside HTML, as element text or a quoted attribute.
QByteArray HtmlEscaped(QByteArrayView text);
