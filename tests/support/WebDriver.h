#pragma once

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

// Debian's headless Chromium driven through chromedriver (W3C WebDriver over HTTP on loopback):
// a phone-sized window that opens pages, reads and clicks their elements, runs a script in them
// and takes a picture of them. Everything ends with the object.
class TWebDriver
{
public:
    TWebDriver() = default;
    ~TWebDriver()
    {
        if (!FSession.isEmpty())
            Call("DELETE", u"/session/"_s + FSession);
        if (FDriver && FDriver->state() != QProcess::NotRunning) {
            FDriver->kill();
            FDriver->waitForFinished();
        }
    }
    TWebDriver(const TWebDriver&) = delete;
    TWebDriver& operator=(const TWebDriver&) = delete;

    // Starts the driver and a browser of `width` x `height` CSS pixels (a phone held upright:
    // 390 x 844); the reason when it cannot.
    QString Start(int width, int height)
    {
        const QString driver = QStandardPaths::findExecutable(u"chromedriver"_s);
        const QString browser = QStandardPaths::findExecutable(u"chromium"_s);
        if (driver.isEmpty() || browser.isEmpty())
            return u"chromium and chromium-driver are needed: scripts/install-deps --with-tests"_s;
        // A free loopback port for the driver.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return u"no free port"_s;
        FPort = probe.serverPort();
        probe.close();
        FDriver = std::make_unique<QProcess>();
        FDriver->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FDriver->start(driver, {u"--port=%1"_s.arg(FPort), u"--allowed-ips=127.0.0.1"_s});
        if (!FDriver->waitForStarted())
            return u"chromedriver did not start"_s;
        if (!QTest::qWaitFor([this] { return Call("GET", u"/status"_s).contains(u"value"_s); },
                             20000))
            return u"chromedriver does not answer"_s;
        QJsonArray arguments{u"--headless=new"_s,
                             u"--no-sandbox"_s, // as root, as the tests run
                             u"--disable-gpu"_s,
                             u"--disable-dev-shm-usage"_s,
                             u"--no-first-run"_s,
                             QString(u"--user-data-dir="_s + FProfile.path()),
                             u"--window-size=%1,%2"_s.arg(width).arg(height)};
        // A phone's screen: its width in CSS pixels, three device pixels to each, touch.
        const QJsonObject phone{{u"deviceMetrics"_s, QJsonObject{{u"width"_s, width},
                                                                 {u"height"_s, height},
                                                                 {u"pixelRatio"_s, 3},
                                                                 {u"touch"_s, true}}},
                                {u"userAgent"_s,
                                 u"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 "
                                 u"(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36"_s}};
        const QJsonObject options{
            {u"binary"_s, browser}, {u"args"_s, arguments}, {u"mobileEmulation"_s, phone}};
        const QJsonObject capabilities{
            {u"alwaysMatch"_s,
             QJsonObject{{u"browserName"_s, u"chrome"_s}, {u"goog:chromeOptions"_s, options}}}};
        const QJsonObject session =
            Call("POST", u"/session"_s, QJsonObject{{u"capabilities"_s, capabilities}});
        FSession = session.value(u"value"_s).toObject().value(u"sessionId"_s).toString();
        if (FSession.isEmpty())
            return u"no browser session: "_s +
                   QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact));
        return {};
    }

    bool Open(const QUrl& url)
    {
        return !Command("POST", u"/url"_s, QJsonObject{{u"url"_s, url.toString()}})
                    .contains(u"error"_s);
    }
    // Runs `script` (a function body) in the page and gives what it returns.
    QJsonValue Execute(const QString& script, const QJsonArray& arguments = {})
    {
        return Command("POST", u"/execute/sync"_s,
                       QJsonObject{{u"script"_s, script}, {u"args"_s, arguments}})
            .value(u"value"_s);
    }
    // The text of the element `selector` finds; empty when there is none.
    QString Text(const QString& selector)
    {
        return Execute(u"var e=document.querySelector(arguments[0]);return e?e.textContent:'';"_s,
                       {selector})
            .toString();
    }
    // Clicks the element as a finger would (the browser's own click, at its centre).
    bool Click(const QString& selector)
    {
        const QJsonObject found =
            Command("POST", u"/element"_s,
                    QJsonObject{{u"using"_s, u"css selector"_s}, {u"value"_s, selector}});
        const QJsonObject element = found.value(u"value"_s).toObject();
        if (element.isEmpty() || element.contains(u"error"_s))
            return false;
        const QString id = element.constBegin().value().toString();
        return !Command("POST", u"/element/"_s + id + u"/click"_s, QJsonObject())
                    .value(u"value"_s)
                    .toObject()
                    .contains(u"error"_s);
    }
    QImage Screenshot()
    {
        const QByteArray png = QByteArray::fromBase64(
            Command("GET", u"/screenshot"_s).value(u"value"_s).toString().toLatin1());
        return QImage::fromData(png, "PNG");
    }

private:
    QJsonObject Command(const QByteArray& verb, const QString& path, const QJsonObject& body = {})
    {
        return Call(verb, u"/session/"_s + FSession + path, body);
    }

    // One request to the driver, waited for (30 s at most); its JSON answer.
    QJsonObject Call(const QByteArray& verb, const QString& path, const QJsonObject& body = {})
    {
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(FPort).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        const QByteArray data =
            verb == "GET" || verb == "DELETE" ? QByteArray() : QJsonDocument(body).toJson();
        QNetworkReply* reply = FNetwork.sendCustomRequest(request, verb, data);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->isFinished() ? reply->readAll() : QByteArray();
        reply->abort();
        reply->deleteLater();
        return QJsonDocument::fromJson(answer).object();
    }

    std::unique_ptr<QProcess> FDriver;
    QTemporaryDir FProfile;
    QNetworkAccessManager FNetwork;
    quint16 FPort = 0;
    QString FSession;
};
