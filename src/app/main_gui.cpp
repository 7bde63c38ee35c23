#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Tavrin Ravkit");
  window.resize(772, 600);
  window.show();
  return app.exec();
}
