// The start anchor: a bare Qt Widgets window that quits after its first turn of the event loop.
// bench/start_time.sh times it beside the console, pair by pair.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("start anchor"));
    window.resize(1366, 768);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
