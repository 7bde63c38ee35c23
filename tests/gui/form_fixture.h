#pragma once
// The main window over a temporary home: its settings folder, its data
// folder and the databases a test writes there. Every message box goes to a
// scripted prompter, so a test states the answers and reads what was said.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "app/main_form_gui.h"
#include "app/summary_picture_gui.h"
#include "records/rec_tab_sh_gui.h"
#include "support/database_builder.h"
#include "widgets/dirlist_gui.h"

namespace rav::gui::test {

using rav::test::DatabaseBuilder;
using rav::test::GedText;
using rav::test::Record;
using rav::test::ScriptedPrompter;
using rav::test::TempFolder;

inline QString Q(const std::filesystem::path& path) { return QFile::decodeName(path.string().c_str()); }

class FormTest : public ::testing::Test {
 protected:
  FormTest() : home_(std::filesystem::canonical(tmp_.Path())) { std::filesystem::create_directories(DataFolder()); }
  ~FormTest() override { form.reset(); }

  std::filesystem::path Home() const { return home_; }
  std::filesystem::path DataFolder() const { return home_ / "Tavrin"; }
  std::filesystem::path AppData() const { return home_ / "appdata"; }
  std::filesystem::path SettingsFile() const { return AppData() / "Tavrin Software" / "ravkit.INI"; }

  TFormEnvironment Environment() const {
    TFormEnvironment env;
    env.settings.appdata = appdata_.empty() ? AppData().string() : appdata_;
    env.programFile = "/opt/tavrin/ravkit";
    env.defaultStartFolder = DataFolder().string();
    env.rootFolder = home_.string();
    return env;
  }
  void UseAppData(const std::string& folder) { appdata_ = folder; }

  // Shows a new window and lets it open its start folder.
  void Start() {
    form = std::make_unique<TForm1>(Environment(), &prompter);
    form->show();
    QCoreApplication::processEvents();
  }
  // Closes the window as the user does, and lets it go.
  void Close() {
    form->close();
    form.reset();
  }

  // Writes the database into the data folder.
  std::filesystem::path Write(const DatabaseBuilder& db) { return db.Write(DataFolder()); }
  // Chooses a folder in the folder list, as a double click on it does.
  void Open(const std::filesystem::path& folder) { form->FolderOutline->SetFolderPath(Q(folder)); }

  TRecTabSh& Sheet(int index) {
    EXPECT_LT(index, form->SheetCount());
    return *form->RecSheet(index);
  }
  static int RowCount(const QTreeView* list) { return list->model()->rowCount(); }
  static QString Text(const QTreeView* list, int row, int column) {
    return list->model()->index(row, column).data().toString();
  }
  // The record-list row whose first column reads Caption.
  static QModelIndex Row(const QTreeView* list, const QString& caption) {
    for (int r = 0; r < RowCount(list); ++r)
      if (Text(list, r, 0).trimmed() == caption) return list->model()->index(r, 0);
    ADD_FAILURE() << "no row " << caption.toStdString();
    return QModelIndex();
  }
  // The field-list row whose first column reads Caption.
  static QTreeWidgetItem* Row(QTreeWidget* list, const QString& caption) {
    for (int r = 0; r < list->topLevelItemCount(); ++r)
      if (list->topLevelItem(r)->text(0).trimmed() == caption) return list->topLevelItem(r);
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
  }
  static QStringList Texts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c) texts << item->text(c);
    return texts;
  }
  static QStringList Headers(const QTreeView* list) {
    QStringList headers;
    for (int c = 0; c < list->model()->columnCount(); ++c)
      headers << list->model()->headerData(c, Qt::Horizontal).toString();
    return headers;
  }
  // The texts of the columns a row has (up to the first it holds nothing in).
  static QStringList Texts(const QModelIndex& row) {
    QStringList texts;
    const QAbstractItemModel* model = row.model();
    for (int c = 0; model && c < model->columnCount(); ++c) {
      const QVariant value = model->index(row.row(), c).data();
      if (!value.isValid()) break;
      texts << value.toString();
    }
    return texts;
  }

  ScriptedPrompter prompter;
  std::unique_ptr<TForm1> form;

 private:
  TempFolder tmp_;
  std::filesystem::path home_;
  std::string appdata_;
};

// A sound record type of three people.
inline DatabaseBuilder SoundDatabase(const std::string& name = "oak.tav") {
  DatabaseBuilder db(name);
  db.Ged(GedText().Record("Person", {{"Name", "text"}, {"Born", "date"}}).Record("Place", {{"Town", "text"}}));
  db.Type("Person")
      .Add(Record(1).Text(0, "Ann Smith"))
      .Add(Record(2).Text(0, "Bob Smith"))
      .Add(Record(3).Text(0, "Cy Smith"));
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  return db;
}

}  // namespace rav::gui::test
