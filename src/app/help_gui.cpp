/*
 * A help viewer whose pages live in a compiled-in resource and are shown in a browser window with
 * contents, back, forward, about and close buttons. A context number is read as a widget property,
 * walking up through the widget's parents, and selects a page from a fixed table. Unknown contexts
 * and unknown page names fall back to the contents page. An application-wide event filter turns a
 * bare F1 into ShowHelp for the widget receiving the key. One window serves the main program,
 * while each active modal dialog gets a window of its own.
 */
#include "app/help_gui.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include "app/about_box_gui.h"

// Resources of a static library must be registered by hand, once.
static int RegisterHelpResources() {
  Q_INIT_RESOURCE(help);
  return 0;
}
static void InitHelpResources() {
  // The function-local static runs the registration once per process, however many HelpSystem
  // objects or HasPage calls there are.
  static const int registered = RegisterHelpResources();
  (void)registered;
}

namespace rav::gui {

namespace {

constexpr const char* kHelpContextProperty = "helpContext";
constexpr const char* kHelpWindowProperty = "ravkitHelpWindow";
constexpr const char* kDefaultPage = "index.html";

struct Topic {
  int context;
  const char* page;
};

// TopicPage scans this table in order; the first entry with a matching context wins.
constexpr Topic kTopics[] = {
    {HelpSystem::kDefaultContext, kDefaultPage},
    {HelpSystem::kMainWindowContext, "summary.html"},
    {HelpSystem::kRecordSheetContext, "record_sheet.html"},
    {HelpSystem::kMaintenanceContext, "maintenance_sheet.html"},
    {HelpSystem::kDatabaseNameContext, "database_name.html"},
    {HelpSystem::kAdviceContext, "advice.html"},
    {HelpSystem::kEraseRecordContext, "erase_record.html"},
    {HelpSystem::kUndoContext, "undo.html"},
    {HelpSystem::kBackupContext, "backup.html"},
    {HelpSystem::kErrorsContext, "errors.html"},
    {HelpSystem::kControlGedContext, "control_ged.html"},
    {HelpSystem::kListsDatContext, "lists_dat.html"},
    {HelpSystem::kCheckRecordsContext, "check_records.html"},
};

// A window with the browser and the few buttons a reader needs.
// The page's title and the program's help, once: the contents page is
// titled like the help itself.
QString HelpWindowTitle(const QString& pageTitle) {
  const QString help = QStringLiteral("Tavrin Ravkit Help");
  // E.g. "Backup" gives "Backup - Tavrin Ravkit Help"; an empty title gives the help title alone.
  if (pageTitle.isEmpty() || pageTitle == help) return help;
  return pageTitle + QStringLiteral(" - ") + help;
}

QWidget* NewHelpWindow(QWidget* parent) {
  auto* window = new QWidget(parent, Qt::Window);
  // The mark lets the F1 filter and BrowserFor recognise this window and everything inside it.
  window->setProperty(kHelpWindowProperty, true);
  window->setWindowTitle(QStringLiteral("Tavrin Ravkit Help"));
  window->resize(680, 560);

  auto* browser = new QTextBrowser(window);
  browser->setObjectName(QStringLiteral("helpBrowser"));
  // External links go to the system browser; qrc links stay in this one.
  browser->setOpenExternalLinks(true);

  auto* contents = new QPushButton(QStringLiteral("&Contents"), window);
  auto* back = new QPushButton(QStringLiteral("&Back"), window);
  auto* forward = new QPushButton(QStringLiteral("&Forward"), window);
  auto* about = new QPushButton(QStringLiteral("&About"), window);
  about->setObjectName(QStringLiteral("aboutButton"));
  auto* close = new QPushButton(QStringLiteral("C&lose"), window);
  // These stay disabled until the browser reports history through the backwardAvailable and
  // forwardAvailable connections below.
  back->setEnabled(false);
  forward->setEnabled(false);
  QObject::connect(contents, &QPushButton::clicked, browser,
                   [browser] { browser->setSource(HelpSystem::PageUrl(kDefaultPage)); });
  QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
  QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
  QObject::connect(about, &QPushButton::clicked, window, [window] { ShowAboutBox(window); });
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
  QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  // The title follows the HTML title of each page as it is reached.
  QObject::connect(browser, &QTextBrowser::sourceChanged, window,
                   [window, browser] { window->setWindowTitle(HelpWindowTitle(browser->documentTitle())); });

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {contents, back, forward}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(about);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(window);
  layout->addLayout(buttons);
  layout->addWidget(browser);
  return window;
}

QTextBrowser* BrowserOf(QWidget* window) {
  // Found by the object name given at creation.
  return window ? window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser")) : nullptr;
}

// Checks the top-level window, so any child of a help window counts as well.
bool IsHelpWindow(const QWidget* widget) { return widget && widget->window()->property(kHelpWindowProperty).toBool(); }

}  // namespace

HelpSystem::HelpSystem(QObject* parent) : QObject(parent) { InitHelpResources(); }

HelpSystem::~HelpSystem() {
  // Modal help windows are children of dialogs that may already be gone; QPointer then yields
  // null, and deleting null does nothing.
  for (const auto& window : modal_windows_) delete window.data();
  delete main_window_.data();
}

void HelpSystem::ShowHelp(int context) { Show(PageUrl(TopicPage(context))); }

void HelpSystem::ShowHelpPage(const QString& name) {
  Show(PageUrl(HasPage(name) ? name : QString::fromLatin1(kDefaultPage)));
}

void HelpSystem::CloseAll() {
  for (const auto& window : modal_windows_)
    if (window) window->close();
  if (main_window_) main_window_->close();
}

void HelpSystem::InstallF1Handler(QApplication& app) { app.installEventFilter(this); }

void HelpSystem::RemoveF1Handler(QApplication& app) { app.removeEventFilter(this); }

int HelpSystem::HelpContextOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // An unset property reads as 0, so 0 means "look at the parent"; setting 0 has the same effect
    // as setting nothing.
    const int context = w->property(kHelpContextProperty).toInt();
    if (context != 0) return context;
  }
  return kDefaultContext;
}

