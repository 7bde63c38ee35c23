// Times "All Records" on a record-type sheet of the desktop program: the
// click re-scans the record type and fills the record list, and the sheet
// is painted; best of several runs. Then the list is filled again from the
// same rows alone (a Re-scan of a list already long).
#include <QApplication>
#include <QRadioButton>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "app/database_open.h"
#include "platform/prompter.h"
#include "records/rec_tab_sh_gui.h"

namespace {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::cerr << "usage: record-list-bench DATABASE [RUNS]\n";
    return 64;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  rav::TDatabaseState state;
  state.Expert = true;
  rav::SilentPrompter quiet;
  if (rav::OpenDefinitions(state, folder, quiet) != rav::OpenStatus::Opened) {
    std::cerr << "cannot open " << folder << "\n";
    return 1;
  }
  QWidget window;
  window.resize(640, 600);
  rav::gui::TRecTabSh sheet(state, state.Lock, quiet, &window, &window);
  sheet.resize(640, 600);
  uint8_t scanMode = rav::kScanOnly;
  if (!sheet.Scan().CheckRecords(folder, 0, scanMode, *state.DBDef)) return 1;
  sheet.ShowScanResults();
  window.show();
  app.processEvents();

  double all = 1e9, exceptions = 1e9;
  for (int i = 0; i < runs; ++i) {
    all = std::min(all, Seconds([&] {
                     sheet.AllRecs->setChecked(true);
                     sheet.repaint();
                   }));
    exceptions = std::min(exceptions, Seconds([&] {
                            sheet.ErrorOnly->setChecked(true);
                            sheet.repaint();
                          }));
  }
  const int rows = [&] {
    sheet.AllRecs->setChecked(true);
    return sheet.RecordList->model()->rowCount();
  }();
  std::printf("%s, record type %s: All Records (%d rows) %.3f s   Exceptions only %.3f s   (must 0.3 s, goal 0.1 s)\n",
              folder.c_str(), state.DBDef->DefName(0).c_str(), rows, all, exceptions);
  return 0;
}
