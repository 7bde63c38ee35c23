/*
 * Tests the help system's pages, read straight from the ":/help/" resources, and the windows that
 * show them. Each context number must map to a page of its own that exists and has a title, every
 * unknown context must fall back to context 0's page, and every link must lead to an existing
 * page. Showing a context or a page records the shown source and the last window, which are
 * checked against page URLs and window titles. The lookup of a widget's context up its parents is
 * tested, along with the F1 filter installed on the application. Each test first builds a
 * HelpSystem, which makes the pages available.
 */
#include "app/help_gui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>

namespace rav::gui {
namespace {

// Returns an empty string when the page cannot be opened, so TitleOf then gives nothing and the
// test names the page.
QString PageText(const QString& page) {
  QFile file(QStringLiteral(":/help/") + page);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QString TitleOf(const QString& html) {
  // The non-greedy capture takes the first title only; with no match, captured(1) is empty.
  const auto match = QRegularExpression(QStringLiteral("<title>(.*?)</title>")).match(html);
  return match.captured(1);
}

TEST(Help, EveryContextHasATopicPage) {
  HelpSystem help;  // makes the pages available
  const int contexts[] = {0, 10, 20, 30, 40, 50, 55, 60, 70, 100, 110, 115, 120};
  QStringList pages;
  for (int context : contexts) {
    const QString page = HelpSystem::TopicPage(context);
    EXPECT_TRUE(HelpSystem::HasPage(page)) << context;
    EXPECT_FALSE(TitleOf(PageText(page)).isEmpty()) << page.toStdString();
    // Only context 0 may map to the default page.
    if (context != 0) {
      EXPECT_NE(page, HelpSystem::TopicPage(0)) << context;
    }
    pages << page;
  }
  pages.removeDuplicates();
  // Removing duplicates and comparing the count proves that no two contexts share a page.
  EXPECT_EQ(pages.size(), static_cast<qsizetype>(std::size(contexts))) << "one topic per context";
  EXPECT_TRUE(HelpSystem::HasPage(HelpSystem::kMaintenancePage));
  // An unknown context falls back to context 0's page.
  EXPECT_EQ(HelpSystem::TopicPage(999), HelpSystem::TopicPage(0));
}

TEST(Help, LinksBetweenPagesLeadToPages) {
  HelpSystem help;
  QStringList pages{HelpSystem::kMaintenancePage};
  for (int context : {0, 10, 20, 30, 40, 50, 55, 60, 70, 100, 110, 115, 120}) pages << HelpSystem::TopicPage(context);
  // The capture stops at a quote or a '#', so anchors are dropped, and a link of only "#name" does
  // not match at all.
  const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
  for (const QString& page : pages) {
    auto links = link.globalMatch(PageText(page));
    while (links.hasNext()) {
      const QString target = links.next().captured(1);
      EXPECT_TRUE(HelpSystem::HasPage(target)) << page.toStdString() << " -> " << target.toStdString();
    }
  }
}

TEST(Help, ShowsTheTopicOfAContextOrAPage) {
  HelpSystem help;
  help.ShowHelp(HelpSystem::kRecordSheetContext);
  ASSERT_NE(help.LastWindow(), nullptr);
  EXPECT_TRUE(help.LastWindow()->isVisible());
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("record_sheet.html"));
  auto* browser = help.LastWindow()->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->documentTitle(), "Record-type sheets");
  EXPECT_TRUE(browser->toPlainText().contains("beyond EOF"));

  help.ShowHelpPage(HelpSystem::kMaintenancePage);
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("rvma01.htm"));
  // A page name that climbs out of the help folder falls back to index.html.
  help.ShowHelpPage("../secret.html");
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("index.html"));
  help.ShowHelp(12345);
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("index.html"));

  help.CloseAll();
  // CloseAll hides the window without destroying it; the last window is still there to be checked.
  EXPECT_FALSE(help.LastWindow()->isVisible());
}

