#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvantide Vividodi"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvantide Vividodi"));
    window.setCentralWidget(new QLabel(QStringLiteral("Corvantide Vividodi"), &window));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
