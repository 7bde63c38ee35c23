// The desktop program as a desktop opens it: with a folder from the command
// line, with a folder dropped on its window, with its own icon and an About
// box that names the version, the licence and the libraries.
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include "app/about_box_gui.h"
#include "app/help_gui.h"
#include "app/library_versions.h"
#include "app/version.h"
#include "form_fixture.h"

namespace rav::gui::test {
namespace {

class DesktopStart : public FormTest {
 protected:
  // Builds a new window whose start-up opens the given folder, then lets pending events run before
  // the test checks anything.
  void StartWith(const std::string& openAtStart) {
    TFormEnvironment env = Environment();
    env.openAtStart = openAtStart;
    form = std::make_unique<TForm1>(env, &prompter);
    form->show();
    QCoreApplication::processEvents();
  }
  // Drops Urls on the window as a file manager does; true when it was taken.
  bool Drop(const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    // The same point for enter and drop.
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    // A window that refuses the drag-enter is never sent the drop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    return drop.isAccepted();
  }
};

TEST_F(DesktopStart, AFolderFromTheCommandLineOpensInsteadOfTheRememberedOne) {
  const auto oak = Write(SoundDatabase("oak.tav"));
  const auto elm = Write(SoundDatabase("elm.tav"));
  Start();
  // Opening and closing elm makes it the folder remembered for the next start.
  Open(elm);
  Close();

  // The command-line folder wins over the remembered elm.
  StartWith(oak.string());
  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(oak));
  EXPECT_EQ(form->windowTitle(), "Tavrin Ravkit: oak.tav");
  EXPECT_EQ(form->SheetCount(), 2);
  EXPECT_TRUE(prompter.Log().empty()) << prompter.Transcript();
}

TEST_F(DesktopStart, AMissingFolderFromTheCommandLineIsToldAndTheRememberedOneOpens) {
  const std::string missing = (Home() / "gone.tav").string();
  StartWith(missing);
  ASSERT_EQ(prompter.Notices().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(prompter.Notices()[0].text, missing + ": No such folder");
  // After the notice, the data folder opens in place of the missing one.
  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(DataFolder()));
}

TEST_F(DesktopStart, ADroppedDatabaseFolderOpensAsIfChosen) {
  const auto oak = Write(SoundDatabase("oak.tav"));
  Start();
  // Nothing is open at the start, so there are no record-type sheets.
  EXPECT_EQ(form->SheetCount(), 0);
  // Refused: a file, two folders at once, and a URL that is not a local file.
  EXPECT_FALSE(Drop({QUrl::fromLocalFile(Q(oak / "control.ged"))})) << "a file is no folder";
  EXPECT_FALSE(Drop({QUrl::fromLocalFile(Q(oak)), QUrl::fromLocalFile(Q(DataFolder()))}));
  EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.org/oak.tav"))}));
  EXPECT_EQ(form->SheetCount(), 0);

  // A single local database folder is taken and opened as if chosen in the outline.
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(Q(oak))}));
  EXPECT_EQ(form->FolderOutline->FolderPath(), Q(oak));
  EXPECT_EQ(form->windowTitle(), "Tavrin Ravkit: oak.tav");
  EXPECT_EQ(form->SheetCount(), 2);
}

TEST_F(DesktopStart, TheWindowCarriesTheProgramsIcon) {
  Start();
  EXPECT_FALSE(form->windowIcon().isNull());
  // The icon must also give a real 32 by 32 pixmap, not only be non-null.
  EXPECT_FALSE(form->windowIcon().pixmap(32, 32).isNull());
}

TEST_F(DesktopStart, AboutNamesVersionLicenceAndLibraries) {
  const QString text = AboutText();
  EXPECT_TRUE(text.contains(QStringLiteral("Tavrin Ravkit ") + kVersion)) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromLatin1(kLicense)));
  EXPECT_TRUE(text.contains(QStringLiteral("Qt ") + qVersion()));
  // Each core library must report a non-empty version, and the About text must name it as "name
  // version".
  for (const LibraryVersion& library : CoreLibraryVersions()) {
    EXPECT_FALSE(library.version.empty()) << library.name;
    EXPECT_TRUE(text.contains(QString::fromStdString(library.name + " " + library.version))) << library.name;
  }
}

TEST_F(DesktopStart, HelpOpensTheAboutBox) {
  Start();
  form->HelpButton->click();
  QWidget* help = form->Help()->LastWindow();
  ASSERT_NE(help, nullptr);
  auto* about = help->findChild<QPushButton*>(QStringLiteral("aboutButton"));
  ASSERT_NE(about, nullptr);
  QString shown;
  // about->click() blocks in the message box's modal loop, and the timer fires inside that loop
  // every 10 ms until a box is up.
  QTimer closer;  // reads and closes the box once it is up
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text();
    box->accept();
  });
  closer.start(10);
  about->click();
  // Stopped once the click returns, that is, after the box was closed.
  closer.stop();
  EXPECT_EQ(shown, AboutText());
}

}  // namespace
}  // namespace rav::gui::test