TEST(Help, TheWindowTitleNamesTheHelpOnce) {
  HelpSystem help;
  help.ShowHelp(HelpSystem::kDefaultContext);
  ASSERT_NE(help.LastWindow(), nullptr);
  EXPECT_EQ(help.LastWindow()->windowTitle(), "Tavrin Ravkit Help");
  help.ShowHelp(HelpSystem::kRecordSheetContext);
  // A later topic replaces the title with the page title and the help name, so the help name
  // appears once.
  EXPECT_EQ(help.LastWindow()->windowTitle(), "Record-type sheets - Tavrin Ravkit Help");
  help.CloseAll();
}

// In a list of entries, every entry has bold words or none has.
TEST(Help, EntriesOfAListLookAlike) {
  HelpSystem help;
  QStringList pages{HelpSystem::kMaintenancePage};
  for (int context : {0, 10, 20, 30, 40, 50, 55, 60, 70, 100, 110, 115, 120}) pages << HelpSystem::TopicPage(context);
  // DotMatchesEverything lets a list span lines; the non-greedy match takes each list separately.
  const QRegularExpression list(QStringLiteral("<dl>(.*?)</dl>"), QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpression entry(QStringLiteral("<dt>(.*?)</dt>"), QRegularExpression::DotMatchesEverythingOption);
  for (const QString& page : pages) {
    for (auto lists = list.globalMatch(PageText(page)); lists.hasNext();) {
      int bold = 0, plain = 0;
      for (auto entries = entry.globalMatch(lists.next().captured(1)); entries.hasNext();)
        ++(entries.next().captured(1).contains(QStringLiteral("<b>")) ? bold : plain);
      EXPECT_TRUE(bold == 0 || plain == 0) << page.toStdString() << ": " << bold << " bold, " << plain << " plain";
    }
  }
}

// The erase page promises a spare copy only where the search finds one.
TEST(Help, TheErasePageSaysWhenAnErasedRecordIsFoundAgain) {
  HelpSystem help;
  const QString text = PageText(HelpSystem::TopicPage(HelpSystem::kEraseRecordContext));
  EXPECT_TRUE(text.contains(QStringLiteral("only when its fields read to exactly the length its header states")));
  EXPECT_TRUE(text.contains(QStringLiteral("not found again")));
}

TEST(Help, ContextOfAWidgetIsFoundUpItsParents) {
  QWidget window;
  auto* sheet = new QWidget(&window);
  auto* edit = new QLineEdit(sheet);
  EXPECT_EQ(HelpSystem::HelpContextOf(edit), 0);
  HelpSystem::SetHelpContext(&window, HelpSystem::kMainWindowContext);
  // The context is looked up through the parents, and the nearest widget with a context set wins;
  // e.g. the sheet's 70 hides the window's 10.
  EXPECT_EQ(HelpSystem::HelpContextOf(edit), 10);
  HelpSystem::SetHelpContext(sheet, HelpSystem::kBackupContext);
  EXPECT_EQ(HelpSystem::HelpContextOf(edit), 70);
  EXPECT_EQ(HelpSystem::HelpContextOf(&window), 10);
  HelpSystem::SetHelpContext(edit, HelpSystem::kErrorsContext);
  EXPECT_EQ(HelpSystem::HelpContextOf(edit), 100);
}

TEST(Help, F1OpensTheTopicOfTheWidgetsContext) {
  HelpSystem help;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The handler is installed on the application itself, so F1 on any widget reaches it.
  help.InstallF1Handler(*app);
  QWidget window;
  auto* edit = new QLineEdit(&window);
  HelpSystem::SetHelpContext(&window, HelpSystem::kMaintenanceContext);

  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("maintenance_sheet.html"));

  QWidget plain;
  // A widget with no context in its chain gets index.html.
  QTest::keyClick(&plain, Qt::Key_F1);
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("index.html"));

  // Other keys pass on untouched.
  QTest::keyClick(edit, Qt::Key_A);
  EXPECT_EQ(edit->text(), "a");

  // With the handler removed, F1 shows nothing, so the last source stays backup.html from
  // ShowHelp.
  help.RemoveF1Handler(*app);
  help.ShowHelp(HelpSystem::kBackupContext);
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(help.LastSource(), HelpSystem::PageUrl("backup.html"));
}

}  // namespace
}  // namespace rav::gui
