/*
 * Builds the rich-text About message, listing the Qt version found at run time first and then each
 * core library from CoreLibraryVersions, and shows it in a modal message box with the program
 * icon.
 */
#include "app/about_box_gui.h"

#include <QMessageBox>
#include <QtGlobal>

#include "app/library_versions.h"
#include "app/program_icon_gui.h"
#include "app/version.h"

namespace rav::gui {

QString AboutText() {
  QString libraries = QStringLiteral("<li>Qt %1</li>").arg(QString::fromLatin1(qVersion()));
  for (const LibraryVersion& library : CoreLibraryVersions())
    libraries += QStringLiteral("<li>%1 %2</li>")
                     .arg(QString::fromStdString(library.name), QString::fromStdString(library.version));
  // One arg call fills %1 with the version, %2 with the licence and %3 with the library list.
  return QStringLiteral(
             "<h3>Tavrin Ravkit %1</h3>"
             "<p>Checks, repairs, reorganises, backs up and restores Kinhold databases.</p>"
             "<p>Licence: %2</p>"
             "<p>Built with:</p><ul>%3</ul>")
      .arg(QString::fromLatin1(kVersion), QString::fromLatin1(kLicense), libraries);
}

void ShowAboutBox(QWidget* parent) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("aboutBox"));
  box.setWindowTitle(QStringLiteral("About Tavrin Ravkit"));
  box.setTextFormat(Qt::RichText);
  box.setText(AboutText());
  box.setIconPixmap(ProgramIcon().pixmap(64, 64));
  box.setStandardButtons(QMessageBox::Ok);
  // exec blocks until the user presses OK.
  box.exec();
}

}  // namespace rav::gui
