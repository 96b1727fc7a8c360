// bench_floor_clock [--tenths]: the simplest clock Qt can show, as the floor the running clocks
// are measured against: one label with an 84-pixel font, its text set by a timer, nothing else.
// By default a 1024 x 130 label showing HH:MM:SS each second, as Vardule's strip at 1024 does;
// with --tenths a 415 x 100 label showing MM:SS.t every tenth of a second, as vavedav's clock.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const bool tenths = arguments.contains(QStringLiteral("--tenths"));
    if (arguments.size() > (tenths ? 2 : 1)) {
        std::fprintf(stderr, "usage: bench_floor_clock [--tenths]\n");
        return 2;
    }

    QLabel label;
    QFont font = label.font();
    font.setPixelSize(84);
    label.setFont(font);
    label.setAlignment(Qt::AlignCenter);
    label.setFixedSize(tenths ? QSize(415, 100) : QSize(1024, 130));
    label.setWindowTitle(QStringLiteral("floor clock"));

    QElapsedTimer clock;
    clock.start();
    const auto show = [&] {
        const qint64 ms = clock.elapsed();
        const qint64 s = ms / 1000;
        label.setText(tenths ? QStringLiteral("%1:%2.%3")
                                   .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(s % 60, 2, 10, QLatin1Char('0'))
                                   .arg(ms / 100 % 10)
                             : QStringLiteral("%1:%2:%3")
                                   .arg(s / 3600, 2, 10, QLatin1Char('0'))
                                   .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(s % 60, 2, 10, QLatin1Char('0')));
    };
    QTimer timer;
    timer.setInterval(tenths ? 100 : 1000);
    QObject::connect(&timer, &QTimer::timeout, &label, show);
    show();
    timer.start();
    label.show();
    return QApplication::exec();
}