void HelpSystem::SetHelpContext(QWidget* widget, int context) { widget->setProperty(kHelpContextProperty, context); }

QString HelpSystem::TopicPage(int context) {
  for (const Topic& t : kTopics)
    if (t.context == context) return QString::fromLatin1(t.page);
  return QString::fromLatin1(kDefaultPage);
}

QUrl HelpSystem::PageUrl(const QString& page) { return QUrl(QStringLiteral("qrc:/help/") + page); }

bool HelpSystem::HasPage(const QString& page) {
  InitHelpResources();
  // Empty names and names with a slash are refused, so only pages directly under the help resource
  // can be shown.
  return !page.isEmpty() && !page.contains(QChar('/')) && QFile::exists(QStringLiteral(":/help/") + page);
}

QWidget* HelpSystem::LastWindow() const { return last_window_.data(); }

QUrl HelpSystem::LastSource() const {
  QTextBrowser* browser = BrowserOf(last_window_.data());
  return browser ? browser->source() : QUrl();
}

bool HelpSystem::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // F1 with any modifier, or pressed inside a help window, is passed on unhandled.
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && widget && !IsHelpWindow(widget)) {
      ShowHelp(HelpContextOf(widget));
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

QTextBrowser* HelpSystem::BrowserFor(QWidget* modal) {
  if (modal && !IsHelpWindow(modal)) {
    // A window of the dialog's own: other windows take no input meanwhile.
    modal_windows_.removeAll(QPointer<QWidget>());
    for (const auto& window : modal_windows_)
      if (window && window->parentWidget() == modal) {
        last_window_ = window;
        return BrowserOf(window);
      }
    QWidget* window = NewHelpWindow(modal);
    // The window goes when it is closed, and with its dialog when the dialog is deleted, since it
    // is the dialog's child.
    window->setAttribute(Qt::WA_DeleteOnClose);
    modal_windows_.append(window);
    last_window_ = window;
    return BrowserOf(window);
  }
  // The main window is created on first use with no parent. It is not deleted on close, so it is
  // reused with its history until the destructor.
  if (!main_window_) main_window_ = NewHelpWindow(nullptr);
  last_window_ = main_window_;
  return BrowserOf(main_window_);
}

void HelpSystem::Show(const QUrl& url) {
  // While a modal dialog is active, input to other windows is blocked, so the page opens in the
  // dialog's own window.
  QTextBrowser* browser = BrowserFor(QApplication::activeModalWidget());
  browser->setSource(url);
  QWidget* window = browser->window();
  // Shown, raised and activated so that a hidden or buried window comes to the front.
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace rav::gui
