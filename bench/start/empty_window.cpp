// The yardstick of the start benchmark: an empty Qt main window, built with the program's
// flags, shown the way the program shows its own.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Qaltin"));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
