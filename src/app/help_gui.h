#pragma once
// The program's help: HTML pages compiled into the program, one topic per
// help context number, shown in a help window. F1 on any widget opens the
// topic of the nearest widget (itself or a parent) that carries a help
// context in its "helpContext" property.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QApplication;
class QWidget;
class QTextBrowser;

namespace rav::gui {

class HelpSystem : public QObject {
  Q_OBJECT
  // Watches the application's events until RemoveF1Handler: one of its own.
  Q_DISABLE_COPY_MOVE(HelpSystem)

 public:
  // Help contexts with a topic of their own; any other number shows the
  // default topic.
  static constexpr int kDefaultContext = 0;
  static constexpr int kMainWindowContext = 10;
  static constexpr int kRecordSheetContext = 20;
  static constexpr int kMaintenanceContext = 30;
  static constexpr int kDatabaseNameContext = 40;
  static constexpr int kAdviceContext = 50;
  static constexpr int kEraseRecordContext = 55;
  static constexpr int kUndoContext = 60;
  static constexpr int kBackupContext = 70;
  static constexpr int kErrorsContext = 100;
  static constexpr int kControlGedContext = 110;
  static constexpr int kListsDatContext = 115;
  static constexpr int kCheckRecordsContext = 120;
  // The Maintenance sheet's Help button opens this page.
  static constexpr const char* kMaintenancePage = "rvma01.htm";

  explicit HelpSystem(QObject* parent = nullptr);
  ~HelpSystem() override;

  // Opens the topic of a help context in the help window and brings the
  // window to the front. While a modal dialog is open the topic opens in a
  // window of that dialog's own, so the user can read it there.
  void ShowHelp(int context);
  // Opens a help page by its file name, e.g. kMaintenancePage; an unknown
  // name shows the default topic.
  void ShowHelpPage(const QString& name);
  // Closes every help window.
  void CloseAll();

  // F1 on any widget of the application opens the topic of its help context.
  void InstallF1Handler(QApplication& app);
  void RemoveF1Handler(QApplication& app);

  // The help context of a widget: its own "helpContext" property or that of
  // its nearest parent with one other than 0; 0 when there is none.
  static int HelpContextOf(const QWidget* widget);
  static void SetHelpContext(QWidget* widget, int context);

  // Page of a context, e.g. "record_sheet.html", and its address.
  static QString TopicPage(int context);
  static QUrl PageUrl(const QString& page);
  // Whether a page is compiled into the program.
  static bool HasPage(const QString& page);

  // The help window last used and the page it shows (for the program's own
  // checks and tests); null before any help was shown.
  QWidget* LastWindow() const;
  QUrl LastSource() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTextBrowser* BrowserFor(QWidget* modal);
  void Show(const QUrl& url);

  QPointer<QWidget> main_window_;           // the free-standing help window
  QList<QPointer<QWidget>> modal_windows_;  // windows opened over dialogs
  QPointer<QWidget> last_window_;
};

}  // namespace rav::gui
